// The screen's canvases and the world's 3D text: both drawn from glyph and
// picture quads that the CPU side lays out (UIDrawList, TextLayout).
#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/UIRect.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/GLUtil.h"
#include "engine/render/gl/Shaders.h"
#include "engine/scene/Node.h"

namespace eng::gl {
namespace {

// The function-local static builds the id on the first call, and later draws reuse it without
// looking the name up again. The three functions below do the same.
const ShaderParamId& CurrentTextureId() {
    static const ShaderParamId id = ShaderParamId::Of("_CurrentTexture");
    return id;
}
const ShaderParamId& TransitionTextureId() {
    static const ShaderParamId id = ShaderParamId::Of("_TransitionTexture");
    return id;
}
const ShaderParamId& TransitionSliderId() {
    static const ShaderParamId id = ShaderParamId::Of("_TransitionSlider");
    return id;
}
const ShaderParamId& GrayScaleSliderId() {
    static const ShaderParamId id = ShaderParamId::Of("_GrayScaleSlider");
    return id;
}

}  // namespace

// Records the UI vertex layout in uiVao_ once, so DrawUI only has to bind that object. The buffers
// get no storage here; Grow allocates it when DrawUI first has something to upload.
void GLRenderer::InitUI() {
    using namespace shaders;
    ui_list_ = std::make_unique<UIDrawList>();
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // The index buffer binding is part of the vertex array's state, so it must be made while
    // uiVao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kUv);
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so uiVbo_ has
    // to be bound before these three.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<const void*>(offsetof(UIVertex, position)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<const void*>(offsetof(UIVertex, uv)));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                          reinterpret_cast<const void*>(offsetof(UIVertex, color)));
    glBindVertexArray(0);
}

// Uploads the whole list at once, then draws its commands in list order. With depth testing off,
// that order alone decides what covers what. Positions are in framebuffer pixels with y up: on a
// 800 pixel wide screen the vertex shader takes x = 0 to -1, 400 to 0 and 800 to 1.
void GLRenderer::DrawUI(Vec2 framebuffer) {
    UIDrawList& list = *ui_list_;
    BuildUIDrawList(framebuffer, list);
    if (list.commands.empty()) return;
    // Bound before the Grow calls, because binding the index buffer changes whichever vertex array
    // is current.
    glBindVertexArray(uiVao_);
    Grow(GL_ARRAY_BUFFER, uiVbo_, uiVertexCapacity_, list.vertices.size() * sizeof(UIVertex));
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(list.vertices.size() * sizeof(UIVertex)), list.vertices.data());
    Grow(GL_ELEMENT_ARRAY_BUFFER, uiIbo_, uiIndexCapacity_, list.indices.size() * sizeof(uint32_t));
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(list.indices.size() * sizeof(uint32_t)),
                    list.indices.data());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own source factor so that an opaque target stays opaque: half-transparent
    // over alpha 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // -1 matches no kind, so the first command drawn with ui_ always sets u_kind.
    int boundKind = -1;
    const GLProgram* bound = nullptr;
    for (const UIDrawCommand& cmd : list.commands) {
        if (!cmd.indexCount) continue;
        // With an index buffer bound, GL reads this pointer as a byte offset into it: firstIndex 6
        // becomes 24.
        const void* offset = reinterpret_cast<const void*>(size_t(cmd.firstIndex) * sizeof(uint32_t));
        // A Material command without a material falls through to the other branch and is drawn as
        // a sprite.
        if (cmd.kind == UIDrawKind::Material && cmd.material) {
            const Material& m = *cmd.material;
            glUseProgram(preview_.Id());
            bound = &preview_;
            boundKind = -1;
            glUniform2f(preview_.Uniform("u_screen"), framebuffer.x, framebuffer.y);
            const TextureRef current = m.GetTexture(CurrentTextureId());
            const TextureRef next = m.GetTexture(TransitionTextureId());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(current ? current.get() : cmd.texture));
            glActiveTexture(GL_TEXTURE1);
            // Without a next picture the current one fills both units, so the transition blends it
            // with itself and the slider changes nothing on screen.
            glBindTexture(GL_TEXTURE_2D, TextureFor(next ? next.get() : (current ? current.get() : cmd.texture)));
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(preview_.Uniform("u_current"), 0);
            glUniform1i(preview_.Uniform("u_next"), 1);
            glUniform1f(preview_.Uniform("u_transition"), m.GetFloat(TransitionSliderId(), 0.0f));
            // The default of 1 keeps the picture's own colours when the material has no such
            // value; 0 would turn it grey.
            glUniform1f(preview_.Uniform("u_gray"), m.GetFloat(GrayScaleSliderId(), 1.0f));
        } else {
            // Uniform values stay with their program, so these are set only when coming from
            // another one, and a run of plain commands skips them.
            if (bound != &ui_) {
                glUseProgram(ui_.Id());
                bound = &ui_;
                glUniform2f(ui_.Uniform("u_screen"), framebuffer.x, framebuffer.y);
                glUniform1i(ui_.Uniform("u_tex"), 0);
                glUniform1f(ui_.Uniform("u_edge"), Font::kOnEdge);
                boundKind = -1;
            }
            // The numbers must match the u_kind branches in kUIFragment.
            const int kind = cmd.kind == UIDrawKind::Solid ? 0 : cmd.kind == UIDrawKind::Text ? 2 : 1;
            if (kind != boundKind) {
                glUniform1i(ui_.Uniform("u_kind"), kind);
                boundKind = kind;
            }
            glActiveTexture(GL_TEXTURE0);
            // The shader does not sample the texture for solid blocks; the white one just takes
            // the unit's place.
            glBindTexture(GL_TEXTURE_2D, kind == 0 ? whiteTexture_ : TextureFor(cmd.texture));
        }
        {
            // The inner scope ends the timer right after the draw call, so the counter gets the
            // CPU time spent in that call and not the state changes above.
            DriverTimer t(stats_.driverMs);
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT, offset);
        }
        stats_.drawCalls++;
        stats_.triangles += int(cmd.indexCount / 3);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Gathers the quads of all visible world texts into stream_ and draws them in one call with the
