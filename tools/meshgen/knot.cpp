// A (2,3) torus knot tube. Vertices and faces run ring by ring along the knot, so index ranges walk
// along the curve; normals point away from the tube's centre line.
#include <cmath>

#include "meshgen.h"

namespace {
const int kRings = 256, kSides = 12;
const float kR = 1.0f, kr = 0.42f, kTube = 0.15f;
const double kPi = 3.14159265358979323846;

void curve(double t, double out[3])
{
    double rr = kR + kr * std::cos(3 * t);
    out[0] = rr * std::cos(2 * t);
    out[1] = rr * std::sin(2 * t);
    out[2] = kr * std::sin(3 * t);
}
void normalize(double v[3])
{
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k)
        v[k] /= l;
}
}  // namespace

orvtool::Mesh makeTorusKnot()
{
    orvtool::Mesh m;
    for (int i = 0; i < kRings; ++i) {
        double t = 2 * kPi * i / kRings, c[3], a[3], b[3], tan[3];
        curve(t, c);
        curve(t - 1e-4, a);
        curve(t + 1e-4, b);
        for (int k = 0; k < 3; ++k)
            tan[k] = b[k] - a[k];
        normalize(tan);
        // Reference direction: from the torus core circle out to the curve; periodic, so the tube
        // closes without a twist seam.
        double u[3] = {c[0] - kR * std::cos(2 * t), c[1] - kR * std::sin(2 * t), c[2]};
        double ut = u[0] * tan[0] + u[1] * tan[1] + u[2] * tan[2];
        double n[3] = {u[0] - ut * tan[0], u[1] - ut * tan[1], u[2] - ut * tan[2]};
        normalize(n);
        double bn[3] = {tan[1] * n[2] - tan[2] * n[1], tan[2] * n[0] - tan[0] * n[2], tan[0] * n[1] - tan[1] * n[0]};
        for (int j = 0; j < kSides; ++j) {
            double th = 2 * kPi * j / kSides, cs = std::cos(th), sn = std::sin(th);
            double d[3] = {cs * n[0] + sn * bn[0], cs * n[1] + sn * bn[1], cs * n[2] + sn * bn[2]};
            for (int k = 0; k < 3; ++k) {
                m.v.push_back(float(c[k] + kTube * d[k]));
                m.n.push_back(float(d[k]));
            }
        }
    }
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSides; ++j) {
            uint32_t i1 = (i + 1) % kRings, j1 = (j + 1) % kSides;
            uint32_t a = i * kSides + j, b = i1 * kSides + j, c = i1 * kSides + j1, d = i * kSides + j1;
            // (tangent, side) winding with the binormal = tangent x normal faces outwards.
            m.f.insert(m.f.end(), {a, d, c, a, c, b});
        }
    return m;
}
