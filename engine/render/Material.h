#pragma once
// Materials: a base colour, a main texture, a render queue, and shader
// parameters looked up by name (floats, colours, textures) such as the menu
// preview's "_TransitionSlider". Names are interned once to a ShaderParamId
// so per-frame writes (tweens) compare ints instead of strings.
//
// Materials are shared by every renderer that uses them (MaterialRef); a
// renderer that needs its own colour takes a copy (MeshRenderer::MaterialInstance).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/Texture.h"

namespace eng {

struct ShaderParamId {
    int32_t value = -1;
    // The id of a name; the first call with a new name registers it.
    static ShaderParamId Of(std::string_view name);
    const std::string& Name() const;  // empty for an invalid id
    bool IsValid() const { return value >= 0; }
    bool operator==(const ShaderParamId&) const = default;
};

// Render queues drawn in ascending order; transparent ones back to front.
inline constexpr int kQueueOpaque = 2000;
inline constexpr int kQueueTransparent = 3000;
// Transparent surfaces that do not overlap one another (water): drawn after
// the opaque world and before the other transparent things, every copy of
// one batch in one run, nearer than far among themselves.
inline constexpr int kQueueSurface = 2600;

class Material {
public:
    template <class V> struct Param {
        ShaderParamId id;
        V value;
    };

    Material() = default;
    explicit Material(std::string name, const Color& color = Color(1, 1, 1, 1)) : name(std::move(name)), color(color) {}

    std::string name;
    Color color{1, 1, 1, 1};
    TextureRef mainTexture;  // may be empty
    int renderQueue = kQueueOpaque;

    bool IsTransparent() const { return renderQueue >= (kQueueOpaque + kQueueTransparent) / 2; }
    void SetTransparent(bool transparent) { renderQueue = transparent ? kQueueTransparent : kQueueOpaque; }

    // Unknown names read the fallback; setting a name that is not there adds it.
    void SetFloat(ShaderParamId id, float v);
    void SetFloat(std::string_view name, float v) { SetFloat(ShaderParamId::Of(name), v); }
    float GetFloat(ShaderParamId id, float fallback = 0.0f) const;
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetColor(ShaderParamId id, const Color& v);
    void SetColor(std::string_view name, const Color& v) { SetColor(ShaderParamId::Of(name), v); }
    Color GetColor(ShaderParamId id, const Color& fallback = Color(0, 0, 0, 0)) const;
    Color GetColor(std::string_view name, const Color& fallback = Color(0, 0, 0, 0)) const;
    void SetTexture(ShaderParamId id, TextureRef v);
    void SetTexture(std::string_view name, TextureRef v) { SetTexture(ShaderParamId::Of(name), std::move(v)); }
    TextureRef GetTexture(ShaderParamId id) const;  // empty when absent
    TextureRef GetTexture(std::string_view name) const;
    // Whether any parameter of that name was set, of any kind.
    bool HasParameter(std::string_view name) const;

    // For the backend, which uploads them as uniforms.
    const std::vector<Param<float>>& Floats() const { return floats_; }
    const std::vector<Param<Color>>& Colors() const { return colors_; }
    const std::vector<Param<TextureRef>>& Textures() const { return textures_; }

private:
    std::vector<Param<float>> floats_;
    std::vector<Param<Color>> colors_;
    std::vector<Param<TextureRef>> textures_;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace eng
