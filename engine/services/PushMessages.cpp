/*
 * Raising an event posts a closure to MainThread; when the queue is delivered, the closure finds
 * the service through its weak reference and calls the handlers in subscription order. The handler
 * lists and the token have no lock, so subscribing belongs on the main thread too.
 */
#include "engine/services/PushMessages.h"

#include "engine/services/MainThread.h"

namespace eng::services {
namespace {

PushMessages* g_installed = nullptr;

}  // namespace

PushMessages::PushMessages() : life_(std::make_shared<PushMessages*>(this)) {}

PushMessages::~PushMessages() {
    // A service that was already replaced must not uninstall its successor.
    if (g_installed == this) g_installed = nullptr;
}

PushMessages* PushMessages::Install(PushMessages* service) {
    PushMessages* previous = g_installed;
    g_installed = service;
    return previous;
}

PushMessages* PushMessages::Installed() { return g_installed; }

void PushMessages::SubscribeTokenReceived(TokenHandler handler) {
    if (!handler) return;
    tokenHandlers_.push_back(handler);
    // While a first token still waits in the queue, hasToken_ is false and the new handler gets it
    // through the list instead.
    if (hasToken_)
        MainThread::Post([life = std::weak_ptr(life_), handler, e = TokenReceivedEvent{token_}] {
            if (auto self = life.lock()) handler(**self, e);
        });
}

// Messages are not kept for late subscribers, unlike the token.
void PushMessages::SubscribeMessageReceived(MessageHandler handler) {
    if (handler) messageHandlers_.push_back(std::move(handler));
}

void PushMessages::RaiseToken(std::string token) {
    MainThread::Post([life = std::weak_ptr(life_), token = std::move(token)] {
        auto self = life.lock();
        if (!self) return;
        PushMessages& s = **self;
        s.token_ = token;
        s.hasToken_ = true;
        const TokenReceivedEvent e{token};
        // A handler may subscribe another: call a copy, by index.
        for (size_t i = 0; i < s.tokenHandlers_.size(); ++i) {
            const TokenHandler h = s.tokenHandlers_[i];
            h(s, e);
        }
    });
}

void PushMessages::RaiseMessage(PushMessage message) {
    MainThread::Post([life = std::weak_ptr(life_), e = MessageReceivedEvent{std::move(message)}] {
        auto self = life.lock();
        if (!self) return;
        PushMessages& s = **self;
        for (size_t i = 0; i < s.messageHandlers_.size(); ++i) {
            // The copy keeps the running handler alive if it subscribes another and the vector
            // reallocates.
            const MessageHandler h = s.messageHandlers_[i];
            h(s, e);
        }
    });
}

}  // namespace eng::services
