// What a reader of the library holds: the reader itself and the options
// it was opened with, which its reading of many numbers follows.
#pragma once

#include <cstdio>

#include "exactscan.h"
#include "rows/reader.h"

struct exactscan_reader {
    exactscan::rows::Reader reader;
    exactscan_options options;

    exactscan_reader(std::FILE* file, int fd, const exactscan_options& o, const exactscan::bytes::Opening& how)
        : reader(file, fd, chunk_within(o.memory), how), options(o)
    {
    }

    // What is asked of the input at a time: 128 KiB, or a fraction of
    // the memory the options allow, so that the buffer can grow within it.
    static std::size_t chunk_within(unsigned long long memory)
    {
        const unsigned long long most = memory / 4;
        return memory == 0 || most >= exactscan::rows::Reader::default_chunk ? exactscan::rows::Reader::default_chunk
               : most > 0                                         ? static_cast<std::size_t>(most)
                                                                  : 1;
    }
};
