// The services bridge's Java client: which library methods it calls, with what, in what order,
// and what it does with the library's answers. A recording fake library stands in for the
// maker's classes and answers on a thread of its own, as the real one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/app_services.h"
#include "platform/java_bridge.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/tarvix.h"
#include "support/harness.h"

namespace java = eng::java;

namespace {

// Swaps the Java classes behind the bridge for FakeObject, whose constructor and calls append to
// one FakeLibrary reached through g_lib, and compares that record with the expected calls. Proxies
// caught on the way in are the route back: a test invokes one from a joined thread, which queues
// the answer, and a scene step then runs it. The client keeps its state in statics, so the fixture
// resets it around each test. Tests that need a started library go through Start first, because
// the proxies exist only once the client has been made.
struct Call {
    std::string cls, method;
    java::Args args;
};

// The fake library: records every call, answers "Starting" and the dialogs from another thread.
struct FakeLibrary {
    // One list for all classes, in call order and with constructors as "<init>", so a test can
    // check the order across the ads class and the hub.
    std::vector<Call> calls;
    // Null until FakeObject's constructor has seen the matching class being made.
    std::shared_ptr<java::Proxy> adsProxy, extraProxy;
    // Keyed by what follows "AddNotifier" in the method name, underscore included, for example
    // "_REWARD".
    std::vector<std::pair<std::string, std::shared_ptr<java::Proxy>>> notifiers;
    int rateValue = 0;
    bool quitShowThrows = false;

