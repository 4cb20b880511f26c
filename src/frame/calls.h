// The calls levels, tools and cars make on the frame's services (touch gate, sound, hints,
// particles, screen buttons, coins, the game manager), each written once.
//
// Each service is reached through its current instance (`C_X::mc_this`), which is empty while
// no scene holds the service: a test scene built without it, or a call made while a scene is torn
// down. Every call here does nothing then (and an answer is empty), so the callers need no check
// of their own. The names follow the method each forwards to.
#pragma once

#include <vector>

#include "platform/math.h"

enum class E_Button : int;
enum class E_Level : int;
class A_Level;

namespace touch {
// Lets touches through (true) or holds them back (false): C_TouchController::f_DoneTouch.
void Gate(bool on);
}  // namespace touch

namespace sound {
void Clik(int id);             // a click, 0-9
void Play(int id, bool loop);  // an effect, 0-40 (C_Sound::f_Sound)
void StopOther();              // stops the effects (C_Sound::f_StopSoundOther)
void Stop();                   // stops the effects and the voice (C_Sound::f_StopSound)
void Music(int id);            // background music, 0-11 (C_Sound::f_SetBG)
void TownMusic();              // one of the town tunes, 5 to 11, drawn at random
void CharacterReact();         // a voice reaction
void MuveCharacter();          // the moving voice
void StopCharacter();          // stops the voice
void SetSoundWork();           // the work loop of a tool (C_Sound::f_SetSoundWork)
void SetParticle();            // the sparkle sound (C_Sound::f_SetParticle)
// Whether sound is switched on (C_Sound::m_sound); false without the sound service, where no
// sound plays: a level's own sources (a working loop) follow it.
bool On();
}  // namespace sound

namespace hint {
void Stop();                                        // removes any hint (C_Help::f_StopHelp)
void Tap(eng::Vec2 at);                             // a finger that taps at a point
void Drag(eng::Vec2 from, eng::Vec2 to);            // a finger that drags from one point to another
void Arrows(const std::vector<eng::Vec2>& points);  // an arrow over each point
}  // namespace hint

namespace particle {
void Clik(eng::Vec2 at);                // the sparkle of a tap or a finished step (C_Particle::f_Clik)
void Salute(bool balloon);              // the fireworks of a finish, with balloons or without
void Coin(eng::Vec2 at, bool allCoin);  // coins flying to the counter (C_Particle::f_SetCoin)
void Init();                            // puts every effect away (C_Particle::f_InitParticle)
}  // namespace particle

namespace ui {
// Shows or hides the screen button in a slot (C_UI::f_ActivButton).
void Button(int slot, bool on);
void Button(E_Button b, bool on);
// Runs a screen button's action (C_UI::f_Clik).
void Clik(E_Button b);
}  // namespace ui

namespace coins {
void Init();                    // hides the coin counter (C_CoinMananger::f_Init)
void Activ(bool collider);      // shows the coin counter, tappable or not
void Add(int coin, bool work);  // adds (or takes away) coins (C_CoinMananger::f_AddCoin)
}  // namespace coins

namespace game {
void ChoiseLevel(E_Level e);  // switches to a level (C_GameMananger::f_ChoiseLevel)
A_Level* UsedLevel();         // the level being played, or null
// Tells the level being played that one of its elements was touched (A_Level::f_ReactToClik).
void ReactToClik();
void ReactToClik(int id);
// Tells the tool level being played that a tool's job is done (A_LevelInstrument::f_DoneWorkInstrumet).
void DoneWork(int id);
}  // namespace game
