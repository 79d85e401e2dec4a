/*
 * Flattens the live canvases into batched quads in screen pixels. BuildUIDrawList picks the
 * canvases in order and hands each to a Builder, which walks the node tree, resolves rectangles in
 * canvas units, and passes opacity and a Placement down to the children. Image, Text and Mesh emit
 * quads through AddQuad, which merges a quad into the command before it when their state is equal,
 * so the order of emission decides both painting and batching. The focus frame is noted during the
 * walk and drawn after it.
 */
#include "engine/render/UIDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/render/Canvas.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIFocus.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {

// Node scale (a punch on a label) applies around the rectangle's pivot and
// carries down to the children; layout itself ignores it.
struct Placement {
    Vec2 scale{1, 1};
    // Added after the scale, so it is in pixels once the canvas scale is part of the placement.
    Vec2 offset{0, 0};
    Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    Rect Apply(const Rect& r) const {
        return {r.x * scale.x + offset.x, r.y * scale.y + offset.y, r.width * scale.x, r.height * scale.y};
    }
};

// What one node contributes to the drawing: the first usable component of each kind, and the
// product of its enabled groups' opacities.
struct Parts {
    const UIRect* rect = nullptr;
    const UIImage* image = nullptr;
    const UIText* text = nullptr;
    const UIButton* button = nullptr;
    const TextMesh* mesh = nullptr;
    float opacity = 1.0f;
};

Parts Inspect(const Node* n) {
    // By exact type: a walk over every UI node each frame should not pay for dynamic_cast.
    Parts p;
    for (const auto& c : n->Components()) {
        const void* type = c->ExactType();
        const Component* comp = c.get();
        if (type == UIRect::TypeKey()) {
            // A rect counts even when disabled, unlike the components below.
            if (!p.rect) p.rect = static_cast<const UIRect*>(comp);
        } else if (type == UIImage::TypeKey()) {
            if (!p.image && comp->enabled) p.image = static_cast<const UIImage*>(comp);
        } else if (type == UIText::TypeKey()) {
            if (!p.text && comp->enabled) p.text = static_cast<const UIText*>(comp);
        } else if (type == UIButton::TypeKey()) {
            if (!p.button && comp->enabled) p.button = static_cast<const UIButton*>(comp);
        } else if (type == TextMesh::TypeKey()) {
            if (!p.mesh && comp->enabled) p.mesh = static_cast<const TextMesh*>(comp);
        } else if (type == ScreenGroup::TypeKey()) {
            if (comp->enabled) p.opacity *= math::Clamp01(static_cast<const ScreenGroup*>(comp)->opacity);
        }
    }
    return p;
}

bool OffScreen(const Rect& r, Vec2 screen) {
    // A negative node scale flips the rectangle, so its edges are sorted first. Merely touching
    // the screen's edge counts as outside, as does a rectangle of no width or height.
    const float x0 = std::min(r.x, r.x + r.width), x1 = std::max(r.x, r.x + r.width);
    const float y0 = std::min(r.y, r.y + r.height), y1 = std::max(r.y, r.y + r.height);
    return x1 <= 0 || y1 <= 0 || x0 >= screen.x || y0 >= screen.y || x0 == x1 || y0 == y1;
}

class Builder {
public:
    Builder(UIDrawList& out, std::vector<GlyphQuad>& glyphs, Vec2 screen)
        : out_(out), glyphs_(glyphs), screen_(screen), font_(Font::Default()) {}

