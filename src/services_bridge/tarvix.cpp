// The services bridge: facades, the two services objects, the notifiers, the Java client that
// forwards every call by method name, and the main-thread queue for the library's answers.
#include "services_bridge/tarvix.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/app_services.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "services_bridge/overlay_hooks.h"

namespace java = eng::java;

// These are plain pointers that own nothing: g_ads and g_extra own the two services objects, and
// Ads::m_notifiers owns the notifiers that Starting creates. Null means not created yet, or reset.
Ads* TarvixAds::mi_tarvixAds = nullptr;
Extra* TarvixExtra::mi_tarvixExtra = nullptr;
NotifierBanner* NotifierBanner::mc_this = nullptr;
NotifierInterstitial* NotifierInterstitial::mc_this = nullptr;
NotifierReward* NotifierReward::mc_this = nullptr;

namespace {

// The services objects live for the whole run, outside any scene.
std::unique_ptr<Ads> g_ads;
std::unique_ptr<Extra> g_extra;
std::string g_culture;

// ---------------------------------------------------------------------------------------------
// Main-thread queue. The library answers on its own thread; each answer is queued here and the
// frame loop runs the queue (through Scene::Post) in arrival order. Answers that arrive while no
// scene runs, or whose scene went away before its next frame, wait for the next drain.
struct MainQueue {
    // Guards both items and generation; it is held only to touch them, not while an answer runs.
    std::mutex mu;
    std::deque<std::function<void()>> items;
    // Raised by ResetForTests, so that a drain in progress can tell that the queue was reset under
    // it.
    unsigned generation = 0;
};
MainQueue& Queue() {
    static MainQueue q;
    return q;
}

// Calls a Java method and turns a null object or an exception into false, with exceptions logged.
// `out` is written only on success, so a caller must check the result before reading it.
bool SafeCall(const std::shared_ptr<java::Object>& obj, const std::string& method, const java::Args& args,
              java::Value* out = nullptr) {
    if (!obj) return false;
    try {
        java::Value v = obj->Call(method, args);
        if (out) *out = std::move(v);
        return true;
    } catch (const std::exception& e) {
        eng::LogError(obj->className() + "." + method + " failed: " + e.what());
    } catch (...) {
        eng::LogError(obj->className() + "." + method + " failed");
    }
    return false;
}

int LanguageArg() { return tarvix::LanguageCode(eng::App().SystemLanguage()); }

}  // namespace

