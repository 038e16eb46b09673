// An anonymous in-memory file (memfd) holding the current fuzz input, opened by path, and the
// running of a tool on it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_target.h"

namespace fuzz {

InputFile::InputFile()
{
    fd_ = memfd_create("morlavex-fuzz-input", 0);
    if (fd_ < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

InputFile::~InputFile()
{
    if (fd_ >= 0) close(fd_);
}

const std::string& InputFile::write(const uint8_t* data, std::size_t size)
{
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    return path_;
}

void run_tool(int (*tool_main)(int, char**), std::vector<std::string> args, int refused)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = tool_main(static_cast<int>(args.size()), argv.data());
    if (status != 0 && status != refused) __builtin_trap();
}

}  // namespace fuzz
