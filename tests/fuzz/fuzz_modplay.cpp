// Fuzz target: morlavex-modplay's whole file handling (read, check, load, render to a WAV file)
// on the input as a module file, run in-process through the tool's own main.
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "tools/modplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    const std::string& path = input.write(data, size);

    // One second of audio: the 8-bit mode with a trace for inputs of odd size.
    std::vector<std::string> args = {"morlavex-modplay", path, "-o", "/dev/null", "--seconds", "1"};
    if (size & 1) args.insert(args.end(), {"--rate", "22050", "--trace"});
    fuzz::run_tool(modplay_main, std::move(args), 2);  // played (0) or refused (2)
    return 0;
}
