// Reading and checking for the common_char driver.  Words go into buffers
// of 256 bytes; a longer word is refused rather than written past its
// buffer.  Messages name the program as the C library's assert does, by the
// name it was run under.  Only the C library is used, so the driver object
// links with a plain C compiler.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/output.h"

// Reads the words, counting the bytes consumed for the messages; 64 bits
// wide, as standard input may hold more bytes than a 32-bit long counts.
struct Words {
    unsigned long long consumed = 0;

    // Reads one "%s" word of at most 255 bytes into `word`; `which` names it
    // ("first", "second"), `expected` says what a missing one leaves out.
    // Refuses, in one line, and returns false when there is none, when it is
    // longer, when it holds a NUL byte (the words are compared as strings,
    // which would end there) or when standard input cannot be read; the run
    // then ends with status 2.
    bool read(char (&word)[256], const char* which, const char* expected)
    {
        const char* program = program_invocation_short_name;
        // The white space that "%s" skips, counted on the way.
        int c;
        while ((c = std::getchar()) != EOF && std::isspace(c))
            ++consumed;
        if (c == EOF) {
            if (std::ferror(stdin))
                std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(errno));
            else
                std::fprintf(stderr, "%s: expected %s, found the end of the input at byte %llu\n", program, expected,
                             consumed);
            return false;
        }
        std::ungetc(c, stdin);
        const unsigned long long start = consumed;
        int length = 0;
        if (std::scanf("%255s%n", word, &length) != 1) {
            std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(errno));
            return false;
        }
        consumed += static_cast<unsigned long long>(length);
        if (std::strlen(word) != static_cast<std::size_t>(length)) {
            std::fprintf(stderr, "%s: the %s word, at byte %llu, holds a NUL byte at byte %llu\n", program, which,
                         start, start + std::strlen(word));
            return false;
        }
        // The conversion stops at 255 bytes; the word has ended only if white
        // space or the end of input follows.  The byte looked at is put back.
        int next = std::getchar();
        if (next == EOF)
            return true;
        std::ungetc(next, stdin);
        if (!std::isspace(next)) {
            std::fprintf(stderr, "%s: the %s word, at byte %llu, is longer than 255 bytes: '%.24s...'\n", program,
                         which, start, word);
            return false;
        }
        return true;
    }
};

// A precondition that holds in every build, NDEBUG or not: when it fails,
// the program, the condition, the module, the line and the function go to
// standard error in the layout of the C library's assert, and main returns
// 1, which ends the run with that status.  A statement, for main alone.
#define require(condition)                                                                               \
    if (!(condition)) {                                                                                  \
        std::fprintf(stderr, "%s: %s:%d: %s: Assertion `%s' failed.\n", program_invocation_short_name,     \
                     __FILE_NAME__, __LINE__, __func__, #condition);                                     \
        return 1;                                                                                        \
    }
