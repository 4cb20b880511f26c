// The sound service's scene: its six sources and the clip lists, taken from the synthesiser.
#include <cstdio>
#include <string>

#include "frame/frame_scene.h"
#include "frame/sound.h"
#include "platform/builder.h"
#include "platform/synth/synth.h"

namespace {
// Looks every clip of a numbered list up; a missing one is logged with the list's name.
std::vector<const eng::AudioClip*> Clips(const char* pattern, int count, bool wait) {
    std::vector<const eng::AudioClip*> out;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, pattern, i);
        // Music may still be rendering: C_Sound waits for a tune when it is first played.
        const eng::AudioClip* c = wait ? synth::Clip(name) : synth::Find(name);
        if (!c) {
            eng::LogError(std::string("Sound: no clip '") + name + "' (sound recipes not loaded?)");
        }
        out.push_back(c);
    }
    return out;
}
}  // namespace

C_Sound* BuildSound(eng::SceneObject* root) {
    eng::SceneObject* o = eng::object(root, {.name = "Sound"});
    auto* sound = o->Add<C_Sound>();
    auto source = [&](const char* name, bool loop) {
        auto* s = eng::object(o, {.name = name})->Add<eng::AudioSource>();
        s->loop = loop;
        return s;
    };
    sound->ma_bg = source("Music", true);
    sound->ma_click_0 = source("Click0", false);
    sound->ma_click_1 = source("Click1", false);
    sound->ma_other_0 = source("Other0", false);
    sound->ma_other_1 = source("Other1", false);
    sound->ma_character = source("Character", false);

    // The program loads the recipes at start-up; scenes built without it (tests, tools) load them
    // here, rendering each tune only when it is first played.
    if (synth::Names().empty()) {
        std::string error;
        if (!synth::LoadRecipes(eng::AssetPath("sound"), error, synth::TuneRendering::Now))
            eng::LogError("Sound: " + error);
    }
    sound->ma_clipBG = Clips("music_%02d", 12, false);
    sound->ma_clipClick = Clips("click_%d", 10, true);
    sound->ma_clipOther = Clips("effect_%d", 41, true);
    sound->ma_clipCharacter = Clips("voice_%d", 5, true);

    sound->ms_buttonSprite = {"frame/sound_off.svg", "frame/sound_on.svg"};
    for (const eng::Picture& p : sound->ms_buttonSprite) eng::CheckPicture(p, "Sound");
    // NOTE: the sound button itself belongs to the screen buttons; they hand its sprite over
    // with f_SetButton (or by setting ms_button) once it exists.
    return sound;
}
