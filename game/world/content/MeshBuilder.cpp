/*
 * Collects coloured triangles and copies them out as meshes. Primitives work out corners in local
 * space and hand their faces to Emit, which applies the top of the transform stack, fixes the
 * winding and stores three positions and one colour. Recolor and Clamp then edit the stored
 * triangles in place, and the two Build methods read them without changing the builder. Wobble,
 * lumps and shades share one jitter sequence, so the order of calls is part of a model's look.
 */
#include "game/world/content/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace tarrowin::content {

Color Hex(uint32_t rgb) {
    return Color(float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f,
                 1.0f);
}

Color Shade(const Color& c, float f) {
    return Color(std::clamp(c.x * f, 0.0f, 1.0f), std::clamp(c.y * f, 0.0f, 1.0f), std::clamp(c.z * f, 0.0f, 1.0f),
                 c.w);
}

// Alpha is blended too, and t is not clamped, so values outside 0 to 1 go past the end colours.
Color Mix(const Color& a, const Color& b, float t) { return a + (b - a) * t; }

// A state of 0 would stay 0 for good, which is why the constructor replaces a zero seed. The top
// 24 bits are kept because a float holds them exactly, so the result cannot round up to 1.
float Jitter::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(state_ >> 8) / float(1u << 24);
}

// ------------------------------------------------------------------ transform

void MeshBuilder::Push(const eng::Mat4& m) { stack_.push_back(stack_.empty() ? m : stack_.back() * m); }

void MeshBuilder::Pop() {
    if (!stack_.empty()) stack_.pop_back();
}

// Angles are taken as yaw, pitch, roll but handed to Euler as pitch, yaw, roll. Each push needs
// its own Pop, or later parts stay under this transform.
void MeshBuilder::PushTRS(const Vec3& t, float yawDeg, const Vec3& s, float pitchDeg, float rollDeg) {
    Push(eng::math::TRS(t, eng::math::Euler(pitchDeg, yawDeg, rollDeg), s));
}

Vec3 MeshBuilder::Apply(const Vec3& p) const {
    if (stack_.empty()) return p;
    return Vec3(stack_.back() * eng::Vec4(p, 1.0f));
}

// With w = 0 the translation drops out, as it must for a direction. The length is not restored;
// Emit uses only the sign of a dot product.
Vec3 MeshBuilder::ApplyDir(const Vec3& d) const {
    if (stack_.empty()) return d;
    return Vec3(stack_.back() * eng::Vec4(d, 0.0f));
}

// ------------------------------------------------------------------ faces

Color MeshBuilder::Vary(const Color& c) {
    // No draw is made here when variation is off, so switching it off also shifts the wobble and
    // lumps of later parts.
    if (variation <= 0) return c;
    return Shade(c, 1.0f + jitter_.Signed(variation));
}

// The normal is taken after the transform, so a mirroring or uneven scale is already in it when
// the winding is checked against the hint. Swapping two corners turns the face round without
// moving it.
void MeshBuilder::Emit(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outsideDir, const Color& color) {
    Vec3 pa = Apply(a), pb = Apply(b), pc = Apply(c);
    const Vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::dot(n, n) < 1e-14f) return;  // degenerate: nothing to see or hit
    if (glm::dot(n, ApplyDir(outsideDir)) < 0) std::swap(pb, pc);
    positions_.push_back(pa);
    positions_.push_back(pb);
    positions_.push_back(pc);
    colors_.push_back(color);
}

void MeshBuilder::Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outsideDir, const Color& color) {
    Emit(a, b, c, outsideDir, Vary(color));
}

void MeshBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outsideDir,
                       const Color& color) {
    // One draw serves both halves; with two, the a-c diagonal would show as a change of shade. The
    // corners have to go round the edge in order.
    const Color shade = Vary(color);
    Emit(a, b, c, outsideDir, shade);
    Emit(a, c, d, outsideDir, shade);
}

// The front colour goes to the side cross(b - a, c - a) points to, so the caller's corner order
// decides which side that is.
void MeshBuilder::DoubleQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& front,
                             const Color& back) {
    const Vec3 n = glm::cross(b - a, c - a);
    Quad(a, b, c, d, n, front);
    Quad(a, b, c, d, -n, back);
}

void MeshBuilder::DoubleTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& front, const Color& back) {
    const Vec3 n = glm::cross(b - a, c - a);
    Triangle(a, b, c, n, front);
    Triangle(a, b, c, -n, back);
}

// ------------------------------------------------------------------ primitives

void MeshBuilder::Box(const Vec3& mn, const Vec3& mx, const Color& color, uint8_t faces) {
    Box(mn, mx, color, color, faces);
}

