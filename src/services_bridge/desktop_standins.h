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
// Rate answer of the "later" choice: not a rating. The stand-in remembers it for kRateLaterDays
// (stored, so a restart keeps it) and answers it as the rate value meanwhile, so the game does not
// ask again at every visit; after that it answers 0 again.
inline constexpr int kRateLater = 99;
inline constexpr int kRateLaterDays = 3;
// The settings key of when "later" was answered, in minutes since 1970 (UTC).
inline constexpr const char* kRateLaterKey = "TarvixRateLaterMinute";

// A rewarded advertisement is to be had at most once per this many seconds of play, like a real
// advertising service's limited supply; meanwhile a request is answered at once with none watched.
inline constexpr int kRewardPeriodSeconds = 600;
// Settings keys: the period in seconds (a setting; 0 for no limit) and the wait left, in seconds
// of play (stored in steps of kRewardWaitStep, rounded up, so a restart keeps it).
inline constexpr const char* kRewardPeriodKey = "TarvixRewardPeriod";
inline constexpr const char* kRewardWaitKey = "TarvixRewardWait";
inline constexpr float kRewardWaitStep = 10.0f;

// The two numbers the grown-up gate asks to add, while it shows (tests and tools).
bool GateTask(int& a, int& b);

// Seconds of play until the next rewarded advertisement can be had (0: one is ready), and the
// whole period (what the ads object answers to "RewardWaitSeconds" and "RewardPeriodSeconds").
float RewardWait();
float RewardPeriod();
// Runs the stand-in's clock of play by a frame (the overlay calls it every frame).
void TickPlay(float dt);

// Seconds the advertisement has run (0 when none shows).
float RewardElapsed();

// Blocks until the library thread has sent every answer asked of it so far (tests).
void WaitIdle();
// Closes whatever shows and forgets the registered proxies (tests).
void ResetForTests();
}  // namespace standins
