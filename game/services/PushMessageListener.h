#pragma once
// Logs what the push-message service delivers: that a registration token was
// issued (never its value: it is the install's credential) and the sender
// of each message (never its contents). Subscribes once per start.
#include "engine/scene/Component.h"
#include "engine/services/PushMessages.h"

namespace tarrowin {

class PushMessageListener final : public eng::ComponentOf<PushMessageListener> {
public:
    void Start() override;

    static void OnTokenReceived(eng::services::PushMessages& sender, const eng::services::TokenReceivedEvent& token);
    static void OnMessageReceived(eng::services::PushMessages& sender, const eng::services::MessageReceivedEvent& e);
};

}  // namespace tarrowin
