/*
 * Turns meshes placed in the world into RGB bytes held in memory. Collect flattens a node tree
 * into draw items; Image::Render fits an orthographic camera around them, shades each triangle and
 * passes it to Fill, which tests depth and stores the colour through Put. Opaque items go first
 * because the transparent ones are tested against the depth they leave behind. The depth buffer is
 * set only in the constructor, so use a new Image for each Render. Blit joins finished images, and
 * Pixels gives the bytes to the caller.
 */
#pragma once
// A tiny software renderer for looking at the content before the real
// renderer exists: orthographic isometric view, flat lambert shading of the
// vertex colours, a depth buffer, transparent materials blended on top.
// Test-only; it writes PNG files a developer opens by hand.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace tarrowin::preview {

struct DrawItem {
    eng::MeshRef mesh;
    eng::Mat4 world{1.0f};
    eng::Color tint{1, 1, 1, 1};
    bool transparent = false;
};

// Every renderer under `node` (a template or a scene node), placed by
// `placement` times the nodes' local transforms.
inline void Collect(const eng::Node& node, const eng::Mat4& parent, std::vector<DrawItem>& out) {
    // The node's own local transform counts too, so a root with an offset or a turn does not land
    // exactly on `parent`.
    const eng::Mat4 m = parent * eng::math::TRS(node.LocalPosition(), node.LocalRotation(), node.LocalScale());
    // A node that has nothing to draw adds no item, but its children are still visited.
    if (auto* r = node.GetComponent<eng::MeshRenderer>())
        if (r->enabled && r->GetMesh() && r->SharedMaterial())
            out.push_back({r->GetMesh(), m, r->SharedMaterial()->color, r->SharedMaterial()->IsTransparent()});
    // An inactive child hides its whole subtree. The flag of the node first passed in is not
    // looked at, so an inactive root is still drawn.
    for (eng::Node* c : node.Children())
        if (c->ActiveSelf()) Collect(*c, m, out);
}

// Pixels lie row by row from the top, three bytes each. The depth buffer has one float per pixel,
// smaller meaning nearer, and starts at 1e30 so that the first surface drawn wins.
class Image {
public:
    Image(int w, int h, eng::Color background) : w_(w), h_(h), rgb_(size_t(w) * h * 3), depth_(size_t(w) * h, 1e30f) {
        for (int i = 0; i < w * h; ++i) Put(i, background, 1);
    }

