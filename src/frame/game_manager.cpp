// Start-up order and the level switch.
#include "frame/game_manager.h"

#include "frame/coins.h"
#include "frame/fader.h"
#include "frame/help.h"
#include "frame/particle.h"
#include "frame/prefs.h"
#include "frame/sound.h"
#include "frame/ui.h"
#include "services_bridge/tarvix.h"

C_GameMananger* C_GameMananger::mc_this = nullptr;

C_GameMananger::~C_GameMananger() {
    if (mc_this == this) mc_this = nullptr;
}

void C_GameMananger::Start() {
    if (!mc_this) mc_this = this;
    if (TarvixAds::Init())
        TarvixAds::launching();
    else
        TarvixAds::Onlaunching();
    // The order matters: the stored balance is read in c_coinMananger->f_Init, so the saved
    // progress has to be set up before it.
    c_prefs->f_Init();
    c_sound->f_Init();
    c_help->f_Init();
    c_particle->f_Init();
    c_carController->f_Init();
    c_ui->f_Init();
    c_coinMananger->f_Init();
    c_fader->f_Init();
    c_problemController->f_Init();
    c_draw->f_Init();
    f_ChoiseLevel(E_Level::Start);
}

void C_GameMananger::f_ChoiseLevel(E_Level _enum) {
    e_choiseLevel = _enum;
    // No level is in use at start-up, so the first choice skips the fade.
    if (a_usedLevel)
        START_SEQ(IEDoneLevel());
    else
        f_DoneFader();
}

eng::Seq C_GameMananger::IEDoneLevel() {
    A_Level* old = a_usedLevel;
    // The old level finishes its closing sequence before the screen starts to cover.
    co_await START_SEQ_ON(old, IEDiactiv());
    c_fader->f_Show([this] { f_DoneFader(); }, false);
}

void C_GameMananger::f_DoneFader() {
    // All levels are set up again, not only the one being left, before the chosen one opens.
    f_InitLevel();
    a_usedLevel = a_level[size_t(e_choiseLevel)]->f_Activ();
}

void C_GameMananger::f_InitLevel() {
    for (A_Level* l : a_level) l->f_Init();
    // A hint still running from the old level would go on moving the finger after the reset.
    c_help->StopAllSeq();
    c_help->f_Init();
    c_particle->f_InitParticle();
    c_carController->f_InitLevel();
}

void C_GameMananger::f_SetUsedLevel(A_Level* _level) { a_usedLevel = _level; }

int C_GameMananger::usedLevelIndex() const {
    // Without the second test a null a_usedLevel would match an empty entry of a_level.
    for (int i = 0; i < kLevelCount; ++i)
        if (a_level[size_t(i)] == a_usedLevel && a_usedLevel) return i;
    return -1;
}