namespace tarvix {

// Queues the answer first, then asks the current scene for a drain. Three answers before the next
// frame ask for three drains; the first runs all three and the others find the queue empty.
void PostToMain(std::function<void()> fn) {
    MainQueue& q = Queue();
    {
        std::lock_guard<std::mutex> lock(q.mu);
        q.items.push_back(std::move(fn));
    }
    if (eng::Scene* s = eng::Scene::current()) s->Post([] { DrainMain(); });
}

// Runs answers until the queue is empty, including those that a running answer adds.
void DrainMain() {
    MainQueue& q = Queue();
    for (;;) {
        std::function<void()> fn;
        unsigned gen;
        {
            std::lock_guard<std::mutex> lock(q.mu);
            if (q.items.empty()) return;
            fn = std::move(q.items.front());
            q.items.pop_front();
            gen = q.generation;
        }
        // Runs without the lock: an answer may call PostToMain, which takes the same non-recursive
        // mutex and would otherwise deadlock.
        fn();
        std::lock_guard<std::mutex> lock(q.mu);
        if (gen != q.generation) return;  // reset from inside an answer
    }
}

size_t PendingMain() {
    std::lock_guard<std::mutex> lock(Queue().mu);
    return Queue().items.size();
}

// The text is part of a Java method name: f_Register appends it to "AddNotifier", so _REWARD gives
// "AddNotifier_REWARD". Changing a string here changes which method is called.
const char* UnitTypeName(EAdUnitType t) {
    switch (t) {
        case EAdUnitType::_BANNER:
            return "_BANNER";
        case EAdUnitType::_INTERSTITIAL:
            return "_INTERSTITIAL";
        case EAdUnitType::_REWARD:
            return "_REWARD";
    }
    return "";
}

// Gives "#RRGGBB" and drops alpha. Channels are cut, not rounded, and then clamped: 0.5 becomes
// 127 and prints as 7F, while 1.2 becomes 306 and prints as FF. The clamp also keeps each channel
// to two digits, so the text fits the eight bytes with its terminator.
std::string ColorText(eng::Color c) {
    auto channel = [](float v) {
        int i = int(v * 255.0f);
        return i < 0 ? 0 : (i > 255 ? 255 : i);
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
    return buf;
}

// The code is the position in the table, so adding or moving an entry changes the numbers sent to
// the library. "en-GB" is cut to "en" and gives 10; a language that is not listed gives 40, the
// table's length.
int LanguageCode(const std::string& lang) {
    // Alphabetical by the language's English name; anything else is "unknown" (the last code).
    static const char* const kCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",
                                         "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
                                         "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
                                         "ru", "sr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
    constexpr int n = int(sizeof kCodes / sizeof kCodes[0]);
    std::string two = lang.substr(0, 2);
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char& ch : two) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // Both written forms of Norwegian share the table's one entry, so "nb-NO" gives the code of
    // "no", 26.
    if (two == "nb" || two == "nn") two = "no";
    for (int i = 0; i < n; ++i)
        if (two == kCodes[i]) return i;
    return n;
}

// Each field comes from its environment variable when that is set, even to an empty text, and
// otherwise from the file in dataDir. With only the token in the environment, the file can still
// supply the account id. Fields found in neither place keep their defaults.
Account LoadAccount(const std::string& dataDir) {
    Account a;
    const char* id = std::getenv("TARVIX_ADS_ACCOUNT_ID");
    const char* token = std::getenv("TARVIX_ADS_TOKEN");
    if (id) a.accountId = id;
    if (token) a.token = token;
    if ((id && token) || dataDir.empty()) return a;
    const std::filesystem::path file = std::filesystem::path(dataDir) / "tarvix_ads.json";
    // The error-code form of exists does not throw when the file system reports an error; such a
    // file counts as absent.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return a;
    std::ifstream in(file);
    // With exceptions switched off, malformed text yields a discarded value, which the next check
    // catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        // The message names the file only: its contents are secret.
        eng::LogWarning("advertising account file " + file.string() + " cannot be read; using none");
        return a;
    }
    if (!id && j.contains("accountId") && j["accountId"].is_string()) a.accountId = j["accountId"];
    if (!token && j.contains("token") && j["token"].is_string()) a.token = j["token"];
    return a;
}

const std::string& CurrentCulture() { return g_culture; }
void SetCurrentCulture(const std::string& culture) { g_culture = culture; }

// Returns the bridge to its state before Init. The shared pointers are nulled before their owners
// are destroyed, so they never point at a dead object, and queued answers are dropped unrun.
void ResetForTests() {
    {
        std::lock_guard<std::mutex> lock(Queue().mu);
        Queue().items.clear();
        ++Queue().generation;
    }
    TarvixAds::mi_tarvixAds = nullptr;
    TarvixExtra::mi_tarvixExtra = nullptr;
    NotifierBanner::mc_this = nullptr;
    NotifierInterstitial::mc_this = nullptr;
    NotifierReward::mc_this = nullptr;
    g_ads.reset();
    g_extra.reset();
    g_culture.clear();
}

}  // namespace tarvix

// ---------------------------------------------------------------------------------------------
// The Java client layer.

