// Desktop stand-ins of the services library's Java classes and what the driver asks of them.
//
// The stand-ins take the game's calls on the frame loop, show their rewarded advertisement, rate
// dialog and quit confirmation in the game window (drawn by an overlay in the current scene, which
// also draws the grown-up gate before a link out), and answer the game on a thread of their own.
#pragma once

#include <string>

namespace standins {
// Registers the stand-in classes with the Java bridge.
void Register();
// What the stand-ins (or the grown-up gate) show now: "", "reward", "rate", "quit" or "gate".
std::string CurrentDialog();
// Answers what is shown: ("reward", "finished"|"closed"), ("rate", "N"), ("quit", "yes"|"no"),
// ("gate", "pass"|"fail"). False when the dialog is not showing or the value is not valid.
bool Answer(const std::string& kind, const std::string& value);

// The back key while something shows: closes the advertisement, puts the rating off, keeps
// playing, or fails the gate. False when nothing shows.
bool Back();

// Makes the dialog overlay in the current scene when it has none yet.
void EnsureOverlay();
// Something opened (a dialog, the gate): the overlay shows it and holds the game's touches at once.
void Refresh();

// How long the rewarded advertisement runs before it counts as watched.
inline constexpr float kRewardSeconds = 5.0f;
// The settings key under which the stand-in keeps the rate answer between runs.
inline constexpr const char* kRateKey = "TarvixRateValue";
// Rate answer of the "later" choice: not a rating, so nothing is kept.
inline constexpr int kRateLater = 99;

// Seconds the advertisement has run (0 when none shows).
float RewardElapsed();

// Blocks until the library thread has sent every answer asked of it so far (tests).
void WaitIdle();
// Closes whatever shows and forgets the registered proxies (tests).
void ResetForTests();
}  // namespace standins
