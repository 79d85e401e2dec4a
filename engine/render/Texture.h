#pragma once
// A picture for materials and UI images: RGBA8 pixels, rows from the bottom
// up (as GL expects them). A texture with a name and no pixels is a reference
// by name that the backend resolves through the resources when it uploads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/ContentId.h"

namespace eng {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, or empty
    // Bumped by whoever changes the pixels, so an uploaded copy knows it is stale.
    uint32_t version = 0;
    // Which object this is, for GPU caches (never copied).
    ContentId contentId;

    bool HasPixels() const { return !pixels.empty(); }
    // Sizes agree with the pixel count; a reference by name is valid too.
    bool IsValid() const;
    Color GetPixel(int px, int py) const;  // out of range reads transparent black
    void SetPixel(int px, int py, const Color& c);

    static std::shared_ptr<Texture> Named(std::string name);
    static std::shared_ptr<Texture> Solid(std::string name, int width, int height, const Color& c);
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace eng
