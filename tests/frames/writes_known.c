/* Writes known values into a 2 x 3 b, whatever the input, to check their
 * printing; cells beyond the first row are left alone. */
void frame(float** a, int n, int m, float** b)
{
    (void)a;
    if (n < 1 || m < 3)
        return;
    b[0][0] = 1.2345f;
    b[0][1] = 2.0005f;
    b[0][2] = -0.0004f;
}