namespace {

// Proxy of the advertising client interface: the library's "OnStarting".
class ClientProxy : public java::Proxy {
public:
    ClientProxy() : java::Proxy(tarvix::kClientInterface) {}
    // Called by the library, so it only queues work. The services object is looked up when the
    // queued call runs, and after a reset the answer is simply dropped. Other method names are
    // ignored.
    java::Value Invoke(const std::string& method, const java::Args&) override {
        if (method == "OnStarting")
            tarvix::PostToMain([] {
                if (TarvixAds::mi_tarvixAds && TarvixAds::mi_tarvixAds->mi_platform)
                    TarvixAds::mi_tarvixAds->mi_platform->f_OnStarting();
            });
        return {};
    }
};

// Proxy of the notifier interface for one ad-unit kind.
class NotifierProxy : public java::Proxy {
public:
    explicit NotifierProxy(EAdUnitType t) : java::Proxy(tarvix::kNotifierInterface), type_(t) {}
    java::Value Invoke(const std::string& method, const java::Args& args) override {
        // Copy what is needed now: the arguments belong to the library's thread.
        auto at = [&](size_t i) { return i < args.size() ? args[i] : java::Value{}; };
        int network = java::AsInt(at(0)), price = java::AsInt(at(1));
        EAdUnitType t = type_;
        if (method == "OnRewarded") {
            bool complete = java::AsBool(at(2));
            std::string key = java::AsString(at(3)), value = java::AsString(at(4));
            // The lambda keeps the unit type, not a notifier pointer, so the receiver is found
            // when the answer runs and may by then be gone.
            tarvix::PostToMain([=] {
                if (NotifierBase* n = find(t)) n->OnRewarded(network, price, complete, key, value);
            });
        } else if (method == "OnFailedToLoad") {
            std::string msg = java::AsString(at(2));
            tarvix::PostToMain([=] {
                if (NotifierBase* n = find(t)) n->OnFailedToLoad(network, price, msg);
            });
        } else if (method == "OnLoaded" || method == "OnShowing" || method == "OnClicked" ||
                   method == "OnClosed") {
            // These four answers carry the same two numbers, so they share one queued lambda that
            // picks the handler by its copy of the method name.
            tarvix::PostToMain([=, m = method] {
                NotifierBase* n = find(t);
                if (!n) return;
                if (m == "OnLoaded")
                    n->OnLoaded(network, price);
                else if (m == "OnShowing")
                    n->OnShowing(network, price);
                else if (m == "OnClicked")
                    n->OnClicked(network, price);
                else
                    n->OnClosed(network, price);
            });
        }
        return {};
    }

private:
    // Null when no notifier of that kind is registered; callers then drop the answer.
    static NotifierBase* find(EAdUnitType t) {
        switch (t) {
            case EAdUnitType::_BANNER:
                return NotifierBanner::mc_this;
            case EAdUnitType::_INTERSTITIAL:
                return NotifierInterstitial::mc_this;
            case EAdUnitType::_REWARD:
                return NotifierReward::mc_this;
        }
        return nullptr;
    }
    EAdUnitType type_;
};

// Proxy of the extras' client interface: the rate dialog's and the quit confirmation's answers.
class ExtraProxy : public java::Proxy {
public:
    ExtraProxy() : java::Proxy(tarvix::kExtraInterface) {}
    java::Value Invoke(const std::string& method, const java::Args& args) override {
        // Both answers carry one number, which reads as 0 when the library sends no arguments.
        int v = args.empty() ? 0 : java::AsInt(args[0]);
        if (method == "OnRateDialogResult")
            tarvix::PostToMain([v] {
                if (TarvixExtra::mi_tarvixExtra)
                    TarvixExtra::mi_tarvixExtra->mi_platform->f_OnRateDialogResult(v);
            });
        else if (method == "OnAppTryQuit")
            tarvix::PostToMain([v] {
                if (TarvixExtra::mi_tarvixExtra) TarvixExtra::mi_tarvixExtra->mi_platform->f_OnAppTryQuit(v);
            });
        return {};
    }
};

}  // namespace

// Creates the Java client once; a second call while one exists is refused with false. True does
// not promise a client: when the class is missing, m_client stays null and every later f_Call
// returns false.
bool PlatformAds::f_MakeClient(const java::Args& constructorArgs) {
    if (m_client) {
        eng::LogError("InitPlatform = ERROR");
        return false;
    }
    m_proxy = std::make_shared<ClientProxy>();
    java::Args args = constructorArgs;
    // Both inserts go to the front, so they end up in reverse order: the activity first, the proxy
    // second, then the caller's arguments. The Java constructor takes them by position.
    args.insert(args.begin(), java::Value{m_proxy});
    args.insert(args.begin(), java::Value{java::Bridge::Get().CurrentActivity()});
    m_client = java::Bridge::Get().New(tarvix::kAdsClass, args);
    if (!m_client)
        eng::LogWarning(std::string("services library class ") + tarvix::kAdsClass + " is not available");
    return true;
}

bool PlatformAds::f_Call(const std::string& method, const java::Args& args, java::Value* out) {
    return SafeCall(m_client, method, args, out);
}

// Takes the continuation out before calling it, so it runs at most once and may store a new one
// without having it wiped afterwards.
void PlatformAds::f_OnStarting() {
    dg_OnStarting k = std::move(m_onStarting);
    // Cleared explicitly, because moving from a function object need not leave it empty.
    m_onStarting = nullptr;
    if (k) k();
}

