// Fuzz target: morlavex-shape's whole file handling (format detection, record or CGM reader, the
// checks of what they read, listing, fitting and drawing to a PNG) on the input as a file, run
// through the tool's own main.
#include <string>
#include <vector>

#include "shapes/cgm.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/shape_tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    const std::string& path = input.write(data, size);
    shapes::cgm_reset();  // the colour map outlives a drawing; each input starts from program start

    // Shown (0), or refused or found wrong (1).
    fuzz::run_tool(shape_tool_main, {"morlavex-shape", path, "--png", "/dev/null"}, 1);
    return 0;
}
