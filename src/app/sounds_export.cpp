// --export-sounds: every clip of the game as a WAV file.
#include <string>

#include "app/runtime.h"
#include "platform/builder.h"
#include "platform/scene.h"
#include "platform/synth/synth.h"

// Resolves the asset folder, loads the sound recipes from it and passes the target folder to
// synth::ExportAll, whose result is returned; a missing folder or failed load logs its reason and
// returns 1.
int ExportSounds(const std::string& dir) {
    std::string assets = FindAssets();
    if (assets.empty()) {
        eng::LogError("cannot find the game's assets folder (set CCT_ASSETS to it)");
        return 1;
    }
    eng::SetAssetRoot(assets);
    std::string err;
    if (!synth::LoadRecipes(eng::AssetPath("sound"), err)) {
        eng::LogError(err);
        return 1;
    }
    return synth::ExportAll(dir);
}
