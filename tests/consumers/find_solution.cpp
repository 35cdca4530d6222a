// A find_solution written in C++, declared by the installed header alone:
// the words share a character when their first bytes are equal.
#include <common_char_driver.h>

int find_solution(const char* s, const char* t)
{
    return s[0] == t[0];
}
