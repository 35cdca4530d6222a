// The drivers' reader on arbitrary bytes, through a memory stream (read
// with fread, in chunks of the size the first byte picks) and through a
// descriptor (read with read(2)): every conversion must store or not as
// the C library's fscanf does on the same bytes, store the same bits and
// leave the next conversion where fscanf's ftell says.  The second byte
// picks which conversions are "%d" rather than "%f".
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scan.h"

namespace {

struct Outcome {
    bool stored;
    std::uint32_t bits;
    long at;
};

bool is_int(unsigned pattern, std::size_t k) { return k < 8 && (pattern >> k & 1); }

template <typename Convert>
std::vector<Outcome> conversions(std::size_t count, unsigned pattern, Convert convert)
{
    std::vector<Outcome> v;
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t bits = 0;
        long at = 0;
        const bool stored = convert(is_int(pattern, k), &bits, &at);
        v.push_back({stored, stored ? bits : 0, at});
    }
    return v;
}

std::vector<Outcome> by_reader(std::FILE* in, std::size_t chunk, std::size_t count, unsigned pattern)
{
    scan::Reader reader(in, chunk);
    return conversions(count, pattern, [&](bool as_int, std::uint32_t* bits, long* at) {
        float f;
        int d;
        const bool stored = as_int ? reader.read_int(&d) : reader.read_float(&f);
        if (stored)
            std::memcpy(bits, as_int ? static_cast<void*>(&d) : static_cast<void*>(&f), 4);
        *at = static_cast<long>(reader.offset());
        return stored;
    });
}

void require_same(const std::vector<Outcome>& expected, const std::vector<Outcome>& got, const char* how)
{
    for (std::size_t k = 0; k < expected.size(); ++k)
        if (expected[k].stored != got[k].stored || expected[k].bits != got[k].bits || expected[k].at != got[k].at) {
            std::fprintf(stderr, "conversion %zu through %s: fscanf %d %08x at %ld, reader %d %08x at %ld\n", k, how,
                         expected[k].stored, expected[k].bits, expected[k].at, got[k].stored, got[k].bits, got[k].at);
            std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t chunk = data[0] < 128 ? 1 + data[0] % 16 : std::size_t(1) << 20;
    const unsigned pattern = data[1];
    char* text = const_cast<char*>(reinterpret_cast<const char*>(data + 2));
    const std::size_t length = size - 2, count = length + 3;

    std::FILE* in = fmemopen(text, length, "r");
    const std::vector<Outcome> expected = conversions(count, pattern, [&](bool as_int, std::uint32_t* bits, long* at) {
        float f;
        int d;
        const bool stored = (as_int ? std::fscanf(in, "%d", &d) : std::fscanf(in, "%f", &f)) == 1;
        if (stored)
            std::memcpy(bits, as_int ? static_cast<void*>(&d) : static_cast<void*>(&f), 4);
        *at = std::ftell(in);
        return stored;
    });
    std::fclose(in);

    in = fmemopen(text, length, "r");
    require_same(expected, by_reader(in, chunk, count, pattern), "a memory stream");
    std::fclose(in);

    const int fd = memfd_create("scan_fuzz", 0);
    if (fd < 0 || write(fd, text, length) != static_cast<ssize_t>(length) || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    in = fdopen(fd, "r");
    require_same(expected, by_reader(in, chunk, count, pattern), "a descriptor");
    std::fclose(in);
    return 0;
}
