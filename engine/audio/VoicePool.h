#pragma once
// Fixed slots for voices, addressed by VoiceId. Backends keep their
// per-voice data here; the pool is sized once, so starting and ending
// voices never allocates.
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

namespace detail {
uint32_t NextVoiceSerial();
}

template <class T> class VoicePool {
public:
    explicit VoicePool(int capacity) : slots_(capacity > 0 ? static_cast<size_t>(capacity) : 0) {}

    int Capacity() const { return static_cast<int>(slots_.size()); }
    int LiveCount() const { return live_; }

    // The lowest free slot, its data reset; a null id when the pool is full.
    VoiceId Acquire() {
        for (size_t i = 0; i < slots_.size(); ++i) {
            Slot& s = slots_[i];
            if (s.serial != 0) continue;
            s.serial = detail::NextVoiceSerial();
            s.data = T{};
            ++live_;
            return {static_cast<uint32_t>(i), s.serial};
        }
        return {};
    }

    void Release(VoiceId id) {
        if (!Find(id)) return;
        Slot& s = slots_[id.index];
        s.serial = 0;
        s.data = T{};  // drops what the voice held (its clip) now
        --live_;
    }

    T* Find(VoiceId id) {
        if (!id || id.index >= slots_.size() || slots_[id.index].serial != id.serial) return nullptr;
        return &slots_[id.index].data;
    }
    const T* Find(VoiceId id) const { return const_cast<VoicePool*>(this)->Find(id); }

    // f(VoiceId, T&) for every live voice; f may release the voice it is given.
    template <class F> void ForEachLive(F&& f) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].serial != 0) f(VoiceId{static_cast<uint32_t>(i), slots_[i].serial}, slots_[i].data);
    }

private:
    struct Slot {
        T data{};
        uint32_t serial = 0;
    };
    std::vector<Slot> slots_;
    int live_ = 0;
};

}  // namespace eng