    // View from the south-west, above: yaw 45 degrees, pitch about 35.
    // yawDeg turns the view about the vertical axis (0: looking toward +x +z).
    void Render(const std::vector<DrawItem>& items, float pitchDeg = 35.0f, float yawDeg = 0) {
        const float p = pitchDeg * eng::kDegToRad;
        const eng::Quat turn = eng::math::TurnY(yawDeg);
        const eng::Vec3 f =
            turn * glm::normalize(eng::Vec3(std::cos(p) * 0.7071f, -std::sin(p), std::cos(p) * 0.7071f));
        const eng::Vec3 r = turn * glm::normalize(eng::Vec3(1, 0, -1));
        // The operand order matters: with f and r swapped, u would point down and the picture
        // would be upside down.
        const eng::Vec3 u = glm::cross(f, r);  // points up the screen
        forward_ = f;
        // Fit the picture to everything drawn.
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (const DrawItem& it : items)
            for (const eng::Vec3& lp : it.mesh->positions) {
                const eng::Vec3 wp(it.world * eng::Vec4(lp, 1));
                const float sx = glm::dot(wp, r), sy = glm::dot(wp, u);
                minX = std::min(minX, sx), maxX = std::max(maxX, sx), minY = std::min(minY, sy), maxY = std::max(maxY, sy);
            }
        // Still true only when no vertex was seen; the picture then stays plain background.
        if (minX > maxX) return;
        // The smaller ratio fits both directions without stretching, and 0.92 leaves a border. For
        // example, 4 units across 320 pixels give about 73.6 pixels per unit. The 1e-3 avoids a
        // division by zero when everything lies on one line or point.
        const float scale = 0.92f * std::min(float(w_) / (maxX - minX + 1e-3f), float(h_) / (maxY - minY + 1e-3f));
        const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
        auto project = [&](const eng::Vec3& wp) {
            // Screen rows grow downward, hence the minus for y. Depth stays in world units, so the
            // scale does not affect the depth test.
            return eng::Vec3((glm::dot(wp, r) - cx) * scale + w_ * 0.5f, h_ * 0.5f - (glm::dot(wp, u) - cy) * scale,
                             glm::dot(wp, f));
        };
        for (int pass = 0; pass < 2; ++pass)
            for (const DrawItem& it : items) {
                if (it.transparent != (pass == 1)) continue;
                const eng::Mesh& m = *it.mesh;
                // Adding to t, not subtracting from the unsigned size, keeps an empty index list
                // from wrapping round. One or two leftover indices are ignored.
                for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                    eng::Vec3 wp[3], sp[3];
                    for (int k = 0; k < 3; ++k) {
                        wp[k] = eng::Vec3(it.world * eng::Vec4(m.positions[m.indices[t + k]], 1));
                        sp[k] = project(wp[k]);
                    }
                    eng::Vec3 n = glm::cross(wp[1] - wp[0], wp[2] - wp[0]);
                    const float len = glm::length(n);
                    if (len < 1e-12f) continue;
                    n /= len;
                    if (glm::dot(n, f) > 0) continue;  // faces away
                    // The light is fixed in the world and does not turn with yawDeg, so a view
                    // from behind shows the darker sides. Brightness runs from 0.58 for faces
                    // turned from the light to 1.0 for those facing it.
                    const eng::Vec3 light = glm::normalize(eng::Vec3(-0.35f, 1.0f, -0.55f));
                    const float lambert = 0.58f + 0.42f * std::max(0.0f, glm::dot(n, light));
                    // The colour of the first corner serves for the whole triangle; without vertex
                    // colours it is white times the tint.
                    eng::Color c = m.colors.empty() ? eng::Color(1) : m.colors[m.indices[t]];
                    c *= it.tint;
                    const eng::Color shaded(c.x * lambert, c.y * lambert, c.z * lambert, c.w);
                    Fill(sp, shaded, pass == 1);
                }
            }
    }

    const std::vector<uint8_t>& Pixels() const { return rgb_; }
    int Width() const { return w_; }
    int Height() const { return h_; }

    // Copies `tile` into this image at (x, y).
    void Blit(const Image& tile, int x, int y) {
        // Only the right and bottom edges are clipped, so x and y must not be negative. Depth is
        // not copied.
        for (int j = 0; j < tile.h_; ++j)
            for (int i = 0; i < tile.w_; ++i) {
                if (x + i >= w_ || y + j >= h_) continue;
                for (int k = 0; k < 3; ++k)
                    rgb_[(size_t(y + j) * w_ + x + i) * 3 + k] = tile.rgb_[(size_t(j) * tile.w_ + i) * 3 + k];
            }
    }

private:
    // Moves the stored byte toward c by alpha: a stored 100 with a colour of 0 and alpha 0.25
    // becomes 75. Clamping c keeps the result within a byte as long as alpha is between 0 and 1.
    void Put(int i, const eng::Color& c, float alpha) {
        for (int k = 0; k < 3; ++k) {
            const float old = rgb_[size_t(i) * 3 + k] / 255.0f;
            const float v = old + (std::clamp(c[k], 0.0f, 1.0f) - old) * alpha;
            rgb_[size_t(i) * 3 + k] = uint8_t(std::lround(v * 255.0f));
        }
    }

    void Fill(const eng::Vec3* s, const eng::Color& c, bool blend) {
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        if (std::abs(area) < 1e-9f) return;
        const int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int x1 = std::min(w_ - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int y1 = std::min(h_ - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // The weights are divided by the signed area, so inside points get weights of 0 or
                // more whichever way the triangle winds on screen.
                const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
                const size_t i = size_t(y) * w_ + x;
                // A new surface must be nearer by more than 1e-4, so of two coplanar faces the one
                // drawn first stays and they do not flicker into each other.
                if (z >= depth_[i] - 1e-4f) continue;
                // Blended pixels leave the depth alone, so a transparent surface drawn later still
                // shows even if it lies behind this one. They mix in list order, not sorted by
                // distance.
                if (blend) {
                    Put(int(i), c, c.w);
                } else {
                    depth_[i] = z;
                    Put(int(i), c, 1);
                }
            }
    }

    int w_, h_;
    std::vector<uint8_t> rgb_;
    std::vector<float> depth_;
    eng::Vec3 forward_{0, 0, 1};
};

}  // namespace tarrowin::preview