    std::vector<std::string> Methods(const std::string& cls = "") const {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (cls.empty() || c.cls == cls) out.push_back(c.method);
        return out;
    }
    // Gives the first call of that name, or null. The pointer goes into calls, so it holds only
    // until the next call is recorded or the list is cleared.
    const Call* Find(const std::string& method) const {
        for (auto& c : calls)
            if (c.method == method) return &c;
        return nullptr;
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (auto& c : calls) n += c.method == method;
        return n;
    }
    // Invokes a proxy from a thread of its own and waits for it to have been delivered.
    static void FromLibraryThread(std::shared_ptr<java::Proxy> p, std::string method, java::Args args) {
        // The lambda borrows the parameters by reference, so the join has to stay: a detached
        // thread could outlive them. It also lets the test read results afterwards without a lock.
        std::thread([&] { p->Invoke(method, args); }).join();
    }
};

// The factories registered with the bridge make FakeObjects that have no other way to the running
// test's library. It is set in SetUp and null after TearDown, so no FakeObject may be called
// outside that span.
FakeLibrary* g_lib = nullptr;

// Plays the ads class, the extras class and the hub alike; only the stored class name tells them
// apart in the record.
class FakeObject : public java::Object {
public:
    FakeObject(std::string cls, java::Args ctor) : cls_(std::move(cls)) {
        // Hub objects are made with empty Args and so leave no "<init>" in the record. With two or
        // more arguments the second must be a proxy, or std::get throws.
        if (ctor.size() > 1) {
            g_lib->calls.push_back({cls_, "<init>", ctor});
            auto p = std::get<std::shared_ptr<java::Proxy>>(ctor[1]);
            (cls_ == tarvix::kAdsClass ? g_lib->adsProxy : g_lib->extraProxy) = p;
        }
    }
    std::string className() const override { return cls_; }
    // Records the call before looking at it, so a call that ends in an exception is still found
    // afterwards. Methods without a branch here answer with an empty Value.
    java::Value Call(const std::string& method, const java::Args& args) override {
        g_lib->calls.push_back({cls_, method, args});
        // Makes a new object each time, and the "#instance" suffix keeps calls on the instance
        // apart from calls on the hub class itself.
        if (method == "getInstance")
            return java::Value{std::shared_ptr<java::Object>(
                std::make_shared<FakeObject>(std::string(tarvix::kHubClass) + "#instance", java::Args{}))};
        // rfind from position 0 matches a prefix only. "AddNotifier" is 11 characters long, so
        // "AddNotifier_REWARD" is stored under "_REWARD".
        if (method.rfind("AddNotifier", 0) == 0)
            g_lib->notifiers.push_back({method.substr(11), std::get<std::shared_ptr<java::Proxy>>(args[0])});
        if (method == "GetRateValue") return java::Value{g_lib->rateValue};
        if (method == "AppTryQuitShow" && g_lib->quitShowThrows) throw std::runtime_error("no window");
        return {};
    }

private:
    std::string cls_;
};

// The application side: what was opened and whether the game quit.
struct TestApp : eng::AppServices {
    eng::PlatformKind kind = eng::PlatformKind::Desktop;
    std::vector<std::string> asked;
    void OpenURL(const std::string& url) override { asked.push_back(url); }
    std::string SystemLanguage() const override { return "en"; }
    // Differs from the authored package name town.carcare.game, so a result shows which of the two
    // ids was used.
    std::string Identifier() const override { return "town.carcare.test"; }
    eng::PlatformKind Platform() const override { return kind; }
};

class TarvixClient : public ::testing::Test {
protected:
    void SetUp() override {
        tarvix::ResetForTests();
        standins::ResetForTests();
        g_lib = &lib;
        auto& b = java::Bridge::Get();
        b.UnregisterAll();
        // cls is captured by value because the factory runs long after the loop variable is gone.
        for (const char* cls : {tarvix::kAdsClass, tarvix::kExtraClass})
            b.RegisterClass(cls, [cls](const java::Args& a) { return std::make_shared<FakeObject>(cls, a); });
        b.RegisterClass(tarvix::kHubClass, {}, [](const java::Args&) {
            return std::make_shared<FakeObject>(tarvix::kHubClass, java::Args{});
        });
        eng::SetApp(&app);
        eng::Settings::Get().OpenInMemory();
        // The environment overrides the account file, so variables set on the machine would
        // otherwise change what the tests see.
        unsetenv("TARVIX_ADS_ACCOUNT_ID");
        unsetenv("TARVIX_ADS_TOKEN");
    }
    // Runs before the members are destroyed, so the global pointers to app and lib are dropped
    // while both still exist. g_lib goes last, after the steps that may still reach a FakeObject.
    void TearDown() override {
        tarvix::ResetForTests();
        eng::SetApp(nullptr);
        java::Bridge::Get().UnregisterAll();
        g_lib = nullptr;
    }
    // Starts the library the way the logo scene does and lets its answer arrive.
    void Start() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(TarvixAds::Init());
        TarvixAds::launching();
        // This only queues the answer; the Step after it runs it. It needs the proxy that Init
        // handed to the library.
        FakeLibrary::FromLibraryThread(lib.adsProxy, "OnStarting", {});
        mini.Step();
    }
    std::shared_ptr<java::Proxy> Notifier(const std::string& kind) {
        for (auto& [k, p] : lib.notifiers)
            if (k == kind) return p;
        return nullptr;
    }

    FakeLibrary lib;
    TestApp app;
    // Its constructor makes the scene current, so there is already a frame loop to step when SetUp
    // begins.
    test::MiniScene mini;
};