bool PlatformExtra::f_MakeClient() {
    if (m_client) {
        eng::LogError("InitPlatform = ERROR");
        return false;
    }
    // Kept in a member as well as passed to Java, so this object holds its own share of the proxy.
    m_proxy = std::make_shared<ExtraProxy>();
    m_client = java::Bridge::Get().New(
        tarvix::kExtraClass, {java::Value{java::Bridge::Get().CurrentActivity()}, java::Value{m_proxy}});
    if (!m_client)
        eng::LogWarning(std::string("services library class ") + tarvix::kExtraClass + " is not available");
    return true;
}

bool PlatformExtra::f_Call(const std::string& method, const java::Args& args, java::Value* out) {
    return SafeCall(m_client, method, args, out);
}

// Handles the rate dialog's answer by range. Values up to 98 send the analytics call, those from 4
// to 98 also open the store page, and larger ones do neither. The callback gets the value in all
// cases: 5 opens the store first, 2 and 99 do not.
void PlatformExtra::f_OnRateDialogResult(int _rateValue) {
    if (_rateValue <= 98) {
        f_Call("SendRateDialogAnalitics", {});
        if (_rateValue > 3) {
            // Without a services object the store address is built from the application's own
            // identifier.
            eng::App().OpenURL(TarvixAds::mi_tarvixAds ? TarvixAds::mi_tarvixAds->f_StoreURL()
                                                       : "market://details?id=" + eng::App().Identifier());
            services::HostRefresh();
        }
    }
    // Moved out first, so a callback that opens the dialog again keeps the callback it stores.
    dg_onRateDialog cb = std::move(mDel_onRateDialog);
    mDel_onRateDialog = nullptr;
    if (cb) cb(_rateValue);
}

// Only _YES quits; any other answer just writes a log line and the game goes on.
void PlatformExtra::f_OnAppTryQuit(int _response) {
    if (_response == int(EButtonResponse::_YES)) {
        f_Quit();
        return;
    }
    eng::LogError("pressed the button Continue");
}

void PlatformExtra::f_Quit() {
    // The library is told before the application is asked to quit, while its client can still be
    // called.
    if (TarvixAds::mi_tarvixAds) TarvixAds::mi_tarvixAds->AppQuit();
    eng::App().Quit(0);
}

// ---------------------------------------------------------------------------------------------
// Ad units.

java::Args AdUnitsData::ToArgs() const {
    // Ten values read by position: the app id, then low, medium and high for the banner, the
    // interstitial and the reward. The order must stay as the AddNetwork methods expect it.
    return {AppId(),           m_bannerLow,          m_bannerMedium,     m_bannerHigh,
            m_interstitialLow, m_interstitialMedium, m_interstitialHigh, m_rewardLow,
            m_rewardMedium,    m_rewardHigh};
}

// ---------------------------------------------------------------------------------------------
// Notifiers.

void NotifierBase::f_Register() {
    // Registration goes through the Java hub's single instance. If the hub cannot be had, the
    // method returns without a proxy and this notifier receives no library answers.
    auto statics = java::Bridge::Get().Static(tarvix::kHubClass);
    java::Value hub;
    if (!SafeCall(statics, "getInstance", {}, &hub)) return;
    // The result is a variant, so a value of another kind gives a null pointer here; an object
    // reference that is itself null is refused too.
    auto* obj = std::get_if<std::shared_ptr<java::Object>>(&hub);
    if (!obj || !*obj) return;
    m_proxy = std::make_shared<NotifierProxy>(m_type);
    SafeCall(*obj, std::string("AddNotifier") + tarvix::UnitTypeName(m_type), {java::Value{m_proxy}});
}

// Settles the pending request with the library's own key and value. Taking the callback here means
// that an OnClosed coming afterwards finds none, so a paid reward is not followed by a second,
// negative answer.
void NotifierReward::OnRewarded(int, int, bool _rewardedComplete, const std::string& _key,
                                const std::string& _value) {
    dg_OnRewardedNotifier cb = std::move(mDel_onRewardedNotifier);
    mDel_onRewardedNotifier = nullptr;
    m_key.clear();
    m_value.clear();
    if (cb) cb(_rewardedComplete, _key, _value);
}

