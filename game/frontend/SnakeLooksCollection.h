#pragma once
// The look collection: the soft-currency balance, the look catalogue (and
// an empty hat catalogue), and which entry of each is equipped. One per
// launch, on a node that survives scene loads, reached through Instance.
//
// The balance is loaded once on creation and saved by AddCurrency and
// MakePayment; ownership and the equipped names are read from the stored
// preferences on every query. When nobody set _snakeLooks before creation,
// the catalogue is read from the "looks/looks" resource.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/frontend/SnakeLookAsset.h"

namespace tarrowin {

class SnakeLooksCollection : public eng::ComponentOf<SnakeLooksCollection> {
public:
    static constexpr std::string_view kCatalogueResource = "looks/looks";

    static eng::Ref<SnakeLooksCollection> Instance;
    // The menu's currency label listens here (the level selection sets it
    // while it exists): it pops the label and shows FormatCurrency(). Called
    // on every change of the balance; empty outside the menu.
    static inline std::function<void(SnakeLooksCollection&)> OnCurrencyChanged;

    SnakeLooksCollection();

    std::vector<SnakeLookPtr> _snakeLooks;  // in store order
    std::vector<SnakeLookPtr> _snakeHats;   // created empty
    std::string defaultLookName = "Classic";
    const std::string defaultHatName;
    const std::string SNAKE_LOOK;
    const std::string SNAKE_HAT;
    const std::string SNAKE_CURRENCY;

    void Awake() override;

    int Currency() const { return currency; }
    // Sets the balance and refreshes the menu's display; never saves.
    void SetCurrency(int value);
    int GetCurrency() const { return currency; }
    void AddCurrency(int howMuch);
    // No sufficiency test: callers ask HasEnoughCurrency first.
    void MakePayment(int howMuch);
    bool HasEnoughCurrency(int howMuch) const { return currency >= howMuch; }
    // At least five digits, zero-padded: "00007", "100000", "-00003".
    std::string FormatCurrency() const;
    void SaveCurrency() const;

    void EquipSnakeLook(const SnakeLookAsset& snakeLook, int collectionId);
    const std::vector<SnakeLookPtr>& GetCollection(int collectionId) const;
    // The stored name, or the default when absent, empty or blank; a stored
    // name no entry has is returned as it is.
    std::string GetCurrentSelection(int collectionId) const;
    // The first entry of that exact name, in list order; null when none.
    SnakeLookPtr GetSnakeLook(std::string_view name, int collectionId) const;
    SnakeLookPtr GetSnakeLook(int collectionId) const;

    // The catalogue of a JSON resource; on a missing or broken resource an
    // error line and the built-in Classic alone. An entry named
    // `requiredName` is always present (the built-in one is added if needed).
    static std::vector<SnakeLookPtr> LoadCatalogue(std::string_view resource = kCatalogueResource,
                                                   std::string_view requiredName = "Classic");
    // Plain green, unlocked by default: what a snake wears when nothing else can be found.
    static SnakeLookPtr BuiltInClassic();

private:
    int currency = 0;
};

}  // namespace tarrowin
