// The frame's scene builders: the services every level uses, and the sound.
#pragma once

namespace eng {
class SceneObject;
}

class C_Prefs;
class C_Sound;
class C_Help;
class C_Particle;
class C_UI;
class C_CoinMananger;

struct FrameServices {
    C_Prefs* prefs = nullptr;
    C_Help* help = nullptr;
    C_Particle* particle = nullptr;
    C_UI* ui = nullptr;
    C_CoinMananger* coins = nullptr;
};

// src/frame/frame_scene.cpp
FrameServices BuildFrameServices(eng::SceneObject* root);
// src/frame/sound_scene.cpp
C_Sound* BuildSound(eng::SceneObject* root);

// True when the command line asked to start over (--reset-progress): C_Prefs.m_clear for this run.
bool ResetProgressRequested();
void SetResetProgressRequested(bool on);