// If the request is still open, the advertisement ended without a reward, and the callback gets
// false with the key and value remembered by RewardShowIgnore. After OnRewarded there is no
// callback left and nothing is reported.
void NotifierReward::OnClosed(int, int) {
    dg_OnRewardedNotifier cb = std::move(mDel_onRewardedNotifier);
    mDel_onRewardedNotifier = nullptr;
    // The request is emptied before the callback runs, so the callback may ask for another
    // advertisement without losing its data.
    std::string key = std::move(m_key), value = std::move(m_value);
    m_key.clear();
    m_value.clear();
    if (cb) cb(false, key, value);
}

// ---------------------------------------------------------------------------------------------
// The advertising services object.

Ads::Ads() : mi_platform(std::make_unique<PlatformAds>()) {}
Ads::~Ads() = default;

// Any non-empty package name is used here, while f_AppId wants at least six characters. A
// five-character name would be used for the store link but not sent as the app id.
std::string Ads::f_GooglePlayId() const {
    return m_GooglePlay_PackageName.empty() ? eng::App().Identifier() : m_GooglePlay_PackageName;
}

std::string Ads::f_AppId() const {
    switch (m_storeType) {
        case StoreType::Huawei:
            return m_Huawei_AppID;
        case StoreType::Apple:
            return m_Apple_AppID;
        case StoreType::GooglePlay:
            break;
    }
    return m_GooglePlay_PackageName.size() >= 6 ? m_GooglePlay_PackageName : eng::App().Identifier();
}

std::string Ads::f_StoreURL() const {
    if (m_storeType == StoreType::Huawei) return m_huaweiShareSite + "/marketshare/app/C" + m_Huawei_AppID;
    return "market://details?id=" + f_GooglePlayId();
}

// The constructor reads these by position, after the activity and the proxy that f_MakeClient puts
// in front. The account fields must be set before this call, as Init does.
void Ads::f_InitPlatform() {
    mi_platform->f_MakeClient({m_isClienIDUsing, m_isShowRequestPermissionPolicy, m_yourPolicyLink,
                               LanguageArg(), m_tarvixAdsAccountId, m_tarvixAdsToken, f_AppId(),
                               int(m_contentRating), m_isTesting, int(m_storeType)});
}

// Starts the library once: notifiers first, then the networks and display settings, then
// "Starting". Later calls return at once and their continuation is not kept.
void Ads::Starting(dg_OnStarting _continuation) {
    if (m_isStart) return;
    m_isStart = true;

    m_notifierName = "_TNotifier";
    m_notifiers.clear();
    auto banner = std::make_unique<NotifierBanner>();
    auto inter = std::make_unique<NotifierInterstitial>();
    auto reward = std::make_unique<NotifierReward>();
    // Read before the owners move into m_notifiers. Moving a unique_ptr does not move its object,
    // so these pointers stay valid, even when the vector grows.
    if (!NotifierBanner::mc_this) NotifierBanner::mc_this = banner.get();
    if (!NotifierInterstitial::mc_this) NotifierInterstitial::mc_this = inter.get();
    if (!NotifierReward::mc_this) NotifierReward::mc_this = reward.get();
    m_notifiers.push_back(std::move(banner));
    m_notifiers.push_back(std::move(inter));
    m_notifiers.push_back(std::move(reward));
    // Registered before "Starting", so the first advertisement answers already have a receiver.
    for (auto& n : m_notifiers) n->f_Register();

    PlatformAds& p = *mi_platform;
    p.f_Call("ScenarioInit", {m_bannerIsUse, m_interstitialIsUse, m_rewardIsUse});
    p.f_Call("SetNetworksParams", {m_isAdmob, m_isFacebook, m_isThirdVideo, m_isCrossPromotion, m_isExchange,
                                   m_isTarvixAdvertising, m_isHuAds, m_isAppLovin});
    p.f_Call("AddNetworkAdmob", m_units.m_admob.ToArgs());
    p.f_Call("AddNetworkFacebook", m_units.m_facebook.ToArgs());
    p.f_Call("AddNetworkThirdVideo", m_units.m_thirdVideo.ToArgs());
    p.f_Call("AddNetworkAppLovin", m_units.m_appLovin.ToArgs());
    if (eng::App().Platform() == eng::PlatformKind::Android)
        p.f_Call("AddNetworkHuAds", m_units.m_huAds.ToArgs());
    p.f_Call("CreateBannerXml", {m_bannerStartAwake, int(m_bannerGravity), m_bannerIsBackgraund,
                                 tarvix::ColorText(m_bannerBackgraungColor)});
    p.f_Call("InterstitialSetPeriodShow", {m_interstitialPeriodShow});
    // Stored before the call, ready for OnStarting. If the client is missing the continuation does
    // not run, and ExtraObject creates the extras on first use instead.
    p.m_onStarting = std::move(_continuation);
    p.f_Call("Starting", {});
}

