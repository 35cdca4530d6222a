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
    // Every way out after this returns here, so that the reader gives the
    // file back just past what it consumed.
    scan::Reader elements(in);
    int n, m;
    if (!counts::read_count(program, elements, "in2", "the row count n", true, &n) ||
        !counts::read_count(program, elements, "in2", "the column count m", true, &m))
        return 2;
    const unsigned long long matrix = rows::table_bytes(n, m);
    if (!rows::fits_memory(program, "the two matrices", rows::size_sum(matrix, matrix)))
        return 2;

    // read_rows stores 0.0 in a where no conversion stores; b is the zero
    // matrix that frame is promised.
    float** a = rows::table(program, n, m, false);
    float** b = a != nullptr ? rows::table(program, n, m, true) : nullptr;
    if (b == nullptr)
        return 2;

    // One "%f" conversion per element; a count below zero reads nothing, as
    // it makes every loop run no times.
    if (n > 0 && m > 0)
        elements.read_rows(a, static_cast<std::size_t>(n), static_cast<std::size_t>(m), rows::comes_zeroed(m));
    // A file that ended is read as far as it goes; one that broke off is
    // not the matrix.
    if (elements.failed()) {
        std::fprintf(stderr, "%s: cannot read in2: %s\n", program, std::strerror(elements.error()));
        return 2;
    }

    elements.give_back(); // frame may end the process
    frame(a, n, m, b);

    fixed3::RowPrinter(stdout, b, n, m).print();
    return finish_output(program);
}
