// The programs' runs as functions.  Each reads its input from the stream
// it is given (matrix_frame opens "in2" with `open`), writes its answer to
// `out` and a refusal to `err`, within what `may` allows, and returns the
// exit status.  Each program's main calls its own with the process's
// streams and limits; the fuzzers call them with memory streams and small
// limits.  matrix_frame.o keeps its run to itself: it defines main alone.
#pragma once

#include <cstdio>

#include "system/limits.h"

int min_angle(std::FILE* in, std::FILE* out, std::FILE* err, const common::system::Allowance& may);
int cosine_series(std::FILE* in, std::FILE* out, std::FILE* err, const common::system::Allowance& may);
int matrix_frame(std::FILE* (*open)(const char* name), std::FILE* out, std::FILE* err,
                 const common::system::Allowance& may);
