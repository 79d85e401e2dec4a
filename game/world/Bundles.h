#pragma once
// Content bundles: interchangeable sets of object templates a level is
// dressed with. An empty field leaves the catalogue's entry as it was.
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace tarrowin {

class WorldObjects;
using TemplateRef = eng::Ref<eng::Node>;

struct GroundBundleSO {
    std::string name;
    TemplateRef ground, elevated, slope, slopeCorner, slopeInverse;
    // The tree, prop and mountain sets that suit this ground (empty: any);
    // the session keeps cacti off snow and pines out of the desert with it.
    std::vector<std::string> flora;
    void PopulateBlocksFromBundle(WorldObjects& worldObjects) const;
};

struct TreesBundleSO {
    std::string name;
    std::vector<TemplateRef> trees;
    void PopulateTreesFromBundle(WorldObjects& wo) const;
};

struct Extra1x1PropsBundleSO {
    std::string name;
    std::vector<TemplateRef> extra1x1props;
    void PopulateExtra1x1PropsFromBundle(WorldObjects& worldObjects) const;
};

struct MidSizePropsBundleSO {
    std::string name;
    TemplateRef Prop5x5, Prop4x4, Prop3x3;
    void PopulatePropsFromBundle(WorldObjects& worldObjects) const;
};

struct SmallerSizePropsBundleSO {
    std::string name;
    TemplateRef Prop2x2, Prop2x3;
    void PopulatePropsFromBundle(WorldObjects& worldObjects) const;
};

}  // namespace tarrowin
