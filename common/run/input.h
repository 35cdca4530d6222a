// The drivers' input, read through the library as the drivers have always
// read it: a pipe enlarged so that its writer runs ahead, and a file left
// just past the last byte consumed when the reader goes, as the C library
// leaves it at exit.  The reader is closed on every way out of a run.
#pragma once

#include <cstdio>

#include "exactscan.h"

namespace common::run {

class Input {
public:
    explicit Input(std::FILE* in)
    {
        exactscan_options options{};
        options.flags = EXACTSCAN_ENLARGE_PIPE | EXACTSCAN_GIVE_BACK;
        reader_ = exactscan_open_file(in, &options);
    }
    ~Input() { exactscan_close(reader_); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // nullptr when there was no memory for the reader.
    exactscan_reader* reader() const { return reader_; }

    // The options of reading the rows on at most `threads` threads, this
    // one among them.
    static exactscan_options on_threads(long threads)
    {
        exactscan_options options{};
        options.threads = threads > 0 ? static_cast<unsigned>(threads) : 1u;
        return options;
    }

private:
    exactscan_reader* reader_;
};

} // namespace common::run
