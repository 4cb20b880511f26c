// Every level at every screen shape, from a 4:3 tablet to a 21:9 phone, played through the driver:
// after each level's opening and with its task's pieces out, every touch target lies inside the
// screen (0.03 from each edge) and no two separate targets touch (0.04 apart), except where one is
// meant to lie on the other.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/driver.h"
#include "support/harness.h"

namespace {

using nlohmann::json;

constexpr float kEdge = 0.03f, kApart = 0.04f, kSlack = 0.002f;

struct Shape {
    const char* name;
    int w, h;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " (" << s.w << "x" << s.h << ")"; }
// Small sizes with the shapes' own proportions: the layout depends on the proportion only.
const Shape kShapes[] = {
    {"4x3", 480, 360}, {"16x10", 576, 360}, {"16x9", 640, 360}, {"19_5x9", 779, 360}, {"21x9", 853, 360}};

// Pieces that ride on a moving world come in over the edge by design: the road's obstacles and
// coins always; the map's pins only count while any of them is on the screen.
const std::set<std::string> kRidesTheWorld = {"C_Barriers", "C_CoinsRoad"};
const std::set<std::string> kScrollsIn = {"C_ButtonMapTaxi"};
// Surfaces larger than the screen: the map the child drags.
const std::set<std::string> kSurfaces = {"C_MapMuv"};
// Pairs where one is meant to lie on the other: a piece over its goal, a fault or part on the car.
const std::set<std::pair<std::string, std::string>> kLiesOn = {
    {"C_KassaButton", "C_Kassa"},      // the keys on the till
    {"C_ProblemKapot", "C_CarKapot"},  // the engine's parts in the open bonnet
    {"C_Trash", "C_Mud"},              // rubbish on the seat, over the crumbs it hides
    {"C_Bubble", "C_MudCorpus"},       // foam on the mud it covers
    {"C_Kaply", "C_MudCorpus"},
    {"C_Bubble", "C_Bubble"},        // the foam is one coat of bubbles
    {"C_MudCorpus", "C_MudCorpus"},  // the mud is one coat on the body
    {"C_MudCorpus", "C_MudWheel"},
    {"C_Bubble", "C_MudWheel"},
    {"C_GunPetrol", "C_Car"},               // the nozzle held over the car's filler
    {"C_BrokenLampMuve", "C_LampaWork"},    // a broken lamp in its socket
    {"C_MochalkaWash", "C_MudWheel"},       // the sponge brought out beside the car
    {"C_SchetkaWash", "C_MudWheel"},        // the wheel brush, brought out to the wheels it cleans
    {"C_ButtonFrame", "C_CharacterStart"},  // the paint shop's panel laid over the mechanic
};

// Levels whose layout does not fit every shape yet: what they break is printed, not failed. Take a
// level off this list once it fits.
const std::set<std::string> kNotYetFitted = {};

bool liesOn(const std::string& a, const std::string& b) {
    return kLiesOn.count({a, b}) || kLiesOn.count({b, a});
}

class Session {
public:
    Session(const Shape& s, const std::string& dir) {
        RunOptions o;
        o.headless = true;
        o.width = s.w;
        o.height = s.h;
        o.saveDir = dir;
        o.seed = 3;
        o.seeded = true;
        ok = rt.Boot(o);
    }
    ~Session() { rt.backend.Shutdown(); }
    json Do(const std::string& line, bool mustWork = true) {
        std::istringstream in(line + "\n");
        std::ostringstream out;
        RunDrive(rt, in, out);
        json a = json::parse(out.str());
        if (mustWork) {
            EXPECT_TRUE(a["ok"].get<bool>()) << line << ": " << a.dump();
        }
        return a;
    }
    // Several lines in one run of the driver, so that a finger put down stays down between them.
    void DoAll(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        std::istringstream in(text);
        std::ostringstream out;
        RunDrive(rt, in, out);
        std::istringstream answers(out.str());
        std::string a;
        for (const std::string& l : lines) {
            ASSERT_TRUE(std::getline(answers, a)) << l << ": no answer";
            EXPECT_TRUE(json::parse(a)["ok"].get<bool>()) << l << ": " << a;
        }
    }
    // The centre of the first target of `component` (and `detail` when given); false when none.
    bool Find(const std::string& component, const std::string& detail, float& x, float& y) {
        json st = Do("state");
        for (auto& t : st["targets"])
            if (t["component"] == component && (detail.empty() || t["detail"] == detail)) {
                x = t["x"].get<float>();
                y = t["y"].get<float>();
                return true;
            }
        return false;
    }
    bool ok = false;
    Runtime rt;
};

struct Box {
    json t;
    float x0, x1, y0, y1;
    explicit Box(const json& j)
        : t(j),
          x0(j["x"].get<float>() - j["w"].get<float>() / 2),
          x1(j["x"].get<float>() + j["w"].get<float>() / 2),
          y0(j["y"].get<float>() - j["h"].get<float>() / 2),
          y1(j["y"].get<float>() + j["h"].get<float>() / 2) {}
    std::string what() const {
        return t["name"].get<std::string>() + " (" + t["component"].get<std::string>() + ")";
    }
};

// The two rules on one `state` answer; each broken rule is one line of the answer.
std::vector<std::string> Check(const json& st) {
    std::vector<std::string> broken;
    float left = st["screen"]["left"].get<float>(), right = st["screen"]["right"].get<float>();
    std::vector<Box> boxes;
    for (auto& t : st["targets"]) {
        std::string c = t["component"];
        if (kSurfaces.count(c) || kRidesTheWorld.count(c)) continue;
        Box b(t);
        bool off = b.x1 < left || b.x0 > right || b.y1 < -1 || b.y0 > 1;
        if (kScrollsIn.count(c) && off) continue;
        boxes.push_back(b);
    }
    char buf[200];
    for (const Box& b : boxes) {
        float m = std::min({b.x0 - left, right - b.x1, b.y0 + 1, 1 - b.y1});
        if (m < kEdge - kSlack) {
            std::snprintf(buf, sizeof buf, "%s lies %.3f from the edge", b.what().c_str(), m);
            broken.push_back(buf);
        }
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (a.t["name"] == b.t["name"]) continue;  // one object's boxes
            if (liesOn(a.t["component"], b.t["component"])) continue;
            float gx = std::max({a.x0 - b.x1, b.x0 - a.x1, 0.0f});
            float gy = std::max({a.y0 - b.y1, b.y0 - a.y1, 0.0f});
            float gap = std::sqrt(gx * gx + gy * gy);
            if (gap < kApart - kSlack) {
                std::snprintf(buf, sizeof buf, "%s and %s are %.3f apart", a.what().c_str(), b.what().c_str(),
                              gap);
                broken.push_back(buf);
            }
        }
    return broken;
}

// One step of a level's task: tap the first target of a component, or hold it down where it is.
struct Step {
    const char* action;  // "tap", "hold" or "wait"
    const char* component = "";
    const char* detail = "";
    float seconds = 1;
};
struct Visit {
    const char* level;
    float opening;             // seconds for the opening to play
    std::vector<Step> task{};  // then, checked once more after these
};
const Visit kVisits[] = {
    {"Start", 3},
    {"ChoiseCar", 3},
    {"Tuning", 3, {{"tap", "C_ButtonInstrument", "color", 1.5f}}},
    {"Tuning", 0.1f, {{"tap", "C_Button", "closeFrame", 1}, {"tap", "C_ButtonInstrument", "nakleyka", 1.5f}}},
    {"Map", 3},
    {"Road", 3},
    {"Petrol", 5, {{"hold", "C_GunPetrol", "", 0.5f}}},
    {"Kassa", 6},
    {"STO", 4, {{"tap", "C_ButtonInstrument", "instrument_0", 1}}},
    {"STODno", 4, {{"tap", "C_ButtonInstrument", "instrument_2", 1}}},
    {"STOKapot", 4, {{"tap", "C_CarKapot", "", 2}}},
    {"Wash", 4, {{"tap", "C_ButtonInstrument", "instrument_0", 1}}},
    {"Clean", 4},
    {"Snack", 6},
    {"WheelChange", 4},
    {"WheelLatka", 4, {{"tap", "C_ButtonInstrument", "instrument_0", 1}}},
};

class ScreenShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ScreenShapes, EveryLevelKeepsItsTargetsOnScreenAndApart) {
    test::TempDir d;
    {
        std::ofstream f(d.path / "settings.json");
        f << R"({"ints": {"Coin": 500, "Sound": 1, "Car_0": 1, "Car_1": 1, "Car_2": 1},
                 "floats": {"fuel": 1.0, "snack": 1.0, "wash": 1.0, "repair": 1.0}})";
    }
    Session s(GetParam(), d.str());
    ASSERT_TRUE(s.ok);
    s.Do("until level Start 10");
    for (const Visit& v : kVisits) {
        SCOPED_TRACE(v.level);
        // The tyre bench shows over the wheel change, which stays the level in use.
        const bool bench = std::string(v.level) == "WheelLatka";
        if (s.Do("state")["level"] != v.level) {
            s.Do(std::string("goto ") + v.level);
            if (!bench) s.Do(std::string("until level ") + v.level + " 10");
        }
        s.Do("wait " + std::to_string(v.opening));
        json st = s.Do("state");
        if (bench) {
            ASSERT_NE(std::find(st["shown_levels"].begin(), st["shown_levels"].end(), v.level),
                      st["shown_levels"].end());
        } else {
            ASSERT_EQ(st["level"], v.level);
        }
        auto report = [&](const std::string& b) {
            if (kNotYetFitted.count(v.level))
                std::printf("[not yet fitted] %s at %s: %s\n", v.level, GetParam().name, b.c_str());
            else
                ADD_FAILURE() << b;
        };
        for (const std::string& b : Check(st)) report(std::string(v.level) + " after its opening: " + b);
        if (v.task.empty()) continue;
        for (const Step& step : v.task) {
            float x = 0, y = 0;
            if (std::string(step.action) != "wait" && !s.Find(step.component, step.detail, x, y)) {
                ADD_FAILURE() << v.level << ": no " << step.component << " " << step.detail << " to touch";
                break;
            }
            if (std::string(step.action) == "tap") s.Do("tap " + std::to_string(x) + " " + std::to_string(y));
            if (std::string(step.action) == "hold")
                s.Do("down " + std::to_string(x) + " " + std::to_string(y));
            s.Do("wait " + std::to_string(step.seconds));
        }
        for (const std::string& b : Check(s.Do("state")))
            report(std::string(v.level) + " with its task under way: " + b);
        for (const Step& step : v.task)
            if (std::string(step.action) == "hold") s.Do("up", false);  // the level may have let go
    }
}

