/* The program that the README's pkg-config and CMake lines build. */
#include <stdio.h>

#include <sse_kernels.h>

int main(void)
{
    float sum;
    Kosinus(5, &sum, 3.14159f);
    printf("%.3f\n", sum);
    return 0;
}