TEST_F(TarvixClient, StartUpMakesTheClientAndCallsTheLibraryInOrder) {
    for (auto kind : {eng::PlatformKind::Desktop, eng::PlatformKind::Android}) {
        SCOPED_TRACE(kind == eng::PlatformKind::Android ? "android" : "desktop");
        // Init answers true only for the first client, so the second platform needs the statics
        // cleared.
        tarvix::ResetForTests();
        // Assigned in place, so g_lib goes on pointing at the right object.
        lib = FakeLibrary{};
        app.kind = kind;
        ASSERT_TRUE(TarvixAds::Init());
        EXPECT_TRUE(app.awake);

        // Constructor: activity, proxy, then the authored settings in their fixed order.
        ASSERT_EQ(lib.calls.size(), 1u);
        // Refers into lib.calls, which launching() makes grow, so the arguments are checked before
        // that call.
        const java::Args& a = lib.calls[0].args;
        ASSERT_EQ(a.size(), 12u);
        EXPECT_TRUE(std::holds_alternative<std::shared_ptr<java::Object>>(a[0]));
        EXPECT_EQ(lib.adsProxy->interfaceName(), "com.tarvixads.tarvixplugin.core.IOnClient");
        EXPECT_EQ(java::AsInt(a[5]), tarvix::LanguageCode("en"));
        EXPECT_EQ(java::AsString(a[8]), "town.carcare.game");  // the authored package name
        EXPECT_EQ(java::AsInt(a[9]), int(ContentRating::Children));
        EXPECT_EQ(java::AsInt(a[11]), int(StoreType::GooglePlay));

        TarvixAds::launching();
        // The hub instance is fetched again before each notifier, and the whole list is compared,
        // so moving or adding any one call fails the test.
        std::vector<std::string> want = {"<init>",
                                         "getInstance",
                                         "AddNotifier_BANNER",
                                         "getInstance",
                                         "AddNotifier_INTERSTITIAL",
                                         "getInstance",
                                         "AddNotifier_REWARD",
                                         "ScenarioInit",
                                         "SetNetworksParams",
                                         "AddNetworkAdmob",
                                         "AddNetworkFacebook",
                                         "AddNetworkThirdVideo",
                                         "AddNetworkAppLovin"};
        // The Huawei network comes after AppLovin and before the banner set-up, hence the push
        // between the two parts of the list.
        if (kind == eng::PlatformKind::Android) want.push_back("AddNetworkHuAds");
        for (const char* m : {"CreateBannerXml", "InterstitialSetPeriodShow", "Starting"}) want.push_back(m);
        EXPECT_EQ(lib.Methods(), want);

        const Call* nets = lib.Find("SetNetworksParams");
        ASSERT_EQ(nets->args.size(), 8u);
        // AdMob, Facebook, video, cross promotion, exchange, the maker's own, Huawei Ads, AppLovin.
        std::vector<bool> flags;
        // Only the sixth flag is on, yet the AddNetwork calls for AdMob, Facebook and AppLovin are
        // still expected above: a false flag does not leave out the call.
        for (auto& v : nets->args) flags.push_back(java::AsBool(v));
        EXPECT_EQ(flags, (std::vector<bool>{false, false, false, false, false, true, false, false}));
        EXPECT_EQ(lib.Find("ScenarioInit")->args, (java::Args{false, false, true}));
        EXPECT_EQ(lib.Find("AddNetworkAdmob")->args.size(), 10u);
        EXPECT_EQ(lib.Find("CreateBannerXml")->args, (java::Args{false, 1, false, std::string("#FFFFFF")}));
    }
}

TEST_F(TarvixClient, StartingRunsItsContinuationOnceOnTheFrameLoop) {
    ASSERT_TRUE(TarvixAds::Init());
    int runs = 0;
    // The first continuation adds 1 and the second 100, so a wrongly kept second one would show in
    // the total.
    TarvixAds::launching([&] { ++runs; });
    TarvixAds::launching([&] { runs += 100; });  // started once: ignored
    EXPECT_EQ(lib.Count("Starting"), 1);

    FakeLibrary::FromLibraryThread(lib.adsProxy, "OnStarting", {});
    EXPECT_EQ(runs, 0) << "an answer must wait for the frame loop";
    mini.Step();
    EXPECT_EQ(runs, 1);
    // A repeated OnStarting must find no continuation left, so runs stays at 1.
    FakeLibrary::FromLibraryThread(lib.adsProxy, "OnStarting", {});
    mini.Step();
    EXPECT_EQ(runs, 1);
}

