/*
 * The rotation utilities as a host calls them: quaternions and XYZ Euler angles (degrees,
 * X first, then Y, then Z, about fixed axes) in 32-bit floats.
 */
#include "hosttest.h"

/* Checks two conversion functions, reached through these pointers, against fixed values and
   against rotation matrices worked out here in doubles. The fixed cases pin exact signs and
   angles. The random test compares matrices instead, because different quaternions or angle
   triples can describe one rotation. main must fill both pointers before the tests run, since each
   test calls through them. */
static PFN_VkUtilQuaternionToEuler quaternionToEuler;
static PFN_VkUtilEulerToQuaternion eulerToQuaternion;

static const double kPi = 3.14159265358979323846;

/* The common form for comparing quaternions and angles, indexed m[row][column]. Quaternions q and
   -q give the same matrix, as every entry uses products of two components. */
typedef struct Rotation {
    double m[3][3]; /* column-vector convention: v' = m * v */
} Rotation;

/* The rotation of the quaternion (x, y, z, w) after normalisation. */
static Rotation FromQuaternion(double x, double y, double z, double w) {
    Rotation r;
    /* The length must not be zero, or the divisions give NaN; the random test redraws quaternions
       shorter than 0.1. */
    const double n = sqrt(x * x + y * y + z * z + w * w);
    x /= n;
    y /= n;
    z /= n;
    w /= n;
    /* For a quarter turn about Z, x = y = 0 and z = w = sqrt(0.5), so m[0][0] = 0, m[0][1] = -1
       and m[1][0] = 1: the X axis turns onto Y. */
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - z * w);
    r.m[0][2] = 2 * (x * z + y * w);
    r.m[1][0] = 2 * (x * y + z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - x * w);
    r.m[2][0] = 2 * (x * z - y * w);
    r.m[2][1] = 2 * (y * z + x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

/* Rz(z) * Ry(y) * Rx(x), angles in degrees. */
static Rotation FromEuler(double x, double y, double z) {
    Rotation r;
    const double cx = cos(x * kPi / 180), sx = sin(x * kPi / 180);
    const double cy = cos(y * kPi / 180), sy = sin(y * kPi / 180);
    const double cz = cos(z * kPi / 180), sz = sin(z * kPi / 180);
    /* The product is written out. At y = 90, cy is 0 and sy is 1, so m[0][1] becomes sin(x - z)
       and m[0][2] cos(x - z): only the difference of X and Z counts there. */
    r.m[0][0] = cz * cy;
    r.m[0][1] = cz * sy * sx - sz * cx;
    r.m[0][2] = cz * sy * cx + sz * sx;
    r.m[1][0] = sz * cy;
    r.m[1][1] = sz * sy * sx + cz * cx;
    r.m[1][2] = sz * sy * cx - cz * sx;
    r.m[2][0] = -sy;
    r.m[2][1] = cy * sx;
    r.m[2][2] = cy * cx;
    return r;
}

static double LargestDifference(const Rotation* a, const Rotation* b) {
    double largest = 0;
    int i, j;
    for (i = 0; i < 3; ++i) {
        for (j = 0; j < 3; ++j) {
            const double d = fabs(a->m[i][j] - b->m[i][j]);
            if (d > largest) {
                largest = d;
            }
        }
    }
    return largest;
}

static void CheckAngles(float qx, float qy, float qz, float qw, double x, double y, double z,
                        double tolerance) {
    /* No expected angle is near -1000, so an output left unwritten fails the check. */
    float ex = -1000, ey = -1000, ez = -1000;
    quaternionToEuler(&ex, &ey, &ez, qx, qy, qz, qw);
    HT_CHECK_NEAR(ex, x, tolerance);
    HT_CHECK_NEAR(ey, y, tolerance);
    HT_CHECK_NEAR(ez, z, tolerance);
}

/* Compares components with their signs, so the negated quaternion fails although it is the same
   rotation. */
static void CheckQuaternion(float ex, float ey, float ez, double x, double y, double z, double w,
                            double tolerance) {
    float qx = -1000, qy = -1000, qz = -1000, qw = -1000;
    eulerToQuaternion(&qx, &qy, &qz, &qw, ex, ey, ez);
    HT_CHECK_NEAR(qx, x, tolerance);
    HT_CHECK_NEAR(qy, y, tolerance);
    HT_CHECK_NEAR(qz, z, tolerance);
    HT_CHECK_NEAR(qw, w, tolerance);
}

static void TestFixedCases(void) {
    const double h = sqrt(0.5);
    float x, y, z;

    /* A tolerance of 0 leaves no room for rounding: the identity must convert exactly both ways. */
    CheckAngles(0, 0, 0, 1, 0, 0, 0, 0);
    CheckQuaternion(0, 0, 0, 0, 0, 0, 1, 0);
    /* The zero quaternion is no rotation. */
    CheckAngles(0, 0, 0, 0, 0, 0, 0, 0);

    /* A quaternion holds the half angle: sin 45 = cos 45 = sqrt(0.5) for a turn of 90 degrees. */
    CheckQuaternion(90, 0, 0, h, 0, 0, h, 1e-6);
    CheckQuaternion(0, 90, 0, 0, h, 0, h, 1e-6);
    CheckQuaternion(0, 0, 90, 0, 0, h, h, 1e-6);
    /* Trace -1: the X component, the largest diagonal element's, comes out positive. */
    CheckQuaternion(180, 0, 0, 1, 0, 0, 0, 1e-6);
    /* The half-angle formula would give X = sin(-90) = -1. The expected 1 is the same rotation and
       matches the result for 180. */
    CheckQuaternion(-180, 0, 0, 1, 0, 0, 0, 1e-6);

    /* A quarter turn about Z, then the same as its negation and at other lengths. */
    CheckAngles(0, 0, (float)h, (float)h, 0, 0, 90, 1e-4);
    /* The tolerance is in degrees and wider than for quaternions: floats near 90 are already about
       7.6e-6 apart. */
    CheckAngles(0, 0, (float)-h, (float)-h, 0, 0, 90, 1e-4);
    CheckAngles(0, 0, (float)(2 * h), (float)(2 * h), 0, 0, 90, 1e-4);
    CheckAngles(0, 0, (float)(0.01 * h), (float)(0.01 * h), 0, 0, 90, 1e-4);

    /* (0, 90, 30) is gimbal-locked: Z folds into X, so it comes back as (-30, 90, 0). */
    {
        float qx, qy, qz, qw;
        eulerToQuaternion(&qx, &qy, &qz, &qw, 0, 90, 30);
        quaternionToEuler(&x, &y, &z, qx, qy, qz, qw);
        HT_CHECK_NEAR(x, -30, 1e-3);
        HT_CHECK_NEAR(y, 90, 1e-3);
        /* Z must be exactly 0, not just close, with X carrying the whole difference 0 - 30. */
        HT_CHECK(z == 0.0f);
    }
}

static void TestNullOutPointers(void) {
    float x = 7, y = 7, z = 7, w = 7;
    /* With no outputs there is nothing to compare; these two calls only have to return. */
    quaternionToEuler(NULL, NULL, NULL, 0.1f, 0.2f, 0.3f, 0.9f);
    eulerToQuaternion(NULL, NULL, NULL, NULL, 10, 20, 30);
    /* Only the given pointers are written. */
    quaternionToEuler(NULL, &y, NULL, 0, 0, 0, 1);
    HT_CHECK(x == 7 && y == 0 && z == 7);
    /* z and w now receive quaternion components, while x is not passed and keeps its 7. */
    eulerToQuaternion(NULL, NULL, &z, &w, 0, 0, 90);
    HT_CHECK(x == 7);
    HT_CHECK_NEAR(z, sqrt(0.5), 1e-6);
    HT_CHECK_NEAR(w, sqrt(0.5), 1e-6);
}

/* Any NaN or infinite input makes every written output NaN; huge finite values still give a
 * rotation. */
static void TestNonFiniteInputs(void) {
    const float bad[4] = {NAN, -NAN, INFINITY, -INFINITY};
    int i;
    int slot;
    for (i = 0; i < 4; ++i) {
        for (slot = 0; slot < 4; ++slot) {
            /* Fresh copies for each slot keep exactly one input bad at a time. */
            float q[4] = {0.1f, 0.2f, 0.3f, 0.9f};
            float e[3] = {10, 20, 30};
            float x = 7, y = 7, z = 7, w = 7;
            q[slot] = bad[i];
            quaternionToEuler(&x, &y, &z, q[0], q[1], q[2], q[3]);
            HT_CHECK(isnan(x) && isnan(y) && isnan(z));
            /* There are only three angles, so slot 3 tests the quaternion's w alone. */
            if (slot < 3) {
                e[slot] = bad[i];
                /* The previous call left NaN in x, y and z, which would hide outputs that this
                   call fails to write. */
                x = y = z = w = 7;
                eulerToQuaternion(&x, &y, &z, &w, e[0], e[1], e[2]);
                HT_CHECK(isnan(x) && isnan(y) && isnan(z) && isnan(w));
            }
        }
    }
    {
        float x = 7, y = 7, z = 7, w = 7;
        /* The square of 3e38 overflows a float, yet equal X and W still mean a quarter turn about
           X. */
        quaternionToEuler(&x, &y, &z, 3e38f, 0, 0, 3e38f);
        HT_CHECK_NEAR(x, 90, 1e-3);
        HT_CHECK_NEAR(y, 0, 1e-3);
        eulerToQuaternion(&x, &y, &z, &w, 3e38f, -3e38f, 1e30f);
        HT_CHECK_NEAR(sqrt((double)x * x + (double)y * y + (double)z * z + (double)w * w), 1, 1e-5);
    }
}

/* xorshift64*: a fixed sequence on every platform. */
static unsigned long long rngState = 0x9E3779B97F4A7C15ull;

static double NextUniform(void) {
    /* The state must never be 0, because these shifts would keep it at 0. */
    rngState ^= rngState >> 12;
    rngState ^= rngState << 25;
    rngState ^= rngState >> 27;
    /* The shift keeps the top 53 bits, which a double holds exactly; dividing by 2^53 gives a
       value from 0 up to but not including 1. */
    return (double)((rngState * 2685821657736338717ull) >> 11) / 9007199254740992.0;
}

static double NextSigned(void) {
    return NextUniform() * 2 - 1;
}

/* Random rotations: quaternion -> Euler -> quaternion must keep the rotation, and the
 * angles must describe the quaternion's rotation by themselves. */
static void TestRandomRoundTrips(void) {
    int i, rangeFailures = 0, unitFailures = 0;
    double worstAngles = 0, worstRoundTrip = 0;
    for (i = 0; i < 2000; ++i) {
        float q[4], e[3], back[4];
        double length;
        Rotation original, fromAngles, roundTrip;
        int k;
        do {
            for (k = 0; k < 4; ++k) {
                q[k] = (float)NextSigned();
            }
            length = sqrt((double)q[0] * q[0] + (double)q[1] * q[1] + (double)q[2] * q[2] +
                          (double)q[3] * q[3]);
        } while (length < 0.1);
        /* Every fourth quaternion is left at its random length. */
        if (i % 4 != 0) {
            for (k = 0; k < 4; ++k) {
                q[k] = (float)(q[k] / length);
            }
        }
        /* Built from the rounded floats that are passed on, so rounding the input does not count
           as a conversion error. */
        original = FromQuaternion(q[0], q[1], q[2], q[3]);

        quaternionToEuler(&e[0], &e[1], &e[2], q[0], q[1], q[2], q[3]);
        /* Written as a negated range test so that a NaN angle counts as a failure too. */
        if (!(e[0] >= -180 && e[0] <= 180 && e[1] >= -90 && e[1] <= 90 && e[2] >= -180 &&
              e[2] <= 180)) {
            ++rangeFailures;
        }
        /* Checked apart from the round trip, where matching errors in the two conversions could
           cancel out. */
        fromAngles = FromEuler(e[0], e[1], e[2]);
        if (LargestDifference(&original, &fromAngles) > worstAngles) {
            worstAngles = LargestDifference(&original, &fromAngles);
        }

        eulerToQuaternion(&back[0], &back[1], &back[2], &back[3], e[0], e[1], e[2]);
        length = sqrt((double)back[0] * back[0] + (double)back[1] * back[1] +
                      (double)back[2] * back[2] + (double)back[3] * back[3]);
        /* The length needs its own check, since FromQuaternion normalises and would hide a wrong
           one. */
        if (fabs(length - 1) > 1e-6) {
            ++unitFailures;
        }
        roundTrip = FromQuaternion(back[0], back[1], back[2], back[3]);
        if (LargestDifference(&original, &roundTrip) > worstRoundTrip) {
            worstRoundTrip = LargestDifference(&original, &roundTrip);
        }
    }
    /* Failures and worst differences are gathered over all 2000 rotations and checked once here. */
    HT_CHECK(rangeFailures == 0);
    HT_CHECK(unitFailures == 0);
    HT_CHECK_NEAR(worstAngles, 0, 1e-5);
    HT_CHECK_NEAR(worstRoundTrip, 0, 1e-5);
}

int main(int argc, char** argv) {
    ht_open(argc, argv);
    HT_RESOLVE(quaternionToEuler, VkUtilQuaternionToEuler);
    HT_RESOLVE(eulerToQuaternion, VkUtilEulerToQuaternion);
    TestFixedCases();
    TestNullOutPointers();
    TestNonFiniteInputs();
    TestRandomRoundTrips();
    return ht_finish();
}
