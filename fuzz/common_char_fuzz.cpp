// common_char's driver, built for the host with the same kernel source, on
// arbitrary standard input.  The words are the first two runs of non-space
// bytes: missing, longer than 255 bytes or holding a NUL byte is refused
// with status 2, unequal lengths fail the precondition with status
// 1, else the answer says whether a byte of the second occurs in the first,
// and is the same with the words exchanged.
#include <cctype>
#include <cstring>

#include "hooks.h"
#include "oracle.h"

// The driver's main, linked under this name; it reads standard input and
// writes standard output and standard error, which the run sets to its own.
extern "C" int common_char_main();

namespace {

int common_char(std::FILE* in, std::FILE* out, std::FILE* err)
{
    std::FILE *saved_in = stdin, *saved_out = stdout, *saved_err = stderr;
    stdin = in;
    stdout = out;
    stderr = err;
    const int status = common_char_main();
    stdin = saved_in;
    stdout = saved_out;
    stderr = saved_err;
    return status;
}

} // namespace

namespace {

struct Split {
    std::string first, second;
    bool two = false, refused = false;
};

Split split(const std::uint8_t* data, std::size_t size)
{
    Split w;
    std::size_t k = 0;
    std::string* word[] = {&w.first, &w.second};
    for (std::string* into : word) {
        while (k < size && std::isspace(data[k]))
            ++k;
        if (k == size)
            return w;
        const std::size_t start = k;
        while (k < size && !std::isspace(data[k]))
            ++k;
        into->assign(reinterpret_cast<const char*>(data) + start, k - start);
        w.refused = k - start > 255 || into->find('\0') != std::string::npos;
        if (w.refused)
            return w;
    }
    w.two = true;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const hooks::Run r = hooks::run(common_char, "common_char", data, size);
    const Split w = split(data, size);
    if (!w.two || w.refused) {
        oracle::require_refusal(r, 2, "common_char");
        return 0;
    }
    const std::string& s = w.first;
    const std::string& t = w.second;
    if (s.size() != t.size()) {
        hooks::check(r.status == 1 && r.out.empty() &&
                           r.err == "common_char: 1.cpp:15: main: Assertion `strlen(s) == strlen(t)' "
                                    "failed.\n",
                       "unequal lengths fail the precondition", r);
        return 0;
    }
    const bool shared = t.find_first_of(s) != std::string::npos;
    oracle::require_answer(r, shared ? "DA\n" : "NE\n");
    const std::string exchanged = w.second + " " + w.first;
    const hooks::Run e =
        hooks::run(common_char, "common_char", reinterpret_cast<const std::uint8_t*>(exchanged.data()),
                   exchanged.size());
    hooks::check(e.status == 0 && e.out == r.out, "the same answer with the words exchanged", e);
    return 0;
}
