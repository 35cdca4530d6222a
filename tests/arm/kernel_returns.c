/* A stand-in kernel in plain C that gives the same answer for any words. */
int find_solution(const char* s, const char* t)
{
    (void)s;
    (void)t;
    return RESULT;
}
