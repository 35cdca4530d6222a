#pragma once

// 1 when some byte of the NUL-terminated word t also occurs in the
// NUL-terminated word s, 0 otherwise.  The lengths may differ.
extern "C" int find_solution(const char* s, const char* t);
