// Desktop stand-ins of the services library: the advertising object, the extras, the notifier
// hub. They take the game's calls on the frame loop, keep what shows in one state, and answer
// through the game's proxies from a thread of their own, as the real library does.
#include "services_bridge/desktop_standins.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/app_services.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/threads.h"
#include "services_bridge/overlay_hooks.h"
#include "services_bridge/standins_internal.h"
#include "services_bridge/tarvix.h"

namespace java = eng::java;

namespace standins {
namespace detail {

// One state for the whole process, made on first use. The overlay reads it directly as well, so a
// change here shows at its next Sync or Update.
State& S() {
    static State s;
    return s;
}

namespace {

// The library's own thread: runs the answers one after another, in the order they were asked for.
class Worker {
public:
    // Drops the answers still waiting but lets a running one finish. The lock is released before
    // the join, because run() needs it to see stop_ and leave.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
            jobs_.clear();
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Push(std::function<void()> job) {
        // Without threads the answer is sent at once: the caller would wait for it anyway.
        if (!eng::kThreads) {
            job();
            return;
        }
        // The lock also guards the check that starts the thread, so the first job starts exactly
        // one. The new thread blocks on the same lock until the job is queued.
        std::lock_guard<std::mutex> lock(mu_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        jobs_.push_back(std::move(job));
        cv_.notify_all();
    }
    // Waits for an empty queue and for the last job to have returned. Must not be called from
    // within a job: busy_ stays true until that job returns, so the wait would never end. Without
    // threads nothing is queued and it returns at once.
    void WaitIdle() {
        std::unique_lock<std::mutex> lock(mu_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set before the lock is let go: the queue may be empty already while its last answer
            // is still running, and WaitIdle must not take that for idle.
            busy_ = true;
            // The job runs unlocked, so others can queue more work meanwhile.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }
    std::mutex mu_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false, busy_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker w;
    return w;
}

}  // namespace

// A missing proxy is no error: the answer is dropped, as when the game gave no listener.
void SendLater(std::shared_ptr<java::Proxy> to, std::string method, java::Args args) {
    if (!to) return;
    TheWorker().Push([to = std::move(to), method = std::move(method), args = std::move(args)] {
        to->Invoke(method, args);
    });
    // NOTE: the answer is sent from the library's thread, but the frame loop waits until it has
    // been queued, so it always lands on the next frame and headless runs repeat exactly.
    TheWorker().WaitIdle();
}

}  // namespace detail

using detail::S;
using detail::SendLater;

namespace {

// Also the index of the reward listeners in S().notifiers.
const int kReward = int(EAdUnitType::_REWARD);

// Wall clock time, since the stored minute is compared again after a restart, where a steady clock
// could have begun anew.
long long NowMinutes() {
    using namespace std::chrono;
    return duration_cast<minutes>(system_clock::now().time_since_epoch()).count();
}

// The kept rating; "later" while it was answered less than kRateLaterDays ago; else 0.
int RateValue() {
    eng::Settings& st = eng::Settings::Get();
    int rated = st.GetInt(kRateKey, 0);
    // A real rating wins over a "later", whatever the age of that one.
    if (rated != 0 || !st.HasKey(kRateLaterKey)) return rated;
    // Three days are 4320 minutes: at an age of 4319 the answer is still kRateLater, at 4320 it is
    // 0.
    const long long days = kRateLaterDays * 24LL * 60, age = NowMinutes() - st.GetInt(kRateLaterKey);
    // NOTE: a "later" from the future (the clock was set back) counts from now, at most.
    return age < days && age > -days ? kRateLater : 0;
}

// The wait left, read from the store once per run (and again after ResetForTests).
float& Wait() {
    detail::State& s = S();
    if (!s.rewardWaitRead) {
        s.rewardWaitRead = true;
        float w = eng::Settings::Get().GetFloat(kRewardWaitKey, 0);
        // A stored value that is not finite or is below zero counts as no wait, so it can't block
        // the advertisement for good.
        s.rewardWait = std::isfinite(w) ? std::max(w, 0.0f) : 0.0f;
    }
    // A period made shorter meanwhile shortens the wait.
    s.rewardWait = std::min(s.rewardWait, RewardPeriod());
    // Handed out by reference so callers can set it. Such a change lives in memory only until
    // StoreWait is called.
    return s.rewardWait;
}

// Rounds up to a whole step, so a restart can lengthen the wait by less than 10 seconds but not
// shorten it: 583.2 is stored as 590.
void StoreWait(float w) {
    float stored = std::ceil(w / kRewardWaitStep) * kRewardWaitStep;
    eng::Settings::Get().SetFloat(kRewardWaitKey, stored);
}

// SendLater waits for each answer, so the listeners are served one by one in the order they
// registered.
void Notify(int unitType, const std::string& method, const java::Args& args) {
    for (auto& p : S().notifiers[unitType]) SendLater(p, method, args);
}

// Gives null both when the argument is absent and when it holds another type.
std::shared_ptr<java::Proxy> ProxyArg(const java::Args& args, size_t i) {
    if (i >= args.size()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<java::Proxy>>(&args[i]);
    return p ? *p : nullptr;
}

void Open(const std::string& kind) {
    S().dialog = kind;
    detail::OverlaySync();
}

// Resets the advertisement's run for the dialogs without one too, which does no harm as its fields
// are idle then. The wait for the next one is left alone.
void Close() {
    S().dialog.clear();
    S().rewardElapsed = 0;
    S().rewardPaid = false;
    S().rewardDoneTime = 0;
    detail::OverlaySync();
}

// "com.tarvixads.tarvixplugin.TarvixAds"
class AdsStandin : public java::Object {
public:
    // The listener is the second constructor argument; a later object replaces the listener of an
    // earlier one.
    explicit AdsStandin(const java::Args& args) { S().adsProxy = ProxyArg(args, 1); }
    std::string className() const override { return tarvix::kAdsClass; }
    java::Value Call(const std::string& method, const java::Args& args) override {
        java::Bridge::Get().Record(className(), method, args);
        if (method == "Starting") {
            SendLater(S().adsProxy, "OnStarting", {});
        } else if (method == "RewardShow") {
            std::string key = args.size() > 1 ? java::AsString(args[1]) : "";
            std::string value = args.size() > 2 ? java::AsString(args[2]) : "";
            if (!S().dialog.empty() || Wait() > 0) {
                // Something else is up, or the supply is used up for now: no advertisement shows,
                // and the game hears at once that none was watched.
                Notify(kReward, "OnFailedToLoad",
                       {0, 0, std::string(S().dialog.empty() ? "no fill" : "busy")});
                Notify(kReward, "OnClosed", {0, 0});
                return {};
            }
            // This one is had: the next can be had after the period.
            Wait() = RewardPeriod();
            // Stored before the advertisement shows, so quitting in the middle of it does not make
            // the next one available sooner.
            StoreWait(Wait());
            // Kept until the reward is paid, by TickReward or by Answer, which hand both back to
            // the game.
            S().rewardKey = key;
            S().rewardValue = value;
            S().rewardElapsed = 0;
            S().rewardPaid = false;
            S().rewardDoneTime = 0;
            Open("reward");
            Notify(kReward, "OnLoaded", {0, 0});
            Notify(kReward, "OnShowing", {0, 0});
        } else if (method == "RewardWaitSeconds") {
            return java::Value{RewardWait()};
        } else if (method == "RewardPeriodSeconds") {
            return java::Value{RewardPeriod()};
        } else if (method == "ApplicationPause") {
            // Holds both the clock of play and the advertisement's own clock. A call without an
            // argument counts as resuming.
            S().paused = !args.empty() && java::AsBool(args[0]);
        }
        return {};
    }
};

// "com.tarvixads.tarvixplugin.core.NotifierAdUnitType": the hub the notifiers register with.
class HubStandin : public java::Object {
public:
    std::string className() const override { return tarvix::kHubClass; }
    java::Value Call(const std::string& method, const java::Args& args) override {
        java::Bridge::Get().Record(className(), method, args);
        for (int t = 0; t < 3; ++t)
            if (method == std::string("AddNotifier") + tarvix::UnitTypeName(EAdUnitType(t))) {
                // A proxy added twice is kept twice and hears each answer twice.
                if (auto p = ProxyArg(args, 0)) S().notifiers[t].push_back(p);
            }
        return {};
    }
};

class HubStatics : public java::Object {
public:
    std::string className() const override { return tarvix::kHubClass; }
    java::Value Call(const std::string& method, const java::Args& args) override {
        java::Bridge::Get().Record(className(), method, args);
        if (method == "getInstance") return java::Value{Hub()};
        return {};
    }
    // getInstance and direct construction both lead here, so the game reaches the same hub either
    // way.
    static std::shared_ptr<java::Object> Hub() {
        static auto hub = std::make_shared<HubStandin>();
        return hub;
    }
};

// "com.tarvix.extras.TarvixExtra"
class ExtraStandin : public java::Object {
public:
    explicit ExtraStandin(const java::Args& args) { S().extraProxy = ProxyArg(args, 1); }
    std::string className() const override { return tarvix::kExtraClass; }
    java::Value Call(const std::string& method, const java::Args& args) override {
        java::Bridge::Get().Record(className(), method, args);
        if (method == "GetRateValue") return java::Value{RateValue()};
        if (method == "ShowRateDialog") {
            // The game gets a "later" at once so it isn't left waiting. Nothing is stored, so
            // RateValue does not change and the game may ask again.
            if (!S().dialog.empty()) {
                SendLater(S().extraProxy, "OnRateDialogResult", {kRateLater});
                return {};
            }
            Open("rate");
        } else if (method == "AppTryQuitShow") {
            // A repeated request while the question is up is swallowed: the one dialog gives one
            // answer.
            if (S().dialog == "quit") return {};
            if (!S().dialog.empty()) {
                // Behind another dialog the question can't be put, so the request is answered as
                // escaped.
                SendLater(S().extraProxy, "OnAppTryQuit", {int(EButtonResponse::_ESC)});
                return {};
            }
            Open("quit");
        }
        return {};
    }
};

// Takes plain digits only, no sign or spaces, and leaves out alone on failure. Nine digits at most
// keep std::stoi in range: 999999999 still fits a 32-bit int.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return true;
}

}  // namespace

void Register() {
    auto& b = java::Bridge::Get();
    b.RegisterClass(tarvix::kAdsClass, [](const java::Args& a) { return std::make_shared<AdsStandin>(a); });
    b.RegisterClass(tarvix::kExtraClass,
                    [](const java::Args& a) { return std::make_shared<ExtraStandin>(a); });
    // The hub takes two makers: the first gives the instance, the second the object that answers
    // static calls such as getInstance.
    b.RegisterClass(
        tarvix::kHubClass, [](const java::Args&) { return HubStatics::Hub(); },
        [](const java::Args&) { return std::make_shared<HubStatics>(); });
    services::ServicesHost() = {.refresh = &Refresh, .ensureOverlay = &EnsureOverlay, .back = &Back};
}

std::string CurrentDialog() {
    if (!S().dialog.empty()) return S().dialog;
    if (eng::App().gateShowing()) return "gate";
    return "";
}

bool Answer(const std::string& kind, const std::string& value) {
    if (kind == "gate") {
        if (!eng::App().gateShowing() || (value != "pass" && value != "fail")) return false;
        eng::App().GateAnswer(value == "pass");
        detail::OverlaySync();
        return true;
    }
    // Also turns away a second answer to a dialog that has just closed, so the game does not hear
    // twice.
    if (kind != S().dialog) return false;
    if (kind == "reward") {
        if (value != "finished" && value != "closed") return false;
        // Once TickReward has paid, "finished" only closes. "closed" pays nothing by itself.
        if (value == "finished" && !S().rewardPaid)
            Notify(kReward, "OnRewarded", {0, 0, true, S().rewardKey, S().rewardValue});
        Notify(kReward, "OnClosed", {0, 0});
        Close();
        return true;
    }
    if (kind == "rate") {
        int n = 0;
        if (!ParseInt(value, n) || n < 1) return false;
        // 1 to 98 is kept as the rating, 99 stores the time of the "later"; anything above stores
        // nothing, yet still closes the dialog and reaches the game.
        if (n < kRateLater)
            eng::Settings::Get().SetInt(kRateKey, n);
        else if (n == kRateLater)
            eng::Settings::Get().SetInt(kRateLaterKey, int(NowMinutes()));
        // Closed first, so no dialog counts as showing when the game gets the answer.
        Close();
        SendLater(S().extraProxy, "OnRateDialogResult", {n});
        return true;
    }
    if (kind == "quit") {
        if (value != "yes" && value != "no") return false;
        Close();
        SendLater(S().extraProxy, "OnAppTryQuit",
                  {int(value == "yes" ? EButtonResponse::_YES : EButtonResponse::_NO)});
        return true;
    }
    // Reached with an empty kind while nothing shows, which passes the comparison above.
    return false;
}

bool Back() {
    const std::string d = CurrentDialog();
    // Leaving after the reward was paid counts as watched to the end; before that it pays nothing.
    if (d == "reward") return Answer("reward", S().rewardPaid ? "finished" : "closed");
    if (d == "rate") return Answer("rate", std::to_string(kRateLater));
    if (d == "quit") return Answer("quit", "no");
    if (d == "gate") return Answer("gate", "fail");
    return false;
}

// Read from the settings on each call, so a change works at once. Values are held between 0 and a
// day: -5 gives 0, 100000 gives 86400.
float RewardPeriod() {
    int p = eng::Settings::Get().GetInt(kRewardPeriodKey, kRewardPeriodSeconds);
    return float(std::clamp(p, 0, 24 * 3600));
}

float RewardWait() { return Wait(); }

void TickPlay(float dt) {
    // Play time: frames run only while the game runs; the advertisement itself does not count.
    if (S().paused || S().dialog == "reward" || Wait() <= 0 || !(dt > 0)) return;
    // Kept to see whether this frame crosses a step of the stored value.
    float before = Wait();
    Wait() = std::max(0.0f, before - dt);
    // Writes the setting only when the rounded value changes, not every frame: 595.02 to 595.00
    // stays at 600 and writes nothing, 590.01 to 589.99 drops to 590 and is stored.
    if (std::ceil(before / kRewardWaitStep) != std::ceil(Wait() / kRewardWaitStep)) StoreWait(Wait());
}

float RewardElapsed() { return S().dialog == "reward" ? S().rewardElapsed : 0.0f; }

void detail::TickReward(float dt) {
    detail::State& s = S();
    if (s.dialog != "reward" || s.paused) return;
    // Runs in two stages: first up to kRewardSeconds, where the reward is paid once, then
    // kRewardDoneSeconds more with the finished card before it closes by itself.
    if (!s.rewardPaid) {
        s.rewardElapsed += dt;
        if (s.rewardElapsed >= kRewardSeconds) {
            // Cut back to the full length, so the countdown drawn from it ends at zero, not below.
            s.rewardElapsed = kRewardSeconds;
            s.rewardPaid = true;
            Notify(kReward, "OnRewarded", {0, 0, true, s.rewardKey, s.rewardValue});
        }
        return;
    }
    s.rewardDoneTime += dt;
    // rewardPaid is set by now, so this sends OnClosed without a second reward.
    if (s.rewardDoneTime >= kRewardDoneSeconds) Answer("reward", "finished");
}

void WaitIdle() { detail::TheWorker().WaitIdle(); }

void ResetForTests() {
    // Comes first, so no answer is still under way while the state and its proxies are cleared.
    WaitIdle();
    detail::State& s = S();
    s.dialog.clear();
    s.rewardKey.clear();
    s.rewardValue.clear();
    s.rewardElapsed = 0;
    s.rewardPaid = false;
    s.rewardDoneTime = 0;
    s.paused = false;
    s.rewardWait = 0;
    // Makes the next Wait() read the store again. The stored settings themselves are not touched,
    // so a test that needs a fresh wait or rating must clear those too.
    s.rewardWaitRead = false;
    s.adsProxy.reset();
    s.extraProxy.reset();
    for (auto& v : s.notifiers) v.clear();
}

}  // namespace standins