TEST_F(TarvixClient, InitAnswersTrueOnceThenOnlyTheBannerCallFollows) {
    EXPECT_TRUE(TarvixAds::Init());
    Ads* first = TarvixAds::mi_tarvixAds;
    EXPECT_FALSE(TarvixAds::Init());
    EXPECT_EQ(TarvixAds::mi_tarvixAds, first);
    EXPECT_EQ(lib.Count("<init>"), 1);
    // Start-up code that gets false from Init goes on with this call, which sends the banner
    // background to the client already there.
    TarvixAds::Onlaunching();
    ASSERT_NE(lib.Find("BannerSetBackground"), nullptr);
    EXPECT_EQ(lib.Find("BannerSetBackground")->args, (java::Args{false}));
}

TEST_F(TarvixClient, PauseAndResumeAreForwarded) {
    OnApplicationPause(true);  // before the library exists: nothing to tell
    ASSERT_TRUE(TarvixAds::Init());
    OnApplicationPause(true);
    OnApplicationPause(false);
    // The pause sent before Init must not be stored and replayed later; that would put a third
    // entry here.
    std::vector<java::Args> got;
    for (auto& c : lib.calls)
        if (c.method == "ApplicationPause") got.push_back(c.args);
    EXPECT_EQ(got, (std::vector<java::Args>{{true}, {false}}));
}

TEST_F(TarvixClient, ASecondClientIsRefusedWithAnError) {
    ASSERT_TRUE(TarvixAds::Init());
    testing::internal::CaptureStderr();
    // Calls the platform set-up directly, past Init's own check, so the refusal tested here is the
    // one inside f_InitPlatform. It logs and constructs nothing.
    TarvixAds::mi_tarvixAds->f_InitPlatform();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[error] InitPlatform = ERROR"), std::string::npos) << err;
    EXPECT_EQ(lib.Count("<init>"), 1);
}

// The package name counts only for Google Play and only from 6 characters up: "abcdef" is taken,
// while "abcde" falls back to the app's Identifier. The other two stores use their own id fields
// whatever the package says.
TEST_F(TarvixClient, ApplicationIdFollowsTheStore) {
    struct Case {
        StoreType store;
        std::string package, want;
    } cases[] = {
        {StoreType::GooglePlay, "town.carcare.game", "town.carcare.game"},
        {StoreType::GooglePlay, "abcdef", "abcdef"},
        {StoreType::GooglePlay, "abcde", "town.carcare.test"},  // shorter than 6: the app's own id
        {StoreType::GooglePlay, "", "town.carcare.test"},
        {StoreType::Huawei, "town.carcare.game", "hw-123"},
        {StoreType::Apple, "town.carcare.game", "ap-456"},
    };
    Ads a;
    a.m_Huawei_AppID = "hw-123";
    a.m_Apple_AppID = "ap-456";
    for (auto& c : cases) {
        a.m_storeType = c.store;
        a.m_GooglePlay_PackageName = c.package;
        EXPECT_EQ(a.f_AppId(), c.want) << c.package;
    }
}

TEST_F(TarvixClient, BannerColourIsWrittenAsUpperCaseHexWithoutAlpha) {
    EXPECT_EQ(tarvix::ColorText({1, 1, 1, 1}), "#FFFFFF");
    // 0.5 * 255 = 127.5 gives 7F where rounding would give 80, and 0.999 * 255 = 254.7 gives FE.
    // The alpha of 0.2 leaves no trace.
    EXPECT_EQ(tarvix::ColorText({0.5f, 0.999f, 0.0f, 0.2f}), "#7FFE00");  // truncated, not rounded
    // 0.04 * 255 = 10.2 becomes 10, written with a leading zero as 0A; each channel must take two
    // digits.
    EXPECT_EQ(tarvix::ColorText({0.04f, 0.7f, 0.1f, 0}), "#0AB219");
}

