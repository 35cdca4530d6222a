// The drivers' reader on arbitrary bytes, through a memory stream (read
// with fread, in chunks of the size the first byte picks) and through a
// descriptor (read with read(2)): every conversion must store or not as
// the C library's fscanf does on the same bytes, store the same bits and
// leave the next conversion where fscanf's ftell says.  The second byte
// picks which conversions are "%d" rather than "%f".  The reader may take no
// more than a chunk beyond what it consumed, look at no byte twice, and
// leaves a descriptor where it stopped consuming.  Last, the bytes as "%f"
// elements only, converted by read_floats in rows as the drivers read, and
// by read_rows from a file with threads.  Where the C library rounds a hex
// float wrongly, the correctly rounded float is the oracle (hex_oracle.h).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hex_oracle.h"
#include "scan_outcomes.h"

using namespace exactscan;

namespace {

using outcomes::Outcome;

// The same outcome, or the correctly rounded float where the C library
// rounds a hex float wrongly (kinds: "%f" where true).
bool same(const Outcome& expected, const Outcome& got, const char* text, long from, bool is_float)
{
    return expected == got || (is_float && expected.stored && got.stored && expected.at == got.at &&
                               hex_oracle::correctly_rounded(text, from, got.at, got.bits));
}

void require_same(const std::vector<Outcome>& expected, const std::vector<Outcome>& got, const std::string& overreach,
                  const char* how, const char* text, const std::vector<outcomes::Kind>& kinds)
{
    if (!overreach.empty()) {
        std::fprintf(stderr, "through %s the reader reached too far: %s\n", how, overreach.c_str());
        std::abort();
    }
    for (std::size_t k = 0; k < expected.size(); ++k)
        if (!same(expected[k], got[k], text, k > 0 ? expected[k - 1].at : 0, kinds[k] == outcomes::F)) {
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
    const std::size_t length = size - 2;

    std::vector<outcomes::Kind> kinds(length + 3, outcomes::F);
    for (std::size_t k = 0; k < 8 && k < kinds.size(); ++k)
        if (pattern >> k & 1)
            kinds[k] = outcomes::D;

    std::FILE* in = fmemopen(text, length, "r");
    const std::vector<Outcome> expected = outcomes::by_fscanf(in, kinds);
    std::fclose(in);

    std::string overreach;
    in = fmemopen(text, length, "r");
    std::vector<Outcome> got = outcomes::by_reader(in, kinds, chunk, nullptr, &overreach);
    require_same(expected, got, overreach, "a memory stream", text, kinds);
    std::fclose(in);

    const int fd = memfd_create("scan_fuzz", 0);
    if (fd < 0 || write(fd, text, length) != static_cast<ssize_t>(length) || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    in = fdopen(fd, "r");
    got = outcomes::by_reader(in, kinds, chunk, nullptr, &overreach);
    require_same(expected, got, overreach, "a descriptor", text, kinds);
    // The reader has left the descriptor where fscanf's stream would stand.
    if (lseek(fd, 0, SEEK_CUR) != got.back().at)
        std::abort();
    std::fclose(in);

    // The same bytes as "%f" only, converted by read_floats in rows.
    const std::size_t count = length + 3, row = 1 + pattern % 7;
    in = fmemopen(text, length, "r");
    const std::vector<Outcome> floats = outcomes::by_fscanf(in, std::vector<outcomes::Kind>(count, outcomes::F));
    std::fclose(in);
    const std::vector<Outcome> rows =
        outcomes::by_reader_rows([&] { return fmemopen(text, length, "r"); }, count, row, chunk);
    for (std::size_t k = 0; k < count; ++k)
        if (!outcomes::same_in_rows(floats[k], rows[k]) &&
            !(rows[k].stored && floats[k].stored && (rows[k].at == -1 || rows[k].at == floats[k].at) &&
              hex_oracle::correctly_rounded(text, k > 0 ? floats[k - 1].at : 0, floats[k].at, rows[k].bits))) {
            std::fprintf(stderr, "element %zu in rows of %zu: fscanf %d %08x at %ld, reader %d %08x at %ld\n", k, row,
                         floats[k].stored, floats[k].bits, floats[k].at, rows[k].stored, rows[k].bits, rows[k].at);
            std::abort();
        }

    // And by read_rows from a file, with threads whatever its size.
    const int file = memfd_create("scan_fuzz_threads", 0);
    if (file < 0 || write(file, text, length) != static_cast<ssize_t>(length) || lseek(file, 0, SEEK_SET) != 0)
        std::abort();
    std::vector<float> values(count, -7.25f); // what read_rows must replace, stored or not
    std::vector<float*> table;
    for (float& v : values)
        table.push_back(&v);
    in = fdopen(file, "r");
    {
        rows::Reader reader(in);
        reader.read_rows(rows::Rows{table.data(), count, 1, false}, rows::Policy::forced(2 + pattern % 5, 1 + data[0] % 9));
    }
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[k], sizeof bits);
        if (bits != (floats[k].stored ? floats[k].bits : 0u) &&
            !(floats[k].stored && hex_oracle::correctly_rounded(text, k > 0 ? floats[k - 1].at : 0, floats[k].at, bits))) {
            std::fprintf(stderr, "element %zu by threads: fscanf %d %08x, reader %08x\n", k, floats[k].stored,
                         floats[k].bits, bits);
            std::abort();
        }
    }
    if (lseek(file, 0, SEEK_CUR) != floats.back().at)
        std::abort();
    std::fclose(in);
    return 0;
}
