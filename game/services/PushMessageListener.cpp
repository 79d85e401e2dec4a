/*
 * Hooks two handlers that only write to the log onto the push service when the component starts;
 * with no service installed it does nothing. The handlers use no component state, so they can run
 * whether or not a listener still exists.
 */
#include "game/services/PushMessageListener.h"

#include "engine/core/Log.h"

namespace tarrowin {

using eng::services::PushMessages;

void PushMessageListener::Start() {
    PushMessages* push = PushMessages::Installed();
    if (!push) return;
    // Static handlers: the subscriptions outlive this component.
    push->SubscribeTokenReceived(&PushMessageListener::OnTokenReceived);
    push->SubscribeMessageReceived(&PushMessageListener::OnMessageReceived);
}

void PushMessageListener::OnTokenReceived(PushMessages&, const eng::services::TokenReceivedEvent&) {
    eng::Log::Info("Received Registration Token: ");
}

void PushMessageListener::OnMessageReceived(PushMessages&, const eng::services::MessageReceivedEvent& e) {
    eng::Log::Info("Received a new message from: ", e.message.from);
}

}  // namespace tarrowin
