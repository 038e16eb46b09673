// Fuzz target: morlavex-shape's whole file handling (format detection, record or CGM reader,
// listing, fitting and drawing to a PNG) on the input as a file, run through the tool's own main.
#include <string>
#include <vector>

#include "shapes/cgm.h"
#include "tests/fuzz/fuzz_target.h"

#define main shape_tool_main
#include "tools/shape_tool.cpp"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    const std::string& path = input.write(data, size);
    shapes::cgm_reset();  // the colour map outlives a drawing; each input starts from program start

    std::vector<std::string> args = {"morlavex-shape", path, "--png", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = shape_tool_main(static_cast<int>(args.size()), argv.data());
    // A file is either shown (0) or refused with status 2; anything else is a fault in the tool.
    if (status != 0 && status != 2) __builtin_trap();
    return 0;
}
