/*
 * Passes each read on to the InputState that is current at that moment and answers with idle
 * values when there is none. No pointer is kept between calls, so a state that is created or
 * destroyed takes effect with the next read.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

namespace eng::Input {
namespace {
// The flag lasts for the whole process, so a missing state is logged once, not on each read of
// each frame.
const InputState* Cur() {
    const InputState* state = InputState::Current();
    static bool warned = false;
    if (!state && !warned) {
        warned = true;
        Log::Warning("Input read with no InputState; create one (the loop does) before the game runs");
    }
    return state;
}
}  // namespace

bool GetKey(Key key) { return Cur() && Cur()->GetKey(key); }
bool GetKeyDown(Key key) { return Cur() && Cur()->GetKeyDown(key); }
bool GetKeyUp(Key key) { return Cur() && Cur()->GetKeyUp(key); }
bool GetMouseButton() { return Cur() && Cur()->GetMouseButton(); }
bool GetMouseButtonDown() { return Cur() && Cur()->GetMouseButtonDown(); }
bool GetMouseButtonUp() { return Cur() && Cur()->GetMouseButtonUp(); }
Vec2 MousePosition() { return Cur() ? Cur()->MousePosition() : Vec2(0.0f, 0.0f); }
int TouchCount() { return Cur() ? Cur()->TouchCount() : 0; }
// Returns a copy, because the state moves and rewrites its touch slots at each BeginFrame.
Touch GetTouch(int index) {
    if (const InputState* s = Cur()) return s->GetTouch(index);
    return Touch{0, TouchPhase::Stationary, {0.0f, 0.0f}, {0.0f, 0.0f}};
}
float GetAxis(std::string_view name) { return Cur() ? Cur()->GetAxis(name) : 0.0f; }
float GetAxisRaw(std::string_view name) { return Cur() ? Cur()->GetAxisRaw(name) : 0.0f; }

}  // namespace eng::Input
