// The game's calls into the maker's services library: rewarded advertisements, the rate
// dialog, the developer's page and the quit confirmation, reached through the Java bridge.
//
// Three static facades (TarvixAds, TarvixExtra, TarvixSupport) sit over two services objects
// that are made once per run and outlive scene loads. Every answer of the library arrives on a
// thread of its own and is handed to the frame loop (Scene::Post) before any game code runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/java_bridge.h"
#include "platform/math.h"

// Callbacks the game hands to the bridge.
using dg_OnRewardedNotifier = std::function<void(bool _isFinish, std::string _key, std::string _value)>;
using dg_onRateDialog = std::function<void(int _rateValue)>;
using dg_OnStarting = std::function<void()>;

enum class StoreType { GooglePlay = 0, Huawei = 1, Apple = 2 };
enum class ContentRating { Children = 0, Teen = 1, Adult = 2 };
enum class BannerGravity { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };
enum class EButtonResponse { _YES = 0, _NO = 1, _LAITER = 2, _ESC = 3 };
enum class EAdUnitType { _BANNER = 0, _INTERSTITIAL = 1, _REWARD = 2 };

namespace tarvix {
// Java class and interface names of the library.
inline constexpr const char* kAdsClass = "com.tarvixads.tarvixplugin.TarvixAds";
inline constexpr const char* kExtraClass = "com.tarvix.extras.TarvixExtra";
inline constexpr const char* kHubClass = "com.tarvixads.tarvixplugin.core.NotifierAdUnitType";
inline constexpr const char* kClientInterface = "com.tarvixads.tarvixplugin.core.IOnClient";
inline constexpr const char* kNotifierInterface = "com.tarvixads.tarvixplugin.core.IOnNotifier";
inline constexpr const char* kExtraInterface = "com.tarvix.extras.IOnExtraClient";

const char* UnitTypeName(EAdUnitType t);  // "_BANNER", "_INTERSTITIAL", "_REWARD"

// "#RRGGBB" from a colour: each channel times 255, truncated; alpha is not written.
std::string ColorText(eng::Color c);

// The account with which the library identifies the game. Never built into the code: read from
// the environment (TARVIX_ADS_ACCOUNT_ID, TARVIX_ADS_TOKEN) or else from tarvix_ads.json in the
// given folder ({"accountId": "...", "token": "..."}); empty when neither has it. Never logged.
struct Account {
    std::string accountId, token;
};
Account LoadAccount(const std::string& dataDir);

// The platform's number for a system language ("en", "de-AT", ...); unknown languages get the last.
int LanguageCode(const std::string& lang);

// The culture set once the library has started ("en-GB"); empty before.
const std::string& CurrentCulture();
void SetCurrentCulture(const std::string& culture);

// The main-thread queue: the library's answers, queued from its thread and run on the frame loop
// (through Scene::Post) in arrival order. PostToMain is safe from any thread.
void PostToMain(std::function<void()> fn);
void DrainMain();
size_t PendingMain();

// Forgets both services objects, every pending callback and queued answer (tests; a fresh run).
void ResetForTests();
}  // namespace tarvix

// Ad-unit ids of one network: an application id and nine unit ids.
struct AdUnitsData {
    virtual ~AdUnitsData() = default;
    virtual std::string AppId() const = 0;
    std::string m_bannerLow, m_bannerMedium, m_bannerHigh;
    std::string m_interstitialLow, m_interstitialMedium, m_interstitialHigh;
    std::string m_rewardLow, m_rewardMedium, m_rewardHigh;
    // Application id followed by the nine unit ids, as the network calls take them.
    eng::java::Args ToArgs() const;
};
struct AdUnitsDataFull : AdUnitsData {
    std::string m_AppId;
    std::string AppId() const override { return m_AppId; }
};
struct AdUnitsDataShort : AdUnitsData {
    std::string AppId() const override { return ""; }
};

// The ad-unit table of the advertising services object.
struct AdUnits {
    AdUnitsDataFull m_admob;
    AdUnitsDataShort m_facebook;
    AdUnitsDataFull m_thirdVideo;
    AdUnitsDataShort m_appLovin;
    AdUnitsDataShort m_huAds;
};

class Ads;
class Extra;

// The platform layer of the advertising object: the client that forwards every call to the
// library's Java object by method name, and the proxy through which the library answers.
class PlatformAds {
public:
    std::shared_ptr<eng::java::Object> m_client;
    std::shared_ptr<eng::java::Proxy> m_proxy;
    dg_OnStarting m_onStarting;  // runs once when the library answers OnStarting
    // Makes the client (activity and proxy first, then the given arguments); refused when it exists.
    bool f_MakeClient(const eng::java::Args& constructorArgs);
    // False when there is no client or the call failed (the failure is logged).
    bool f_Call(const std::string& method, const eng::java::Args& args, eng::java::Value* out = nullptr);
    void f_OnStarting();
};

// The platform layer of the extra object; keeps the pending rate-dialog callback.
class PlatformExtra {
public:
    std::shared_ptr<eng::java::Object> m_client;
    std::shared_ptr<eng::java::Proxy> m_proxy;
    dg_onRateDialog mDel_onRateDialog;
    bool f_MakeClient();
    bool f_Call(const std::string& method, const eng::java::Args& args, eng::java::Value* out = nullptr);
    void f_OnRateDialogResult(int _rateValue);
    void f_OnAppTryQuit(int _response);
    void f_Quit();  // the advertising library's AppQuit, then the application quits
};

