#pragma once
// Scrolls the journal's rows inside their viewport: a finger or the mouse
// dragging over the viewport, the arrow keys, W/S and a gamepad's stick or
// pad. Lays the rows out one under another, hides those wholly outside the
// viewport (the header and footer cover the ones that cross its edges),
// sizes the scroll bar's thumb, and keeps the footer's "n of m completed".
// Allocates nothing per frame.
#include <string>

#include "engine/render/UIRect.h"
#include "engine/render/UIText.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace tarrowin {

class JournalScroll final : public eng::ComponentOf<JournalScroll> {
public:
    eng::Ref<eng::Node> content;    // holds the rows
    eng::Ref<eng::Node> track;      // the scroll bar
    eng::Ref<eng::UIRect> thumb;    // on the track
    eng::Ref<eng::UIText> summary;  // "n of m completed"
    float rowHeight = 150;
    float spacing = 10;
    float keySpeed = 1400;  // canvas units a second at full tilt

    float Offset() const { return offset_; }
    float MaxOffset() const { return maxOffset_; }
    void ScrollTo(float offset);

    void LateUpdate() override;
    void RemapReferences(const eng::CloneMap& map) override;

private:
    void ReadInput(float scale);
    void Layout(float viewHeight);

    float offset_ = 0;
    float maxOffset_ = 0;
    int dragFinger_ = 0;
    bool dragging_ = false;
    bool mouseDragging_ = false;
    float lastMouseY_ = 0;
    int shownCompleted_ = -1, shownTotal_ = -1;
};

}  // namespace tarrowin
