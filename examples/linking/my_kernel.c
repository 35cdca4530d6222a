/* Compares only the first characters, so two empty strings match, giving 1. */
int find_solution(const char *s, const char *t) { return s[0] == t[0]; }
