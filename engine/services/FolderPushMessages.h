#pragma once
// The push-message service of this machine: messages are JSON files dropped
// into a folder (by default push-inbox/ in the data folder), read in name
// order about once a second, delivered and deleted. A message is an object
// with a "from" text and optional "messageId" text and "data" object. A file
// that is not one is kept aside with one warning naming it. The install's
// registration token is drawn afresh at every start and never stored.
// Looking at an empty folder allocates nothing: the frame pump calls Poll.
#include <filesystem>
#include <set>
#include <string>

#include "engine/services/PushMessages.h"

namespace eng::services {

class FolderPushMessages final : public PushMessages {
public:
    // An empty folder means the default one.
    explicit FolderPushMessages(std::filesystem::path folder = {}, double pollInterval = 1.0);
    ~FolderPushMessages() override;

    static std::filesystem::path DefaultFolder();
    const std::filesystem::path& Folder() const { return folder_; }

    void Poll(double realTime) override;
    // Reads the folder now, whatever the interval; returns messages raised.
    int ReadInbox();

private:
    bool Deliver(const std::filesystem::path& file, std::string& problem);
    bool MayHoldMessages();

    std::filesystem::path folder_;
    double interval_;
    double lastPoll_ = 0;
    bool polled_ = false;
    std::set<std::string> stuck_;  // delivered but could not be deleted
    void* dir_ = nullptr;          // the folder, kept open between looks
};

}  // namespace eng::services