    void Canvas(const eng::Canvas& canvas) {
        focus_ = ui::FocusVisible() ? ui::Selected() : nullptr;
        const Node* root = canvas.GetNode();
        scale_ = canvas.ScaleFor(screen_);
        const Vec2 size = canvas.SizeFor(screen_);
        Placement toPixels;
        // Canvas units to pixels: at scale 2 the point (10, 5) lands on (20, 10).
        toPixels.scale = {scale_, scale_};
        ring_ = false;
        // The root takes the whole canvas as its rectangle; its own layout and node scale are not
        // applied. Only the opacity from above it is passed in, because Visit multiplies in the
        // root's own groups.
        Visit(root, Rect{0, 0, size.x, size.y}, true, ScreenGroup::EffectiveOpacity(root->Parent()), toPixels);
        // Last, so no control drawn after the focused one covers its frame.
        if (ring_) Ring(ringRect_, ringOpacity_);
    }

private:
    void Visit(const Node* n, const Rect& parentRect, bool isRoot, float opacity, Placement place) {
        if (!n->ActiveSelf()) return;
        const Parts parts = Inspect(n);
        opacity *= parts.opacity;
        if (!(opacity > 0.0f)) return;  // nothing below can show
        const Rect rect = (!isRoot && parts.rect) ? parts.rect->Compute(parentRect) : parentRect;
        // The pivot is a fraction of the rectangle, and a node without a UIRect uses the centre.
        const Vec2 pivotAt = rect.Min() + (parts.rect ? parts.rect->pivot : Vec2(0.5f)) * rect.Size();
        if (!isRoot) {
            const Vec2 s(n->LocalScale().x, n->LocalScale().y);
            if (s != Vec2(1, 1)) {
                // place ∘ (scale s about the pivot)
                place.offset = place.Apply(pivotAt - pivotAt * s);
                // The offset has to be worked out first, since it needs the old scale. With scale
                // 2, offset 0, pivot 10 and s 1.5, the offset becomes 2 * (10 - 15) = -10 and the
                // scale 3, so the pivot still lands on 20.
                place.scale *= s;
            }
        }
        if (parts.image) Image(*parts.image, parts.button, rect, opacity, place);
        if (parts.text) Text(*parts.text, rect, opacity, place);
        if (parts.mesh) Mesh(*parts.mesh, pivotAt, opacity, place);
        // Set only for a node the walk reaches, so an inactive or fully transparent control gets
        // no frame.
        if (focus_ && n == focus_) ring_ = true, ringRect_ = place.Apply(rect), ringOpacity_ = opacity;
        // Opacity and placement are passed by value, so one child's changes do not leak into its
        // siblings.
        for (const Node* child : n->Children()) Visit(child, rect, false, opacity, place);
    }

    void Image(const UIImage& image, const UIButton* button, const Rect& rect, float opacity, const Placement& place) {
        Color color = image.color;
        // A disabled button component is absent here and leaves the image's colour alone; an
        // enabled one that is not interactable gives its disabled tint.
        if (button) color *= button->Tint();
        color.w *= opacity;
        if (!(color.w > 0.0f)) return;
        Rect area = rect;
        Rect uv{0, 0, 1, 1};
        if (image.type == ImageType::Filled) {
            const float fill = math::Clamp01(image.fillAmount);
            if (!(fill > 0.0f)) return;
            // Crops the picture along with the area instead of squeezing it: a fill of 0.25 on a
            // width of 200 draws 50 units, with u from 0 to 0.25.
            area.width *= fill;
            uv.width = fill;
        }
        const Rect px = place.Apply(area);
        if (OffScreen(px, screen_)) return;
        if (const Material* m = image.material.get()) {
            // The image's own sprite wins over the material's main texture.
            const Texture* t = image.sprite ? image.sprite.get() : m->mainTexture.get();
            out_.AddQuad(UIDrawKind::Material, t, m, px, uv, color);
        } else if (image.sprite) {
            out_.AddQuad(UIDrawKind::Sprite, image.sprite.get(), nullptr, px, uv, color);
        } else {
            out_.AddQuad(UIDrawKind::Solid, nullptr, nullptr, px, uv, color);
        }
    }

    void Text(const UIText& text, const Rect& rect, float opacity, const Placement& place) {
        if (text.text.empty() || !font_.HasPictures()) return;
        Color color = text.color;
        color.w *= opacity;
        if (!(color.w > 0.0f)) return;
        // Laid out in pixels, so the glyphs are as big as they are drawn.
        const Rect box{rect.x * scale_, rect.y * scale_, rect.width * scale_, rect.height * scale_};
        TextStyle style;
        style.lineSpacing = text.lineSpacing;
        style.wrapWidth = box.width > 0 ? box.width : 0.0f;
        const int size = text.bestFit ? BestFitSize(font_, text.text, style, box.Size(), text.minFontSize,
                                                    text.maxFontSize, box.width > 0, scale_)
                                      : text.fontSize;
        // Both the fitted and the fixed size are in canvas units: 24 at scale 1.5 is laid out at
        // 36 pixels.
        style.size = float(size) * scale_;
        if (!(style.size > 0.0f)) return;
        // Drops the previous label's glyphs but keeps the buffer's storage for reuse.
        glyphs_.clear();
        LayoutTextInRect(font_, text.text, style, box, text.alignment, glyphs_);
        Glyphs(color, place, scale_);
    }

