// matrix_frame on an arbitrary in2, with a frame that copies a into b: the
// output must be the matrix that fscanf reads, printed by printf's "%.3f "
// row by row; refused with status 2 and nothing printed exactly when
// fscanf finds no two counts or the two matrices exceed memory.
#include "hooks.h"
#define main matrix_frame_main
#include "../matrix_frame/main.cpp"
#undef main
#include "unhook.h"

#include "oracle.h"

extern "C" void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = a[i][j];
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const hooks::Run r = hooks::run(matrix_frame_main, data, size);
    std::FILE* in = hooks::open_bytes(data, size);
    int n, m;
    if (std::fscanf(in, "%d%d", &n, &m) != 2 ||
        rows::size_sum(rows::table_bytes(n, m), rows::table_bytes(n, m)) > hooks::memory) {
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