void MeshBuilder::Box(const Vec3& mn, const Vec3& mx, const Color& sides, const Color& top, uint8_t faces) {
    // The digits stand for x, y and z, with 0 for the minimum and 1 for the maximum.
    const Vec3 p000(mn.x, mn.y, mn.z), p100(mx.x, mn.y, mn.z), p110(mx.x, mx.y, mn.z), p010(mn.x, mx.y, mn.z);
    const Vec3 p001(mn.x, mn.y, mx.z), p101(mx.x, mn.y, mx.z), p111(mx.x, mx.y, mx.z), p011(mn.x, mx.y, mx.z);
    if (faces & kPosY) Quad(p010, p110, p111, p011, {0, 1, 0}, top);
    if (faces & kNegY) Quad(p000, p100, p101, p001, {0, -1, 0}, Shade(sides, 0.8f));
    if (faces & kPosX) Quad(p100, p110, p111, p101, {1, 0, 0}, sides);
    if (faces & kNegX) Quad(p000, p010, p011, p001, {-1, 0, 0}, sides);
    if (faces & kPosZ) Quad(p001, p101, p111, p011, {0, 0, 1}, sides);
    if (faces & kNegZ) Quad(p000, p100, p110, p010, {0, 0, -1}, sides);
}

void MeshBuilder::Lathe(const std::vector<Vec2>& profile, const Color& color, const LatheOptions& options) {
    Lathe(profile, [&](int) { return color; }, options);
}

void MeshBuilder::Lathe(const std::vector<Vec2>& profile, const std::function<Color(int)>& colorOf,
                        const LatheOptions& o) {
    // Too few points or sides add nothing and draw nothing from the jitter.
    if (profile.size() < 2 || o.sides < 3) return;
    const int n = o.sides;
    std::vector<std::vector<Vec3>> rings;
    std::vector<float> corner(n);
    // One factor per corner serves all the rings, so wobble makes ribs that run straight up the
    // side. The draws happen even when wobble is 0.
    for (int j = 0; j < n; ++j) corner[j] = 1.0f + jitter_.Signed(o.wobble);
    for (const Vec2& rp : profile) {
        std::vector<Vec3> ring(n);
        for (int j = 0; j < n; ++j) {
            const float a = (o.angleOffsetDeg + 360.0f * float(j) / float(n)) * eng::kDegToRad;
            const float r = rp.x * corner[j];
            ring[j] = Vec3(std::cos(a) * r * o.squash.x, rp.y, std::sin(a) * r * o.squash.y);
        }
        rings.push_back(std::move(ring));
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vec2 t = profile[i + 1] - profile[i];
        const Color c = colorOf(int(i));
        for (int j = 0; j < n; ++j) {
            const int k = (j + 1) % n;
            // Middle angle of this side. For an upright band t is (0, 1) and out is purely
            // sideways; for a cone closing upward t is (-r, h) and out also tilts up by r. A
            // profile listed from top to bottom would turn the sides inward.
            const float mid = (o.angleOffsetDeg + 360.0f * (float(j) + 0.5f) / float(n)) * eng::kDegToRad;
            // The profile's own outward normal, turned to this side.
            const Vec3 out(std::cos(mid) * t.y, -t.x, std::sin(mid) * t.y);
            const Vec3 &a = rings[i][j], &b = rings[i][k], &cc = rings[i + 1][k], &d = rings[i + 1][j];
            // A ring of radius 0 is a single point, so each side of its band is one triangle.
            if (profile[i].x <= 0) Triangle(a, cc, d, out, c);
            else if (profile[i + 1].x <= 0) Triangle(a, b, d, out, c);
            else Quad(a, b, cc, d, out, c);
        }
    }
    auto cap = [&](const std::vector<Vec3>& ring, const Vec3& dir, const Color& c) {
        Vec3 centre(0);
        for (const Vec3& p : ring) centre += p;
        centre /= float(ring.size());
        // Drawn once and passed straight to Emit, so the whole cap has one shade.
        const Color shade = Vary(c);
        for (int j = 0; j < n; ++j) Emit(centre, ring[j], ring[(j + 1) % n], dir, shade);
    };
    if (o.capBottom && profile.front().x > 0) cap(rings.front(), {0, -1, 0}, Shade(colorOf(0), 0.8f));
    // The last band's index is two less than the number of points: three points make bands 0 and
    // 1.
    if (o.capTop && profile.back().x > 0) cap(rings.back(), {0, 1, 0}, colorOf(int(profile.size()) - 2));
}

namespace {
struct Icosphere {
    std::vector<Vec3> v;
    std::vector<std::array<uint32_t, 3>> f;
};

// Puts the 12 corners of an icosahedron on the unit sphere, then splits each face into four per
// level: 20, 80, 320.
Icosphere MakeIcosphere(int detail) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Icosphere s;
    s.v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
           {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : s.v) p = glm::normalize(p);
    s.f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
           {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
           {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    for (int d = 0; d < detail; ++d) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mids;
        auto mid = [&](uint32_t a, uint32_t b) {
            // The sorted pair makes both faces at an edge find the same midpoint. With separate
            // copies, Blob would move each one differently and tear the surface open.
            auto key = std::minmax(a, b);
            auto it = mids.find(key);
            if (it != mids.end()) return it->second;
            s.v.push_back(glm::normalize(s.v[a] + s.v[b]));
            uint32_t id = uint32_t(s.v.size() - 1);
            mids.emplace(key, id);
            return id;
        };
        std::vector<std::array<uint32_t, 3>> next;
        for (const auto& tri : s.f) {
            uint32_t a = mid(tri[0], tri[1]), b = mid(tri[1], tri[2]), c = mid(tri[2], tri[0]);
            next.push_back({tri[0], a, c});
            next.push_back({tri[1], b, a});
            next.push_back({tri[2], c, b});
            next.push_back({a, b, c});
        }
        s.f = std::move(next);
    }
    return s;
}
}  // namespace

