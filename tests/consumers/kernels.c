/* A C program that calls both SSE kernels through their installed header. */
#include <stdio.h>

#include <sse_kernels.h>

int main(void)
{
    float first[2] = {1, 0}, second[2] = {0, 1}, x[2] = {1, 0};
    float* rows[2] = {first, second};
    float sum;
    Kosinus(5, &sum, 3.14159f);
    printf("%d %.3f\n", MinUgao(2, 2, (const float* const*)rows, x), sum);
    return 0;
}
