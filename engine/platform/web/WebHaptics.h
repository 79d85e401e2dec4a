#pragma once
// The browser's vibration: navigator.vibrate, which phones' browsers offer
// and others lack; where it is missing a pulse does nothing.
#include "engine/services/Haptics.h"

namespace eng::platform::web {

class WebHaptics final : public Haptics {
public:
    void Vibrate(int milliseconds) override;
};

}  // namespace eng::platform::web
