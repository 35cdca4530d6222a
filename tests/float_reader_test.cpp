// The element reader skips conversions only where the C library's own
// fscanf would store nothing anyway: held against a plain loop of fscanf
// calls on the same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "row_table.h"

namespace {

std::vector<float> read_with(bool reader, const char* text, int count)
{
    std::FILE* in = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
    std::vector<float> v(count, 0.0f);
    rows::FloatReader elements(in);
    for (float& e : v)
        if (reader)
            elements.read(&e);
        else
            (void)std::fscanf(in, "%f", &e);
    std::fclose(in);
    return v;
}

class FloatReaderText : public testing::TestWithParam<const char*> {};

TEST_P(FloatReaderText, StoresWhatFscanfStores)
{
    const char* text = GetParam();
    std::vector<float> expected = read_with(false, text, 6);
    std::vector<float> got = read_with(true, text, 6);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(0, std::memcmp(&expected[k], &got[k], sizeof(float))) << "element " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FloatReaderText,
    testing::Values("1 2 3 4 5 6 7", "1\n2\t3\n\n4 5\r\n6", "", "   ", "1 2", "1 x 3 4",
                    "1 2 3 abc", "+-5 6 7", "-+5 6", "- 5 6", ". 5 6", "..5 6", "1e 5 6",
                    "1e+ 5", "inf -inf nan 1", "infinity 2", "ix 4 5", "nax 4", "in 4",
                    "0x1p3 2", "0x 3", "1.5.5 2", "3,5 7", "1 2 3 4 5 6 x")); // text after the last is never read

} // namespace
