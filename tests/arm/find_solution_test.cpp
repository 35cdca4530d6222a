// find_solution on its own, where the driver's equal-length check does not
// stand in the way.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "common_char_driver.h"

namespace {

struct Words {
    const char* s;
    const char* t;
    int expected;
};

void PrintTo(const Words& w, std::ostream* os) { *os << '"' << w.s << "\" \"" << w.t << '"'; }

class FindSolution : public testing::TestWithParam<Words> {};

TEST_P(FindSolution, BothOrders)
{
    const Words& w = GetParam();
    EXPECT_EQ(w.expected, find_solution(w.s, w.t));
    EXPECT_EQ(w.expected, find_solution(w.t, w.s)) << "exchanged";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindSolution,
    testing::Values(Words{"", "", 0}, Words{"", "abc", 0}, Words{"abc", "cxy", 1},
                    Words{"abc", "xyz", 0}, Words{"aa", "ab", 1}, Words{"abc", "cab", 1},
                    Words{"abc", "ABC", 0}, Words{"a", "a", 1}, Words{"a", "b", 0},
                    Words{"abc", "c", 1}, Words{"a", "bcd", 0}, Words{"aaaaaaaa", "ba", 1},
                    // U+00E9 and U+00E8: two bytes each, the first (0xC3) shared.
                    Words{"\xC3\xA9", "\xC3\xA8", 1}, Words{"\xFF", "\x80\x7F", 0},
                    Words{"\x80\xFF", "\x01\xFF", 1}, Words{"\x01", "\x81", 0}));

TEST(FindSolution, EveryByteValueHasItsOwnCounter)
{
    for (int value = 1; value < 256; ++value) {
        const char s[2] = {static_cast<char>(value), 0};
        char others[257];
        int length = 0;
        for (int other = 1; other < 256; ++other)
            if (other != value)
                others[length++] = static_cast<char>(other);
        others[length] = 0;
        EXPECT_EQ(0, find_solution(s, others)) << value;
        others[length] = s[0];
        others[length + 1] = 0;
        EXPECT_EQ(1, find_solution(s, others)) << value;
    }
}

// Each call starts from a cleared table: an earlier call's counts are gone.
TEST(FindSolution, KeepsNothingBetweenCalls)
{
    EXPECT_EQ(1, find_solution("xyz", "z"));
    EXPECT_EQ(0, find_solution("abc", "z"));
}

// t's first byte is the last readable byte, with no NUL after it: a hit on
// it must end the search before anything past it is read.
TEST(FindSolution, StopsAtTheFirstHit)
{
    const long page = sysconf(_SC_PAGE_SIZE);
    char* base = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(base));
    ASSERT_EQ(0, mprotect(base + page, page, PROT_NONE));
    char* t = base + page - 1;
    *t = 'q';
    EXPECT_EQ(1, find_solution("xq", t));
    munmap(base, 2 * page);
}

} // namespace
