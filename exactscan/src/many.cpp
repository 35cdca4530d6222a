// Many numbers into the caller's memory, on as many threads as the
// reader's options and this process allow (rows/parallel.h).
#include "exactscan.h"

#include <cerrno>
#include <cstdint>

#include "errno_kept.h"
#include "reader_state.h"
#include "rows/rows.h"
#include "system/limits.h"

using namespace exactscan;

namespace {

// The threads, the caller's among them: as many as the options allow, one
// for each processor this process may use where they say 0, and no more
// than the memory left holds beside the reader's own.
long threads_for(const exactscan_options& o)
{
    if (o.threads == 1)
        return 1;
    const long processors = o.threads != 0 ? static_cast<long>(o.threads) : common::system::usable_processors();
    common::system::Memory memory = common::system::usable_memory();
    if (o.memory != 0 && o.memory < memory.left)
        memory.left = o.memory;
    return common::system::threads_within(memory, rows::Reader::own_bytes, rows::Reader::thread_bytes, processors);
}

long threads_of(const void* options) { return threads_for(*static_cast<const exactscan_options*>(options)); }

exactscan_many read_many(exactscan_reader* reader, float* const* table, size_t n, size_t m, int zeroed,
                         const exactscan_options* options)
{
    // No memory holds more elements than a size_t counts.
    if (m != 0 && n > SIZE_MAX / m)
        return {EOVERFLOW, 1};
    rows::Reader& r = reader->reader;
    rows::Policy policy;
    policy.processors_of = threads_of;
    policy.context = options != nullptr ? options : &reader->options;
    const unsigned threads = r.read_rows(rows::Rows{table, n, m, zeroed != 0}, policy);
    return {r.failed() ? r.error() : 0, threads};
}

} // namespace

extern "C" exactscan_many exactscan_read_rows(exactscan_reader* reader, float* const* rows, size_t n, size_t m,
                                              int zeroed, const exactscan_options* options)
{
    exactscan::ErrnoKept kept;
    return read_many(reader, rows, n, m, zeroed, options);
}

extern "C" exactscan_many exactscan_read_array(exactscan_reader* reader, float* out, size_t count, int zeroed,
                                               const exactscan_options* options)
{
    exactscan::ErrnoKept kept;
    float* const row[1] = {out};
    return read_many(reader, row, count > 0 ? 1 : 0, count, zeroed, options);
}

extern "C" unsigned long long exactscan_reader_bytes(void) { return rows::Reader::own_bytes; }
extern "C" unsigned long long exactscan_thread_bytes(void) { return rows::Reader::thread_bytes; }
