// matrix_frame: reads an n x m matrix from the file "in2", hands it with a
// zero-filled result matrix of the same shape to the outside routine frame,
// and prints the result matrix with three decimals.  n and m reach frame
// exactly as read; a count below zero makes every loop here run no times.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exactscan.h"
#include "print/row_printer.h"
#include "rows/table.h"
#include "run/counts.h"
#include "run/drivers.h"
#include "run/input.h"
#include "run/memory.h"
#include "run/output.h"
#include "run/refusal.h"

using namespace common;
using namespace common::run;

extern "C" void frame(float** a, int n, int m, float** b);

namespace {

// Every way out after the file opens returns here, so that the reader gives
// it back just past what it consumed.  What is allocated is left to the
// process's exit: frame may keep, change or free what it is handed.
Refusal hand_to_frame(std::FILE* in, std::FILE* out, const system::Allowance& may)
{
    const run::Input input(in);
    exactscan_reader* const elements = input.reader();
    if (elements == nullptr)
        return run::not_allocated(exactscan_reader_bytes());
    int n = 0, m = 0;
    if (Refusal r = run::read_shape(elements, "in2", true, &n, &m))
        return r;
    // Everything the run must have: the two matrices, the reader's buffer
    // and what the allocator keeps for itself.  The reader's threads, and
    // then the printer's, take what is left.
    const unsigned long long matrix = rows::table_bytes(n, m);
    const unsigned long long need = run::run_bytes(rows::size_sum(matrix, matrix));
    if (Refusal r = run::beyond(may.memory, "the two matrices", need))
        return r;
    const long threads = system::threads_within(may.memory, need, exactscan_thread_bytes(), may.processors);

    // read_rows stores 0.0 in a where no conversion stores; b is the zero
    // matrix that frame is promised.
    unsigned long long missing = 0;
    const rows::Table a = rows::table(rows::count_of(n), rows::count_of(m), false, threads, &missing);
    if (a.rows == nullptr)
        return run::not_allocated(missing);
    // b's room in the heap is made ready while a is read: its pages are
    // cleared by the kernel on threads that take only the processors the
    // reading leaves idle, and then on this one beside them.
    rows::HeapRoom b_room(rows::heap_room(a.n, a.m), threads, true);

    // One "%f" conversion per element; a count below zero reads nothing, as
    // it makes every loop run no times.
    const exactscan_options options = run::Input::on_threads(threads);
    const exactscan_many read = exactscan_read_rows(elements, a.rows, a.n, a.m, a.zeroed, &options);
    // A file that ended is read as far as it goes; one that broke off is
    // not the matrix.
    if (read.error != 0)
        return refusal("cannot read in2: %s", std::strerror(read.error));
    b_room.finish();
    // Its pages cleared by the kernel, and then by calloc here.
    const rows::Table b = rows::table(a.n, a.m, true, 0, &missing);
    if (b.rows == nullptr)
        return run::not_allocated(missing);

    exactscan_give_back(elements); // frame may end the process
    frame(a.rows, n, m, b.rows);

    const int error =
        print::RowPrinter(out, b.rows, n, m,
                          system::threads_within(may.memory, need, print::RowPrinter::thread_bytes, may.processors))
            .print();
    return flushed(out, error);
}

std::FILE* open_for_reading(const char* name) { return std::fopen(name, "r"); }

} // namespace

// The run of matrix_frame (drivers.h).
int matrix_frame(std::FILE* (*open)(const char* name), std::FILE* out, std::FILE* err, const system::Allowance& may)
{
    std::FILE* in = open("in2");
    if (in == nullptr)
        return exit_status(err, refusal("cannot open in2: %s", std::strerror(errno)));
    return exit_status(err, hand_to_frame(in, out, may));
}

int main() { return matrix_frame(open_for_reading, stdout, stderr, system::this_process()); }
