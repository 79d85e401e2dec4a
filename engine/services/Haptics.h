#pragma once
// Haptic feedback: a short vibration of the device, where it has one. The
// contract and the backend that is always there, which feels nothing (a
// desktop, a headless run). The browser's backend (navigator.vibrate, on
// phones that offer it) lives in engine/platform/web and replaces it
// through SetCurrent. Whether the player wants it is the game's to decide.
namespace eng {

class Haptics {
public:
    virtual ~Haptics() = default;
    // A pulse of this many milliseconds; 0 or less does nothing.
    virtual void Vibrate(int milliseconds) = 0;

    // The backend in use: the one last set, else the silent one.
    static Haptics& Current();
    // Null goes back to the silent one; the caller keeps ownership.
    static void SetCurrent(Haptics* haptics);
};

class SilentHaptics final : public Haptics {
public:
    void Vibrate(int) override {}
};

}  // namespace eng
