/* exactscan: numbers read from text exactly as the C library's scanf reads
 * them with "%f" and "%d", at many times its speed.
 *
 * Every conversion gives what scanf gives in the C locale, bit for bit:
 * whether it stores, the value it stores, and where the next conversion
 * begins, on success and on failure alike.  The meaning is the C locale's
 * whatever locale the process is in: white space is ' ' and '\t' to '\r',
 * the decimal point is '.', and "inf", "infinity" and "nan" are spelled in
 * any case.  A hex float ("0x1.8p3") is rounded correctly, which is what
 * scanf gives except where the C library itself rounds one wrongly (glibc
 * rounds some below the normal range one step too low).  There are no
 * wide characters and no other conversions ("%lf", "%s", "%ld"): "%d"
 * gives the long that strtol gives (LONG_MAX or LONG_MIN beyond it),
 * which scanf would narrow to int.
 *
 * Three levels:
 *   - a buffer: one conversion over [first, last);
 *   - a stream: a reader over a file descriptor or a FILE *;
 *   - many numbers: count floats into one array or n rows of m, which a
 *     regular file or a pipe lets threads read.
 *
 * The library changes nothing that it is not asked to: the caller's
 * bytes, the descriptor's offset, a pipe's size, the allocator's settings
 * and errno stay as they were, except where an option asks otherwise.
 * Nothing is printed and the process is never ended: every error comes
 * back as a value.  Readers on different threads are independent; one
 * reader is used by one thread at a time.  Only the C library is needed
 * at run time. */
#ifndef EXACTSCAN_H
#define EXACTSCAN_H

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EXACTSCAN_VERSION_MAJOR 1
#define EXACTSCAN_VERSION_MINOR 0
#define EXACTSCAN_VERSION_PATCH 0

#if defined(EXACTSCAN_BUILDING) && defined(__GNUC__)
#define EXACTSCAN_API __attribute__((visibility("default")))
#else
#define EXACTSCAN_API
#endif

/* What one conversion came to. */
typedef enum exactscan_status {
    EXACTSCAN_STORED = 0, /* a value was stored */
    EXACTSCAN_NO_MATCH,   /* the text is not a number of the kind: nothing stored, as scanf returns 0 */
    EXACTSCAN_END,        /* the input ended before a number began: nothing stored, as scanf returns EOF */
    EXACTSCAN_NEED_MORE,  /* buffer only: the bytes end before the conversion can decide */
    EXACTSCAN_ERROR       /* stream only: reading failed (exactscan_error says why); nothing stored */
} exactscan_status;

/* One conversion over a buffer: where the next conversion begins, and
 * what this one came to.  The same type serves every level inside. */
typedef struct exactscan_result {
    const char *end;
    exactscan_status status;
} exactscan_result;

/* ------------------------------------------------------------------ */
/* A buffer.
 *
 * One "%f" (exactscan_float) or "%d" (exactscan_long) conversion of the
 * bytes [first, last): white space is skipped, then the number is read
 * over exactly the bytes that scanf reads.  `at_end` nonzero says that no
 * byte follows `last`, so that the conversion ends there as scanf's does
 * at the end of its input; zero says more may follow, and a number that
 * reaches `last` gives EXACTSCAN_NEED_MORE with `end` at `first`: call
 * again from there with more bytes.  EXACTSCAN_END gives `end` at `last`;
 * EXACTSCAN_NO_MATCH gives `end` past the white space and past the bytes
 * that scanf consumes before it fails ("nax" is consumed whole).  The
 * bytes are only read, never written; *out is written only when the
 * result is EXACTSCAN_STORED. */
EXACTSCAN_API exactscan_result exactscan_float(const char *first, const char *last, int at_end, float *out);
EXACTSCAN_API exactscan_result exactscan_long(const char *first, const char *last, int at_end, long *out);

/* ------------------------------------------------------------------ */
/* Options of a reader, and of its reading of many numbers.  A zeroed
 * value (or NULL where an options pointer is taken) asks for the
 * defaults. */
typedef struct exactscan_options {
    /* The most threads that reading many numbers may use, the caller's
     * among them: 1 reads on the caller's thread alone; 0, one for each
     * processor this process may use (its affinity mask and its control
     * group's CPU quota). */
    unsigned threads;
    /* The most memory, in bytes, that the reader may take beyond the
     * caller's own: its buffer (about 128 KiB) and the threads' windows and
     * stacks (about 1.3 MiB a thread; exactscan_reader_bytes and
     * exactscan_thread_bytes say how much).  Fewer threads start where it holds fewer; a number longer
     * than the buffer may grow to is an error.  0: as much as this
     * process may use (physical memory, ulimit -v, ulimit -d, its control
     * group's limit). */
    unsigned long long memory;
    /* EXACTSCAN_* flags below, or 0. */
    unsigned flags;
} exactscan_options;

/* A pipe on the input is enlarged to a mebibyte, or as far as
 * /proc/sys/fs/pipe-max-size lets it, so that its writer runs ahead of
 * the reader; silently left as it is where the system refuses. */
#define EXACTSCAN_ENLARGE_PIPE 0x1u
/* When the reader is closed (or exactscan_give_back is called), a
 * seekable input is left just past the last byte consumed, as the C
 * library leaves a file when its stream is closed at exit: a descriptor by
 * lseek, a FILE * by fseeko, so that it reads on from there.  Without it a
 * descriptor's offset is never moved (a seekable input is read with
 * pread(2)), and a FILE * stands past the bytes it had buffered, which the
 * reader took. */
