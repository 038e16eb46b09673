// Programs the capture tool starts (ffmpeg): found in PATH, spawned without a shell in a process
// group of their own, fed through a pipe, their messages kept in a log.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace capture {

// The full path of an executable found in PATH, or empty.
std::string find_in_path(const std::string& name);

// Starts a program with an argument list (no shell) in its own process group, so that the
// terminal's Ctrl-C reaches only this tool, which then stops it. Its standard error is appended
// to `log` when given. Waits for it; its exit status, or -1 when it could not be started or
// was stopped.
int run_program(const std::vector<std::string>& args, const std::string& log = {});

// What a program prints to its standard output (its standard error discarded), or empty.
std::string program_output(const std::vector<std::string>& args);

// The same with a standard input that is a pipe we write to.
class PipedProgram {
public:
    ~PipedProgram();
    bool start(const std::vector<std::string>& args, const std::string& log, std::string& error);
    bool write(const void* data, size_t bytes);
    int finish();  // closes the pipe and waits; the exit status, or -1
    void stop();   // ends the program at once

private:
    int pid_ = -1;
    int fd_ = -1;
};

// Why a program failed, from its log, in one line: the cause of the last line that ends in a system error's
// words (": No space left on device" gives "No space left on device"), else the last line that
// says something other than ffmpeg's closing "Conversion failed!".
std::string failure_cause(const std::string& log);
// Only the system error's words, or empty: ffmpeg may end with status 0 after it could not write
// the end of its file ("Error writing trailer of ...: No space left on device").
std::string system_error_in_log(const std::string& log);

}  // namespace capture
