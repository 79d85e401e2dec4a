#pragma once
// The push-message contract: handlers subscribe to the token-received event
// (the service issued this install a registration token) and to the
// message-received event. Events reach the handlers on the main thread.
// A token is a credential of the install: handlers must not log or show it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng::services {

struct TokenReceivedEvent {
    std::string token;
};

struct PushMessage {
    std::string from;  // the sender
    std::string messageId;
    std::map<std::string, std::string> data;
};

struct MessageReceivedEvent {
    PushMessage message;
};

class PushMessages {
public:
    using TokenHandler = std::function<void(PushMessages& sender, const TokenReceivedEvent& e)>;
    using MessageHandler = std::function<void(PushMessages& sender, const MessageReceivedEvent& e)>;

    PushMessages();
    virtual ~PushMessages();
    PushMessages(const PushMessages&) = delete;
    PushMessages& operator=(const PushMessages&) = delete;

    // A handler subscribed after the token was issued still receives it.
    void SubscribeTokenReceived(TokenHandler handler);
    void SubscribeMessageReceived(MessageHandler handler);
    // Called once a frame on the main thread with the real time in seconds;
    // backends that look for messages do so here.
    virtual void Poll(double realTime) { (void)realTime; }

    static PushMessages* Install(PushMessages* service);
    static PushMessages* Installed();

protected:
    // Backends raise events from any thread; handlers run on the main thread.
    void RaiseToken(std::string token);
    void RaiseMessage(PushMessage message);

private:
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
    std::string token_;
    bool hasToken_ = false;
    // Posted events hold it weakly, so one that outlives its service is dropped.
    std::shared_ptr<PushMessages*> life_;
};

}  // namespace eng::services
