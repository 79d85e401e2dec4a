/*
 * Bounds-checked pixel access, and two ways to make a texture: by name alone, or filled with one
 * colour. Colours change between floats in 0..1 and bytes here, and a write that lands bumps the
 * version. Reads and writes share one test, so a bad coordinate or mismatched size never reaches
 * the buffer.
 */
#include "engine/render/Texture.h"

#include <algorithm>

namespace eng {
namespace {
// Adding a half makes the cast round to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

bool Texture::IsValid() const {
    if (pixels.empty()) return width >= 0 && height >= 0;
    return width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * 4;
}

Color Texture::GetPixel(int px, int py) const {
    if (!IsValid() || !HasPixels() || px < 0 || py < 0 || px >= width || py >= height) return {0, 0, 0, 0};
    const uint8_t* p = &pixels[(size_t(py) * size_t(width) + size_t(px)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int px, int py, const Color& c) {
    if (!IsValid() || !HasPixels() || px < 0 || py < 0 || px >= width || py >= height) return;
    uint8_t* p = &pixels[(size_t(py) * size_t(width) + size_t(px)) * 4];
    p[0] = ToByte(c.x);
    p[1] = ToByte(c.y);
    p[2] = ToByte(c.z);
    p[3] = ToByte(c.w);
    ++version;
}

std::shared_ptr<Texture> Texture::Named(std::string name) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    return t;
}

std::shared_ptr<Texture> Texture::Solid(std::string name, int width, int height, const Color& c) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    // A zero or negative size becomes 1, so the result has at least one pixel.
    t->width = std::max(width, 1);
    t->height = std::max(height, 1);
    t->pixels.resize(size_t(t->width) * size_t(t->height) * 4);
    const uint8_t px[4] = {ToByte(c.x), ToByte(c.y), ToByte(c.z), ToByte(c.w)};
    for (size_t i = 0; i < t->pixels.size(); ++i) t->pixels[i] = px[i % 4];
    return t;
}

}  // namespace eng
