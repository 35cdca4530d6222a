// After the driver's source: the harness itself calls the real functions.
#undef exit
#undef malloc
#undef calloc
#undef realloc
#undef free
#undef sysconf
#undef fopen
