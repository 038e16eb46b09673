// What the command-line tools share: options and their errors, --help and --version, output files
// written under a temporary name and renamed on success, directories, interruption and WAV files.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.h"

namespace cli {

// The command-line walker and number options the tools share with the demo.
using core::Args;
using core::whole_number;

// Exit statuses of every tool.
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;  // a file that cannot be read or written, a program that fails
constexpr int exit_usage = 2;    // a wrong command line, or input the tool refuses

struct Tool {
    const char* name;   // "morlavex-modplay"
    const char* usage;  // one line, starting "Usage: "
    const char* help;   // what follows the usage line under --help
};

// --help: the usage line and the help text on standard output.
void print_help(const Tool& tool);
// --version: "NAME VERSION" on standard output, from the project's one version number.
void print_version(const Tool& tool);
// One line "NAME: message", then the usage line, on standard error; returns exit_usage.
int usage_error(const Tool& tool, std::string_view message);
// One line "NAME: message" on standard error; returns exit_failure.
int failure(const Tool& tool, std::string_view message);

// "what: cause", with the cause from the system's error number.
std::string system_error(std::string_view what, int error_number);

// When the argument is -h, --help or --version: prints the help or the version line and returns
// true (the tool then ends with exit_ok).
bool help_or_version(const Args& args, const Tool& tool);

// A decimal number within low..high; otherwise false and `error` reads
// "OPTION TEXT: must be a number from LOW to HIGH".
bool decimal_number(std::string_view option, std::string_view text, double low, double high, double& value,
                    std::string& error);

// Creates a directory and its parents; error "cannot create DIR: cause".
bool make_directories(const std::string& dir, std::string& error);

// --- interruption ------------------------------------------------------------------------------

// SIGINT and SIGTERM set a flag instead of ending the process, so that a tool can stop where it
// is and leave no half-written file; a second signal ends the process at once.
void catch_interrupts();
bool interrupted();
// 128 + the signal's number, the status a shell reports for a program a signal ended.
int interrupted_status();
// Forgets an earlier signal (for a tool run again in the same process).
void clear_interrupt();

// --- output files -----------------------------------------------------------------------------

// A file written by plain system calls, so that a failure is seen at the write that fails, with
// its cause. In the `atomic` mode the bytes go to a hidden temporary name beside the file and are
// renamed into place by commit(); anything else (a failure, an interruption, the destructor)
// removes the temporary file, so no file that looks complete is ever left half-written. Standard
// output ("-") and files that exist but are not regular files (/dev/null, a pipe) are written
// directly, as are files opened `direct`.
class OutputFile {
public:
    enum Mode { atomic, direct };
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const std::string& path, Mode mode, std::string& error);
    bool write(const void* data, std::size_t bytes);
    // Overwrites bytes already written (a header), when the file is seekable.
    bool write_at(uint64_t offset, const void* data, std::size_t bytes);
    // Cuts the file back to `bytes` (never longer than what was written).
    bool truncate(uint64_t bytes);
    bool seekable() const { return seekable_; }
    // Bytes the system has taken so far.
    uint64_t written() const { return written_; }
    // Closes the file; in the atomic mode renames it into place. False with `error` on failure,
    // or on any earlier failed write.
    bool commit(std::string& error);
    // Closes the file and removes what an atomic write left.
    void discard();
    const std::string& path() const { return path_; }
    // "cannot write PATH: cause" of the first failure, or empty.
    const std::string& error() const { return error_; }

private:
    void fail(int error_number);
    int fd_ = -1;
    bool own_fd_ = false;
    bool seekable_ = false;
    uint64_t written_ = 0;
    std::string path_;
    std::string temporary_;  // empty unless the atomic mode writes elsewhere first
    std::string error_;
};

// The hidden temporary name beside `path` that an atomic write uses ("dir/.name.PID.part").
std::string temporary_name(const std::string& path);
// Whether `path` is to be written directly rather than through a temporary name.
bool write_directly(const std::string& path);
// Renames a finished temporary file into place; on failure removes it, error "cannot write PATH: cause".
bool rename_into_place(const std::string& temporary, const std::string& path, std::string& error);

// --- WAV ----------------------------------------------------------------------------------------

// The 44-byte header of a mono PCM WAV file of `samples` samples of 8 (unsigned) or 16 bits.
std::vector<uint8_t> wav_header(int32_t rate, int32_t bits, uint64_t samples);

// A mono PCM WAV file. With `samples_declared` the header is written once, at the start, with that
// length (what a stream needs); otherwise it is written when the file is finished, with the number
// of samples then in the file, so the header always matches its data.
class WavWriter {
public:
    static constexpr uint64_t unknown_length = UINT64_MAX;
    bool open(const std::string& path, OutputFile::Mode mode, int32_t rate, int32_t bits, uint64_t samples_declared,
              std::string& error);
    bool append(std::span<const int16_t> samples);  // 16-bit files
    bool append(std::span<const uint8_t> samples);  // 8-bit files
    // Samples in the file so far (what the system has taken).
    uint64_t samples() const;
    // Keeps only the first `count` samples (fewer when fewer were written).
    void keep_first(uint64_t count) { keep_ = count; }
    // Finishes the file: cut to the kept samples, header with their number, renamed into place.
    bool finish(std::string& error);
    void discard() { file_.discard(); }
    const std::string& error() const { return file_.error(); }

private:
    OutputFile file_;
    int32_t rate_ = 0;
    int32_t bytes_per_sample_ = 2;
    uint64_t declared_ = unknown_length;
    uint64_t keep_ = unknown_length;
};

// --- input --------------------------------------------------------------------------------------

// Reads a whole input file of at most max_bytes. A file that is not a regular file (a device, a
// pipe) is read for at most `seconds`, so an endless input ends with an error instead of waiting
// for ever. Errors: "cannot read PATH: cause", "PATH is larger than N MiB", "PATH did not end
// within N s".
bool read_input(const std::string& path, std::size_t max_bytes, double seconds, std::vector<uint8_t>& bytes,
                std::string& error);

}  // namespace cli
