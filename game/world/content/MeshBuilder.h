#pragma once
// Modelling helpers for the world's low-poly content: a triangle soup with a
// colour per face, built from a few primitives (faces, boxes, lathed rings,
// lumpy blobs) under a transform stack, then turned into a flat-shaded
// render mesh or a collision mesh.
//
// Every face is given an "outside" hint and its winding is fixed to match,
// so primitives can be placed and scaled freely. Colour variation comes from
// the builder's own seeded sequence, never the game's random source: a model
// is the same in every run and building it draws nothing the replays see.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/render/Mesh.h"

namespace tarrowin::content {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// 0xRRGGBB to an opaque colour.
Color Hex(uint32_t rgb);
// Brightness times f, alpha kept.
Color Shade(const Color& c, float f);
Color Mix(const Color& a, const Color& b, float t);

// A small deterministic sequence (xorshift) for shapes and shades.
class Jitter {
public:
    explicit Jitter(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float Next();  // [0, 1)
    float Range(float a, float b) { return a + (b - a) * Next(); }
    float Signed(float amount) { return Range(-amount, amount); }

private:
    uint32_t state_;
};

class MeshBuilder {
public:
    explicit MeshBuilder(uint32_t seed = 1) : jitter_(seed) {}

    // Brightness spread per face: each face is shaded by 1 +- variation.
    float variation = 0.05f;

    // --- placement of what is added next
    void Push(const eng::Mat4& m);  // applied after (inside) the current transform
    void Pop();
    void PushTRS(const Vec3& t, float yawDeg = 0, const Vec3& s = Vec3(1), float pitchDeg = 0, float rollDeg = 0);

    // --- faces; `outside` is a point the front of the face looks away from
    void Triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outsideDir, const Color& color);
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outsideDir, const Color& color);
    // Both sides, for leaves, wings and fronds.
    void DoubleQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& front, const Color& back);
    void DoubleTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& front, const Color& back);

    // --- primitives (local coordinates, before the transform)
    enum BoxFace : uint8_t { kPosX = 1, kNegX = 2, kPosY = 4, kNegY = 8, kPosZ = 16, kNegZ = 32, kAllFaces = 63 };
    void Box(const Vec3& min, const Vec3& max, const Color& color, uint8_t faces = kAllFaces);
    // A box whose top face has its own colour (crates, plinths, snowy tops).
    void Box(const Vec3& min, const Vec3& max, const Color& sides, const Color& top, uint8_t faces = kAllFaces);

    // A surface of revolution about the y axis: rings of `sides` corners at
    // (radius, height) pairs, bottom to top; a radius of 0 closes to a point.
    // colorOf(band) colours the band between ring band and band + 1.
    // wobble moves each ring corner in and out by up to that fraction.
    struct LatheOptions {
        int sides = 6;
        float angleOffsetDeg = 0;
        bool capBottom = false;
        bool capTop = true;
        float wobble = 0;
        Vec2 squash{1, 1};  // scales x and z of every ring
    };
    void Lathe(const std::vector<Vec2>& profile, const std::function<Color(int band)>& colorOf,
               const LatheOptions& options);
    void Lathe(const std::vector<Vec2>& profile, const Color& color, const LatheOptions& options);

    // A lumpy ball: an icosahedron (detail 0: 20 faces, 1: 80) scaled by
    // radii, each corner pushed in or out by up to `lumps` of its radius.
    // flattenBelow cuts the ball flat at that local height (cloud bottoms,
    // rocks sitting on the ground). colorOf(centre, normal) may shade faces.
    void Blob(const Vec3& center, const Vec3& radii, const Color& color, int detail = 0, float lumps = 0.12f,
              float flattenBelow = -1e9f);
    void Blob(const Vec3& center, const Vec3& radii, const std::function<Color(const Vec3&, const Vec3&)>& colorOf,
              int detail, float lumps, float flattenBelow = -1e9f);

    // Recolours the faces added since `firstTriangle` from their centre and
    // normal (snow on upward faces, strata by height).
    void Recolor(size_t firstTriangle, const std::function<Color(const Vec3& centre, const Vec3& normal, const Color& was)>& fn);
    // Keeps every corner added since `firstTriangle` inside the box.
    void Clamp(size_t firstTriangle, const Vec3& min, const Vec3& max);

    size_t TriangleCount() const { return positions_.size() / 3; }
    Jitter& Random() { return jitter_; }

    eng::MeshRef BuildMesh(std::string name) const;
    eng::TriangleMeshPtr BuildCollision() const;

private:
    Vec3 Apply(const Vec3& p) const;
    Vec3 ApplyDir(const Vec3& d) const;
    void Emit(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outsideDir, const Color& color);
    Color Vary(const Color& c);

    std::vector<Vec3> positions_;  // three per triangle, world of the model
    std::vector<Color> colors_;    // one per triangle
    std::vector<eng::Mat4> stack_;
    Jitter jitter_;
};

}  // namespace tarrowin::content