// Every level's pictures reach both edges of a screen 2.6 times as wide as half its height, so no
// strip beside a background shows; on a wider screen the bars beside the world show the level's
// own colour. Read from the drawn pixels, with the bars painted a colour no level uses.
TEST(WideScreens, EveryLevelsPicturesReachTheEdgesUpTo26AndBarsShowBeyond) {
    test::TempDir d;
    {
        std::ofstream f(d.path / "settings.json");
        f << R"({"ints": {"Coin": 500, "Sound": 1, "Car_0": 1, "Car_1": 1, "Car_2": 1},
                 "floats": {"fuel": 1.0, "snack": 1.0, "wash": 1.0, "repair": 1.0}})";
    }
    const eng::Color kMarker{1, 0, 1, 1};
    // Columns (of `width`) showing the marker colour in the screenshot just taken.
    auto markedColumns = [](const std::string& file, int& first, int& last) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return -1;
        SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        int marked = 0;
        first = px->w, last = -1;
        for (int x = 0; x < px->w; ++x) {
            bool hit = false;
            for (int y = 0; y < px->h && !hit; ++y) {
                const Uint8* p = static_cast<const Uint8*>(px->pixels) + y * px->pitch + x * 4;
                hit = p[0] > 250 && p[1] < 5 && p[2] > 250;
            }
            if (hit) {
                ++marked;
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        SDL_FreeSurface(px);
        return marked;
    };
    for (Shape shape : {Shape{"2.6", 936, 360}, Shape{"3.2", 1152, 360}}) {
        SCOPED_TRACE(shape.name);
        Session s(shape, d.str());
        ASSERT_TRUE(s.ok);
        s.Do("until level Start 10");
        const float view =
            std::min(float(shape.w) / float(shape.h), eng::Camera::kMaxAspect) * float(shape.h);
        const int barWidth = int(std::lround((float(shape.w) - view) / 2));
        std::set<std::string> seen;
        for (const Visit& v : kVisits) {
            if (!seen.insert(v.level).second || std::string(v.level) == "WheelLatka") continue;
            SCOPED_TRACE(v.level);
            if (s.Do("state")["level"] != v.level) {
                s.Do(std::string("goto ") + v.level);
                s.Do(std::string("until level ") + v.level + " 10");
            }
            s.Do("wait " + std::to_string(v.opening));
            s.rt.current().camera.bars = kMarker;
            std::string file = (d.path / (std::string(v.level) + ".png")).string();
            s.Do("screenshot " + file);
            int first = 0, last = 0;
            int marked = markedColumns(file, first, last);
            if (barWidth == 0) {
                EXPECT_EQ(marked, 0) << "columns " << first << " to " << last << " show no picture";
            } else {
                EXPECT_EQ(marked, 2 * barWidth) << "the bars, and nothing else, beside the world";
                EXPECT_EQ(first, 0);
                EXPECT_EQ(last, shape.w - 1);
            }
        }
    }
}

