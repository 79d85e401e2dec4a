#include "game/snake/TutorialScript.h"

#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneGraph.h"
#include "game/foundation/StoredRecords.h"

namespace tarrowin {

namespace {
// One finger that touched down this frame, the mouse button pressed, or any
// key (but the full-screen toggle) pressed.
bool Tapped() {
    if (eng::Input::TouchCount() == 1 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Began) return true;
    if (eng::Input::GetMouseButtonDown()) return true;
    for (int k = 1; k < int(eng::Key::Count); ++k)
        if (eng::Key(k) != eng::Key::F11 && eng::Input::GetKeyDown(eng::Key(k))) return true;
    return false;
}

// The tutorials that woke in a scene and are not yet gone. Asked several
// times a frame (countdown, pause, run), so no walk over the scene. Never
// freed: a scene torn down at exit may still unlist from it.
std::vector<TutorialScript*>& Live() {
    static auto* live = new std::vector<TutorialScript*>();
    return *live;
}
}  // namespace

TutorialScript::~TutorialScript() { Unlist(); }

void TutorialScript::OnDestroy() { Unlist(); }

void TutorialScript::Unlist() {
    auto& live = Live();
    for (size_t i = 0; i < live.size(); ++i)
        if (live[i] == this) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void TutorialScript::Awake() {
    Unlist();
    Live().push_back(this);
    if (!image) image = GetNode()->GetComponent<eng::UIImage>();
    if (StoredRecords::TutorialSkipped()) {
        Dismiss();
        return;
    }
    // A page left from a longer tutorial, or from one read before the
    // records were wiped, starts this one over.
    if (pagesSkipped < 0 || pagesSkipped >= static_cast<int>(images.size())) pagesSkipped = 0;
    if (images.empty()) {
        Dismiss();
        return;
    }
    ShowPage();
}

void TutorialScript::Update() {
    if (dismissed_ || !Tapped()) return;
    ++pagesSkipped;
    if (pagesSkipped < static_cast<int>(images.size())) {
        ShowPage();
        return;
    }
    pagesSkipped = 0;
    Dismiss();
    StoredRecords::MarkTutorialSkipped();
}

bool TutorialScript::Showing() {
    if (StoredRecords::TutorialSkipped()) return false;
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (!scene) return false;
    for (const TutorialScript* t : Live())
        if (!t->dismissed_ && !t->images.empty() && t->GetNode()->Graph() == scene &&
            !t->GetNode()->IsTemplate() && t->GetNode()->ActiveInHierarchy())
            return true;
    return false;
}

void TutorialScript::RemapReferences(const eng::CloneMap& map) { image = map.Map(image); }

void TutorialScript::ShowPage() {
    if (eng::UIImage* page = image.Get()) page->sprite = images[static_cast<size_t>(pagesSkipped)];
}

void TutorialScript::Dismiss() {
    dismissed_ = true;
    eng::SceneGraph* scene = eng::SceneGraph::Current();
    if (!scene) return;
    eng::Node* panel = GetNode()->Parent();
    scene->Remove(panel ? panel : GetNode());
}

}  // namespace tarrowin