    void Mesh(const TextMesh& mesh, Vec2 pivotAt, float opacity, const Placement& place) {
        if (mesh.text.empty() || !font_.HasPictures()) return;
        Color color = mesh.color;
        color.w *= opacity;
        if (!(color.w > 0.0f)) return;
        TextStyle style;
        // A font size of zero or less falls back to the base size.
        style.size = mesh.characterSize * float(mesh.fontSize > 0 ? mesh.fontSize : Font::kBaseSize) * scale_;
        style.lineSpacing = mesh.lineSpacing;
        style.alignment = mesh.alignment;
        if (!(style.size > 0.0f)) return;
        glyphs_.clear();
        // A mesh hangs from the node's pivot by its anchor; unlike UIText it gets no box and no
        // wrap width.
        LayoutText(font_, mesh.text, style, pivotAt * scale_, mesh.anchor, glyphs_);
        Glyphs(color, place, scale_);
    }

    // The keyboard's focus: a light frame just outside the control, on a
    // dark edge so it shows on light and dark screens alike. Thinner and
    // closer round a short control (a row of a table), so it does not reach
    // over the text of the rows beside it.
    void Ring(const Rect& px, float opacity) {
        // A tenth of the control's height, from 2 pixels up to 8 canvas units: at scale 1 a height
        // of 60 gives 6, and 200 gives 8. The inner max keeps the upper bound above the lower one
        // on small scales, as std::clamp requires. The height may be negative on a flipped node,
        // hence fabs.
        const float w = std::clamp(std::fabs(px.height) * 0.1f, 2.0f, std::max(3.0f, scale_ * 8.0f));
        const Color c{1.0f, 1.0f, 1.0f, 0.95f * opacity};
        const Color shade{0.05f, 0.07f, 0.12f, 0.8f * opacity};
        const Rect o{px.x - w, px.y - w, px.width + w * 2, px.height + w * 2};
        // Four strips of thickness t. The side strips are shortened by t at both ends, so the
        // corners are not covered twice, which would show in a translucent colour.
        auto frame = [&](const Rect& r, float t, const Color& col) {
            out_.AddQuad(UIDrawKind::Solid, nullptr, nullptr, {r.x, r.y, r.width, t}, {0, 0, 1, 1}, col);
            out_.AddQuad(UIDrawKind::Solid, nullptr, nullptr, {r.x, r.y + r.height - t, r.width, t}, {0, 0, 1, 1}, col);
            out_.AddQuad(UIDrawKind::Solid, nullptr, nullptr, {r.x, r.y + t, t, r.height - 2 * t}, {0, 0, 1, 1}, col);
            out_.AddQuad(UIDrawKind::Solid, nullptr, nullptr, {r.x + r.width - t, r.y + t, t, r.height - 2 * t}, {0, 0, 1, 1}, col);
        };
        // Goes first, so the light frame lies on top. It starts 2 pixels further out and is 4
        // thicker, which leaves a dark edge of 2 pixels on both sides of the light one.
        frame({o.x - 2, o.y - 2, o.width + 4, o.height + 4}, w + 4, shade);
        frame(o, w, c);
    }

    // The glyphs were laid out in pixels; `place` works from canvas units.
    void Glyphs(const Color& color, const Placement& place, float scale) {
        Placement fromPixels = place;
        // Takes out the canvas scale that the glyph positions already include, leaving the node
        // scales: canvas scale 2 and node scale 1.5 make a placement scale of 3, and 3 / 2 draws
        // the glyphs at 1.5.
        fromPixels.scale /= scale;
        for (const GlyphQuad& g : glyphs_) {
            const Rect px = fromPixels.Apply(g.position);
            if (OffScreen(px, screen_)) continue;
            out_.AddQuad(UIDrawKind::Text, &font_.Atlas(), nullptr, px, g.uv, color);
        }
    }

