/*
 * Starts tweens on colours, alpha, opacity and float shader parameters. A public overload checks
 * its target, then hands TweenManager::To a getter and setter pair, the end value and the
 * duration. The accessors are plain functions without captures, so what they need arrives as the
 * Object pointer and one integer context. Templates cover the types that share a `color` field or
 * a main material; ScreenGroup and Camera have accessors of their own. Nothing here keeps state
 * between calls.
 */
#include "engine/render/RenderTweens.h"

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/TextMesh.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIText.h"

namespace eng::tween {
namespace {

// Every type here keeps its colour in a field named `color`; one accessor
// pair per type reads and writes it whole, another only its alpha.
template <class T> TweenValue GetColor(Object* o, intptr_t) { return TweenValue(static_cast<T*>(o)->color); }
// Writes all four components, alpha included, so a Color tween and a Fade running on the same
// object both write `color.w`.
template <class T> void SetColor(Object* o, intptr_t, const TweenValue& v) { static_cast<T*>(o)->color = v.V4(); }
template <class T> TweenValue GetAlpha(Object* o, intptr_t) { return TweenValue(static_cast<T*>(o)->color.w); }
// Leaves x, y and z alone, so other code may set the red, green and blue while a fade runs.
template <class T> void SetAlpha(Object* o, intptr_t, const TweenValue& v) { static_cast<T*>(o)->color.w = v.F(); }

// The static_cast in the accessors holds only because the pair is instantiated with the same T as
// the target passed to To; keep the three together.
template <class T> Tween ColorOf(T* target, const Vec4& end, float duration) {
    auto* m = TweenManager::Current();
    if (!m || !target) return {};
    // The last argument goes with the value's type: 4 for a Vec4 here, 1 where a single float is
    // tweened.
    return m->To(target, TweenAccess{&GetColor<T>, &SetColor<T>, 0}, TweenValue(end), duration, 4);
}
template <class T> Tween AlphaOf(T* target, float alpha, float duration) {
    auto* m = TweenManager::Current();
    if (!m || !target) return {};
    return m->To(target, TweenAccess{&GetAlpha<T>, &SetAlpha<T>, 0}, TweenValue(alpha), duration, 1);
}

TweenValue GetOpacity(Object* o, intptr_t) { return TweenValue(static_cast<ScreenGroup*>(o)->opacity); }
// Stored as given, even outside 0..1; ScreenGroup::EffectiveOpacity clamps when it reads.
void SetOpacity(Object* o, intptr_t, const TweenValue& v) { static_cast<ScreenGroup*>(o)->opacity = v.F(); }

// The camera's colour field is not named `color`, so ColorOf cannot serve it.
TweenValue GetBackground(Object* o, intptr_t) { return TweenValue(static_cast<Camera*>(o)->backgroundColor); }
void SetBackground(Object* o, intptr_t, const TweenValue& v) { static_cast<Camera*>(o)->backgroundColor = v.V4(); }

// These overloads let one GetParam and SetParam template serve both types, each with its own way
// to the material; the pointer is only borrowed for the call.
Material* MaterialOf(MeshRenderer* r) { return r->SharedMaterial().get(); }
Material* MaterialOf(UIImage* i) { return i->material.get(); }

// The context carries the interned parameter id.
template <class T> TweenValue GetParam(Object* o, intptr_t id) {
    // The material is looked up again on each call, so one swapped in during the tween is the one
    // read and written from then on.
    Material* m = MaterialOf(static_cast<T*>(o));
    return TweenValue(m ? m->GetFloat(ShaderParamId{static_cast<int32_t>(id)}) : 0.0f);
}
template <class T> void SetParam(Object* o, intptr_t id, const TweenValue& v) {
    if (Material* m = MaterialOf(static_cast<T*>(o))) m->SetFloat(ShaderParamId{static_cast<int32_t>(id)}, v.F());
}

template <class T> Tween ParamOf(T* target, ShaderParamId param, float end, float duration) {
    auto* m = TweenManager::Current();
    // An invalid parameter id gives a dead handle too, so no tween is started for it.
    if (!m || !target || !param.IsValid()) return {};
    return m->To(target, TweenAccess{&GetParam<T>, &SetParam<T>, param.value}, TweenValue(end), duration, 1);
}

}  // namespace

Tween Color(UIImage* image, const Vec4& end, float duration) { return ColorOf(image, end, duration); }
Tween Fade(UIImage* image, float alpha, float duration) { return AlphaOf(image, alpha, duration); }
Tween Color(UIText* text, const Vec4& end, float duration) { return ColorOf(text, end, duration); }
Tween Fade(UIText* text, float alpha, float duration) { return AlphaOf(text, alpha, duration); }
Tween Color(TextMesh* text, const Vec4& end, float duration) { return ColorOf(text, end, duration); }
Tween Fade(TextMesh* text, float alpha, float duration) { return AlphaOf(text, alpha, duration); }

Tween Opacity(ScreenGroup* group, float end, float duration) {
    auto* m = TweenManager::Current();
    if (!m || !group) return {};
    return m->To(group, TweenAccess{&GetOpacity, &SetOpacity, 0}, TweenValue(end), duration, 1);
}

Tween Color(Camera* camera, const Vec4& end, float duration) {
    auto* m = TweenManager::Current();
    if (!m || !camera) return {};
    return m->To(camera, TweenAccess{&GetBackground, &SetBackground, 0}, TweenValue(end), duration, 4);
}

Tween Float(MeshRenderer* renderer, ShaderParamId param, float end, float duration) {
    return ParamOf(renderer, param, end, duration);
}
Tween Float(UIImage* image, ShaderParamId param, float end, float duration) {
    return ParamOf(image, param, end, duration);
}

}  // namespace eng::tween
