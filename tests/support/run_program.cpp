/*
 * Each runner makes a TempDir for the captured output, forks, and lets the child go into
 * exec_program, which never returns. The parent waits for the child to end before it reads the
 * files back into an Outcome, and the TempDir removes them when the runner returns. The expect
 * functions then check such an Outcome.
 */
#include "run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A file that cannot be opened gives an empty string, which is what run_program collects as output
// when the caller named another place for it.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// In a forked child: runs argv[0] with the descriptors in and out as its
// standard input and output, standard error into the file `err`, in
// `directory` when one is named.
[[noreturn]] void exec_program(const std::vector<std::string>& argv, int in, int out, const std::string& err,
                               const std::string& directory)
{
    // Opened before the chdir, so a relative path would still count from the caller's directory;
    // argv[0], used after it, counts from `directory`.
    const int fd_err = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed open by the caller arrives here as -1. Status 126 means the set-up failed, 127
    // below that execv did. _exit leaves the parent's copied stdio buffers unflushed.
    if (in < 0 || out < 0 || fd_err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(fd_err, 2) < 0 ||
        (!directory.empty() && chdir(directory.c_str()) != 0))
        _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

} // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "kernels-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const
{
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
}

Outcome run_program(const std::vector<std::string>& argv, const std::string& input,
                    const std::string& directory, const std::string& output)
{
    TempDir files;
    // Input and output are plain files, so the parent can just wait: no pipe can fill up and stall
    // the child.
    files.write("in", input);
    const std::string in = files.path() + "/in", out = files.path() + "/out",
                      err = files.path() + "/err";

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    // A named output is opened without O_CREAT, so a missing one ends the child with 126.
    if (child == 0)
        exec_program(argv, open(in.c_str(), O_RDONLY),
                     output.empty() ? open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                    : open(output.c_str(), O_WRONLY),
                     err, directory);
    int raw = 0;
    if (waitpid(child, &raw, 0) != child)
        throw std::runtime_error("waitpid failed");

    Outcome outcome;
    // Exit status 2 gives 2; death by signal 11 gives 139.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.out = slurp(out);
    outcome.err = slurp(err);
    return outcome;
}

HeldOpen run_with_input_held_open(const std::vector<std::string>& argv, const std::string& input,
                                  const std::string& directory, const std::string& fifo, int seconds)
{
    TempDir files;
    const std::string out = files.path() + "/out", err = files.path() + "/err";
    const std::string fifo_path = directory + "/" + fifo;
    int pipe_ends[2] = {-1, -1};
    if (fifo.empty() ? pipe(pipe_ends) != 0 : mkfifo(fifo_path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe");

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Otherwise the program would hold its own input open and never see its end.
        if (fifo.empty())
            close(pipe_ends[1]);
        exec_program(argv, fifo.empty() ? pipe_ends[0] : open("/dev/null", O_RDONLY),
                     open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), err, directory);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int writer = pipe_ends[1];
    if (fifo.empty()) {
        close(pipe_ends[0]);
    } else {
        // The FIFO opens for writing once the program has opened it to read.
        while ((writer = open(fifo_path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
               std::chrono::steady_clock::now() < deadline)
            usleep(1000);
        // The non-blocking open fails at once while there is no reader, which lets the loop watch
        // the deadline. Writing must block again, so that a long input is not cut short when the
        // pipe is full.
        if (writer >= 0)
            fcntl(writer, F_SETFL, 0);
    }
    // A program that ends before it has read everything is not a failure
    // of the test.
    std::signal(SIGPIPE, SIG_IGN);
    if (writer >= 0 && write(writer, input.data(), input.size()) != static_cast<ssize_t>(input.size()) &&
        errno != EPIPE)
        throw std::runtime_error("cannot write the input");

    HeldOpen held;
    int raw = 0;
    pid_t ended;
    // WNOHANG gives 0 while the child runs, so `ended` is the child only if it finished with the
    // writing end still open.
    while ((ended = waitpid(child, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        usleep(1000);
    held.ended_while_open = ended == child;
    if (writer >= 0)
        close(writer);
    // A child already reaped above must not be waited for again, as that would fail.
    if (ended != child && waitpid(child, &raw, 0) != child)
        throw std::runtime_error("waitpid failed");
    held.outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    held.outcome.out = slurp(out);
    held.outcome.err = slurp(err);
    return held;
}

void expect_answer(const Outcome& r, const std::string& out)
{
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(out, r.out);
    EXPECT_EQ("", r.err);
}

void expect_refusal(const Outcome& r, int status, const std::string& message)
{
    EXPECT_EQ(status, r.status);
    EXPECT_EQ("", r.out);
    // rfind from position 0 can only match at the start, so 0 means that the message is a prefix.
    // One newline in all, standing last, makes it a single line.
    EXPECT_EQ(0u, r.err.rfind(message, 0)) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    EXPECT_TRUE(!r.err.empty() && r.err.back() == '\n') << r.err;
}
