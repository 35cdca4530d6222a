// common_char: reads two words of equal length and prints "DA" when some
// byte of the second occurs in the first, "NE" when none does.  A failed
// length check is reported with its line, 15: keep the check there.
#include <cstdio>
#include <cstring>

#include "common_char_driver.h"
#include "driver.h"

int main()
{
    char s[256], t[256];
    Words in;
    if (!in.read(s, "first", "two words") || !in.read(t, "second", "a second word")) return 2;
    require(strlen(s) == strlen(t));
    std::puts(find_solution(s, t) != 0 ? "DA" : "NE");
    return common::run::finish_output(stdout, stderr);
}