// The body shop with each car of the roster, at the narrowest and the widest shape: every car's
// dents, cracks and dirt show at once, on screen and apart from each other and from the tools.
struct CarOnShape {
    int car;
    Shape shape;
};
void PrintTo(const CarOnShape& c, std::ostream* os) { *os << "car " << c.car << " at " << c.shape.name; }
std::vector<CarOnShape> EveryCarOnTheEndShapes() {
    std::vector<CarOnShape> v;
    for (int car = 0; car < 6; ++car)
        for (Shape s : {kShapes[0], kShapes[std::size(kShapes) - 1]}) v.push_back({car, s});
    return v;
}

// Every car of the roster bought, the one `car` chosen in the garage.
void WithCar(Session& s, int car) {
    s.Do("until level Start 10");
    s.Do("goto ChoiseCar");
    s.Do("until level ChoiseCar 10");
    s.Do("wait 3");
    for (int i = 0; i < car; ++i) {
        s.Do("tap @C_ButtonArrow:arrowRight");
        s.Do("wait 3");
    }
}
void WriteEveryCarBought(const test::TempDir& d) {
    std::ofstream f(d.path / "settings.json");
    f << R"({"ints": {"Coin": 10, "Sound": 1, "Car_0": 1, "Car_1": 1, "Car_2": 1, "Car_3": 1,
                      "Car_4": 1, "Car_5": 1}, "floats": {"repair": 1.0, "wash": 1.0}})";
}