    UIDrawList& out_;
    std::vector<GlyphQuad>& glyphs_;
    Vec2 screen_;
    const Font& font_;
    float scale_ = 1.0f;
    const Node* focus_ = nullptr;
    bool ring_ = false;  // the focused control was drawn: its frame goes on top
    Rect ringRect_;
    float ringOpacity_ = 1;
};

}  // namespace

void UIDrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

void UIDrawList::AddQuad(UIDrawKind kind, const Texture* texture, const Material* material, const Rect& p,
                         const Rect& uv, const Color& color) {
    const uint32_t base = uint32_t(vertices.size());
    vertices.push_back({{p.x, p.y}, {uv.x, uv.y}, color});
    vertices.push_back({{p.x + p.width, p.y}, {uv.x + uv.width, uv.y}, color});
    vertices.push_back({{p.x + p.width, p.y + p.height}, {uv.x + uv.width, uv.y + uv.height}, color});
    vertices.push_back({{p.x, p.y + p.height}, {uv.x, uv.y + uv.height}, color});
    const uint32_t first = uint32_t(indices.size());
    // Two triangles sharing the diagonal from corner 0 to corner 2; with base 8 they are 8, 9, 10
    // and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    if (!commands.empty()) {
        UIDrawCommand& last = commands.back();
        // Only the last command may grow, as joining an earlier one would change the paint order.
        // The index test keeps the command's range unbroken.
        if (last.kind == kind && last.texture == texture && last.material == material &&
            last.firstIndex + last.indexCount == first) {
            last.indexCount += 6;
            return;
        }
    }
    // The command holds plain pointers, so the texture and material must outlive its use by the
    // backend.
    commands.push_back({kind, texture, material, first, 6});
}

void BuildUIDrawList(Vec2 screenSize, UIDrawList& out) {
    out.Clear();
    if (!(screenSize.x > 0 && screenSize.y > 0)) return;
    Builder builder(out, out.glyphs_, screenSize);
    const auto& canvases = RenderRegistry::Get().Canvases();
    // Bottom-up without sorting a copy: each pass takes the lowest
    // (sortOrder, join order) above the previous one. There are few canvases.
    int64_t prevSort = std::numeric_limits<int64_t>::min();
    uint64_t prevOrder = 0;
    // The first pass has no previous canvas, so the starting values must not exclude one.
    bool first = true;
    for (;;) {
        const Canvas* next = nullptr;
        for (size_t i = 0; i < canvases.Size(); ++i) {
            const Canvas* c = canvases.At(i);
            const int64_t s = c->sortOrder;
            const uint64_t o = c->JoinOrder();
            // Canvases at (0, 5), (1, 2) and (0, 7) come out as (0, 5), (0, 7), (1, 2). An equal
            // pair is skipped as already done, so this relies on join orders being distinct.
            if (!first && (s < prevSort || (s == prevSort && o <= prevOrder))) continue;
            if (next && (s > next->sortOrder || (s == next->sortOrder && o > next->JoinOrder()))) continue;
            next = c;
        }
        if (!next) return;
        first = false;
        // Recorded before the checks below, so a canvas they skip is not picked again forever.
        prevSort = next->sortOrder;
        prevOrder = next->JoinOrder();

        const Node* root = next->GetNode();
        if (!root || !next->IsActiveAndEnabled() || next->PendingRemoval()) continue;
        if (ui::RootCanvasOf(root) != next) continue;  // a nested canvas draws with its root's tree
        builder.Canvas(*next);
    }
}

// Unlike the canvas path, the font size plays no part here, and the output is not cleared, so
// several meshes can gather in one list.
void BuildTextMeshQuads(const TextMesh& text, std::vector<GlyphQuad>& out) {
    const Font& font = Font::Default();
    if (text.text.empty() || !font.HasPictures() || !(text.characterSize > 0.0f)) return;
    TextStyle style;
    style.size = text.characterSize;
    style.lineSpacing = text.lineSpacing;
    style.alignment = text.alignment;
    LayoutText(font, text.text, style, Vec2(0, 0), text.anchor, out);
}

}  // namespace eng