#define EXACTSCAN_GIVE_BACK 0x2u

/* ------------------------------------------------------------------ */
/* A stream.
 *
 * A reader over a descriptor or a FILE *, from where it stands.  Any bytes
 * that the FILE * had buffered already (after an fscanf, say) are read
 * first: none is lost.  No one else may read the descriptor while the
 * reader is open.  A FILE * without a descriptor (fmemopen, fopencookie)
 * is read with fread.  NULL when there is no memory for the reader. */
typedef struct exactscan_reader exactscan_reader;

EXACTSCAN_API exactscan_reader *exactscan_open_fd(int fd, const exactscan_options *options);
EXACTSCAN_API exactscan_reader *exactscan_open_file(FILE *file, const exactscan_options *options);

/* One "%f" or "%d" conversion, as scanf makes it: EXACTSCAN_STORED,
 * EXACTSCAN_NO_MATCH, EXACTSCAN_END or EXACTSCAN_ERROR.  An end of input is
 * final: every later conversion gives EXACTSCAN_END too, even from a pipe
 * that would give more. */
EXACTSCAN_API exactscan_status exactscan_read_float(exactscan_reader *reader, float *out);
EXACTSCAN_API exactscan_status exactscan_read_long(exactscan_reader *reader, long *out);

/* `count` "%f" conversions into out[0 .. count), exactly as as many calls
 * of exactscan_read_float, at the cost of one pass over the bytes.
 * Returns how many stored a value; an element whose conversion stores
 * nothing is left as it was. */
EXACTSCAN_API size_t exactscan_read_floats(exactscan_reader *reader, float *out, size_t count);

/* The byte offset of the next conversion, counted from where the reader
 * was opened, as ftell would count it. */
EXACTSCAN_API unsigned long long exactscan_offset(const exactscan_reader *reader);

/* For messages about the last conversion: the offset where its number
 * began (after the white space it skipped), and up to `size` bytes of
 * what stood there, up to white space, copied to `text`; returns how many
 * (0 at the end of input). */
EXACTSCAN_API unsigned long long exactscan_last_start(const exactscan_reader *reader);
EXACTSCAN_API size_t exactscan_last_text(const exactscan_reader *reader, char *text, size_t size);

/* What ended reading early, if anything: an errno value (EIO, EISDIR,
 * EBADF, ENOMEM for memory refused or for a number longer than the
 * options let the buffer grow) with the offset where it was met and, for
 * a limit of the options, that limit in bytes.  `code` is 0 when reading
 * has met no error; the end of input is not one. */
typedef struct exactscan_error {
    int code;
    unsigned long long offset;
    unsigned long long limit;
} exactscan_error;

EXACTSCAN_API exactscan_error exactscan_get_error(const exactscan_reader *reader);

/* A seekable input is left just past the last byte consumed, now: before
 * a call that may end the process without returning.  Reading goes on
 * from there.  Does nothing for a pipe or a memory stream. */
EXACTSCAN_API void exactscan_give_back(exactscan_reader *reader);

/* Frees the reader; with EXACTSCAN_GIVE_BACK, leaves a seekable input
 * just past what was consumed.  Returns the error code, as
 * exactscan_get_error would give it.  NULL is allowed. */
EXACTSCAN_API int exactscan_close(exactscan_reader *reader);

/* ------------------------------------------------------------------ */
/* Many numbers.
 *
 * n rows of m "%f" conversions into rows[0][0 .. m), rows[1][0 .. m) and
 * so on (exactscan_read_rows), or `count` into out[0 .. count)
 * (exactscan_read_array), exactly as as many calls of exactscan_read_float;
 * an element that no conversion stores holds +0.0 afterwards.  With
 * `zeroed` nonzero the caller says that every element holds +0.0 already,
 * and only those that a conversion stores are written: the pages of
 * calloc's fresh memory that nothing is read for stay untouched.
 *
 * From a regular file with 4 MiB or more left, or a pipe with 2^20
 * elements or more wanted, the numbers are converted by as many threads as
 * `options` allow (NULL: the options the reader was opened with; their
 * flags count only there), in windows that are read once each; every
 * token they do not take whole, and everything after it, goes through the
 * one reader, so that what is stored and where reading stops stay scanf's.
 * No byte beyond two windows past the last one scanf would look at is
 * read (the next window is read while one is converted), and an answer
 * never waits for bytes no conversion needs. */
typedef struct exactscan_many {
    /* 0, or what ended reading early, as exactscan_get_error gives it;
     * EOVERFLOW, with nothing read, where n * m does not fit a size_t. */
    int error;
    /* How many threads took part, the caller's among them. */
    unsigned threads;
} exactscan_many;

EXACTSCAN_API exactscan_many exactscan_read_rows(exactscan_reader *reader, float *const *rows, size_t n, size_t m,
                                                 int zeroed, const exactscan_options *options);
EXACTSCAN_API exactscan_many exactscan_read_array(exactscan_reader *reader, float *out, size_t count, int zeroed,
                                                  const exactscan_options *options);

/* The memory, in bytes, that a reader takes for its own (its buffer), and
 * what each thread beyond the caller's takes (its share of the windows and
 * its stack), so that a caller can count them in what it refuses. */
EXACTSCAN_API unsigned long long exactscan_reader_bytes(void);
EXACTSCAN_API unsigned long long exactscan_thread_bytes(void);

#ifdef __cplusplus
}
#endif

#endif