// A level opened at the parameter's shape, with every car bought and the parameter's car chosen.
class CarOnShapeTest : public ::testing::TestWithParam<CarOnShape> {
protected:
    // Opens `level` and gives its state `settle` seconds after it came in (fails the test when the
    // car is not chosen or the level does not open).
    void Open(const std::string& level, int settle, json& st) {
        const CarOnShape& c = GetParam();
        WriteEveryCarBought(d_);
        s_ = std::make_unique<Session>(c.shape, d_.str());
        ASSERT_TRUE(s_->ok);
        WithCar(*s_, c.car);
        ASSERT_EQ(s_->Do("state")["chosen_car"], c.car);
        s_->Do("goto " + level);
        s_->Do("until level " + level + " 10");
        s_->Do("wait " + std::to_string(settle));
        st = s_->Do("state");
        ASSERT_EQ(st["level"], level);
    }
    Session& session() { return *s_; }

private:
    test::TempDir d_;
    std::unique_ptr<Session> s_;
};
std::string CarOnShapeName(const ::testing::TestParamInfo<CarOnShape>& i) {
    return "car" + std::to_string(i.param.car) + "_" + i.param.shape.name;
}

class StoCarShapes : public CarOnShapeTest {};

TEST_P(StoCarShapes, EveryCarsFaultsAreOnScreenAndApart) {
    json st;
    ASSERT_NO_FATAL_FAILURE(Open("STO", 4, st));
    int faults = 0;
    for (auto& t : st["targets"])
        if (t["component"] == "C_Dent" || t["component"] == "C_Crack" || t["component"] == "C_Mud") ++faults;
    EXPECT_GE(faults, 6) << "two dents, two cracks and the dirt all show";
    for (const std::string& b : Check(st)) ADD_FAILURE() << b;
}

