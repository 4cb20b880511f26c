// Shared between the desktop stand-ins and the overlay that draws them (not for game code).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/java_bridge.h"

namespace standins::detail {

// What the stand-ins show and whom they answer; touched on the frame loop only.
struct State {
    std::string dialog;  // "", "reward", "rate", "quit"
    std::string rewardKey, rewardValue;
    float rewardElapsed = 0;
    bool rewardPaid = false;   // watched to the end: OnRewarded has gone out
    float rewardDoneTime = 0;  // how long the finished card has stayed up
    bool paused = false;
    float rewardWait = 0;         // seconds of play until the next advertisement can be had
    bool rewardWaitRead = false;  // rewardWait was read from the store
    std::shared_ptr<eng::java::Proxy> adsProxy, extraProxy;
    std::vector<std::shared_ptr<eng::java::Proxy>> notifiers[3];  // by EAdUnitType
};
State& S();

// Advances the advertisement's countdown by a frame (the overlay calls it).
void TickReward(float dt);
// How long the finished card stays up before it closes by itself.
inline constexpr float kRewardDoneSeconds = 0.8f;

// Sends a call from the library's thread.
void SendLater(std::shared_ptr<eng::java::Proxy> to, std::string method, eng::java::Args args);

// The overlay of the current scene, told when something opens so it blocks the game at once.
void OverlaySync();

}  // namespace standins::detail
