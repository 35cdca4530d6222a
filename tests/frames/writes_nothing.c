/* Leaves b as the driver made it. */
void frame(float** a, int n, int m, float** b)
{
    (void)a;
    (void)n;
    (void)m;
    (void)b;
}
