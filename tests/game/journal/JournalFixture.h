#pragma once
// A journal started over for each test: an empty master list and score, no
// subscribers, the save file in a temporary data folder, and a recorder of
// the events in the order they were raised.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/DataFolder.h"
#include "game/journal/AchievementController.h"
#include "game/journal/AchievementEvents.h"
#include "game/journal/Journal.h"
#include "game/journal/JournalCanvas.h"
#include "game/journal/StatTrack.h"
#include "tests/support/TempDir.h"

namespace tarrowin::test {

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal::ResetForTests();
        AchievementEvents::ClearSubscribers();
        StatTrack::Instance.Reset();
        JournalCanvas::Instance.Reset();
        eng::DataFolder::Set(dir.Path());
        Journal::SavePath = dir.Path().string() + "/journal/";
        Journal::SaveName = "progress.json";
    }
    void TearDown() override {
        AchievementEvents::ClearSubscribers();
        Journal::ResetForTests();
        eng::DataFolder::Set({});
    }

    // An achievement in the master list.
    Achievement& Add(int id, int need, int points = 10, bool secret = false, std::string title = "") {
        auto a = std::make_shared<Achievement>();
        a->id = id;
        a->title = title.empty() ? "Achievement " + std::to_string(id) : title;
        a->neededValue = need;
        a->points = points;
        a->secret = secret;
        Journal::Create(a);
        return *a;
    }

    // "changed 25", "granted 1" ... in the order raised.
    void Record() {
        AchievementEvents::AchievementValueChanged.push_back(
            [this](const Achievement& a) { events.push_back("changed " + std::to_string(a.value)); });
        AchievementEvents::AchievementGranted.push_back(
            [this](const Achievement& a) { events.push_back("granted " + std::to_string(a.id)); });
    }

    tw_test::TempDir dir;
    std::vector<std::string> events;
};

}  // namespace tarrowin::test
