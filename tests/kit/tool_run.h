// Runs a tool's real program with an argument list and collects its status and output, and holds
// the tables of command-line cases that every tool's test goes through.
#pragma once
#include <string>
#include <vector>

namespace tooltest {

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// The program in the build directory (morlavex-modplay, ...).
std::string tool_path(const std::string& name);

// Runs program with args (no shell), standard input empty, extra "NAME=value" entries added to
// the environment.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& env = {});

// A command-line case: the arguments, the exit status and a text the output must hold
// (standard error for a non-zero status, standard output for 0).
struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
};

// Runs every case and checks its status and message, and that a usage error (status 2 with
// "usage:") gives exactly one line before the usage line.
void check_cases(const std::string& program, const std::vector<Case>& cases);

// A fresh empty directory for one test.
std::string fresh_dir(const std::string& name);

std::vector<unsigned char> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace tooltest
