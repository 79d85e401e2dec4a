/*
 * Keeps the player's balance and the lists of looks and hats, and ties them to the stored
 * preferences. Awake claims the single instance, reads the look catalogue and then restores the
 * balance; SnakeLookAsset reaches the collection through that instance. The equipped choice is
 * stored as a name and searched for in the list at each query, so it can outlive the entry it
 * names. Changes of balance pass through SetCurrency, which notifies, and then SaveCurrency, which
 * stores. Catalogue entries go one by one through ReadLook, which rejects a faulty one with an
 * error line and draws the icon of a good one.
 */
#include "game/frontend/SnakeLooksCollection.h"

#include "game/foundation/SingleInstance.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/scene/SceneGraph.h"
#include "engine/storage/Json.h"
#include "engine/storage/KeyValueStore.h"
#include "game/foundation/StoredRecords.h"
#include "game/frontend/Pictures.h"

namespace tarrowin {

eng::Ref<SnakeLooksCollection> SnakeLooksCollection::Instance;

// --- SnakeLookAsset operations that need the collection or the store

bool SnakeLookAsset::IsPurchased() const { return StoredRecords::IsBought(uniqueName); }

// Compares names, not pointers, so a copy of an entry counts as equipped too. False when no
// collection is running or the stored name matches no entry.
bool SnakeLookAsset::GetEquipped(int collectionId) const {
    SnakeLooksCollection* collection = SnakeLooksCollection::Instance.Get();
    if (!collection) return false;
    SnakeLookPtr current = collection->GetSnakeLook(collectionId);
    return current && current->uniqueName == uniqueName;
}

void SnakeLookAsset::Purchase(bool overridePaymentToZero) const {
    const int price = overridePaymentToZero ? 0 : cost;
    // A price of 0 still goes through MakePayment, so listeners are notified and the balance is
    // saved for a free purchase as well.
    if (SnakeLooksCollection* collection = SnakeLooksCollection::Instance.Get()) collection->MakePayment(price);
    else eng::Log::Warning("No look collection is running; '", uniqueName, "' is recorded as bought without payment.");
    StoredRecords::MarkBought(uniqueName);
}

// --- SnakeLooksCollection

SnakeLooksCollection::SnakeLooksCollection()
    : defaultHatName(StoredRecords::DEFAULT_HAT_NAME),
      SNAKE_LOOK(StoredRecords::SNAKE_LOOK),
      SNAKE_HAT(StoredRecords::SNAKE_HAT),
      SNAKE_CURRENCY(StoredRecords::SNAKE_CURRENCY) {}

void SnakeLooksCollection::Awake() {
    // An object that fails to claim the instance stops here, without loading a catalogue or
    // touching the balance.
    if (!ClaimInstance(Instance, this, true)) return;
    // Looks already in the list are kept; the resource is read only when there are none.
    if (_snakeLooks.empty()) _snakeLooks = LoadCatalogue(kCatalogueResource, defaultLookName);
    eng::KeyValueStore& store = eng::KeyValueStore::Current();
    // With no stored balance the current value stays and no notification is sent.
    if (store.HasKey(SNAKE_CURRENCY)) SetCurrency(store.GetInt(SNAKE_CURRENCY));
}

// Changes the value in memory only, which lets Awake restore a balance without writing it back. In
// AddCurrency and MakePayment the listener runs before the save, so it should read the balance
// from the collection it is given, not from the store.
void SnakeLooksCollection::SetCurrency(int value) {
    currency = value;
    if (OnCurrencyChanged) OnCurrencyChanged(*this);
}

namespace {
// The balance stops at the ends of its range instead of wrapping round.
int Saturated(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
}  // namespace

void SnakeLooksCollection::AddCurrency(int howMuch) {
    // Widened to 64 bits before adding, since the sum could overflow an int: 2147483600 + 100 is
    // held at 2147483647.
    SetCurrency(Saturated(int64_t(currency) + howMuch));
    SaveCurrency();
}

// Does not ask whether the balance covers the amount: 30 less 50 is stored as -20. A caller that
// wants to refuse must check first.
void SnakeLooksCollection::MakePayment(int howMuch) {
    SetCurrency(Saturated(int64_t(currency) - howMuch));
    SaveCurrency();
}

std::string SnakeLooksCollection::FormatCurrency() const { return eng::PadInt(currency, 5); }

void SnakeLooksCollection::SaveCurrency() const { eng::KeyValueStore::Current().SetInt(SNAKE_CURRENCY, currency); }

void SnakeLooksCollection::EquipSnakeLook(const SnakeLookAsset& snakeLook, int collectionId) {
    // Stores the name alone and does not test ownership. GetSnakeLook finds the entry again by
    // this name.
    StoredRecords::SetEquippedName(collectionId == 0 ? SNAKE_LOOK : SNAKE_HAT, snakeLook.uniqueName);
}

const std::vector<SnakeLookPtr>& SnakeLooksCollection::GetCollection(int collectionId) const {
    return collectionId == 0 ? _snakeLooks : _snakeHats;
}

std::string SnakeLooksCollection::GetCurrentSelection(int collectionId) const {
    return collectionId == 0 ? StoredRecords::EquippedName(SNAKE_LOOK, defaultLookName)
                             : StoredRecords::EquippedName(SNAKE_HAT, defaultHatName);
}

// The first match wins if a name occurs twice. Null when nothing matches.
SnakeLookPtr SnakeLooksCollection::GetSnakeLook(std::string_view name, int collectionId) const {
    for (const SnakeLookPtr& look : GetCollection(collectionId))
        if (look && look->uniqueName == name) return look;
    return nullptr;
}

// Null when the stored name is not in the list, for instance after its entry left the catalogue,
// so callers must test the result as GetEquipped does.
SnakeLookPtr SnakeLooksCollection::GetSnakeLook(int collectionId) const {
    return GetSnakeLook(GetCurrentSelection(collectionId), collectionId);
}

// --- the catalogue resource

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Far beyond any price or pattern a designer would set.
constexpr int kMaxCost = 1000000;
constexpr size_t kMaxLoopColours = 64;

// "#RRGGBB" or "#RRGGBBAA".
std::optional<eng::Color> ParseColor(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string& s = value.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    // Alpha starts at 1, so the six-digit form gives an opaque colour.
    float channels[4] = {0, 0, 0, 1};
    // Takes two digits at a time after the '#'. The length test above leaves only whole pairs, so
    // s[i + 1] exists. "#FF8000" gives 1, 128 / 255 = 0.502 and 0.
    for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
        const int hi = HexDigit(s[i]);
        const int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return eng::Color(channels[0], channels[1], channels[2], channels[3]);
}

eng::MaterialRef MakeMaterial(const std::string& name, const eng::Color& color) {
    return std::make_shared<eng::Material>(name, color);
}

// One entry, or null after an error line saying what is wrong with it.
std::shared_ptr<SnakeLookAsset> ReadLook(const nlohmann::json& entry, size_t index, std::string_view resource) {
    // Logs the reason and yields null, so each check below can reject the entry in one return.
    auto fail = [&](std::string_view why) {
        eng::Log::Error("Look ", index, " of the catalogue '", resource, "' ", why, "; it is left out.");
        return nullptr;
    };
    if (!entry.is_object()) return fail("is not an object");
    auto name = entry.find("uniqueName");
    // The type test must come before get_ref, which throws on a value that is not a string.
    if (name == entry.end() || !name->is_string() || eng::IsBlank(name->get_ref<const std::string&>()))
        return fail("has no uniqueName");

    auto look = std::make_shared<SnakeLookAsset>();
    look->uniqueName = name->get<std::string>();
    // A missing cost leaves 0. ReadBoundedNumber answers with an empty text on success and with
    // the reason otherwise.
    if (auto cost = entry.find("cost"); cost != entry.end())
        if (std::string why = eng::ReadBoundedNumber(*cost, 0, kMaxCost, look->cost); !why.empty())
            return fail("has a \"cost\" that " + why);
    if (auto unlocked = entry.find("unlockedByDefault"); unlocked != entry.end()) {
        if (!unlocked->is_boolean()) return fail("has an unlockedByDefault that is not true or false");
        look->unlockedByDefault = unlocked->get<bool>();
    }

    auto head = entry.find("head");
    std::optional<eng::Color> headColor = head == entry.end() ? std::nullopt : ParseColor(*head);
    // The head colour is required like the name; cost, unlockedByDefault, headAccent and loop may
    // be missing.
    if (!headColor) return fail("has no head colour (\"#RRGGBB\")");
    look->headMaterial = MakeMaterial(look->uniqueName + " head", *headColor);
    if (auto accent = entry.find("headAccent"); accent != entry.end()) {
        std::optional<eng::Color> c = ParseColor(*accent);
        if (!c) return fail("has a headAccent that is not a colour (\"#RRGGBB\")");
        // RenderLookIcon reads this same property for the eyes, so the two names must stay equal.
        look->headMaterial->SetColor("_AccentColor", *c);
    }

    if (auto loop = entry.find("loop"); loop != entry.end()) {
        if (!loop->is_array() || loop->size() > kMaxLoopColours)
            return fail("has a loop that is not a list of at most " + eng::ToText(kMaxLoopColours) + " colours");
        for (size_t i = 0; i < loop->size(); ++i) {
            std::optional<eng::Color> c = ParseColor((*loop)[i]);
            // One bad colour rejects the whole look instead of shortening its pattern.
            if (!c) return fail("has a loop entry that is not a colour (\"#RRGGBB\")");
            look->materialsLoop.push_back(MakeMaterial(look->uniqueName + " body " + eng::ToText(i), *c));
        }
    }
    // Must come last: the picture needs the name for its key and the head and loop materials for
    // its colours.
    look->storeIcon = pictures::LookIcon(*look);  // drawn from the look's own colours
    return look;
}

}  // namespace

// Made once, on the first call, and shared by every caller. It is const, so a variant has to be a
// copy, as LoadCatalogue makes.
SnakeLookPtr SnakeLooksCollection::BuiltInClassic() {
    static const SnakeLookPtr classic = [] {
        auto look = std::make_shared<SnakeLookAsset>();
        look->uniqueName = std::string(StoredRecords::DEFAULT_LOOK_NAME);
        look->unlockedByDefault = true;
        look->headMaterial = MakeMaterial("Classic head", eng::Color(0.24f, 0.62f, 0.30f, 1));
        look->materialsLoop = {MakeMaterial("Classic body 0", eng::Color(0.36f, 0.75f, 0.37f, 1)),
                               MakeMaterial("Classic body 1", eng::Color(0.24f, 0.56f, 0.26f, 1))};
        look->storeIcon = pictures::LookIcon(*look);
        return look;
    }();
    return classic;
}

// The result is never empty: the required look is either found among the entries or put in front
// of them.
std::vector<SnakeLookPtr> SnakeLooksCollection::LoadCatalogue(std::string_view resource, std::string_view requiredName) {
    std::vector<SnakeLookPtr> looks;
    std::optional<nlohmann::json> json = eng::LoadJsonResource(resource);
    const nlohmann::json* list = nullptr;
    if (json && json->is_object())
        if (auto it = json->find("looks"); it != json->end() && it->is_array()) list = &*it;
    if (!list) {
        eng::Log::Error("The look catalogue '", resource, "' could not be read (it needs a \"looks\" list); only the built-in Classic look is available.");
    } else {
        // The index passed on is the place in the resource, so error lines name the right entry
        // even after earlier ones were left out.
        for (size_t i = 0; i < list->size(); ++i)
            if (auto look = ReadLook((*list)[i], i, resource)) looks.push_back(std::move(look));
    }

    bool hasRequired = false;
    for (const SnakeLookPtr& look : looks) hasRequired = hasRequired || look->uniqueName == requiredName;
    if (!hasRequired) {
        // An unreadable catalogue also arrives here, with no looks; its error has been logged
        // above, so this one is only for a list that lacks the name.
        if (list)
            eng::Log::Error("The look catalogue '", resource, "' has no look named '", requiredName,
                            "'; the built-in Classic look is added in front.");
        SnakeLookPtr classic = BuiltInClassic();
        if (classic->uniqueName != requiredName) {
            // The copy shares the Classic materials but needs its own name, or a search for
            // requiredName would miss it. The icon is fetched again because pictures are kept by
            // name.
            auto renamed = std::make_shared<SnakeLookAsset>(*classic);
            renamed->uniqueName = std::string(requiredName);
            renamed->storeIcon = pictures::LookIcon(*renamed);
            classic = renamed;
        }
        looks.insert(looks.begin(), classic);
    }
    return looks;
}

}  // namespace tarrowin
