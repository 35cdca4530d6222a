// Sizes in messages as coreutils' numfmt --to=iec-i (the rounding of
// `ls -h`) gives them: the edges of every unit, where rounding up moves
// to the next, and a spread of random counts over all 64 bits; below
// 1 KiB, numfmt's bare count, in bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "print/size.h"

namespace {

// numfmt's text for each count, "24Gi" or "1023", one a line.
std::vector<std::string> by_numfmt(const std::vector<unsigned long long>& counts)
{
    std::string command = "numfmt --to=iec-i";
    for (unsigned long long count : counts)
        command.append(" ").append(std::to_string(count));
    std::vector<std::string> lines;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char line[64];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    return lines;
}

TEST(ReadableSize, AsNumfmtRoundsThem)
{
    std::vector<unsigned long long> counts = {0, 1, 1023, 25270333440ull, 16000000088001314848ull, ~0ull};
    for (int shift = 10; shift <= 60; shift += 10) {
        for (unsigned long long base : {1ull << shift, 10ull << shift, 1023ull << shift})
            for (long long delta : {-1, 0, 1})
                counts.push_back(base + delta);
        // Where a tenth rounds up to the next whole, and to the next unit.
        for (unsigned long long near : {(1ull << shift) * 99 / 10, ((1ull << shift) * 1024 - 1)})
            if (shift < 60)
                counts.push_back(near);
    }
    std::mt19937_64 random(20270102);
    for (int i = 0; i < 2000; ++i)
        counts.push_back(random() >> (random() % 64));
    const std::vector<std::string> expected = by_numfmt(counts);
    ASSERT_EQ(counts.size(), expected.size()) << "numfmt (coreutils) did not answer";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::string got = common::print::readable(counts[i]).text;
        // numfmt says "24Gi", and leaves counts below 1 KiB bare.
        char want[32] = "";
        char number[16], unit;
        if (std::sscanf(expected[i].c_str(), "%15[0-9.]%ci", number, &unit) == 2)
            std::snprintf(want, sizeof want, "%s %ciB", number, unit);
        else
            std::snprintf(want, sizeof want, "%s bytes", expected[i].c_str());
        EXPECT_EQ(want, got) << counts[i];
    }
}

} // namespace