void MeshBuilder::Blob(const Vec3& center, const Vec3& radii, const Color& color, int detail, float lumps,
                       float flattenBelow) {
    Blob(center, radii, [&](const Vec3&, const Vec3&) { return color; }, detail, lumps, flattenBelow);
}

void MeshBuilder::Blob(const Vec3& center, const Vec3& radii,
                       const std::function<Color(const Vec3&, const Vec3&)>& colorOf, int detail, float lumps,
                       float flattenBelow) {
    Icosphere s = MakeIcosphere(std::clamp(detail, 0, 2));
    std::vector<Vec3> p(s.v.size());
    for (size_t i = 0; i < s.v.size(); ++i) {
        // One draw per shared corner scales all three axes alike: with lumps 0.1, a radius of 0.5
        // ends between 0.45 and 0.55.
        Vec3 q = center + s.v[i] * radii * (1.0f + jitter_.Signed(lumps));
        q.y = std::max(q.y, flattenBelow);
        p[i] = q;
    }
    for (const auto& tri : s.f) {
        const Vec3 &a = p[tri[0]], &b = p[tri[1]], &c = p[tri[2]];
        const Vec3 centre = (a + b + c) / 3.0f;
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, centre - center) < 0) n = -n;
        const float len = glm::length(n);
        // The colour function sees local coordinates, before the transform stack. A face without
        // area gets an up normal to avoid dividing by zero, and Emit then drops it.
        Triangle(a, b, c, centre - center, colorOf(centre, len > 0 ? n / len : Vec3(0, 1, 0)));
    }
}

// Positions are already transformed here, unlike those Blob passes to its colour function. The
// stored colour includes the random shade, which is lost unless fn uses its third argument. Call
// this before Clamp, since a face squashed flat has no normal to normalise.
void MeshBuilder::Recolor(size_t first,
                          const std::function<Color(const Vec3&, const Vec3&, const Color&)>& fn) {
    for (size_t t = first; t < TriangleCount(); ++t) {
        const Vec3 &a = positions_[3 * t], &b = positions_[3 * t + 1], &c = positions_[3 * t + 2];
        const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        colors_[t] = fn((a + b + c) / 3.0f, n, colors_[t]);
    }
}

void MeshBuilder::Clamp(size_t first, const Vec3& mn, const Vec3& mx) {
    for (size_t i = 3 * first; i < positions_.size(); ++i) positions_[i] = glm::clamp(positions_[i], mn, mx);
}

// ------------------------------------------------------------------ output

namespace {
// Clamping can squash a face to nothing; such faces are left out.
bool HasArea(const Vec3& a, const Vec3& b, const Vec3& c) {
    // The cross product's length is twice the area, so the limit is an area of half a millionth.
    const Vec3 n = glm::cross(b - a, c - a);
    return glm::dot(n, n) > 1e-12f;
}
}  // namespace

eng::MeshRef MeshBuilder::BuildMesh(std::string name) const {
    auto m = std::make_shared<eng::Mesh>();
    m->name = std::move(name);
    m->positions.reserve(positions_.size());
    m->colors.reserve(positions_.size());
    m->indices.reserve(positions_.size());
    for (size_t t = 0; t < TriangleCount(); ++t) {
        if (!HasArea(positions_[3 * t], positions_[3 * t + 1], positions_[3 * t + 2])) continue;
        for (int k = 0; k < 3; ++k) {
            // Corners are not shared between faces, because each face needs its own colour and
            // flat normal. The index is read before the push, so skipped faces leave no holes in
            // the numbering.
            m->indices.push_back(uint32_t(m->positions.size()));
            m->positions.push_back(positions_[3 * t + k]);
            m->colors.push_back(colors_[t]);
        }
    }
    m->RecalculateFlatNormals();
    m->MarkChanged();
    return m;
}

eng::TriangleMeshPtr MeshBuilder::BuildCollision() const {
    std::vector<Vec3> points;
    std::vector<uint32_t> indices;
    for (size_t t = 0; t < TriangleCount(); ++t) {
        // The same test as in BuildMesh keeps the collision triangles equal to the drawn ones.
        if (!HasArea(positions_[3 * t], positions_[3 * t + 1], positions_[3 * t + 2])) continue;
        for (int k = 0; k < 3; ++k) {
            indices.push_back(uint32_t(points.size()));
            points.push_back(positions_[3 * t + k]);
        }
    }
    return eng::TriangleMesh::Create(std::move(points), std::move(indices));
}

}  // namespace tarrowin::content
