#pragma once
// What the screen's canvases look like this frame, as the backend draws it:
// quads (4 vertices, 6 indices) in screen pixels, grouped into commands of
// one kind and texture. Canvases go in ascending sortOrder (ties: the one
// made first), each tree parent before children, children in order; a node
// draws its image, then its text.
//
// Only active nodes and enabled components draw. Colours are straight alpha,
// already multiplied by the opacity of the screen groups above and, on a
// button's own image, by the button's tint. UI text and 3D text on a canvas
// are laid out here at their pixel size, with Font::Default().
//
// Also the 3D helper: the glyph quads of a TextMesh in its node's plane.
#include <cstdint>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/TextLayout.h"

namespace eng {

class Material;
class TextMesh;
struct Texture;

struct UIVertex {
    Vec2 position;  // screen pixels, origin bottom-left
    Vec2 uv;        // v up, like the textures' rows
    Color color;    // straight alpha
};

enum class UIDrawKind : uint8_t {
    Solid,     // colour only
    Sprite,    // texture times colour
    Text,      // the font atlas: alpha is distance, edge at Font::kOnEdge
    Material,  // an image with its own material (the level preview)
};

struct UIDrawCommand {
    UIDrawKind kind = UIDrawKind::Solid;
    const Texture* texture = nullptr;    // Sprite, Text and Material (may be null for Material)
    const Material* material = nullptr;  // Material only
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class UIDrawList {
public:
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawCommand> commands;

    // Empties the lists and keeps their room.
    void Clear();
    size_t QuadCount() const { return indices.size() / 6; }
    // Appends one quad, joining the last command when it has the same kind,
    // texture and material.
    void AddQuad(UIDrawKind kind, const Texture* texture, const Material* material, const Rect& position,
                 const Rect& uv, const Color& color);

private:
    friend void BuildUIDrawList(Vec2 screenSize, UIDrawList& out);
    std::vector<GlyphQuad> glyphs_;  // text layout scratch
};

// Everything on every live canvas, for a window of `screenSize` pixels.
void BuildUIDrawList(Vec2 screenSize, UIDrawList& out);

// A TextMesh's glyphs in its node's local plane: x right, y up, world units
// with characterSize units per em, placed by its anchor on the node's origin
// and lines aligned by its alignment. Appended to `out`.
void BuildTextMeshQuads(const TextMesh& text, std::vector<GlyphQuad>& out);

}  // namespace eng
