// Boot and the frame step shared by the window loop and the automation driver.
#include "app/runtime.h"

#include <cstdlib>
#include <filesystem>

#include "app/game_scene.h"
#include "frame/game_manager.h"
#include "platform/app_services.h"
#include "platform/builder.h"
#include "platform/settings.h"
#include "platform/synth/synth.h"
#include "services_bridge/desktop_standins.h"

namespace fs = std::filesystem;

namespace {
// The part of a frame a tune being rendered in slices may take (builds without threads).
constexpr double kTuneSliceSeconds = 0.004;
}  // namespace

std::string FindAssets() {
    auto ok = [](const fs::path& p) { return fs::is_directory(p / "art"); };
    if (const char* env = std::getenv("CCT_ASSETS"); env && *env && ok(env)) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        if (ok(dir / "assets")) return (dir / "assets").string();
        if (ok(dir / ".." / "share" / "car-care-town" / "assets"))
            return fs::weakly_canonical(dir / ".." / "share" / "car-care-town" / "assets").string();
    }
    if (ok(CCT_INSTALL_ASSETS)) return CCT_INSTALL_ASSETS;
    if (ok(CCT_SOURCE_ASSETS)) return CCT_SOURCE_ASSETS;
    return "";
}

bool Runtime::Boot(const RunOptions& o) {
    opt = o;
    std::string assets = FindAssets();
    if (assets.empty()) {
        eng::LogError("cannot find the game's assets folder (set CCT_ASSETS to it)");
        return false;
    }
    eng::SetAssetRoot(assets);
    if (o.seeded) eng::Random::Seed(o.seed);
    std::string soundErr;
    if (!synth::LoadRecipes(eng::AssetPath("sound"), soundErr, synth::TuneRendering::Background,
                            o.shortSoundsLater ? synth::ShortClips::Later : synth::ShortClips::AtLoad)) {
        eng::LogError(soundErr);
        return false;
    }
    std::string save = o.saveDir.empty() ? eng::sdl::PrefPath() : o.saveDir;
    if (save.empty()) {
        eng::LogWarning("no per-user data folder; progress is kept for this run only");
        eng::Settings::Get().OpenInMemory();
    } else if (o.saveFiles) {
        std::error_code ec;
        fs::create_directories(save, ec);
        eng::Settings::Get().Open(o.saveFiles(save));
    } else {
        eng::Settings::Get().Open(save);
    }
    SetResetProgressRequested(o.resetProgress);
    eng::sdl::Options bo;
    bo.headless = o.headless;
    bo.width = o.width;
    bo.height = o.height;
    bo.fullscreen = o.fullscreen;
    std::string err;
    if (!backend.Init(bo, err)) {
        eng::LogError(err);
        return false;
    }
    standins::Register();
    if (!switchScene(0)) return false;
    return true;
}

bool Runtime::switchScene(int index) {
    gm = nullptr;
    scene.reset();  // the old scene's statics are cleared as it goes
    scene = std::make_unique<eng::Scene>();
    scene->camera.width = backend.width();
    scene->camera.height = backend.height();
    ++sceneChanges;
    newScene_ = true;
    if (index == 0) {
        BuildLogoScene(*scene);
    } else {
        gm = BuildGameScene(*scene);
        if (!gm) {
            failed_ = true;
            return false;
        }
        gm->Start();
    }
    return true;
}

void Runtime::Render() {
    // A new scene's first frame may wait longer: until then the screen shows the last frame of
    // the scene before (the logo's black).
    backend.SetHoldLimit(newScene_ ? 4.0 : 1.0);
    backend.Render(*scene);
    if (!backend.stats().held) newScene_ = false;
}

bool Runtime::HoldsNewScene() const { return newScene_ && backend.stats().held; }

void Runtime::Frame(float dt) {
    scene->camera.width = backend.width();
    scene->camera.height = backend.height();
    scene->Step(dt);
    // Without threads a tune asked for renders here, a slice a frame (elsewhere a worker does).
    synth::Pump(kTuneSliceSeconds);
    int want = eng::App().sceneRequested;
    if (want >= 0) {
        eng::App().sceneRequested = -1;
        if (!switchScene(want)) eng::App().Quit(1);
    }
}