TEST_F(TarvixClient, RewardCallbackRunsOnceWithWhetherItWasWatched) {
    Start();
    std::vector<std::tuple<bool, std::string, std::string>> got;
    auto cb = [&](bool fin, std::string k, std::string v) { got.emplace_back(fin, k, v); };

    TarvixSupport::RewardShowIgnore(cb, "k1", "v1");
    // back() works because RewardShow is the last library call the request makes.
    EXPECT_EQ(lib.calls.back().method, "RewardShow");
    EXPECT_EQ(lib.calls.back().args, (java::Args{true, std::string("k1"), std::string("v1")}));
    auto reward = Notifier("_REWARD");
    ASSERT_TRUE(reward);
    FakeLibrary::FromLibraryThread(reward, "OnRewarded", {3, 1, true, std::string("k1"), std::string("v1")});
    // The library reports the closing after the reward as well. The reward has already used up the
    // callback, so got holds one entry, not two.
    FakeLibrary::FromLibraryThread(reward, "OnClosed", {3, 1});
    EXPECT_TRUE(got.empty());
    mini.Step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_tuple(true, std::string("k1"), std::string("v1")));
    EXPECT_TRUE(NotifierReward::mc_this->m_key.empty());

    // Closed before the end: false with the stored key and value.
    got.clear();
    TarvixSupport::RewardShowIgnore(cb, "k2", "v2");
    // OnClosed carries no key or value, so the ones reported below come from what the request
    // stored.
    FakeLibrary::FromLibraryThread(reward, "OnClosed", {0, 0});
    mini.Step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_tuple(false, std::string("k2"), std::string("v2")));

    // A new request replaces the pending one: only the newest callback hears.
    int old = 0, fresh = 0;
    TarvixSupport::RewardShowIgnore([&](bool, std::string, std::string) { ++old; }, "", "");
    // Adds 10 for a finished video and 1 for an unfinished one, so the total of 10 proves both a
    // single call and a true flag.
    TarvixSupport::RewardShowIgnore([&](bool f, std::string, std::string) { fresh += f ? 10 : 1; }, "", "");
    FakeLibrary::FromLibraryThread(reward, "OnRewarded", {0, 0, true, std::string(), std::string()});
    mini.Step();
    EXPECT_EQ(old, 0);
    EXPECT_EQ(fresh, 10);
}

TEST_F(TarvixClient, RewardWithoutALibraryPaysNothingButStillAnswers) {
    java::Bridge::Get().UnregisterAll();  // no library at all
    int calls = 0;
    // Starts as true, so the false checked below can only have come from the callback.
    bool finished = true;
    TarvixAds::Init();
    TarvixAds::launching();
    TarvixSupport::RewardShowIgnore([&](bool f, std::string, std::string) { ++calls, finished = f; }, "", "");
    mini.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(finished);
}

// The values sit on the borders: the store page opens from 4 but not at 3, the report is sent up
// to 98, and from 99 on neither happens. The caller's callback hears the value in every case.
TEST_F(TarvixClient, RateAnswerDecidesReportAndStorePage) {
    struct Case {
        int value;
        bool reports, opens;
    } cases[] = {{1, true, false}, {3, true, false},   {4, true, true},
                 {98, true, true}, {99, false, false}, {250, false, false}};
    Start();
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Only the records are emptied between rounds; the started client and the proxies in lib
        // stay.
        lib.calls.clear();
        app.asked.clear();
        // -1 is none of the table's values, so an unheard answer cannot pass for a heard one.
        int heard = -1, times = 0;
        TarvixExtra::ShowRate([&](int v) { heard = v, ++times; });
        ASSERT_NE(lib.Find("ShowRateDialog"), nullptr);
        EXPECT_EQ(lib.Find("ShowRateDialog")->args, (java::Args{tarvix::LanguageCode("en")}));
        FakeLibrary::FromLibraryThread(lib.extraProxy, "OnRateDialogResult", {c.value});
        EXPECT_EQ(times, 0);
        mini.Step();
        EXPECT_EQ(lib.Count("SendRateDialogAnalitics"), c.reports ? 1 : 0);
        if (c.opens) {
            ASSERT_EQ(app.asked.size(), 1u);
            EXPECT_EQ(app.asked[0], "market://details?id=town.carcare.game");
        } else {
            EXPECT_TRUE(app.asked.empty());
        }
        EXPECT_EQ(heard, c.value);
        EXPECT_EQ(times, 1);
        // The callback was cleared: a late second answer reaches nobody.
        FakeLibrary::FromLibraryThread(lib.extraProxy, "OnRateDialogResult", {c.value});
        mini.Step();
        EXPECT_EQ(times, 1);
    }
}

