// The entry point every fuzz target defines, and small helpers they share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// libFuzzer calls this with each input; the replay program calls it with each stored file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace fuzz {

// Holds the current input as an anonymous in-memory file that the tools can open by path, so
// their whole file handling runs without touching the disk.
class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's contents; returns the path that opens it.
    const std::string& write(const uint8_t* data, std::size_t size);

private:
    int fd_ = -1;
    std::string path_;
};

// Runs a tool's main with these arguments (the program name first) and traps unless it ended
// with status 0 (the file was taken) or `refused` (the tool's status for a file it will not take:
// 2 for morlavex-modplay, 1 for morlavex-shape): anything else is a fault in the tool.
void run_tool(int (*tool_main)(int, char**), std::vector<std::string> args, int refused);

}  // namespace fuzz
