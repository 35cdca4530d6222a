// The heap made ready for a run's rows before they are cut from it: one
// block taken at once where the kernel may back it with transparent huge
// pages, and touched first by a team of threads side by side, a huge page
// at a time.  This changes the allocator's thresholds for the moments of
// taking and giving back the block, and sets them back to glibc's
// defaults, which the drivers run under: a program of one's own that
// changed them would not want this.
#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rows/sizes.h"
#include "system/team.h"

namespace common::rows {

constexpr std::size_t huge_page = std::size_t(2) << 20;

namespace detail {

// A block [begin, end) whose pages the members of a team touch first, and
// the next of its pieces that none has taken: the huge pages it lies on,
// from the one at `base` on.
struct Touch {
    std::uintptr_t base, begin, end;
    std::size_t next;
};

// Touches a page of every piece of the block that is left, a huge page at
// a time, taken in turn: how long a page takes the kernel varies from page
// to page, and a fixed part each would leave the quicker threads waiting
// for the slowest; and no two threads fault on one huge page.
inline void touch_pieces(Touch* t)
{
    for (;;) {
        const std::uintptr_t piece = t->base + __atomic_fetch_add(&t->next, huge_page, __ATOMIC_RELAXED);
        if (piece >= t->end)
            return;
        const std::uintptr_t from = piece > t->begin ? piece : t->begin;
        const std::uintptr_t to = piece + huge_page < t->end ? piece + huge_page : t->end;
        for (std::uintptr_t at = from; at < to; at += 4096)
            *reinterpret_cast<volatile char*>(at) = 0;
    }
}

inline void touch_member(void* argument, unsigned) { touch_pieces(static_cast<Touch*>(argument)); }

// The same on a processor that nothing else wants, whenever there is one.
inline void touch_when_idle(void* argument, unsigned member)
{
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    touch_member(argument, member);
}

} // namespace detail

// Room in the heap for `bytes` of rows at once, in memory that the kernel
// may back with transparent huge pages, touched first a huge page at a
// time by a team of threads side by side: the kernel clears each page on
// the thread that touches it first, and a page per 2 MiB instead of per
// 4 KiB.  Otherwise the allocator's headers between the rows, written on
// this one thread, would touch and clear every page before the reader's
// threads start.  The block is taken whole and handed back to the heap
// once touched, and the rows are then cut from it, their pages in place;
// where the kernel has no huge pages the advice does nothing, and the
// threads that start take what those that could not would have touched.
// From one huge page on: a 1000 x 1000 matrix's rows (4 MB with their
// headers, less than two huge pages) grown into the heap a row at a time
// had cost the main thread 8 ms of 20 on two processors, one brk and a
// fault a row, before any other thread started.
//
// Made in two steps where something else runs between them: begun, the
// block is taken and its helpers start; finished, this thread touches
// what they have not and hands the block back.  Helpers that only use
// processors nothing else wants (`idle`, as SCHED_IDLE runs them) take
// none from the work between the steps.
class HeapRoom {
public:
    HeapRoom(unsigned long long bytes, long fillers, bool idle)
    {
        if (bytes < huge_page || bytes > (1ull << 40))
            return;
        // From the heap, however large, and kept there once freed: the
        // allocator's own thresholds are set back at once, so that what
        // runs between the steps allocates as it always does.
        mallopt(M_MMAP_THRESHOLD, INT_MAX);
        block_ = std::malloc(static_cast<std::size_t>(bytes));
        mallopt(M_MMAP_THRESHOLD, default_threshold);
        if (block_ == nullptr)
            return;
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block_);
        const std::uintptr_t begin = (first + huge_page - 1) & ~(huge_page - 1);
        const std::uintptr_t end = (first + bytes) & ~(huge_page - 1);
        if (begin < end)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        touch_ = {first & ~(huge_page - 1), first, first + static_cast<std::size_t>(bytes), 0};
        const unsigned helpers =
            fillers <= 1 ? 0u : fillers > long(system::most_threads) ? system::most_threads - 1 : static_cast<unsigned>(fillers - 1);
        team_.start(helpers, idle ? detail::touch_when_idle : detail::touch_member, &touch_);
    }
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;
    ~HeapRoom() { finish(); }

    void finish()
    {
        if (block_ == nullptr)
            return;
        detail::touch_pieces(&touch_);
        team_.join_all();
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        std::free(block_);
        mallopt(M_TRIM_THRESHOLD, default_threshold);
        block_ = nullptr;
    }

private:
    void* block_ = nullptr;
    detail::Touch touch_{};
    system::Team team_;
};

// The room for `bytes` of rows made at once, on `fillers` threads.
inline void prepare_heap(unsigned long long bytes, long fillers) { HeapRoom(bytes, fillers, false).finish(); }

} // namespace common::rows
