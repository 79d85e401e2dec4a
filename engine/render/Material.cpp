/*
 * Interns parameter names in one process-wide table and stores each material's parameters in lists
 * searched linearly by id. Writes by name register the name through ShaderParamId::Of; reads by
 * name go through Find, which leaves the table alone. An unregistered name becomes id -1, which
 * SetIn refuses to store, so such a read ends in its fallback. The table has no lock, so interning
 * must not overlap with other use of it on another thread.
 */
#include "engine/render/Material.h"

#include <unordered_map>

namespace eng {
namespace {
// Together with equal_to<>, is_transparent lets find take a string_view without building a
// std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Function-local so materials built during static start-up can intern names.
struct ParamTable {
    // The two members mirror each other: names[ids[n]] is n. Entries are never removed, so an id
    // stays good for the whole run.
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> ids;
    std::vector<std::string> names;
};
ParamTable& Table() {
    static ParamTable table;
    return table;
}

// Lookup without interning, so reading an unknown name does not grow the table.
ShaderParamId Find(std::string_view name) {
    auto& t = Table();
    auto it = t.ids.find(name);
    return it == t.ids.end() ? ShaderParamId{} : ShaderParamId{it->second};
}

template <class V> V* FindIn(std::vector<Material::Param<V>>& list, ShaderParamId id) {
    for (auto& p : list)
        if (p.id == id) return &p.value;
    return nullptr;
}
template <class V> const V* FindIn(const std::vector<Material::Param<V>>& list, ShaderParamId id) {
    for (const auto& p : list)
        if (p.id == id) return &p.value;
    return nullptr;
}
// An invalid id is dropped here; stored, it would answer every later read of an unregistered name.
template <class V> void SetIn(std::vector<Material::Param<V>>& list, ShaderParamId id, V v) {
    if (!id.IsValid()) return;
    if (V* slot = FindIn(list, id)) *slot = std::move(v);
    else list.push_back({id, std::move(v)});
}
}  // namespace

ShaderParamId ShaderParamId::Of(std::string_view name) {
    auto& t = Table();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return {it->second};
    // The id is the name's index: with three names registered (0 to 2), the next gets 3 and lands
    // in names[3].
    int32_t id = static_cast<int32_t>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return {id};
}

// The reference points into the table's vector, which may reallocate when a new name is
// registered, so copy the string to keep it.
const std::string& ShaderParamId::Name() const {
    static const std::string empty;
    auto& t = Table();
    return value >= 0 && size_t(value) < t.names.size() ? t.names[size_t(value)] : empty;
}

void Material::SetFloat(ShaderParamId id, float v) { SetIn(floats_, id, v); }
float Material::GetFloat(ShaderParamId id, float fallback) const {
    const float* v = FindIn(floats_, id);
    return v ? *v : fallback;
}
float Material::GetFloat(std::string_view name, float fallback) const { return GetFloat(Find(name), fallback); }

void Material::SetColor(ShaderParamId id, const Color& v) { SetIn(colors_, id, v); }
Color Material::GetColor(ShaderParamId id, const Color& fallback) const {
    const Color* v = FindIn(colors_, id);
    return v ? *v : fallback;
}
Color Material::GetColor(std::string_view name, const Color& fallback) const { return GetColor(Find(name), fallback); }

void Material::SetTexture(ShaderParamId id, TextureRef v) { SetIn(textures_, id, std::move(v)); }
TextureRef Material::GetTexture(ShaderParamId id) const {
    const TextureRef* v = FindIn(textures_, id);
    return v ? *v : TextureRef{};
}
TextureRef Material::GetTexture(std::string_view name) const { return GetTexture(Find(name)); }

// The lists are independent: one name may hold a float, a colour and a texture at once.
bool Material::HasParameter(std::string_view name) const {
    ShaderParamId id = Find(name);
    return FindIn(floats_, id) || FindIn(colors_, id) || FindIn(textures_, id);
}

}  // namespace eng
