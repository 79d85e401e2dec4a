#pragma once
// Builds the journal's screens in code: the persistent canvas with its store
// (StatTrack), the list panel, the row template and the grant pop-up, in the
// colours of the settings asset. Made once per launch, before the first
// scene; the diagnostic key component joins only when asked for.
namespace eng {
class SceneGraph;
class Node;
}  // namespace eng

namespace tarrowin {

class JournalCanvas;

struct JournalScreenOptions {
    bool diagnostics = false;  // adds AchievementTester
};

// The canvas that exists, or a new one.
JournalCanvas* EnsureJournalCanvas(eng::SceneGraph& g, const JournalScreenOptions& options = {});

// A journal canvas made from scratch (tests place a second one with it).
JournalCanvas* BuildJournalCanvas(eng::SceneGraph& g, const JournalScreenOptions& options = {});

}  // namespace tarrowin
