// matrix_frame on an arbitrary in2, with a frame that copies a into b: the
// output must be the matrix that fscanf reads, printed by printf's "%.3f "
// row by row; refused with status 2 and nothing printed exactly when
// fscanf finds no two counts within int or the two matrices exceed memory.
#include <climits>
#include <cstring>

#include "run/drivers.h"
#include "hooks.h"
#include "oracle.h"

namespace {

// The in2 of this run: the fuzzer's bytes, a stream the driver leaves open.
const std::uint8_t* in2_data;
std::size_t in2_size;
std::FILE* in2;

std::FILE* open_in2(const char* name)
{
    return std::strcmp(name, "in2") == 0 ? in2 = hooks::open_bytes(in2_data, in2_size) : nullptr;
}

// What frame was handed, freed after the run: the driver leaves it to frame.
float **handed_a, **handed_b;
int handed_n;

void free_handed()
{
    for (int i = 0; i < handed_n; ++i) {
        std::free(handed_a[i]);
        std::free(handed_b[i]);
    }
    std::free(handed_a);
    std::free(handed_b);
    handed_a = handed_b = nullptr;
    handed_n = 0;
}

} // namespace

extern "C" void frame(float** a, int n, int m, float** b)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[i][j] = a[i][j];
    handed_a = a;
    handed_b = b;
    handed_n = n > 0 ? n : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    in2_data = data;
    in2_size = size;
    const hooks::Run r = hooks::run(
        [](std::FILE*, std::FILE* out, std::FILE* err) { return matrix_frame(open_in2, out, err, hooks::allowance()); },
        "matrix_frame", data, size);
    if (in2 != nullptr)
        std::fclose(in2);
    in2 = nullptr;
    free_handed();
    std::FILE* in = hooks::open_bytes(data, size);
    long n, m; // as "%d" reads them before narrowing
    const bool counts = std::fscanf(in, "%ld%ld", &n, &m) == 2 && n >= INT_MIN && n <= INT_MAX && m >= INT_MIN &&
                        m <= INT_MAX;
    const oracle::Fit fit = counts ? oracle::fit(2, n, m) : oracle::Fit{};
    if (!counts || fit.beyond || (!fit.within && oracle::refused_for_memory(r))) {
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