TEST_F(TarvixClient, StorePageOfTheHuaweiStoreUsesItsSharingPath) {
    Start();
    // Changed on the running client after start-up: the store page follows the fields as they are
    // when it is needed, not as they were at Init.
    TarvixAds::mi_tarvixAds->m_storeType = StoreType::Huawei;
    TarvixAds::mi_tarvixAds->m_Huawei_AppID = "10203";
    // An empty callback is allowed, and the answer still opens the store page because 5 lies
    // within 4 to 98.
    TarvixExtra::ShowRate({});
    FakeLibrary::FromLibraryThread(lib.extraProxy, "OnRateDialogResult", {5});
    mini.Step();
    ASSERT_EQ(app.asked.size(), 1u);
    EXPECT_NE(app.asked[0].find("/marketshare/app/C10203"), std::string::npos) << app.asked[0];
}

TEST_F(TarvixClient, RateValueAndSiteGoThroughTheExtras) {
    Start();
    lib.rateValue = 4;
    EXPECT_EQ(TarvixExtra::GetRateValue(), 4);
    TarvixExtra::ShowSite();
    ASSERT_EQ(app.asked.size(), 1u);
    EXPECT_EQ(app.asked[0], TarvixExtra::mi_tarvixExtra->m_urlYourSite + "/game/town.carcare.game");
}

TEST_F(TarvixClient, QuitConfirmation) {
    Start();
    // "Continue": the game stays, with the log line.
    TarvixExtra::AppTryQuit();
    EXPECT_EQ(lib.Find("AppTryQuitShow")->args, (java::Args{tarvix::LanguageCode("en")}));
    FakeLibrary::FromLibraryThread(lib.extraProxy, "OnAppTryQuit", {int(EButtonResponse::_NO)});
    testing::internal::CaptureStderr();
    mini.Step();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[error] pressed the button Continue"),
              std::string::npos);
    EXPECT_FALSE(app.quitRequested);
    EXPECT_EQ(lib.Count("AppQuit"), 0);

    // Yes: the advertising library is told, then the application quits with 0.
    FakeLibrary::FromLibraryThread(lib.extraProxy, "OnAppTryQuit", {int(EButtonResponse::_YES)});
    mini.Step();
    EXPECT_EQ(lib.Count("AppQuit"), 1);
    EXPECT_TRUE(app.quitRequested);
    EXPECT_EQ(app.quitCode, 0);
}

TEST_F(TarvixClient, AFailingQuitConfirmationQuitsAsIfConfirmed) {
    Start();
    lib.quitShowThrows = true;
    testing::internal::CaptureStderr();
    // No Step follows: when the dialog cannot be shown there is no answer to wait for, so the quit
    // happens inside this call, AppQuit included.
    TarvixExtra::AppTryQuit();
    // The text is not checked, but the capture has to be ended, since gtest allows only one at a
    // time.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app.quitRequested);
    EXPECT_EQ(app.quitCode, 0);
    EXPECT_EQ(lib.Count("AppQuit"), 1);
}

TEST_F(TarvixClient, AnswersRunOnlyOnTheFrameLoopInArrivalOrder) {
    Start();
    std::vector<std::string> order;
    // The reward is requested first and answered second, so the final order shows that arrival
    // counts, not the order of the requests.
    TarvixSupport::RewardShowIgnore(
        [&](bool f, std::string, std::string) { order.push_back(f ? "reward" : "closed"); }, "", "");
    TarvixExtra::ShowRate([&](int v) { order.push_back("rate " + std::to_string(v)); });
    auto reward = Notifier("_REWARD");
    // Three answers from three library threads, one after another.
    FakeLibrary::FromLibraryThread(lib.extraProxy, "OnRateDialogResult", {2});
    FakeLibrary::FromLibraryThread(reward, "OnRewarded", {0, 0, true, std::string(), std::string()});
    // Exactly the two answers above: the one from Start was already run by its own Step.
    EXPECT_EQ(tarvix::PendingMain(), 2u);
    EXPECT_TRUE(order.empty());
    mini.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"rate 2", "reward"}));
}

