// A reader over a descriptor or a FILE: the drivers' reader (rows/reader.h)
// behind the library's face, its options turned into how it takes its
// input, and every conversion's outcome returned as a value.
#include "exactscan.h"

#include "errno_kept.h"
#include "reader_state.h"
#include "system/heap_object.h"

using namespace exactscan;

namespace {

// Puts a C interface over rows::Reader. The two open calls turn the caller's options into a heap
// object that holds the reader and a copy of those options; reads and queries forward to that
// reader, and close destroys the object. Null options count as a value-initialized set. Apart from
// close, the calls that take a reader dereference it unchecked, so it must come from a successful
// open and not yet be closed.
exactscan_options given(const exactscan_options* options) { return options != nullptr ? *options : exactscan_options{}; }

bytes::Opening opening(const exactscan_options& o)
{
    bytes::Opening how;
    how.enlarge_pipe = (o.flags & EXACTSCAN_ENLARGE_PIPE) != 0;
    how.give_back = (o.flags & EXACTSCAN_GIVE_BACK) != 0;
    // Zero means no limit was given, so the default in Opening stands. A limit also shrinks the
    // chunk: 4096 bytes here makes chunk_within ask for 1024 at a time.
    if (o.memory != 0)
        how.most = o.memory;
    return how;
}

exactscan_reader* open(std::FILE* file, int fd, const exactscan_options* options)
{
    const exactscan_options o = given(options);
    return common::system::make_on_heap<exactscan_reader>(file, fd, o, opening(o));
}

} // namespace

extern "C" exactscan_reader* exactscan_open_fd(int fd, const exactscan_options* options)
{
    exactscan::ErrnoKept kept;
    return open(nullptr, fd, options);
}

extern "C" exactscan_reader* exactscan_open_file(FILE* file, const exactscan_options* options)
{
    exactscan::ErrnoKept kept;
    // A null FILE must not reach fileno, so -1 stands in for its descriptor.
    return open(file, file != nullptr ? fileno(file) : -1, options);
}

extern "C" exactscan_status exactscan_read_float(exactscan_reader* reader, float* out)
{
    exactscan::ErrnoKept kept;
    return reader->reader.read_float(out);
}

extern "C" exactscan_status exactscan_read_long(exactscan_reader* reader, long* out)
{
    exactscan::ErrnoKept kept;
    return reader->reader.read_long(out);
}

extern "C" size_t exactscan_read_floats(exactscan_reader* reader, float* out, size_t count)
{
    exactscan::ErrnoKept kept;
    return reader->reader.read_floats(out, count);
}

extern "C" unsigned long long exactscan_offset(const exactscan_reader* reader) { return reader->reader.offset(); }

extern "C" unsigned long long exactscan_last_start(const exactscan_reader* reader)
{
    return reader->reader.last_start();
}

extern "C" size_t exactscan_last_text(const exactscan_reader* reader, char* text, size_t size)
{
    return reader->reader.last_text(text, size);
}

extern "C" exactscan_error exactscan_get_error(const exactscan_reader* reader)
{
    const rows::Reader& r = reader->reader;
    // The error fields are read only after a failure; otherwise the caller gets three zeros.
    if (!r.failed())
        return {0, 0, 0};
    return {r.error(), r.error_offset(), r.error_limit()};
}

extern "C" void exactscan_give_back(exactscan_reader* reader)
{
    exactscan::ErrnoKept kept;
    reader->reader.give_back();
}

extern "C" int exactscan_close(exactscan_reader* reader)
{
    if (reader == nullptr)
        return 0;
    exactscan::ErrnoKept kept;
    // Read before unmake, which ends the reader's life; an error met during that teardown is
    // therefore not returned.
    const int error = reader->reader.failed() ? reader->reader.error() : 0;
    common::system::unmake(reader);
    return error;
}
