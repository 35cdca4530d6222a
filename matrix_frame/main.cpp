// matrix_frame: reads an n x m matrix from the file "in2", hands it with a
// zero-filled result matrix of the same shape to the outside routine frame,
// and prints the result matrix with three decimals.  n and m reach frame
// exactly as read; a count below zero makes every loop here run no times.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "count.h"
#include "fixed3.h"
#include "output.h"
#include "row_table.h"
#include "scan.h"

extern "C" void frame(float** a, int n, int m, float** b);

int main()
{
    // The program is the user's: messages name it as the C library's
    // assert does, by the name it was run under.
    const char* program = program_invocation_short_name;
    std::FILE* in = std::fopen("in2", "r");
    if (in == nullptr) {
        std::fprintf(stderr, "%s: cannot open in2: %s\n", program, std::strerror(errno));
        return 2;
    }
    scan::Reader elements(in, program);
    const int n = counts::read_count(program, elements, "in2", "the row count n", true);
    const int m = counts::read_count(program, elements, "in2", "the column count m", true);
    const unsigned long long matrix = rows::table_bytes(n, m);
    rows::require_memory(program, "the two matrices", rows::size_sum(matrix, matrix));

    // read_rows fills a in whole, 0.0 where nothing is read; b comes
    // zero-filled, the zero matrix frame is promised.
    float** a = rows::table(program, n, m, false);
    float** b = rows::table(program, n, m);

    // One "%f" conversion per element; a count below zero reads nothing, as
    // it makes every loop run no times.
    if (n > 0 && m > 0)
        elements.read_rows(a, static_cast<std::size_t>(n), static_cast<std::size_t>(m));
    // A file that ended is read as far as it goes; one that broke off is
    // not the matrix.
    if (elements.failed()) {
        std::fprintf(stderr, "%s: cannot read in2: %s\n", program, std::strerror(elements.error()));
        return 2;
    }

    frame(a, n, m, b);

    fixed3::RowPrinter(program, stdout, b, n, m).print();
    return finish_output(program);
}
