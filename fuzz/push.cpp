// A pushed message, a JSON file dropped into the inbox folder: any bytes are
// one message from a sender of one printable line, or a file kept aside;
// either way the inbox is empty afterwards.
#include <filesystem>

#include "engine/services/FolderPushMessages.h"
#include "engine/services/MainThread.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    tw_fuzz::ClearSaveFolder();
    const std::filesystem::path inbox = tw_fuzz::WriteSave("push-inbox/message.json", data, size).parent_path();
    eng::services::FolderPushMessages push(inbox, 1.0);
    int heard = 0;
    push.SubscribeMessageReceived([&heard](eng::services::PushMessages&, const eng::services::MessageReceivedEvent& e) {
        ++heard;
        if (e.message.from.empty()) __builtin_trap();
        for (unsigned char c : e.message.from)
            if (c < 0x20 || c == 0x7f) __builtin_trap();
    });
    const int raised = push.ReadInbox();
    eng::services::MainThread::DeliverPending();
    if (raised < 0 || raised > 1 || heard != raised) __builtin_trap();
    for (const auto& e : std::filesystem::directory_iterator(inbox))
        if (e.path().extension() == ".json") __builtin_trap();  // delivered or kept aside
    return 0;
}
