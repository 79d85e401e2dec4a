#pragma once
// Tweens of the render module's properties, built on TweenManager::To with
// plain-function accessors: colours and alpha of UI images, UI texts and 3D
// texts, the opacity of a screen group, a camera's background colour, and a
// float shader parameter of a renderer's or an image's main material. Each
// tween is tied to the component, so it ends quietly when the component goes.
// Without a current TweenManager they return a dead handle.
//
// Float() writes the shared material: take MaterialInstance() first to
// change one renderer only. An image or renderer without a material reads 0
// and the tween writes nothing.
#include <string_view>

#include "engine/core/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

namespace eng {

class UIImage;
class UIText;
class TextMesh;
class ScreenGroup;
class Camera;
class MeshRenderer;

namespace tween {
Tween Color(UIImage* image, const Vec4& end, float duration);
Tween Fade(UIImage* image, float alpha, float duration);
Tween Color(UIText* text, const Vec4& end, float duration);
Tween Fade(UIText* text, float alpha, float duration);
Tween Color(TextMesh* text, const Vec4& end, float duration);
Tween Fade(TextMesh* text, float alpha, float duration);
Tween Opacity(ScreenGroup* group, float end, float duration);
Tween Color(Camera* camera, const Vec4& end, float duration);  // the background colour
Tween Float(MeshRenderer* renderer, ShaderParamId param, float end, float duration);
Tween Float(UIImage* image, ShaderParamId param, float end, float duration);
inline Tween Float(MeshRenderer* renderer, std::string_view param, float end, float duration) {
    return Float(renderer, ShaderParamId::Of(param), end, duration);
}
inline Tween Float(UIImage* image, std::string_view param, float end, float duration) {
    return Float(image, ShaderParamId::Of(param), end, duration);
}
}  // namespace tween

}  // namespace eng
