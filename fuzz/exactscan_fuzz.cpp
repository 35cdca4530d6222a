// libexactscan's three levels, through its public header, on arbitrary
// bytes, against the C library's fscanf on the same bytes: one conversion
// at a time over the buffer (with no byte after it, and cut short where
// the first byte says, where it must ask for more or decide as at the
// end), a reader over a memory stream and over a descriptor, and many
// numbers into an array.  Every conversion must store or not as fscanf
// does, the same bits, and end where fscanf's ftell says.  The second byte
// picks which of the first conversions are "%d".
//
// Where the C library itself rounds a hex float wrongly (glibc, below the
// normal range), the oracle is that token's double, rounded to float once
// by the processor, which is the correctly rounded float whenever the
// double holds the token exactly.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exactscan.h"
#include "hex_oracle.h"
#include "scan_outcomes.h"

namespace {

using outcomes::D;
using outcomes::F;
using outcomes::Kind;
using outcomes::Outcome;

std::uint32_t bits_of(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

std::vector<Outcome> by_fscanf(char* text, std::size_t length, const std::vector<Kind>& kinds)
{
    std::FILE* in = fmemopen(text, length, "r");
    std::vector<Outcome> out = outcomes::by_fscanf(in, kinds);
    std::fclose(in);
    return out;
}

Outcome outcome_of(exactscan_status s, Kind k, float f, long l, long at)
{
    const bool stored = s == EXACTSCAN_STORED;
    return {stored, stored ? (k == F ? bits_of(f) : static_cast<std::uint32_t>(static_cast<int>(l))) : 0u, at};
}

void require(const std::vector<Outcome>& expected, const std::vector<Outcome>& got, const std::vector<Kind>& kinds,
             const char* text, const char* how)
{
    long from = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const Outcome& e = expected[k];
        const Outcome& g = got[k];
        const bool same = e.stored == g.stored && e.at == g.at &&
                          (e.bits == g.bits || (kinds[k] == F && hex_oracle::correctly_rounded(text, from, g.at, g.bits)));
        if (!same) {
            std::fprintf(stderr, "conversion %zu through %s: fscanf %d %08x at %ld, library %d %08x at %ld\n", k, how,
                         e.stored, e.bits, e.at, g.stored, g.bits, g.at);
            std::abort();
        }
        from = e.at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t cut = data[0];
    const unsigned pattern = data[1];
    std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    char* const text = bytes.data();
    const std::size_t length = bytes.size();
    std::vector<Kind> kinds(length + 3, F);
    for (std::size_t k = 0; k < 8 && k < kinds.size(); ++k)
        if (pattern >> k & 1)
            kinds[k] = D;
    const std::vector<Outcome> expected = by_fscanf(text, length, kinds);

    // The buffer, whole, one conversion after another; and each conversion
    // again with the bytes cut short, which either asks for more, leaving
    // *out alone, or decides just as with all of them.
    {
        std::vector<Outcome> got;
        const char* p = text;
        const char* const end = text + length;
        for (Kind k : kinds) {
            float f = -7.25f;
            long l = -7;
            const exactscan_result r = k == F ? exactscan_float(p, end, 1, &f) : exactscan_long(p, end, 1, &l);
            const char* const short_end = p + std::min<std::size_t>(cut, static_cast<std::size_t>(end - p));
            float sf = -7.25f;
            long sl = -7;
            const exactscan_result s =
                k == F ? exactscan_float(p, short_end, 0, &sf) : exactscan_long(p, short_end, 0, &sl);
            if (s.status == EXACTSCAN_NEED_MORE ? s.end != p || bits_of(sf) != bits_of(-7.25f) || sl != -7
                                                : s.status != r.status || s.end != r.end || bits_of(sf) != bits_of(f) ||
                                                      sl != l)
                std::abort();
            p = r.end;
            got.push_back(outcome_of(r.status, k, f, l, p - text));
        }
        require(expected, got, kinds, text, "a buffer");
    }

    // A reader over a memory stream and over a descriptor.
    const int fd = memfd_create("exactscan_fuzz", 0);
    if (fd < 0 || write(fd, text, length) != static_cast<ssize_t>(length))
        std::abort();
    for (int way = 0; way < 2; ++way) {
        std::FILE* file = way == 0 ? fmemopen(text, length, "r") : nullptr;
        lseek(fd, 0, SEEK_SET);
        exactscan_reader* in = way == 0 ? exactscan_open_file(file, nullptr) : exactscan_open_fd(fd, nullptr);
        std::vector<Outcome> got;
        for (Kind k : kinds) {
            float f = -7.25f;
            long l = -7;
            const exactscan_status s = k == F ? exactscan_read_float(in, &f) : exactscan_read_long(in, &l);
            got.push_back(outcome_of(s, k, f, l, static_cast<long>(exactscan_offset(in))));
        }
        exactscan_close(in);
        if (file != nullptr)
            std::fclose(file);
        require(expected, got, kinds, text, way == 0 ? "a memory stream" : "a descriptor");
    }

    // Many: "%f" alone into an array, +0.0 where nothing is stored.
    {
        const std::vector<Kind> floats(length + 3, F);
        const std::vector<Outcome> each = by_fscanf(text, length, floats);
        lseek(fd, 0, SEEK_SET);
        exactscan_options options{};
        options.threads = 1 + pattern % 4;
        exactscan_reader* in = exactscan_open_fd(fd, &options);
        std::vector<float> values(floats.size(), -7.25f);
        const exactscan_many done = exactscan_read_array(in, values.data(), values.size(), 0, nullptr);
        if (done.error != 0 || static_cast<long>(exactscan_offset(in)) != each.back().at)
            std::abort();
        exactscan_close(in);
        std::vector<Outcome> got;
        for (std::size_t k = 0; k < values.size(); ++k)
            got.push_back({each[k].stored, each[k].stored ? bits_of(values[k]) : 0u, each[k].at});
        for (std::size_t k = 0; k < values.size(); ++k)
            if (!each[k].stored && bits_of(values[k]) != 0)
                std::abort();
        require(each, got, floats, text, "many numbers");
    }
    close(fd);
    return 0;
}
