// What the command-line tools share: options and their errors, --help and --version, output files
// written under a temporary name and renamed on success, directories, interruption and WAV files.
#include "tools/cli.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>


namespace cli {

void print_help(const Tool& tool)
{
    std::printf("%s\n%s", tool.usage, tool.help);
    std::fflush(stdout);
}

void print_version(const Tool& tool)
{
    std::printf("%s %s\n", tool.name, MORLAVEX_VERSION);
    std::fflush(stdout);
}

// Prints the tool's name, the message and the usage line to standard error, and returns exit_usage
// for main to return. %.*s with the size prints a string_view, which need not end in a null.
int usage_error(const Tool& tool, std::string_view message)
{
    std::fprintf(stderr, "%s: %.*s\n%s\n", tool.name, static_cast<int>(message.size()), message.data(), tool.usage);
    return exit_usage;
}

int failure(const Tool& tool, std::string_view message)
{
    std::fprintf(stderr, "%s: %.*s\n", tool.name, static_cast<int>(message.size()), message.data());
    return exit_failure;
}

std::string system_error(std::string_view what, int error_number)
{
    return std::string(what) + ": " + std::strerror(error_number);
}

// --- options ------------------------------------------------------------------------------------

bool help_or_version(const Args& args, const Tool& tool)
{
    // Returns true after printing, so the caller can stop at once; false leaves the argument to
    // the caller.
    if (args.is("-h") || args.is("--help")) {
        print_help(tool);
        return true;
    }
    if (args.is("--version")) {
        print_version(tool);
        return true;
    }
    return false;
}

namespace {

std::string number_text(double v)
{
    // %g keeps messages short: 0.001 prints as 0.001, but 1000000 prints as 1e+06.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Accepts only text that from_chars reads to its very end, so "2.5s", " 2.5" and an empty text all
// fail. Infinities and NaN, which from_chars parses, are rejected by isfinite. Both bounds are
// inclusive, and value is unchanged on failure. Example: --seconds 0 gives "--seconds 0: must be a
// number from 0.001 to 1e+06".
bool decimal_number(std::string_view option, std::string_view text, double low, double high, double& value,
                    std::string& error)
{
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (!text.empty() && ec == std::errc() && ptr == end && std::isfinite(v) && v >= low && v <= high) {
        value = v;
        return true;
    }
    error = std::string(option) + " " + std::string(text) + ": must be a number from " + number_text(low) + " to " +
            number_text(high);
    return false;
}

// Success needs both no error and a directory at the path afterwards. A path that is something
// else, with no error reported, yields "not a directory".
bool make_directories(const std::string& dir, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && std::filesystem::is_directory(dir, ec)) return true;
    error = "cannot create " + dir + ": " + (ec ? ec.message() : std::string("not a directory"));
    return false;
}

// --- interruption -------------------------------------------------------------------------------

namespace {

// Set by the handler and read by the functions below; 0 means no signal since the start or since
// the last clear_interrupt.
std::atomic<int> caught_signal{0};

void on_signal(int signal_number) { caught_signal.store(signal_number); }

}  // namespace

void catch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for a child returns, so the tool can stop it. The second signal
    // meets the default action and ends the process.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return caught_signal.load() != 0; }

// The shell's convention for a death by signal: SIGINT, signal 2, gives 130.
int interrupted_status() { return 128 + caught_signal.load(); }

// The first signal reset the handler to the default action, and nothing here reinstalls it, so a
// later SIGINT or SIGTERM ends the process.
void clear_interrupt() { caught_signal.store(0); }

// --- output files ------------------------------------------------------------------------------

std::string temporary_name(const std::string& path)
{
    // Hidden, beside the target, and unique per process: out/v.mkv in process 1234 gives
    // out/.v.mkv.1234.part. Being in the same directory keeps the later rename within one file
    // system.
    const std::filesystem::path p(path);
    std::string name(".");
    name.append(p.filename().string());
    name.append(".");
    name.append(std::to_string(getpid()));
    name.append(".part");
    return (p.parent_path() / name).string();
}

// "-" means standard output. A path that does not exist yet fails lstat and so goes through a
// temporary. lstat does not follow links, so a symbolic link counts as not regular and is written
// through.
bool write_directly(const std::string& path)
{
    if (path == "-") return true;
    struct stat st;
    // An existing device, pipe or link is written where it is: renaming a file over /dev/null
    // would replace the device.
    return lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool rename_into_place(const std::string& temporary, const std::string& path, std::string& error)
{
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    error = system_error("cannot write " + path, errno);
    std::remove(temporary.c_str());
    return false;
}

// An uncommitted file is discarded: its temporary is removed and the path is left as it was.
OutputFile::~OutputFile() { discard(); }

// Resets the object first, so it can be reused. Standard output is written but never closed. In
// direct mode, or for a path that write_directly accepts, the target is truncated in place.
// Otherwise data goes to the temporary and commit renames it over the path. Only a regular file is
// marked seekable, which write_at and truncate need.
bool OutputFile::open(const std::string& path, Mode mode, std::string& error)
{
    discard();
    path_ = path;
    error_.clear();
    written_ = 0;
    if (path == "-") {
        fd_ = STDOUT_FILENO;
        own_fd_ = false;
        seekable_ = false;
        return true;
    }
    const bool in_place = mode == direct || write_directly(path);
    temporary_ = in_place ? std::string() : temporary_name(path);
    const std::string& target = in_place ? path : temporary_;
    fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error = error_ = system_error("cannot write " + path, errno);
        temporary_.clear();
        return false;
    }
    own_fd_ = true;
    struct stat st;
    seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    return true;
}

// Keeps only the first error; once one is set, write refuses all further data and commit fails.
void OutputFile::fail(int error_number)
{
    if (error_.empty()) error_ = system_error("cannot write " + path_, error_number);
}

// Loops over short writes and retries on EINTR; a write of zero bytes counts as a full disk.
// written_ counts every byte, and truncate and WavWriter::samples rely on it.
bool OutputFile::write(const void* data, std::size_t bytes)
{
    if (fd_ < 0 || !error_.empty()) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        if (n == 0) {
            fail(ENOSPC);
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    return true;
}

// pwrite leaves the file offset where it was, so a later write still appends at the end; written_
// is unchanged.
bool OutputFile::write_at(uint64_t offset, const void* data, std::size_t bytes)
{
    if (fd_ < 0 || !seekable_) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fd_, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Only shrinks: a length at or past written_ does nothing. ftruncate does not move the offset, so
// lseek follows it; otherwise the next write would land past the new end.
bool OutputFile::truncate(uint64_t bytes)
{
    if (fd_ < 0 || bytes >= written_) return true;
    if (!seekable_ || ::ftruncate(fd_, static_cast<off_t>(bytes)) != 0 ||
        ::lseek(fd_, static_cast<off_t>(bytes), SEEK_SET) < 0) {
        fail(seekable_ ? errno : ESPIPE);
        return false;
    }
    written_ = bytes;
    return true;
}

// With nothing open and no error there is nothing to do, so a second commit after success returns
// true. A close failure counts as an error. On any error the temporary is removed, so a path
// written through a temporary is left untouched.
bool OutputFile::commit(std::string& error)
{
    if (fd_ < 0 && error_.empty()) return true;
    if (fd_ >= 0 && own_fd_ && ::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (!error_.empty()) {
        if (!temporary_.empty()) std::remove(temporary_.c_str());
        temporary_.clear();
        error = error_;
        return false;
    }
    if (!temporary_.empty()) {
        const std::string temporary = temporary_;
        temporary_.clear();
        if (!rename_into_place(temporary, path_, error)) {
            error_ = error;
            return false;
        }
    }
    return true;
}

void OutputFile::discard()
{
    if (fd_ >= 0 && own_fd_) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

// --- WAV ----------------------------------------------------------------------------------------

std::vector<uint8_t> wav_header(int32_t rate, int32_t bits, uint64_t samples)
{
    const uint32_t bytes_per_sample = bits == 8 ? 1 : 2;
    // A file past 4 GiB cannot state its size; the largest value says "to the end".
    const uint64_t data = std::min<uint64_t>(samples * bytes_per_sample, 0xffffffffull - 36);
    std::vector<uint8_t> h;
    h.reserve(44);
    auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    auto u32 = [&](uint64_t v) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        h.push_back(static_cast<uint8_t>(v));
        h.push_back(static_cast<uint8_t>(v >> 8));
    };
    // The 44-byte header. The RIFF size counts everything after its first 8 bytes: 4 for WAVE, 24
    // for the fmt chunk and 8 for the data chunk's head, hence 36 + data. One second of 16-bit
    // audio at 44100 Hz gives data 88200 and RIFF size 88236.
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * bytes_per_sample);
    u16(bytes_per_sample);
    u16(8 * bytes_per_sample);
    tag("data");
    u32(data);
    return h;
}

// Writes the header at once, declaring samples_declared, or 0 when it is unknown_length; finish
// corrects it on a seekable file. finish keeps no more than keep_ samples.
bool WavWriter::open(const std::string& path, OutputFile::Mode mode, int32_t rate, int32_t bits,
                     uint64_t samples_declared, std::string& error)
{
    rate_ = rate;
    bytes_per_sample_ = bits == 8 ? 1 : 2;
    declared_ = samples_declared;
    keep_ = unknown_length;
    if (!file_.open(path, mode, error)) return false;
    const std::vector<uint8_t> header =
        wav_header(rate, bits, samples_declared == unknown_length ? 0 : samples_declared);
    if (!file_.write(header.data(), header.size())) {
        error = file_.error();
        return false;
    }
    return true;
}

// Writes each sample little-endian whatever the host's byte order, 2048 at a time through the
// stack buffer. A failed write stops the loop, and earlier chunks stay written.
bool WavWriter::append(std::span<const int16_t> samples)
{
    uint8_t bytes[4096];
    std::size_t i = 0;
    while (i < samples.size()) {
        const std::size_t n = std::min(samples.size() - i, sizeof bytes / 2);
        for (std::size_t j = 0; j < n; ++j) {
            const uint16_t v = static_cast<uint16_t>(samples[i + j]);
            bytes[2 * j] = static_cast<uint8_t>(v);
            bytes[2 * j + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (!file_.write(bytes, 2 * n)) return false;
        i += n;
    }
    return true;
}

bool WavWriter::append(std::span<const uint8_t> samples) { return file_.write(samples.data(), samples.size()); }

uint64_t WavWriter::samples() const
{
    const uint64_t w = file_.written();
    // Counts whole samples after the 44-byte header; a trailing odd byte is not counted.
    return w <= 44 ? 0 : (w - 44) / static_cast<uint64_t>(bytes_per_sample_);
}

// Example: with 1000 declared and 44 + 1801 bytes written, samples() gives 900. The file is cut to
// 1844 bytes and, if seekable, the header is rewritten for 900. On a pipe the cut records ESPIPE,
// and commit reports it.
bool WavWriter::finish(std::string& error)
{
    // Only whole samples, and no more than asked for.
    const uint64_t count = std::min(samples(), keep_);
    const uint64_t bytes = 44 + count * static_cast<uint64_t>(bytes_per_sample_);
    if (file_.written() > bytes) file_.truncate(bytes);
    if (file_.seekable() && count != declared_) {
        const std::vector<uint8_t> header = wav_header(rate_, bytes_per_sample_ * 8, count);
        file_.write_at(0, header.data(), header.size());
    }
    return file_.commit(error);
}

// --- input --------------------------------------------------------------------------------------

bool read_input(const std::string& path, std::size_t max_bytes, double seconds, std::vector<uint8_t>& bytes,
                std::string& error)
{
    bytes.clear();
    // Not blocking: opening a pipe with no writer, or reading a device that has nothing yet,
    // must not wait past the deadline.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = system_error("cannot read " + path, errno);
        return false;
    }
    auto fail = [&](const std::string& message) {
        ::close(fd);
        error = message;
        return false;
    };
    // The limit is shown in whole MiB, rounded down, so a 1.5 MiB limit reads as 1 MiB.
    const std::string too_large = path + " is larger than " + std::to_string(max_bytes >> 20) + " MiB";
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(system_error("cannot read " + path, errno));
    const bool regular = S_ISREG(st.st_mode);
    // A regular file is refused by its size before any read; any other source is refused only once
    // the bytes read pass max_bytes.
    if (regular && static_cast<uint64_t>(st.st_size) > max_bytes) return fail(too_large);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
            if (bytes.size() > max_bytes) return fail(too_large);
        } else if (n == 0) {
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN) {
            return fail(system_error("cannot read " + path, errno));
        }
        // Only a non-regular source has a deadline, checked after every read, whether it returned
        // data or not. When nothing was ready, poll waits until the source is readable or the time
        // is up, and the loop reads again either way.
        if (!regular) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                char text[96];
                std::snprintf(text, sizeof text, " did not end within %g s", seconds);
                return fail(path + text);
            }
            if (n < 0) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, static_cast<int>(left.count()));
            }
        }
    }
    ::close(fd);
    return true;
}

}  // namespace cli
