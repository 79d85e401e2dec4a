#pragma once
// The menu as it stands until the full front end exists: the title, one
// button per level with its best time, and a backdrop of a snake coiled on a
// patch of meadow. The menu track plays; a level button starts that level
// the way "Play" does.
namespace eng {
class SceneGraph;
}

namespace tarrowin {

void BuildMenuScene(eng::SceneGraph& g);

}  // namespace tarrowin
