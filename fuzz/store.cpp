// The stored preferences as the game opens them: any bytes in prefs.json.
// Whatever loads must save and load back with the same keys.
#include "engine/storage/Files.h"
#include "engine/storage/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw_fuzz::NextInput();
    const std::filesystem::path folder = tw_fuzz::SaveFolder();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove(e.path(), ec);
    const std::filesystem::path file = folder / "prefs.json";
    eng::files::WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    size_t expected = 0;
    {
        eng::KeyValueStore store(file);
        store.GetInt("SnakeCurrency");
        store.GetFloat("level1");
        store.GetString("SnakeLook");
        expected = store.Count() + (store.HasKey("fuzz") ? 0 : 1);
        store.SetInt("fuzz", 1);
        if (!store.Flush()) __builtin_trap();  // a fresh folder always has room for a copy
    }
    eng::KeyValueStore reopened(file);
    if (reopened.Count() != expected || reopened.GetInt("fuzz") != 1) __builtin_trap();
    return 0;
}