// A notifier of one ad-unit kind; the first made of each kind is its single instance.
class NotifierBase {
public:
    explicit NotifierBase(EAdUnitType type) : m_type(type) {}
    virtual ~NotifierBase() = default;
    EAdUnitType m_type;
    std::shared_ptr<eng::java::Proxy> m_proxy;
    // Registers a proxy of the notifier interface with the library's hub ("AddNotifier" + kind).
    void f_Register();
    // Library events, on the frame loop.
    virtual void OnLoaded(int, int) {}
    virtual void OnFailedToLoad(int, int, const std::string&) {}
    virtual void OnShowing(int, int) {}
    virtual void OnClicked(int, int) {}
    virtual void OnClosed(int, int) {}
    virtual void OnRewarded(int, int, bool, const std::string&, const std::string&) {}
};
class NotifierBanner : public NotifierBase {
public:
    NotifierBanner() : NotifierBase(EAdUnitType::_BANNER) {}
    static NotifierBanner* mc_this;
};
class NotifierInterstitial : public NotifierBase {
public:
    NotifierInterstitial() : NotifierBase(EAdUnitType::_INTERSTITIAL) {}
    static NotifierInterstitial* mc_this;
};
class NotifierReward : public NotifierBase {
public:
    NotifierReward() : NotifierBase(EAdUnitType::_REWARD) {}
    static NotifierReward* mc_this;
    dg_OnRewardedNotifier mDel_onRewardedNotifier;
    std::string m_key, m_value;
    void OnClosed(int _network, int _price) override;
    void OnRewarded(int _network, int _price, bool _rewardedComplete, const std::string& _key,
                    const std::string& _value) override;
};

// The settings component of the advertising services object ("_TarvixAds").
class Ads {
public:
    std::string m_name = "_TarvixAds";
    StoreType m_storeType = StoreType::GooglePlay;
    std::string m_GooglePlay_PackageName, m_Huawei_AppID, m_Apple_AppID;
    std::string m_huaweiShareSite;  // the store's address that the app-sharing path goes below
    std::string m_tarvixAdsAccountId, m_tarvixAdsToken;  // never shown or logged
    bool m_isTesting = false;
    ContentRating m_contentRating = ContentRating::Children;
    bool m_isClienIDUsing = false;
    bool m_isShowRequestPermissionPolicy = false;
    std::string m_yourPolicyLink;
    bool m_isAdmob = false, m_isFacebook = false, m_isThirdVideo = false, m_isTarvixAdvertising = false,
         m_isCrossPromotion = false, m_isExchange = false, m_isHuAds = false, m_isAppLovin = false;
    bool m_bannerIsUse = false, m_bannerStartAwake = false, m_bannerIsBackgraund = false;
    eng::Color m_bannerBackgraungColor{1, 1, 1, 1};
    BannerGravity m_bannerGravity = BannerGravity::Bottom;
    bool m_interstitialIsUse = false;
    int m_interstitialPeriodShow = 0;
    bool m_rewardIsUse = true;
    bool m_isStart = false;
    std::unique_ptr<PlatformAds> mi_platform;
    AdUnits m_units;

    // The child "_TNotifier" and its three notifiers, made when the library starts.
    std::string m_notifierName;
    std::vector<std::unique_ptr<NotifierBase>> m_notifiers;

    Ads();
    ~Ads();
    // The application id the library is given (see the store type).
    std::string f_AppId() const;
    // The Google Play id: the package name, or the application's identifier when that is empty.
    std::string f_GooglePlayId() const;
    // The game's page in its store (opened after a good rating).
    std::string f_StoreURL() const;
    void f_InitPlatform();
    void Starting(dg_OnStarting _continuation);
    void BannerSetBackground(bool _shown);
    void RewardShow(bool _ignore, const std::string& _key, const std::string& _value);
    float RewardWait();
    float RewardPeriod();
    void ApplicationPause(bool _paused);
    void AppQuit();
};

// The settings component of the extra services object ("_TarvixExtra").
class Extra {
public:
    std::string m_name = "_TarvixExtra";
    std::string m_urlYourSite;
    std::string m_developerName;
    std::unique_ptr<PlatformExtra> mi_platform;

    Extra();
    ~Extra();
    int GetRateValue();
    void ShowRate(dg_onRateDialog _callback);
    void ShowSite();
    void AppTryQuit();
};

namespace tarvix {
// The authored values of the two services objects (tarvix_objects.cpp).
void AuthorAds(Ads& a);
void AuthorExtra(Extra& e);
}  // namespace tarvix

class TarvixAds {
public:
    static Ads* mi_tarvixAds;
    static bool Init();
    static void launching();
    static void launching(dg_OnStarting _onStarting);
    static void Onlaunching();
};

class TarvixExtra {
public:
    static Extra* mi_tarvixExtra;
    static bool Init();
    // The extra services, made on first use when the library's start has not made them yet.
    static int GetRateValue();
    static void ShowRate(dg_onRateDialog _callback);
    static void ShowSite();
    static void AppTryQuit();
};

class TarvixSupport {
public:
    using RewardCallback = dg_OnRewardedNotifier;
    static void RewardShowIgnore(RewardCallback _callback, const std::string& _key,
                                 const std::string& _value);
    // Seconds until a rewarded advertisement can be had again (0: one is to be had, or the library
    // does not say), and the whole wait after one; for the coin panel's clock.
    static float RewardWait();
    static float RewardPeriod();
    // The same extra operations, for callers that reach everything through TarvixSupport.
    static int GetRateValue() { return TarvixExtra::GetRateValue(); }
    static void ShowRate(dg_onRateDialog _callback) { TarvixExtra::ShowRate(std::move(_callback)); }
    static void ShowSite() { TarvixExtra::ShowSite(); }
    static void AppTryQuit() { TarvixExtra::AppTryQuit(); }
};

// The back key (Escape on the desktop): asks for the quit confirmation.
void OnBackKey();
// The application was paused or resumed: forwarded to the advertising library.
void OnApplicationPause(bool _paused);
