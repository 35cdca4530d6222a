// Runs a built program the way a user does: input on standard input, in a
// working directory of the test's choosing, and collects what it prints.
#pragma once

#include <string>
#include <vector>

struct Outcome {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// argv[0] is the path of the program (or of the emulator that runs it).
// Standard output goes to `output` when one is named (such as /dev/full),
// and is then not collected.
Outcome run_program(const std::vector<std::string>& argv, const std::string& input,
                    const std::string& directory = "", const std::string& output = "");

// Runs the program with `input` written into a pipe whose writing end stays
// open until the program ends, or until `seconds` have passed and it is
// closed.  The pipe is standard input, or, when `fifo` is named, a FIFO of
// that name in `directory` that the program opens itself.
struct HeldOpen {
    Outcome outcome;
    bool ended_while_open = false; // the program did not wait for the end of input
};
HeldOpen run_with_input_held_open(const std::vector<std::string>& argv, const std::string& input,
                                  const std::string& directory = "", const std::string& fifo = "", int seconds = 10);

// A normal run: status 0, exactly `out` on standard output, nothing on
// standard error.
void expect_answer(const Outcome& r, const std::string& out);

// A refusal: `status`, nothing on standard output, and one line on standard
// error that begins with `message`.
void expect_refusal(const Outcome& r, int status, const std::string& message);

// A fresh empty directory, removed with its files when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};
