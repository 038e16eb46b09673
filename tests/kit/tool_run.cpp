// Runs a tool's real program with an argument list and collects its status and output.
#include "tests/kit/tool_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

// run copies the parent's environment from this array, so the child sees every inherited variable
// plus the caller's extras.
extern char** environ;

namespace tooltest {

// Only joins the compile-time build directory and the name, with no check that the file exists.
std::string tool_path(const std::string& name) { return std::string(MORLAVEX_BINARY_DIR) + "/" + name; }

Result run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    // argv[0] is the program itself, and posix_spawn (not posix_spawnp) uses it as an exact path,
    // with no PATH search.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers point into the strings of `all`, which must stay alive until posix_spawn
    // returns.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    // The extra "NAME=value" entries go after the inherited ones rather than replacing them.
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    Result r;
    // O_CLOEXEC keeps the raw pipe ends out of the child, which holds only the dup2 copies on
    // descriptors 1 and 2. If a pipe fails, the result comes back with status -1 and empty texts.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads from /dev/null, so a tool that reads input gets end of file at once
    // instead of waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or a read would never return 0 and the loop below would
    // never end.
    close(out[1]);
    close(err[1]);
    if (rc == 0) {
        // Both pipes are drained together, so a child blocked on a full stderr pipe cannot stall a
        // parent that is waiting on stdout.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* texts[2] = {&r.out, &r.err};
        int open = 2;
        while (open > 0) {
            // If poll fails, the texts keep whatever arrived so far, and the child is still
            // reaped.
            if (poll(fds, 2, -1) < 0) break;
            for (int i = 0; i < 2; ++i) {
                // A closed pipe may report only POLLHUP. The read then returns 0 and that slot is
                // marked -1 so it is skipped.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char chunk[65536];
                const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
                // A return of 0 (end of file) or a negative value (error) both retire the stream.
                if (n > 0) {
                    texts[i]->append(chunk, static_cast<std::size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Examples: exit(3) gives 3, and death by signal 11 gives 128 + 11 = 139. If the spawn
        // failed, the status stays -1.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return r;
}

void check_cases(const std::string& program, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string joined;
        // The joined arguments (each followed by a space) serve only as context in failure
        // messages.
        for (const std::string& a : c.args) joined += a + " ";
        const Result r = run(program, c.args);
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
        const std::string& text = c.status == 0 ? r.out : r.err;
        EXPECT_NE(text.find(c.message), std::string::npos) << joined << ": " << text;
        // Only a status-2 stderr whose usage line follows a first line gets the layout check.
        if (r.status == 2 && r.err.find("\nUsage: ") != std::string::npos) {
            // One line saying what was wrong, then the usage line and nothing more.
            const std::size_t first = r.err.find('\n');
            // The first newline ends the one-line complaint, and the 7 characters after it must be
            // "Usage: ".
            EXPECT_EQ(r.err.compare(first + 1, 7, "Usage: "), 0) << joined << ": " << r.err;
            // The next newline must be the last character. For "bad flag\nUsage: x\n" (size 18),
            // first is 8 and the next newline is at 17, which equals 18 - 1.
            EXPECT_EQ(r.err.find('\n', first + 1), r.err.size() - 1) << joined << ": " << r.err;
        }
    }
}

std::string fresh_dir(const std::string& name)
{
    namespace fs = std::filesystem;
    // The path is keyed by process id, so test processes running at once do not share directories.
    // Removing it first clears leftovers from an earlier run.
    const fs::path dir = fs::temp_directory_path() / ("morlavex-tools-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::vector<unsigned char> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    // Opening truncates any existing file, and write failures are not reported.
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tooltest