// default font's atlas. Corners are computed here in world space, so the shader needs no model
// matrix.
void GLRenderer::DrawTextMeshes(const Mat4& viewProj, const Vec3& eye, const Color& sky, const Vec3& right,
                                const Vec3& up) {
    // World text faces the camera (the popups rise over the snake and must
    // read from wherever the camera is). Text on a canvas is the UI's.
    stream_.clear();
    const auto& texts = RenderRegistry::Get().TextMeshes();
    const Font& font = Font::Default();
    for (size_t i = 0; i < texts.Size(); ++i) {
        const TextMesh& t = *texts.At(i);
        if (!t.IsActiveAndEnabled() || t.text.empty() || t.color.w <= 0) continue;
        const Node* node = t.GetNode();
        if (ui::RootCanvasOf(node)) continue;
        glyphs_.clear();
        BuildTextMeshQuads(t, glyphs_);
        const Mat4& m = node->LocalToWorld();
        const Vec3 origin = Vec3(m[3]);
        // The lengths of the first two matrix columns give the node's scale without its rotation,
        // which the camera's right and up replace. A column of (0, 2, 0) gives 2; a mirrored axis
        // also comes out positive.
        const Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), 1.0f);
        const Vec3 r = right * scale.x, u = up * scale.y;
        for (const GlyphQuad& g : glyphs_) {
            const Vec2 lo = g.position.Min(), hi = g.position.Max();
            const Vec2 uvLo = g.uv.Min(), uvHi = g.uv.Max();
            // The corners run a lower left, b lower right, c upper right, d upper left. The stream
            // has no indices, so each glyph becomes the triangles a b c and a c d: six vertices,
            // or 30 for five glyphs.
            const Vec3 a = origin + r * lo.x + u * lo.y, b = origin + r * hi.x + u * lo.y;
            const Vec3 c = origin + r * hi.x + u * hi.y, d = origin + r * lo.x + u * hi.y;
            stream_.push_back({a, t.color, {uvLo.x, uvLo.y}});
            stream_.push_back({b, t.color, {uvHi.x, uvLo.y}});
            stream_.push_back({c, t.color, {uvHi.x, uvHi.y}});
            stream_.push_back({a, t.color, {uvLo.x, uvLo.y}});
            stream_.push_back({c, t.color, {uvHi.x, uvHi.y}});
            stream_.push_back({d, t.color, {uvLo.x, uvHi.y}});
        }
    }
    // Leaves before any GL state is touched when no text is showing.
    if (stream_.empty()) return;
    glBindVertexArray(streamVao_);
    Grow(GL_ARRAY_BUFFER, streamVbo_, streamCapacity_, stream_.size() * sizeof(ColorVertex));
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stream_.size() * sizeof(ColorVertex)), stream_.data());
    glUseProgram(text3d_.Id());
    glUniformMatrix4fv(text3d_.Uniform("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(text3d_.Uniform("u_tex"), 0);
    glUniform1f(text3d_.Uniform("u_edge"), Font::kOnEdge);
    SetAirUniforms(text3d_, eye, sky);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(&font.Atlas()));
    // Over the world: an enemy or a tree between the camera and a popup
    // must not cover it.
    glDisable(GL_DEPTH_TEST);
    DrawColorVertices(GL_TRIANGLES, 0, stream_.size());
    // Turned back on here, since whatever draws next would otherwise inherit the disabled test.
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace eng::gl
