// Programs the capture tool starts: found in PATH, spawned without a shell in a group of their
// own, fed through a pipe, their standard error appended to a log.
#include "tools/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/cli.h"

extern char** environ;

namespace capture {

// Returns a name containing a slash unchanged if it is executable, and otherwise an empty string;
// a bare name is searched through PATH in order, returning the first regular, executable file. An
// empty PATH entry means the current directory, so PATH "/usr/bin::/bin" tries /usr/bin/x, ./x and
// /bin/x. Gives an empty string when PATH is unset or nothing matches.
std::string find_in_path(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs = path;
    size_t start = 0;
    // Using <= rather than < lets a trailing colon count as one final empty entry: "/bin:" tries
    // /bin/x and then ./x.
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate =
            colon == start ? "./" + name : dirs.substr(start, colon - start) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

namespace {

// The pointers point into the strings of args, so args must outlive the result and stay unchanged;
// the trailing null ends the list as exec requires.
std::vector<char*> c_args(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Spawn attributes: SIGPIPE's default action given back (we ignore it ourselves, and an ignored
// signal would stay ignored across the exec), and a process group of the child's own.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes()
    {
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// Standard error appended to the log, when there is one.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    explicit SpawnActions(const std::string& log)
    {
        posix_spawn_file_actions_init(&actions);
        if (!log.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                             0644);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Waits for the child; an interruption of this tool stops it.
int wait_status(int pid)
{
    int status = 0;
    bool stopped = false;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
        // SIGTERM goes out at most once, however many times waitpid is interrupted.
        if (cli::interrupted() && !stopped) {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    return WIFEXITED(status) && !stopped ? WEXITSTATUS(status) : -1;
}

}  // namespace

// posix_spawn does not search PATH, so args[0] must already be a usable path, such as one from
// find_in_path. The result is -1 if the spawn fails.
int run_program(const std::vector<std::string>& args, const std::string& log)
{
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    SpawnActions actions(log);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions.actions, &attributes.attr, argv.data(), environ) != 0) return -1;
    return wait_status(pid);
}

// Waits for the child so it is reaped, closing the pipe first so the child sees the end of its
// input.
PipedProgram::~PipedProgram()
{
    if (pid_ > 0) finish();
}

bool PipedProgram::start(const std::vector<std::string>& args, const std::string& log, std::string& error)
{
    int fds[2];
    // O_CLOEXEC keeps the write end out of the child. The dup2 below gives the child a standard
    // input that survives exec, while its copy of fds[0] closes at exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = cli::system_error("cannot create a pipe", errno);
        return false;
    }
    SpawnActions actions(log);
    posix_spawn_file_actions_adddup2(&actions.actions, fds[0], STDIN_FILENO);
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions.actions, &attributes.attr, argv.data(), environ);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        // posix_spawn reports its error as the return value, not through errno, so rc is what gets
        // described.
        error = cli::system_error("cannot start " + args[0], rc);
        return false;
    }
    pid_ = pid;
    fd_ = fds[1];
    return true;
}

bool PipedProgram::write(const void* data, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Loops over partial writes. EINTR is retried only if the user has not interrupted, and any
    // other failure, such as the child having gone, returns false.
    while (bytes > 0) {
        ssize_t n = ::write(fd_, p, bytes);
        if (n < 0) {
            if (errno == EINTR && !cli::interrupted()) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

// Closing the write end first gives the child end-of-file so it can exit before being waited for.
// A second call finds nothing open and returns -1.
int PipedProgram::finish()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    int status = pid_ > 0 ? wait_status(pid_) : -1;
    pid_ = -1;
    return status;
}

// A child that dies from this SIGTERM is not counted as a normal exit, so finish then returns -1.
void PipedProgram::stop()
{
    if (pid_ > 0) kill(pid_, SIGTERM);
    finish();
}

// Captures standard output, with standard error discarded; the exit status is ignored. The result
// is empty if the pipe or spawn fails.
std::string program_output(const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    SpawnActions actions({});
    posix_spawn_file_actions_adddup2(&actions.actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = c_args(args);
    SpawnAttributes attributes;
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &actions.actions, &attributes.attr, argv.data(), environ);
    ::close(fds[1]);
    std::string text;
    if (rc == 0) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) != 0) {
            if (n < 0 && errno == EINTR && !cli::interrupted()) continue;
            if (n < 0) break;
            text.append(chunk, static_cast<std::size_t>(n));
        }
        wait_status(pid);
    }
    ::close(fds[0]);
    return text;
}

namespace {

// The words of a system error that the line ends with (": No space left on device"), or empty.
std::string system_error_words(const std::string& line)
{
    // The first errno in this order whose text ends the line wins.
    static constexpr int causes[] = {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, EIO, ENOENT, ENOTDIR, EISDIR, EMFILE, ENOMEM};
    for (int e : causes) {
        const std::string words = std::string(": ") + std::strerror(e);
        // "out.mp4: No space left on device" yields "No space left on device"; substr(2) drops the
        // ": ".
        if (line.size() >= words.size() && line.compare(line.size() - words.size(), words.size(), words) == 0)
            return words.substr(2);
    }
    return {};
}

// The log's lines that say something, without their surrounding blanks.
std::vector<std::string> log_lines(const std::string& log)
{
    // A missing or unreadable log gives no lines. Trailing carriage returns and spaces are cut,
    // leading blanks are skipped, and blank lines are dropped.
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const auto text = line.find_first_not_of(" \t\r");
        if (text != std::string::npos) lines.push_back(line.substr(text));
    }
    return lines;
}

}  // namespace

std::string system_error_in_log(const std::string& log)
{
    std::string cause;
    // The last matching line wins; the result is empty if none matches.
    for (const std::string& line : log_lines(log))
        if (std::string words = system_error_words(line); !words.empty()) cause = words;
    return cause;
}

std::string failure_cause(const std::string& log)
{
    std::string cause, last;
    for (const std::string& line : log_lines(log)) {
        if (std::string words = system_error_words(line); !words.empty()) cause = words;
        if (line.find("Conversion failed!") == std::string::npos) last = line;
    }
    // A system error is preferred. Otherwise the last line without "Conversion failed!" is used,
    // so "in.mod: Invalid data" followed by "Conversion failed!" gives the first line.
    return cause.empty() ? last : cause;
}

}  // namespace capture