TEST_F(TarvixClient, AnswersWaitingWhenTheirSceneWentAwayRunInTheNextScene) {
    Start();
    int rate = 0;
    TarvixExtra::ShowRate([&](int v) { rate = v; });
    FakeLibrary::FromLibraryThread(lib.extraProxy, "OnRateDialogResult", {2});
    // Leaves mini without a scene, so mini.Step() must not be called after this. The waiting
    // answer has to survive the scene it arrived under.
    mini.scene.reset();  // the logo scene is swapped for the game scene before its next frame
    test::MiniScene next;
    // Making a new scene current runs nothing by itself; the answers wait for its first Step.
    EXPECT_EQ(rate, 0);
    // A further answer arrives under the new scene, and a single Step must still deliver the older
    // one.
    FakeLibrary::FromLibraryThread(lib.extraProxy, "OnAppTryQuit", {int(EButtonResponse::_NO)});
    testing::internal::CaptureStderr();
    next.Step();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rate, 2);
}

TEST_F(TarvixClient, AccountComesFromTheUserSettingsAndIsNeverLogged) {
    test::TempDir dir;
    {
        // The inner block closes the stream, so the text is on disk before LoadAccount reads it.
        std::ofstream f(dir.path / "tarvix_ads.json");
        f << R"({"accountId": "acct-77", "token": "tok-s3cr3t"})";
    }
    EXPECT_EQ(tarvix::LoadAccount(dir.str()).accountId, "acct-77");
    EXPECT_EQ(tarvix::LoadAccount("").token, "");  // nothing built in

    setenv("TARVIX_ADS_TOKEN", "env-tok", 1);
    tarvix::Account a = tarvix::LoadAccount(dir.str());
    // The variable overrides only its own field; the account id still comes from the file.
    EXPECT_EQ(a.accountId, "acct-77");
    EXPECT_EQ(a.token, "env-tok");  // the environment wins
    // Left set, it would fill in the token that the broken file below is expected to leave empty.
    unsetenv("TARVIX_ADS_TOKEN");

    {
        std::ofstream f(dir.path / "tarvix_ads.json");
        f << R"({"accountId": "acct-77", "token": tok-s3cr3t)";  // broken
    }
    testing::internal::CaptureStderr();
    a = tarvix::LoadAccount(dir.str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.token, "");
    // A parser's message may quote the text it stumbled over, so the log is checked for the token
    // itself. It must still name the file, so that the user can find the fault.
    EXPECT_EQ(err.find("s3cr3t"), std::string::npos) << err;
    EXPECT_NE(err.find("tarvix_ads.json"), std::string::npos) << err;

    // Through the whole start-up: the library gets the account, the log never shows it.
    {
        std::ofstream f(dir.path / "tarvix_ads.json");
        f << R"({"accountId": "acct-77", "token": "tok-s3cr3t"})";
    }
    // Has to come before Start, because the account is passed to the library's constructor during
    // Init.
    eng::Settings::Get().Open(dir.str());
    testing::internal::CaptureStderr();
    Start();
    TarvixAds::Onlaunching();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("s3cr3t"), std::string::npos) << err;
    EXPECT_EQ(err.find("acct-77"), std::string::npos) << err;
    // Positions 6 and 7 of the constructor carry the account id and the token unaltered; only the
    // log has to leave them out.
    EXPECT_EQ(java::AsString(lib.calls[0].args[6]), "acct-77");
    EXPECT_EQ(java::AsString(lib.calls[0].args[7]), "tok-s3cr3t");
    // The temporary folder is removed when this body ends, so the settings are moved off it first.
    eng::Settings::Get().OpenInMemory();
}

}  // namespace
