// common_char as a user runs it, under qemu-arm: two words on standard
// input, "DA" or "NE" out, and the refusals.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

// Runs an ARM binary under the emulator: -L names the directory in which qemu looks for the ARM
// loader and libraries, and input becomes the program's standard input. Every test that needs no
// shell and passes no arguments comes through here.
Outcome run_arm(const std::string& program, const std::string& input)
{
    return run_program({QEMU_ARM, "-L", ARM_SYSROOT, program}, input);
}

Outcome common_char(const std::string& input) { return run_arm(COMMON_CHAR, input); }

struct Answer {
    const char* name;
    std::string input;
    const char* output;
};

// googletest finds this by argument-dependent lookup and shows the case's name in place of the raw
// bytes of the struct.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class CommonCharAnswers : public testing::TestWithParam<Answer> {};

TEST_P(CommonCharAnswers, Printed)
{
    expect_answer(common_char(GetParam().input), GetParam().output);
}

// Words of the greatest length the driver accepts, with no character in common.
const std::string k255a(255, 'a'), k255b(255, 'b');

// The two words of each case have equal lengths, since otherwise the driver stops with status 1
// before its kernel is asked. In words_of_255_shared only the last byte of the second word occurs
// in the first, so the whole word has to be looked at.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CommonCharAnswers,
    testing::Values(
        Answer{"shared_anywhere", "abc cxy", "DA\n"}, Answer{"shared_anywhere_exchanged", "cxy abc", "DA\n"},
        Answer{"none_shared", "abc xyz", "NE\n"}, Answer{"none_shared_exchanged", "xyz abc", "NE\n"},
        Answer{"rearrangement", "abc cab", "DA\n"}, Answer{"not_a_rearrangement", "aa ab", "DA\n"},
        Answer{"not_a_rearrangement_exchanged", "ab aa", "DA\n"},
        Answer{"case_matters", "abc ABC", "NE\n"}, Answer{"one_char_same", "a a", "DA\n"},
        Answer{"one_char_different", "a b", "NE\n"},
        Answer{"words_on_two_lines", "abc\ncxy\n", "DA\n"},
        Answer{"any_white_space", " \t\r\n\v\fabc \t\r\n\v\fxyz \f", "NE\n"},
        Answer{"third_word_ignored", "abc xyz c", "NE\n"},
        Answer{"third_word_of_other_length_ignored", "abc cab toolongword", "DA\n"},
        Answer{"words_of_255_none_shared", k255a + " " + k255b, "NE\n"},
        Answer{"words_of_255_shared", k255a + "\n" + std::string(254, 'b') + "a", "DA\n"},
        Answer{"word_of_255_at_end_of_input", k255a + " " + k255a, "DA\n"},
        // e-acute and e-grave in UTF-8 share their first byte, 0xC3.
        Answer{"multi_byte_first_byte_shared", "\xC3\xA9 \xC3\xA8", "DA\n"},
        Answer{"high_bytes_distinct", "\xFF\x80 \x7F\x81", "NE\n"}));

TEST(CommonChar, IgnoresItsCommandLine)
{
    // The arguments share no character and would give "NE"; the words on standard input give "DA",
    // so the output shows which pair was used.
    expect_answer(run_program({QEMU_ARM, "-L", ARM_SYSROOT, COMMON_CHAR, "abc", "xyz"}, "abc cab"), "DA\n");
}

TEST(CommonChar, ReportsWordsOfDifferentLengths)
{
    // The adjacent literals "a " "bcd" join into one input, "a bcd", with words of 1 and 3 bytes.
    for (const char* input : {"abc ab", "ab abc", "a " "bcd"}) {
        SCOPED_TRACE(input);
        Outcome r = common_char(input);
        expect_refusal(r, 1, "common_char: ");
        EXPECT_EQ("common_char: 1.cpp:15: main: Assertion `strlen(s) == strlen(t)' failed.\n", r.err);
    }
}

