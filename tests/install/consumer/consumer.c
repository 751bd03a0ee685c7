/* Links against the installed library directly and converts one rotation. */
#include <VelkorFBXNative.h>
#include <math.h>
#include <stdio.h>

int main(void) {
    float x = 1.0f, y = 1.0f, z = 1.0f, w = 0.0f;
    VkUtilEulerToQuaternion(&x, &y, &z, &w, 0.0f, 0.0f, 0.0f);
    if (fabsf(x) > 1e-6f || fabsf(y) > 1e-6f || fabsf(z) > 1e-6f || fabsf(w - 1.0f) > 1e-6f) {
        fprintf(stderr, "unexpected quaternion %g %g %g %g\n", x, y, z, w);
        return 1;
    }
    return 0;
}