void Ads::BannerSetBackground(bool _shown) { mi_platform->f_Call("BannerSetBackground", {_shown}); }

void Ads::RewardShow(bool _ignore, const std::string& _key, const std::string& _value) {
    // The failure is queued, not reported directly, so the caller gets its answer after this call
    // has returned, as with a real advertisement. OnClosed then passes on false.
    if (!mi_platform->f_Call("RewardShow", {_ignore, _key, _value})) {
        // Nothing will answer: pay nothing, so the game does not wait for an advertisement.
        tarvix::PostToMain([] {
            if (NotifierReward::mc_this) NotifierReward::mc_this->OnClosed(0, 0);
        });
    }
}

// Gives 0 when there is no client or the call fails, and raises a negative answer to 0, so callers
// never see a wait below zero.
float Ads::RewardWait() {
    java::Value v;
    if (!mi_platform || !mi_platform->m_client || !mi_platform->f_Call("RewardWaitSeconds", {}, &v)) return 0;
    return std::max(0.0f, java::AsFloat(v));
}

// Follows the same rules as RewardWait: 0 without an answer, and never negative.
float Ads::RewardPeriod() {
    java::Value v;
    if (!mi_platform || !mi_platform->m_client || !mi_platform->f_Call("RewardPeriodSeconds", {}, &v))
        return 0;
    return std::max(0.0f, java::AsFloat(v));
}

void Ads::ApplicationPause(bool _paused) { mi_platform->f_Call("ApplicationPause", {_paused}); }

void Ads::AppQuit() { mi_platform->f_Call("AppQuit", {}); }

// ---------------------------------------------------------------------------------------------
// The extra services object.

Extra::Extra() : mi_platform(std::make_unique<PlatformExtra>()) {}
Extra::~Extra() = default;

// A failed call gives 0, so callers cannot tell it from a stored value of 0.
int Extra::GetRateValue() {
    java::Value v;
    if (!mi_platform->f_Call("GetRateValue", {}, &v)) return 0;
    return java::AsInt(v);
}

void Extra::ShowRate(dg_onRateDialog _callback) {
    // Set before the call; f_OnRateDialogResult takes it out when the answer arrives. One callback
    // is held at a time.
    mi_platform->mDel_onRateDialog = std::move(_callback);
    mi_platform->f_Call("ShowRateDialog", {LanguageArg()});
}

void Extra::ShowSite() {
    std::string id =
        TarvixAds::mi_tarvixAds ? TarvixAds::mi_tarvixAds->f_GooglePlayId() : eng::App().Identifier();
    eng::App().OpenURL(m_urlYourSite + "/game/" + id);
    services::HostRefresh();
}

// When the confirmation cannot be shown, the game quits at once, since no answer would ever arrive
// to do it.
void Extra::AppTryQuit() {
    if (!mi_platform->f_Call("AppTryQuitShow", {LanguageArg()})) mi_platform->f_Quit();
}

// ---------------------------------------------------------------------------------------------
// Facades.

namespace {
// The folder that holds the settings file. An empty settings path gives an empty text, which makes
// LoadAccount skip its file.
std::string DataDir() {
    const std::string& p = eng::Settings::Get().path();
    return p.empty() ? std::string() : std::filesystem::path(p).parent_path().string();
}
}  // namespace

bool TarvixAds::Init() {
    // Each scene that starts the bridge gets the overlay that draws the library's dialogs.
    services::HostEnsureOverlay();
    // Placed after the overlay call, so a later scene still gets its overlay although the services
    // object exists already. False tells the caller that nothing was created.
    if (mi_tarvixAds) return false;
    eng::App().KeepScreenAwake(true);
    g_ads = std::make_unique<Ads>();
    Ads& a = *g_ads;
    tarvix::AuthorAds(a);
    // Written after AuthorAds, so the account fields end up with what LoadAccount returned.
    // f_InitPlatform comes last because it reads the finished settings.
    tarvix::Account acc = tarvix::LoadAccount(DataDir());
    a.m_tarvixAdsAccountId = acc.accountId;
    a.m_tarvixAdsToken = acc.token;
    mi_tarvixAds = &a;
    a.f_InitPlatform();
    eng::LogWarning("Create " + a.m_name + " ...");
    return true;
}