// message leaves out the program's name and the final newline, which the test adds. input is a
// std::string so that it can carry NUL bytes.
struct Refusal {
    const char* name;
    std::string input;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class CommonCharRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(CommonCharRefuses, WithMessageAndStatus2)
{
    Outcome r = common_char(GetParam().input);
    expect_refusal(r, 2, std::string("common_char: ") + GetParam().message);
    EXPECT_EQ(std::string("common_char: ") + GetParam().message + "\n", r.err);
}

// Offsets count from 0 over all bytes read, white space included: in second_word_of_256 the first
// word fills bytes 0 to 254, the newline and the space are 255 and 256, and the second word starts
// at 257. Inputs with a NUL pass their length explicitly, as the constructor would otherwise stop
// at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CommonCharRefuses,
    testing::Values(Refusal{"no_words", "", "expected two words, found the end of the input at byte 0"},
                    Refusal{"only_blanks", " \n\t ", "expected two words, found the end of the input at byte 4"},
                    Refusal{"one_word", "abc\n", "expected a second word, found the end of the input at byte 4"},
                    Refusal{"first_word_of_256", std::string(256, 'a') + " " + std::string(256, 'b'),
                            "the first word, at byte 0, is longer than 255 bytes: 'aaaaaaaaaaaaaaaaaaaaaaaa...'"},
                    Refusal{"second_word_of_256", k255a + "\n " + std::string(256, 'b'),
                            "the second word, at byte 257, is longer than 255 bytes: 'bbbbbbbbbbbbbbbbbbbbbbbb...'"},
                    Refusal{"first_word_very_long", std::string(100000, 'a') + " b",
                            "the first word, at byte 0, is longer than 255 bytes: 'aaaaaaaaaaaaaaaaaaaaaaaa...'"},
                    // Compared as strings, "a\0c" would be "a": both words hold "c".
                    Refusal{"nul_in_both_words", std::string("a\0c x\0c", 7),
                            "the first word, at byte 0, holds a NUL byte at byte 1"},
                    Refusal{"nul_in_second_word", std::string("ab  \0b", 6),
                            "the second word, at byte 4, holds a NUL byte at byte 4"}));

TEST(CommonChar, ReportsWhyStandardInputCannotBeRead)
{
    // The arguments after the script become $0, $1 and $2. Opening the directory / for reading
    // succeeds and only the read fails, so the error reaches the driver and not the shell.
    const Outcome r =
        run_program({"/bin/sh", "-c", "exec \"$0\" -L \"$1\" \"$2\" < /", QEMU_ARM, ARM_SYSROOT, COMMON_CHAR}, "");
    expect_refusal(r, 2, "common_char: cannot read standard input: Is a directory");
}

TEST(CommonChar, RunsWithASmallStack)
{
    // The limit is in KiB and is inherited by the emulator. Should ulimit fail, && keeps the
    // program from running and the expected answer is missing.
    const Outcome r = run_program({"/bin/sh", "-c", "ulimit -s 32 && echo abc cab | exec \"$0\" -L \"$1\" \"$2\"",
                                   QEMU_ARM, ARM_SYSROOT, COMMON_CHAR}, "");
    expect_answer(r, "DA\n");
}

// The driver object, linked by the C compiler with stand-in kernels in C:
// any nonzero result is "DA".
TEST(CommonCharDriver, AnswersWhatItsKernelReturns)
{
    // The digit completes the program's path and picks the kernel. The words are equal, so "NE"
    // for 0 can only come from the kernel's result.
    for (auto [kernel, answer] : {std::pair{"0", "NE\n"}, {"1", "DA\n"}, {"7", "DA\n"}}) {
        SCOPED_TRACE(kernel);
        expect_answer(run_arm(std::string(DRIVER_WITH_KERNEL) + kernel, "abc abc"), answer);
    }
}

// The program linked from the object names itself, as assert would.
TEST(CommonCharDriver, ChecksLengthsBeforeCallingItsKernel)
{
    // This kernel returns 1 for any words, so a missing length check would show as "DA".
    Outcome r = run_arm(std::string(DRIVER_WITH_KERNEL) + "1", "abc ab");
    expect_refusal(r, 1, "driver_with_kernel_1: 1.cpp:15: main: Assertion `strlen(s) == strlen(t)' failed.");
}

} // namespace
