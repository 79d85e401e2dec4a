#pragma once
// The render module's data model: meshes, textures, materials with named
// shader parameters, the components that put them on screen (mesh
// renderers, 3D text, trails, cameras) and the UI (canvases, rectangles,
// images, texts, buttons, sliders, screen groups, grid layout, animation
// player, on-screen joystick), the font and text layout, UI hit testing,
// pointer handling and the UI draw list, and tweens of these properties.
//
// It draws nothing: a backend (OpenGL ES 3, or the null one for headless
// runs) walks the RenderRegistry and the canvases' trees each frame.
#include "engine/render/AnimationPlayer.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/Font.h"
#include "engine/render/GridLayout.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/ScreenGroup.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UIButton.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/UIEvents.h"
#include "engine/render/UIHitTest.h"
#include "engine/render/UIImage.h"
#include "engine/render/UIJoystick.h"
#include "engine/render/UIRect.h"
#include "engine/render/UISlider.h"
#include "engine/render/UIText.h"