void TarvixAds::launching() {
    launching([] { Onlaunching(); });
}

// Creates the services object when needed, so the pointer is set before Starting is called. Only
// the first launch's continuation is kept.
void TarvixAds::launching(dg_OnStarting _onStarting) {
    if (!mi_tarvixAds) Init();
    mi_tarvixAds->Starting(std::move(_onStarting));
}

// Runs from the main queue some time after launching, possibly in another scene, so the overlay is
// asked for again.
void TarvixAds::Onlaunching() {
    services::HostEnsureOverlay();
    if (mi_tarvixAds) mi_tarvixAds->BannerSetBackground(false);
}

// True only for the call that creates the extras. The logo scene calls it from the library's
// answer, ExtraObject on first use, and whichever comes second finds the object there.
bool TarvixExtra::Init() {
    if (mi_tarvixExtra) return false;
    g_extra = std::make_unique<Extra>();
    tarvix::AuthorExtra(*g_extra);
    mi_tarvixExtra = g_extra.get();
    mi_tarvixExtra->mi_platform->f_MakeClient();
    eng::LogWarning("Create " + mi_tarvixExtra->m_name + " ...");
    return true;
}

namespace {
Extra& ExtraObject() {
    // The library's start makes the extras; until it has answered, the first caller does.
    if (!TarvixExtra::mi_tarvixExtra) TarvixExtra::Init();
    services::HostEnsureOverlay();
    return *TarvixExtra::mi_tarvixExtra;
}
}  // namespace

int TarvixExtra::GetRateValue() { return ExtraObject().GetRateValue(); }
void TarvixExtra::ShowRate(dg_onRateDialog _callback) { ExtraObject().ShowRate(std::move(_callback)); }
void TarvixExtra::ShowSite() { ExtraObject().ShowSite(); }
void TarvixExtra::AppTryQuit() { ExtraObject().AppTryQuit(); }

// Shows a rewarded advertisement and answers once through the callback. The request is stored on
// the reward notifier, and OnRewarded or OnClosed later takes it out. If the library was not
// started, the callback gets false from the main queue, not from within this call.
void TarvixSupport::RewardShowIgnore(RewardCallback _callback, const std::string& _key,
                                     const std::string& _value) {
    if (!TarvixAds::mi_tarvixAds) TarvixAds::Init();
    services::HostEnsureOverlay();
    NotifierReward* n = NotifierReward::mc_this;
    if (!n) {
        // The library was never started: nothing can show an advertisement.
        eng::LogWarning("rewarded advertisement asked for before the services library started");
        if (_callback)
            tarvix::PostToMain([cb = std::move(_callback), _key, _value] { cb(false, _key, _value); });
        return;
    }
    // All three are stored before RewardShow, because the failure path's OnClosed reads them too.
    n->mDel_onRewardedNotifier = std::move(_callback);
    n->m_key = _key;
    n->m_value = _value;
    TarvixAds::mi_tarvixAds->RewardShow(true, _key, _value);
}

// Unlike RewardShowIgnore, this does not create the services object; without one the wait is 0.
float TarvixSupport::RewardWait() {
    return TarvixAds::mi_tarvixAds ? TarvixAds::mi_tarvixAds->RewardWait() : 0.0f;
}
float TarvixSupport::RewardPeriod() {
    return TarvixAds::mi_tarvixAds ? TarvixAds::mi_tarvixAds->RewardPeriod() : 0.0f;
}

// An open dialog gets the back key first; only when the host reports nothing showing does the key
// lead to the quit confirmation.
void OnBackKey() {
    if (services::HostBack()) return;
    TarvixExtra::AppTryQuit();
}

// Passed on only if the services object exists; a pause alone does not create it.
void OnApplicationPause(bool _paused) {
    if (TarvixAds::mi_tarvixAds) TarvixAds::mi_tarvixAds->ApplicationPause(_paused);
}
