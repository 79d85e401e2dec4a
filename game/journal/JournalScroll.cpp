/*
 * Each frame LateUpdate turns touch, mouse and axis input into one scroll offset, then places
 * everything from it. ReadInput changes the offset without limiting it, so Layout has to run
 * afterwards to clamp it before the rows and the thumb are placed. Positions arrive in screen
 * pixels and are divided by the canvas scale, because the offset and the row sizes are in canvas
 * units.
 */
#include "game/journal/JournalScroll.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "engine/input/InputState.h"
#include "engine/render/Canvas.h"
#include "engine/render/Screen.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "game/journal/Journal.h"

namespace tarrowin {

// The limit is the one the last Layout worked out. Before the first Layout it is 0, so an earlier
// call leaves the list at the top.
void JournalScroll::ScrollTo(float offset) { offset_ = std::clamp(offset, 0.0f, maxOffset_); }

void JournalScroll::ReadInput(float scale) {
    eng::InputState* in = eng::InputState::Current();
    if (!in) return;
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode());
    const eng::Vec2 screen = eng::Screen::Size();
    const eng::Rect view = eng::ui::RectOf(GetNode(), canvas ? canvas->SizeFor(screen) : screen);
    auto inView = [&](eng::Vec2 pixels) { return view.Contains(pixels / scale); };

    // Content follows the finger: dragging up shows the rows further down.
    bool mouseTouch = false;
    // Tells whether the finger that owns the drag was still reported this frame.
    bool fingerSeen = false;
    for (int i = 0; i < in->TouchCount(); ++i) {
        const eng::Touch& t = in->GetTouch(i);
        // The mouse can also arrive as a touch. The mouse code below is then skipped, or one
        // movement would scroll twice.
        if (t.fingerId == eng::InputState::kMouseFingerId) mouseTouch = true;
        if (t.phase == eng::TouchPhase::Began && !dragging_ && inView(t.position)) {
            dragging_ = true;
            dragFinger_ = t.fingerId;
        }
        if (dragging_ && t.fingerId == dragFinger_) {
            fingerSeen = true;
            offset_ += t.deltaPosition.y / scale;
            if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) dragging_ = false;
        }
    }
    // A finger can vanish without Ended or Canceled. Left set, dragging_ would stop a new touch
    // from starting a drag.
    if (dragging_ && !fingerSeen) dragging_ = false;
    if (!mouseTouch) {
        const float y = in->MousePosition().y;
        if (in->GetMouseButtonDown() && inView(in->MousePosition())) mouseDragging_ = true;
        if (mouseDragging_ && in->GetMouseButton()) offset_ += (y - lastMouseY_) / scale;
        if (!in->GetMouseButton()) mouseDragging_ = false;
        // Kept up to date without a drag too, so the first frame of a press measures from the
        // previous frame and does not jump.
        lastMouseY_ = y;
    }
    // Up lowers the offset, towards the first row. Unscaled time keeps the speed independent of
    // the game's time scale.
    offset_ -= in->GetAxis(eng::Axis::Vertical) * keySpeed * eng::Time::UnscaledDeltaTime();
}

void JournalScroll::Layout(float viewHeight) {
    eng::Node* rows = content.Get();
    if (!rows) return;
    const float pitch = rowHeight + spacing;
    const size_t n = rows->ChildCount();
    // The last row has no gap after it: 5 rows of 150 with spacing 10 make 5 * 160 - 10 = 790, so
    // a view of 600 can scroll by 190.
    const float total = n ? float(n) * pitch - spacing : 0.0f;
    maxOffset_ = std::max(0.0f, total - viewHeight);
    offset_ = std::clamp(offset_, 0.0f, maxOffset_);
    if (auto* r = rows->GetComponent<eng::UIRect>()) r->anchoredPosition.y = offset_;
    int completed = 0;
    for (size_t i = 0; i < n; ++i) {
        eng::Node* row = rows->Child(i);
        const float top = -float(i) * pitch;  // relative to the content's top
        if (auto* r = row->GetComponent<eng::UIRect>()) r->anchoredPosition.y = top;
        const float onScreenTop = top + offset_;
        // With offset 200 and a view of 600, row 0 has its bottom at 50, above the view, and is
        // hidden; row 1 has its bottom at -110 and stays; row 5 starts at -600, just below, and is
        // hidden.
        row->SetActive(onScreenTop > -viewHeight && onScreenTop - rowHeight < 0);
    }
    for (const AchievementPtr& a : Journal::achievementMaster) completed += a->completed;
    if (eng::UIRect* t = thumb.Get()) {
        const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode());
        const eng::Vec2 screen = eng::Screen::Size();
        const float trackHeight =
            track ? eng::ui::RectOf(track.Get(), canvas ? canvas->SizeFor(screen) : screen).height : viewHeight;
        const float shown = total > 0 ? std::min(1.0f, viewHeight / total) : 1.0f;
        // The thumb takes the visible share of the track, but at least 40 units so that long lists
        // keep one. With track and view 600 and rows totalling 2400 it is 150 high, and at offset
        // 900 of 1800 it sits at -225, halfway.
        const float size = std::max(40.0f, trackHeight * shown);
        t->sizeDelta.y = size;
        t->anchoredPosition.y = maxOffset_ > 0 ? -(trackHeight - size) * offset_ / maxOffset_ : 0.0f;
    }
    if (track) track->SetActive(maxOffset_ > 0);
    const int all = int(Journal::achievementMaster.size());
    // The text is built only when a count changes. The counts start at -1, so the first pass
    // writes it.
    if (eng::UIText* s = summary.Get(); s && (completed != shownCompleted_ || all != shownTotal_)) {
        shownCompleted_ = completed;
        shownTotal_ = all;
        s->text = eng::Str(completed, " of ", all, " completed");
    }
}

void JournalScroll::LateUpdate() {
    const eng::Canvas* canvas = eng::ui::RootCanvasOf(GetNode());
    const eng::Vec2 screen = eng::Screen::Size();
    const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
    const float viewHeight = eng::ui::RectOf(GetNode(), canvas ? canvas->SizeFor(screen) : screen).height;
    ReadInput(scale);
    Layout(viewHeight);
}

void JournalScroll::RemapReferences(const eng::CloneMap& map) {
    content = map.Map(content);
    track = map.Map(track);
    thumb = map.Map(thumb);
    summary = map.Map(summary);
}

}  // namespace tarrowin
