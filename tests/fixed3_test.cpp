// The printer against the C library's own "%.3f" of the value widened to
// double: every special value, the halfway cases of the third decimal, and
// a stride through all 2^32 bit patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "print/fixed3.h"
#include "print/printer.h"

using namespace common;

namespace {

float from_bits(std::uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

void expect_printf(float v)
{
    char expected[print::longest + 8], got[print::longest + 8];
    std::snprintf(expected, sizeof expected, "%.3f", static_cast<double>(v));
    *print::put(got, v) = '\0';
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    ASSERT_STREQ(expected, got) << "bits " << std::hex << b;
}

TEST(Fixed3, SpecialValues)
{
    for (float v : {0.0f, -0.0f, INFINITY, -INFINITY, NAN, -NAN, from_bits(0x7F800001), from_bits(0xFFFFFFFF),
                    from_bits(1), from_bits(0x80000001), from_bits(0x7FFFFF), 0x1p-126f, 3.4028235e38f,
                    -3.4028235e38f, 0x1p23f, 0x1p24f, 16777215.0f, 0x1p31f, 0x1p32f, 0x1p63f, 0x1p64f, 0x1p96f,
                    0x1p127f, 1.2345f, 2.0005f, -0.0004f, -0.0005f, 0.0005f, 0.0625f, 0.1875f, 0.3125f, 999.9995f,
                    -999.9995f, 0.001f, 1e-10f, 1.0f, -1.0f, 123456.789f})
        expect_printf(v);
}

// Floats at and around every halfway point k + 1/2 of the thousandths below
// 8.192, where ties and near ties are densest.
TEST(Fixed3, ThirdDecimalHalfwayPoints)
{
    for (int k = 0; k < 8192; ++k) {
        const float mid = static_cast<float>((k + 0.5) / 1000.0);
        for (float v = std::nextafter(std::nextafter(mid, 0.0f), 0.0f), stop = std::nextafter(std::nextafter(mid, 10.0f), 10.0f);
             v <= stop; v = std::nextafter(v, 10.0f)) {
            expect_printf(v);
            expect_printf(-v);
        }
    }
    // Exact ties: multiples of 2^-4 that end in 5 in the fourth decimal.
    for (int k = 0; k < 4096; ++k)
        expect_printf(static_cast<float>(k) / 16.0f + 0.0625f);
}

TEST(Fixed3, StrideThroughAllBitPatterns)
{
    for (std::uint64_t b = 0; b < (std::uint64_t(1) << 32); b += 4099)
        expect_printf(from_bits(static_cast<std::uint32_t>(b)));
}

TEST(Fixed3, PrinterWritesValuesWithBlanksAndLines)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        print::Printer printer(out);
        for (int k = 0; k < 20000; ++k) {
            printer.value(static_cast<float>(k) * -0.37f);
            if (k % 7 == 6)
                printer.newline();
        }
        printer.newline();
    }
    std::fclose(out);
    std::string expected;
    char one[64];
    for (int k = 0; k < 20000; ++k) {
        std::snprintf(one, sizeof one, "%.3f ", static_cast<double>(static_cast<float>(k) * -0.37f));
        expected += one;
        if (k % 7 == 6)
            expected += '\n';
    }
    expected += '\n';
    EXPECT_EQ(expected, std::string(text, size));
    std::free(text);
}

} // namespace
