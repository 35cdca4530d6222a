/* The routine that a program linked from matrix_frame.o must define.
 *
 * frame receives the matrix read from in2, a table of n pointers to rows of
 * m floats, its counts exactly as read (zero or negative included), and a
 * result matrix b of the same shape, every element 0.0.  Whatever b holds
 * when frame returns is printed, "%.3f " per value and a line per row; b's
 * table and rows must still be valid then.  No result is used. */
#ifndef MATRIX_FRAME_H
#define MATRIX_FRAME_H

#ifdef __cplusplus
extern "C" {
#endif

void frame(float** a, int n, int m, float** b);

#ifdef __cplusplus
}
#endif

#endif
