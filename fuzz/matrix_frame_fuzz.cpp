// matrix_frame on an arbitrary in2, with a frame that copies a into b: the
// output must be the matrix that fscanf reads, printed by printf's "%.3f "
// row by row; refused with status 2 and nothing printed exactly when
// fscanf finds no two counts within int or the two matrices exceed memory.
#include "hooks.h"
#define main matrix_frame_main
#include "../matrix_frame/main.cpp"
#undef main
#include "unhook.h"

#include <climits>

#include "oracle.h"

extern "C" void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = a[i][j];
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const hooks::Run r = hooks::run(matrix_frame_main, "matrix_frame", data, size);
    std::FILE* in = hooks::open_bytes(data, size);
    long n, m; // as "%d" reads them before narrowing
    if (std::fscanf(in, "%ld%ld", &n, &m) != 2 || n < INT_MIN || n > INT_MAX || m < INT_MIN || m > INT_MAX ||
        rows::size_sum(rows::table_bytes(int(n), int(m)), rows::table_bytes(int(n), int(m))) > hooks::memory) {
        oracle::require_refusal(r, 2, "matrix_frame");
    } else {
        const std::size_t rows = n > 0 ? n : 0, columns = m > 0 ? m : 0;
        const std::vector<float> a = oracle::elements(in, rows * columns);
        std::string expected;
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t j = 0; j < columns; ++j)
                expected += oracle::fixed3(a[i * columns + j], " ");
            expected += '\n';
        }
        oracle::require_answer(r, expected);
    }
    std::fclose(in);
    return 0;
}
