// Reading and checking for the common_char driver.  Words go into buffers
// of 256 bytes; a longer word is refused rather than written past its
// buffer.  Only the C library is used, so the driver object links with a
// plain C compiler.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output.h"

// Reads one "%s" word of at most 255 bytes into `word`; ends the run with
// status 2 when there is none, when it is longer, when it holds a NUL byte
// (the words are compared as strings, which would end there) or when
// standard input cannot be read.
inline void read_word(char (&word)[256], const char* missing)
{
    int first = 0, last = 0;
    if (std::scanf(" %n%255s%n", &first, word, &last) != 1) {
        if (std::ferror(stdin))
            std::fprintf(stderr, "common_char: cannot read standard input: %s\n", std::strerror(errno));
        else
            std::fprintf(stderr, "common_char: expected two words, found %s\n", missing);
        std::exit(2);
    }
    if (std::strlen(word) != static_cast<std::size_t>(last - first)) {
        std::fprintf(stderr, "common_char: a word holds a NUL byte\n");
        std::exit(2);
    }
    // The conversion stops at 255 bytes; the word has ended only if white
    // space or the end of input follows.  The byte looked at is put back.
    int next = std::getchar();
    if (next == EOF)
        return;
    std::ungetc(next, stdin);
    if (!std::isspace(next)) {
        std::fprintf(stderr, "common_char: a word is longer than 255 bytes\n");
        std::exit(2);
    }
}

// A precondition that holds in every build, NDEBUG or not: when it fails,
// the condition, the module, the line and the function go to standard
// error in the layout of the C library's assert, and the run fails.
#define require(condition)                                                                 \
    ((condition) ? (void)0                                                                 \
                 : (std::fprintf(stderr, "common_char: %s:%d: %s: Assertion `%s' failed.\n", \
                                 __FILE_NAME__, __LINE__, __func__, #condition),             \
                    std::exit(1)))
