// The printer against the C library's own "%.3f" of the value widened to
// double: every special value, the halfway cases of the third decimal, and
// a stride through all 2^32 bit patterns; each vector implementation
// against the plain printer, its twin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "each_implementation.h"
#include "print/fixed3.h"
#include "print/implementations.h"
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

// Each implementation of the printer, the baseline first; a test of one
// that this processor cannot run is skipped, and says so.
class Each : public EachImplementation<print::Implementation> {
protected:
    // The values' text by this implementation and by the plain twin must
    // be the same, and within count * (longest + 1) bytes: the bytes
    // beyond stay as they were.
    static void expect_twin(const float* v, std::size_t count)
    {
        const std::size_t room = count * (print::longest + 1);
        std::vector<char> twin(room + 64, '#'), got(room + 64, '#');
        char* const twin_end = print::values(twin.data(), v, count);
        char* const end = GetParam()->values(got.data(), v, count);
        const std::string expected(twin.data(), twin_end), text(got.data(), end);
        if (expected != text) {
            // Where they part, and the text around it: a matrix's worth of
            // values is too much to show whole.
            std::size_t at = 0;
            while (at < expected.size() && at < text.size() && expected[at] == text[at])
                ++at;
            const std::size_t from = at > 40 ? at - 40 : 0;
            FAIL() << count << " values part at byte " << at << ": the twin prints \"" << expected.substr(from, 80)
                   << "\", this one \"" << text.substr(from, 80) << "\"";
        }
        for (std::size_t k = room; k < got.size(); ++k)
            ASSERT_EQ('#', got[k]) << "byte " << k << " of " << count << " values' room";
    }
};

INSTANTIATE_TEST_SUITE_P(Implementations, Each, testing::ValuesIn(print::implementations),
                         implementation_name<print::Implementation>);

// The printer uses the widest implementation this processor runs, unless
// EXACTSCAN_IMPLEMENTATION names another that it runs.
TEST(Implementations, TheChosenIsTheWidestThisProcessorRunsOrTheOneNamed)
{
    const print::Implementation* const widest = widest_runnable(print::implementations);
    ASSERT_NE(nullptr, widest);
    const char* named = std::getenv("EXACTSCAN_IMPLEMENTATION");
    EXPECT_EQ(std::string(named != nullptr ? named : widest->name), print::chosen().name);
}

// Every integer part a fast value can have (0 to 2^21, each digit group),
// and every thousandth, with either sign.
TEST_P(Each, EveryIntegerPartAndEveryThousandth)
{
    std::vector<float> v;
    for (int k = 0; k <= (1 << 21) + 16; ++k)
        v.push_back(k % 2 == 0 ? static_cast<float>(k) : -static_cast<float>(k));
    expect_twin(v.data(), v.size());
    v.clear();
    for (int k = 0; k < 100000; ++k)
        v.push_back(static_cast<float>(k % 2 == 0 ? k : -k) / 1000.0f);
    expect_twin(v.data(), v.size());
}

// The halfway points of the third decimal and the floats beside them, where
// the rounding of each lane is decided; and values near 2^21, where the
// implementations hand over to the plain printer.
TEST_P(Each, HalfwayPointsAndTheEdgeOfTheFastRange)
{
    std::vector<float> v;
    for (int k = 0; k < 8192; ++k) {
        const float mid = static_cast<float>((k + 0.5) / 1000.0);
        for (float x = std::nextafter(std::nextafter(mid, 0.0f), 0.0f), stop = std::nextafter(std::nextafter(mid, 10.0f), 10.0f);
             x <= stop; x = std::nextafter(x, 10.0f))
            v.push_back(k % 3 == 0 ? -x : x);
        v.push_back(static_cast<float>(k) / 16.0f + 0.0625f); // exact ties
    }
    for (float x = 0x1p21f, k = 0; k < 200; ++k, x = std::nextafter(x, 0.0f))
        v.push_back(x);
    for (float x = 0x1p21f, k = 0; k < 200; ++k, x = std::nextafter(x, INFINITY))
        v.push_back(-x);
    for (float x : {999.9995f, 999.99945f, 0.0005f, 0.0015f, 0.0004999f, 9999.9995f, 1048575.9995f, 2097151.9f})
        v.push_back(x);
    expect_twin(v.data(), v.size());
}

// Every kind of value in a block of the vector's width and beside it:
// zeros of both signs, subnormals, infinities and nan, values beyond 2^21;
// at every count and place, so that each length of the plain tail and
// each place of a slow value in a block is taken.
TEST_P(Each, SlowValuesAtEveryPlaceAndEveryCount)
{
    const float slow[] = {INFINITY, -INFINITY, NAN, -NAN, 3.4028235e38f, -0x1p21f, 0x1p21f, 0x1p64f, 16777217.0f};
    const float fast[] = {0.0f, -0.0f, from_bits(1), from_bits(0x80000001), 0x1p-126f, 1e-10f, -0.0004f, 123.456f,
                          -999.9995f, 2097151.875f};
    for (float s : slow)
        for (std::size_t count = 0; count <= 40; ++count)
            for (std::size_t at = 0; at <= count; ++at) {
                std::vector<float> v(count);
                for (std::size_t k = 0; k < count; ++k)
                    v[k] = fast[(k * 7 + count) % std::size(fast)];
                if (at < count)
                    v[at] = s;
                expect_twin(v.data(), count);
            }
}

// A stride through all 2^32 bit patterns, and random values in the ranges
// matrices have, in blocks.
TEST_P(Each, StrideThroughAllBitPatternsAndRandomValues)
{
    std::vector<float> v;
    for (std::uint64_t b = 0; b < (std::uint64_t(1) << 32); b += 4099)
        v.push_back(from_bits(static_cast<std::uint32_t>(b)));
    expect_twin(v.data(), v.size());
    std::mt19937 random(7);
    for (float range : {1.0f, 1000.0f, 1e6f, 3e6f}) {
        std::uniform_real_distribution<float> value(-range, range);
        v.assign(200000, 0.0f);
        for (float& x : v)
            x = value(random);
        expect_twin(v.data(), v.size());
    }
}

} // namespace
