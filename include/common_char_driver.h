/* The routine that a program linked from common_char_driver.o must define.
 *
 * find_solution receives the two words read from standard input, strings of
 * the same length of at most 255 bytes, and returns nonzero when they count
 * as sharing a character (the program prints "DA"), zero when not ("NE").
 * It is called once, after the lengths have been checked. */
#ifndef COMMON_CHAR_DRIVER_H
#define COMMON_CHAR_DRIVER_H

#ifdef __cplusplus
extern "C" {
#endif

int find_solution(const char* s, const char* t);

#ifdef __cplusplus
}
#endif

#endif
