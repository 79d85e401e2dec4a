#include "engine/render/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace eng::sdf {
namespace {

constexpr float kFar = 1e20f;  // no feature in reach

// out[j] = min over i of (x_j - i)^2 + f[i], at x_j = j * factor + factor / 2.
void Envelope(const float* f, int n, int factor, int count, float* out, Scratch& s) {
    int* v = s.hull.data();
    float* z = s.bounds.data();
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] >= kFar) continue;
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -kFar;
            z[1] = kFar;
            continue;
        }
        float cross;
        for (;;) {
            const int p = v[k];
            cross = ((f[q] + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
            if (cross > z[k]) break;
            --k;  // z[0] is -kFar, so k stays >= 0
        }
        ++k;
        v[k] = q;
        z[k] = cross;
        z[k + 1] = kFar;
    }
    if (k < 0) {
        std::fill(out, out + count, kFar);
        return;
    }
    int at = 0;
    for (int j = 0; j < count; ++j) {
        const float x = float(j * factor + factor / 2);
        while (z[at + 1] < x) ++at;
        const float d = x - float(v[at]);
        out[j] = d * d + f[v[at]];
    }
}

}  // namespace

void FromCoverage(const uint8_t* coverage, int width, int height, int factor, float* out, Scratch& s) {
    const int cw = width / factor, ch = height / factor, mid = factor / 2;
    const size_t plane = size_t(width) * size_t(ch);
    s.nearIn.assign(plane, kFar);
    s.nearOut.assign(plane, kFar);
    s.hull.resize(size_t(width) + 1);
    s.bounds.resize(size_t(width) + 2);
    s.rowIn.resize(size_t(cw));
    s.rowOut.resize(size_t(cw));

    // Columns, row by row for the cache: the distance up and then down to the
    // nearest pixel of the other kind, kept at the coarse rows only.
    constexpr int kNone = 1 << 28;
    auto column = [&](int y0, int y1, int step) {
        s.lastIn.assign(size_t(width), -kNone);
        s.lastOut.assign(size_t(width), -kNone);
        for (int y = y0; y != y1; y += step) {
            const uint8_t* row = coverage + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) (row[x] >= 128 ? s.lastIn : s.lastOut)[size_t(x)] = y;
            if (y % factor != mid) continue;
            float* toOut = &s.nearIn[size_t(y / factor) * size_t(width)];
            float* toIn = &s.nearOut[size_t(y / factor) * size_t(width)];
            for (int x = 0; x < width; ++x) {
                const int lo = s.lastOut[size_t(x)], li = s.lastIn[size_t(x)];
                if (lo != -kNone) toOut[x] = std::min(toOut[x], float(y - lo) * float(y - lo));
                if (li != -kNone) toIn[x] = std::min(toIn[x], float(y - li) * float(y - li));
            }
        }
    };
    column(0, height, 1);
    column(height - 1, -1, -1);

    for (int y = 0; y < ch; ++y) {
        Envelope(&s.nearIn[size_t(y) * size_t(width)], width, factor, cw, s.rowIn.data(), s);
        Envelope(&s.nearOut[size_t(y) * size_t(width)], width, factor, cw, s.rowOut.data(), s);
        const uint8_t* centres = coverage + size_t(y * factor + mid) * size_t(width);
        for (int x = 0; x < cw; ++x) {
            // Distances run between pixel centres; the outline lies half a pixel short.
            const bool inside = centres[x * factor + mid] >= 128;
            const float d = std::sqrt(inside ? s.rowIn[size_t(x)] : s.rowOut[size_t(x)]) - 0.5f;
            out[size_t(y) * size_t(cw) + size_t(x)] = (inside ? d : -d) / float(factor);
        }
    }
}

}  // namespace eng::sdf
