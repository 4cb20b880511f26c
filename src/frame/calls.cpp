// The frame's services, each call checking once that its service is there.
#include "frame/calls.h"

#include "frame/coins.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/instrument.h"
#include "frame/particle.h"
#include "frame/sound.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/scene.h"

namespace touch {
// A caller that closes the gate has to open it again, as C_CoinShop does once its buttons are up.
void Gate(bool on) {
    if (auto* s = C_TouchController::mc_this) s->f_DoneTouch(on);
}
}  // namespace touch

namespace sound {
void Clik(int id) {
    // The instance is looked up on each call and not kept, so a service that goes away between two
    // calls is noticed.
    if (auto* s = C_Sound::mc_this) s->f_Clik(id);
}
void Play(int id, bool loop) {
    if (auto* s = C_Sound::mc_this) s->f_Sound(id, loop);
}
void StopOther() {
    if (auto* s = C_Sound::mc_this) s->f_StopSoundOther();
}
void Stop() {
    if (auto* s = C_Sound::mc_this) s->f_StopSound();
}
void Music(int id) {
    if (auto* s = C_Sound::mc_this) s->f_SetBG(id);
}
// The upper bound is exclusive: Int(5, 12) gives 5 to 11, and 11 is the last music id.
void TownMusic() {
    // NOTE: the tune is drawn only when there is music to play, so a scene without sound draws
    // nothing from the shared generator.
    if (auto* s = C_Sound::mc_this) s->f_SetBG(eng::Random::Int(5, 12));
}
void CharacterReact() {
    if (auto* s = C_Sound::mc_this) s->f_CharacterReact();
}
void MuveCharacter() {
    if (auto* s = C_Sound::mc_this) s->f_MuveCharacter();
}
void StopCharacter() {
    if (auto* s = C_Sound::mc_this) s->f_StopCharacter();
}
void SetSoundWork() {
    if (auto* s = C_Sound::mc_this) s->f_SetSoundWork();
}
void SetParticle() {
    if (auto* s = C_Sound::mc_this) s->f_SetParticle();
}
bool On() { return C_Sound::mc_this && C_Sound::mc_this->m_sound; }
}  // namespace sound

namespace hint {
void Stop() {
    if (auto* s = C_Help::mc_this) s->f_StopHelp();
}
void Tap(eng::Vec2 at) {
    if (auto* s = C_Help::mc_this) s->f_ActivHelp(at);
}
void Drag(eng::Vec2 from, eng::Vec2 to) {
    if (auto* s = C_Help::mc_this) s->f_ActivHelp(from, to);
}
// Tap, Drag and Arrows all reach f_ActivHelp; the argument types alone pick the kind of hint.
void Arrows(const std::vector<eng::Vec2>& points) {
    if (auto* s = C_Help::mc_this) s->f_ActivHelp(points);
}
}  // namespace hint

namespace particle {
void Clik(eng::Vec2 at) {
    if (auto* s = C_Particle::mc_this) s->f_Clik(at);
}
void Salute(bool balloon) {
    if (auto* s = C_Particle::mc_this) s->f_Salute(balloon);
}
void Coin(eng::Vec2 at, bool allCoin) {
    if (auto* s = C_Particle::mc_this) s->f_SetCoin(at, allCoin);
}
void Init() {
    if (auto* s = C_Particle::mc_this) s->f_InitParticle();
}
}  // namespace particle

namespace ui {
void Button(int slot, bool on) {
    if (auto* s = C_UI::mc_this) s->f_ActivButton(slot, on);
}
// The enum values double as slot numbers, so coin is slot 14. The cast selects the int overload;
// without it this function would call itself.
void Button(E_Button b, bool on) { Button(int(b), on); }
void Clik(E_Button b) {
    if (auto* s = C_UI::mc_this) s->f_Clik(b);
}
}  // namespace ui

namespace coins {
// Also reads the balance again from the prefs and forgets coins in flight. It can't do the first
// f_Init, since that is what sets mc_this.
void Init() {
    if (auto* s = C_CoinMananger::mc_this) s->f_Init();
}
// With a balance of 0 the manager returns early and the counter is not brought up.
void Activ(bool collider) {
    if (auto* s = C_CoinMananger::mc_this) s->f_Activ(collider);
}
// A negative coin spends, but the balance stops at 0: 30 with -50 leaves 0, so check the price
// first. The balance is saved either way; work decides whether the counter appears and runs.
void Add(int coin, bool work) {
    if (auto* s = C_CoinMananger::mc_this) s->f_AddCoin(coin, work);
}
}  // namespace coins

namespace game {
void ChoiseLevel(E_Level e) {
    if (auto* s = C_GameMananger::mc_this) s->f_ChoiseLevel(e);
}
A_Level* UsedLevel() { return C_GameMananger::mc_this ? C_GameMananger::mc_this->a_usedLevel : nullptr; }
void ReactToClik() {
    if (A_Level* l = UsedLevel()) l->f_ReactToClik();
}
// C_CoinMananger reports a bought car this way, with the car's id.
void ReactToClik(int id) {
    if (A_Level* l = UsedLevel()) l->f_ReactToClik(id);
}
// Goes through A_LevelInstrument's own instance, not UsedLevel, because f_DoneWorkInstrumet
// belongs to tool levels.
void DoneWork(int id) {
    if (auto* s = A_LevelInstrument::mc_this) s->f_DoneWorkInstrumet(id);
}
}  // namespace game