// The wash with each car of the roster, at the narrowest and the widest shape, played through:
// after its opening and with each tool out (the sponge, the hose over the foam, the dryer over
// the drops, the wheel brush), every touch target, the body and wheel mud, the foam and the
// drops among them, is on screen and apart.
class WashCarShapes : public CarOnShapeTest {};

TEST_P(WashCarShapes, EveryCarsMudFoamAndToolsAreOnScreenAndApart) {
    json st;
    ASSERT_NO_FATAL_FAILURE(Open("Wash", 5, st));
    Session& s = session();
    for (const std::string& b : Check(st)) ADD_FAILURE() << "after its opening: " << b;
    std::vector<std::string> overBody;  // the dryer dries the whole body where the mud was
    for (auto& t : st["targets"])
        if (t["component"] == "C_MudCorpus") {
            overBody.push_back("aim " + std::to_string(t["x"].get<float>()) + " " +
                               std::to_string(t["y"].get<float>()));
            overBody.push_back("wait 1");
        }
    // Each tool in turn: out, checked, then held with its working point over every spot of
    // its work (where the spots are once the tool is out; the dryer's over the body).
    struct Stage {
        const char* button;
        const char* tool;
        const char* spots;
        float seconds;
    };
    for (Stage g :
         {Stage{"ButtonSponge", "C_MochalkaWash", "C_MudCorpus", 0.3f},
          Stage{"ButtonHose", "C_Smuvach", "C_Bubble", 0.3f}, Stage{"ButtonDryer", "C_Syshulka", "", 0.6f},
          Stage{"ButtonWheelBrush", "C_SchetkaWash", "C_MudWheel", 2.3f}}) {
        SCOPED_TRACE(g.button);
        s.Do(std::string("tap @") + g.button);
        s.Do("wait 1");
        st = s.Do("state");
        for (const std::string& b : Check(st)) ADD_FAILURE() << "with the tool out: " << b;
        float x = 0, y = 0;
        ASSERT_TRUE(s.Find(g.tool, "", x, y)) << "the tool is out";
        std::vector<std::string> work = {"down " + std::to_string(x) + " " + std::to_string(y)};
        if (!*g.spots) work.insert(work.end(), overBody.begin(), overBody.end());
        for (auto& t : st["targets"])
            if (t["component"] == g.spots) {
                work.push_back("aim " + std::to_string(t["x"].get<float>()) + " " +
                               std::to_string(t["y"].get<float>()));
                work.push_back("wait " + std::to_string(g.seconds));
            }
        ASSERT_GT(work.size(), 1u) << "something for the tool to do";
        work.push_back("up");
        s.DoAll(work);
        s.Do("wait 1.5");
        if (s.Do("state")["level"] != "Wash") break;  // the last wheel ends the wash
        for (const std::string& b : Check(s.Do("state"))) ADD_FAILURE() << "after the tool: " << b;
    }
    EXPECT_TRUE(s.Do("until level Clean 10")["ok"].get<bool>()) << "the wash played to its end";
}

INSTANTIATE_TEST_SUITE_P(EveryCar, WashCarShapes, ::testing::ValuesIn(EveryCarOnTheEndShapes()),
                         CarOnShapeName);

INSTANTIATE_TEST_SUITE_P(EveryCar, StoCarShapes, ::testing::ValuesIn(EveryCarOnTheEndShapes()),
                         CarOnShapeName);

INSTANTIATE_TEST_SUITE_P(EveryShape, ScreenShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

}  // namespace
