// The body shop: tools work their own faults once per frame of contact, only the chosen group
// shows, finished groups and the win.
#include "levels/workshop/sto/sto.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "car/car.h"
#include "car/car_controller.h"
#include "levels/shared/sto_problems.h"
#include "levels/workshop/sto/crane.h"
#include "levels/workshop/sto/sto_tools.h"
#include "workshop_fixture.h"

namespace {

using test::kDt;

struct StoTest : test::WorkshopFixture {
    void SetUp() override {
        WorkshopFixture::SetUp();
        Enter(E_Level::STO);
        problems = C_CarController::mc_this->c_choiseCar->c_carProblem;
    }
    std::vector<A_Problem*>& Group(int group) { return problems->c_carProblem.at(size_t(group)).a_problem; }
    void FinishGroup(int group) {
        for (A_Problem* p : Group(group)) {
            p->m_done = true;
            p->object()->SetActive(false);
        }
    }
    C_CarProblem* problems = nullptr;
};

// How far a fault is from gone: a dent's or dirt's opacity, a crack's length.
float Alpha(A_Problem* p) { return p->object()->Get<eng::SpriteRenderer>()->tint.a; }
float Length(A_Problem* p) { return p->object()->localScale.x; }

struct ToolCase {
    int group;   // also the tool's and the button's index
    float rate;  // per second of contact
    float (*value)(A_Problem*);
};

struct StoToolTest : StoTest, ::testing::WithParamInterface<ToolCase> {};

TEST_P(StoToolTest, WorksItsFaultOncePerFrameOfContactAndClearsItAfterItsContactTime) {
    const ToolCase c = GetParam();
    TapButton(c.group);
    A_Problem* fault = Group(c.group)[0];
    HoldToolOver(c.group, At(fault));
    float start = c.value(fault);
    g.Step(30);  // the finger rests; the dispatcher drags every frame
    EXPECT_NEAR(c.value(fault), start - 30 * c.rate * kDt, 1e-4f);
    for (A_Problem* other : Group(c.group))
        if (other != fault) {
            EXPECT_FLOAT_EQ(c.value(other), 1);
        }

    // From full strength down to 0.2; the hammer tests before it moves, so it starts a frame late.
    int frames = 31;
    while (!fault->m_done && frames < 400) {
        g.Step();
        ++frames;
    }
    EXPECT_TRUE(fault->m_done);
    EXPECT_FALSE(Shown(fault));
    EXPECT_NEAR(frames * kDt, 0.8f / c.rate, 3 * kDt);
    // The tool stays in the hand; the group is not finished, so nothing is reported.
    EXPECT_TRUE(level->a_instrument[size_t(c.group)]->object()->activeSelf());
    for (auto* b : level->c_buttonInstruments) EXPECT_FALSE(b->object()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    HammerTorchRag, StoToolTest,
    ::testing::Values(ToolCase{0, 0.4f, Alpha}, ToolCase{1, 0.5f, Length}, ToolCase{2, 0.6f, Alpha}),
    [](const ::testing::TestParamInfo<ToolCase>& i) {
        return std::string(i.param.group == 0 ? "Hammer" : i.param.group == 1 ? "Torch" : "Rag");
    });

TEST_F(StoTest, ReleasedHalfWayAFaultKeepsItsStateAndTheToolComesBackDraggable) {
    TapButton(0);
    A_Problem* dent = Group(0)[0];
    HoldToolOver(0, At(dent));
    g.Seconds(1);
    g.Up();
    float partial = Alpha(dent);
    EXPECT_LT(partial, 0.7f);
    EXPECT_GT(partial, 0.5f);
    g.Seconds(1);
    EXPECT_FLOAT_EQ(Alpha(dent), partial);
    A_Instrument* hammer = level->a_instrument[0];
    EXPECT_EQ(hammer->object()->localPosition, hammer->m_startPos);
    EXPECT_TRUE(hammer->mc_collider->enabled);
    for (auto* b : level->c_buttonInstruments) EXPECT_FALSE(b->object()->activeSelf());
}

TEST_F(StoTest, OnlyTheChosenToolsGroupIsShownUntilItIsDone) {
    for (int gI = 0; gI < 3; ++gI)
        for (A_Problem* p : Group(gI)) EXPECT_TRUE(Shown(p));
    TapButton(1);
    for (int gI = 0; gI < 3; ++gI)
        for (A_Problem* p : Group(gI)) EXPECT_EQ(Shown(p), gI == 1) << "group " << gI;
    EXPECT_TRUE(level->a_instrument[1]->object()->activeSelf());
    EXPECT_FALSE(level->a_instrument[0]->object()->activeSelf());

    FinishGroup(1);
    level->f_DoneWorkInstrumet(1);
    g.Seconds(0.5f);
    for (A_Problem* p : Group(0)) EXPECT_TRUE(Shown(p));
    for (A_Problem* p : Group(2)) EXPECT_TRUE(Shown(p));
    EXPECT_EQ(level->c_buttonInstruments[1]->ms_sr->picture, "sto/check.svg");
    EXPECT_EQ(level->c_buttonInstruments[0]->ms_sr->picture, "");
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
}

TEST_F(StoTest, AFinishedGroupsButtonOnlySwitchesTouchOn) {
    FinishGroup(0);
    TapButton(0);
    EXPECT_FALSE(level->a_instrument[0]->object()->activeSelf());
    for (auto* b : level->c_buttonInstruments) EXPECT_TRUE(b->object()->activeSelf());
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    for (A_Problem* p : Group(1)) EXPECT_TRUE(Shown(p));
}

TEST_F(StoTest, WonOnlyWhenAllThreeGroupsAreDoneThenTheUnderbodyOpens) {
    FinishGroup(0);
    FinishGroup(1);
    level->f_DoneWorkInstrumet(1);
    g.Seconds(3);
    EXPECT_EQ(g.gm->a_usedLevel, level);
    for (auto* b : level->c_buttonInstruments) EXPECT_TRUE(b->object()->activeSelf());

    FinishGroup(2);
    C_ProblemController::mc_this->f_AddProgressProblem(E_Problem::repair, 2);
    int coins = C_Prefs::f_GetCoin();
    level->f_DoneWorkInstrumet(2);
    g.Seconds(1.5f);
    EXPECT_EQ(g.gm->a_usedLevel, level);  // the salute runs for 2 s first
    EXPECT_TRUE(g.Until(E_Level::STODno, 2));
    // The body shop gives no coins and leaves the repair need to the underbody.
    EXPECT_EQ(C_Prefs::f_GetCoin(), coins);
    EXPECT_FLOAT_EQ(C_ProblemController::mc_this->m_timeProgress[size_t(E_Problem::repair)], 1);
}

TEST_F(StoTest, EveryVisitStartsWithAllFaultsBackAndButtonsUnticked) {
    FinishGroup(2);
    level->f_DoneWorkInstrumet(2);
    g.Seconds(0.5f);
    ASSERT_TRUE(g.Goto(E_Level::Map));
    ASSERT_TRUE(g.Goto(E_Level::STO));
    for (int gI = 0; gI < 3; ++gI)
        for (A_Problem* p : Group(gI)) {
            EXPECT_FALSE(p->m_done);
            EXPECT_TRUE(Shown(p));
        }
    for (auto* b : level->c_buttonInstruments) EXPECT_EQ(b->ms_sr->picture, "");
}

TEST_F(StoTest, ToolEffectsRunOnlyWhileOverAnUnfinishedFault) {
    // Hammer: the head swings over a dent and snaps back off it.
    TapButton(0);
    auto* hammer = static_cast<C_Hammer*>(level->a_instrument[0]);
    HoldToolOver(0, At(Group(0)[0]));
    g.Seconds(0.3f);
    EXPECT_LT(hammer->mt_hamer->localRotation, -1);
    g.Seconds(0.5f);
    EXPECT_TRUE(hammer->mg_particle->activeSelf());  // a blow has landed
    g.Move({1.6f, -0.1f});
    g.Step();  // the hammer tests before it moves: the frame after leaving the dent
    EXPECT_FLOAT_EQ(hammer->mt_hamer->localRotation, 0);
    EXPECT_FALSE(hammer->mg_particle->activeSelf());
    g.Up();
    g.Seconds(0.6f);
    FinishGroup(0);
    level->f_DoneWorkInstrumet(0);
    g.Seconds(0.5f);

    // Torch: glow and sparks exactly while over a crack; it cannot rise above y 0.6.
    TapButton(1);
    auto* torch = static_cast<C_Svarka*>(level->a_instrument[1]);
    HoldToolOver(1, At(Group(1)[0]));
    EXPECT_TRUE(torch->mp_light->emitting);
    EXPECT_TRUE(torch->mp_star->emitting);
    g.Move({1.6f, 0.95f});
    EXPECT_FALSE(torch->mp_light->emitting);
    EXPECT_FALSE(torch->mp_star->emitting);
    EXPECT_FLOAT_EQ(torch->object()->position().y, 0.6f);
    EXPECT_FLOAT_EQ(torch->object()->position().x, 1.6f);
    g.Move({0.2f, -1.4f});
    EXPECT_FLOAT_EQ(torch->object()->position().y, -1);
    g.Up();
}

TEST(StoDirt, PictureZeroGetsTheWideTouchBoxEveryOtherTheSquareOne) {
    test::MiniScene s;
    auto* o = s.scene->Create("Mud");
    auto* mud = o->Add<C_Mud>();
    mud->ms_spriteRenderer = o->Add<eng::SpriteRenderer>();
    mud->ms_sprite = {"sto/mud_0.svg", "sto/mud_1.svg", "sto/mud_2.svg"};
    mud->mc_collider = o->Add<eng::BoxCollider>();
    bool seen[3] = {};
    for (int i = 0; i < 60; ++i) {
        mud->f_Init();
        int k = mud->ms_spriteRenderer->picture == "sto/mud_0.svg"   ? 0
                : mud->ms_spriteRenderer->picture == "sto/mud_1.svg" ? 1
                                                                     : 2;
        seen[k] = true;
        if (k == 0) {
            EXPECT_EQ(mud->mc_collider->size, (eng::Vec2{0.35f, 0.2f}));
            EXPECT_EQ(mud->mc_collider->center, (eng::Vec2{-0.05f, 0}));
        } else {
            EXPECT_EQ(mud->mc_collider->size, (eng::Vec2{0.18f, 0.18f}));
            EXPECT_EQ(mud->mc_collider->center, (eng::Vec2{0, 0}));
        }
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(mud->ms_spriteRenderer->tint, (eng::Color{1, 1, 1, 1}));
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(StoCrane, LegsMoveOneAxisAtATimeInsideTheHooksBox) {
    test::MiniScene s;
    auto* o = s.scene->Create("Crane");
    auto* hook = s.scene->Create("Hook", o);
    auto* crane = o->Add<C_CraneSto>();
    crane->mt_trans = hook;
    crane->f_Init();
    EXPECT_FLOAT_EQ(hook->localPosition.y, 2);
    eng::Vec3 last = hook->localPosition;
    int legs = 0;
    for (int i = 0; i < 60 * 120; ++i) {
        float before = crane->m_time;
        s.Step();
        eng::Vec3 p = hook->localPosition;
        EXPECT_GE(p.x, 1 - 1e-4f);
        EXPECT_LE(p.x, 2 + 1e-4f);
        EXPECT_GE(p.y, 1 - 1e-4f);
        EXPECT_LE(p.y, 2 + 1e-4f);
        EXPECT_FLOAT_EQ(p.z, -0.1f);
        if (crane->m_time < before) ++legs;
        // Within a leg only one axis moves.
        if (crane->m_vertical == 0)
            EXPECT_FLOAT_EQ(p.x, last.x);
        else
            EXPECT_FLOAT_EQ(p.y, last.y);
        last = p;
    }
    EXPECT_GE(legs, 12);  // each leg lasts 2 to 10 s
    EXPECT_LE(legs, 61);
}

// Pictures read back as pixels, 200 to the unit.
namespace paint {

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;
constexpr float kPx = 200;  // pixels to the unit

Surface Raster(const eng::Picture& pic, eng::Vec2 size) {
    SDL_RWops* rw = SDL_RWFromFile(eng::AssetPath("art/" + pic).c_str(), "rb");
    SDL_Surface* raw =
        rw ? IMG_LoadSizedSVG_RW(rw, int(size.x * kPx + 0.5f), int(size.y * kPx + 0.5f)) : nullptr;
    if (rw) SDL_RWclose(rw);
    SDL_Surface* px = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    return Surface(px, SDL_FreeSurface);
}
bool Opaque(const SDL_Surface* s, int x, int y) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
    return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] >= 128;
}
// A sprite's top left corner in its parent's units.
eng::Vec2 TopLeft(const eng::SceneObject* o, const eng::SpriteRenderer* s) {
    return {o->localPosition.x - s->pivot.x * s->size.x, o->localPosition.y + (1 - s->pivot.y) * s->size.y};
}

// A car's paint in its body's units: the painted picture less the wheels drawn over it.
struct Paint {
    Surface mask{nullptr, SDL_FreeSurface};
    eng::Vec2 at;  // the picture's top left corner
    struct Wheel {
        eng::Vec2 centre;
        float radius;
    };
    std::vector<Wheel> wheels;

    bool Painted(eng::Vec2 p) const {
        for (const Wheel& w : wheels)
            if (std::hypot(p.x - w.centre.x, p.y - w.centre.y) < w.radius) return false;
        return Opaque(mask.get(), int((p.x - at.x) * kPx), int((at.y - p.y) * kPx));
    }
    // The share of the picture's visible pixels, its top left corner at `corner`, off the paint.
    float Off(const SDL_Surface* pic, eng::Vec2 corner) const {
        int shown = 0, off = 0;
        for (int y = 0; y < pic->h; ++y)
            for (int x = 0; x < pic->w; ++x) {
                if (!Opaque(pic, x, y)) continue;
                ++shown;
                off += !Painted({corner.x + (x + 0.5f) / kPx, corner.y - (y + 0.5f) / kPx});
            }
        return shown ? float(off) / float(shown) : 1.0f;
    }
};

}  // namespace paint

// Every car's dents, cracks and dirt (each of the dirt's pictures) lie on its paint: read from
// the pictures themselves, drawn where the body shop puts them, nearly every visible pixel of a
// fault is over a painted pixel of the car, not over a window, a wheel or the air beyond the
// body's ends.
TEST(StoFaultSpots, EveryCarsFaultsLieOnItsPaint) {
    test::Game g;
    ASSERT_TRUE(g.ok());
    ASSERT_NE(C_CarController::mc_this, nullptr);
    for (C_Car* car : C_CarController::mc_this->c_car) {
        SCOPED_TRACE(car->object()->name);
        eng::SceneObject* body = car->c_bodyWork->mt_trans;
        eng::SceneObject* colour = body->Find("ColorBody");
        ASSERT_NE(colour, nullptr);
        const auto* paintSprite = colour->Get<eng::SpriteRenderer>();
        paint::Paint paint;
        paint.mask = paint::Raster(paintSprite->picture, paintSprite->size);
        ASSERT_TRUE(paint.mask) << paintSprite->picture;
        paint.at = paint::TopLeft(colour, paintSprite);
        const float bodyScale = body->lossyScale().x;
        for (C_Wheel* w : car->c_wheel) {
            eng::SceneObject* o = w->mt_trans ? w->mt_trans : w->object();
            const auto* sprite = o->Get<eng::SpriteRenderer>();
            if (!sprite) continue;
            paint.wheels.push_back({body->InverseTransformPoint(o->position().xy()),
                                    sprite->size.x / 2 * o->lossyScale().x / bodyScale});
        }
        std::vector<eng::SceneObject*> faults;
        std::vector<eng::SceneObject*> open = body->children();
        while (!open.empty()) {
            eng::SceneObject* o = open.back();
            open.pop_back();
            if (o->Get<C_Dent>() || o->Get<C_Crack>() || o->Get<C_Mud>()) faults.push_back(o);
            open.insert(open.end(), o->children().begin(), o->children().end());
        }
        EXPECT_GE(faults.size(), 6u) << "two dents, two cracks and the dirt";
        for (eng::SceneObject* o : faults) {
            const auto* sprite = o->Get<eng::SpriteRenderer>();
            std::vector<eng::Picture> looks = {sprite->picture};
            if (auto* mud = o->Get<C_Mud>()) looks = mud->ms_sprite;
            // Drawn on the body at its size there, its top left corner in the body's units.
            const eng::Vec2 size = sprite->size * (o->lossyScale().x / bodyScale);
            const eng::Vec2 corner = body->InverseTransformPoint(o->TransformPoint(
                {-sprite->pivot.x * sprite->size.x, (1 - sprite->pivot.y) * sprite->size.y}));
            for (const eng::Picture& look : looks) {
                SCOPED_TRACE(o->name + " " + look);
                paint::Surface pic = paint::Raster(look, size);
                ASSERT_TRUE(pic) << look;
                EXPECT_LE(paint.Off(pic.get(), corner), 0.02f) << "of the fault's pixels off the paint";
            }
        }
    }
}

}  // namespace
