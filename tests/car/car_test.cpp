// The car: bounce, lanes, jets, smoke, sign and sticker, seats, reset, detector, decorations.
#include <cmath>

#include "car_fixture.h"
#include "frame/instrument.h"

namespace test {
namespace {

using CarBody = CarFixture;

// A reaction asked for during a drive must leave the running bounce as it is. The test samples the
// body's height over 120 frames and expects the drive bounce's own peak of 0.015; a second bounce
// laid on top would push the peak higher.
TEST_F(CarBody, SingleBounceIsNotAddedToARunningDriveBounce) {
    C_Car* c = shown();
    eng::SceneObject* body = c->c_bodyWork->mt_trans;
    c->f_MuveCar(0, 3);
    Step(10);
    ASSERT_TRUE(c->c_bodyWork->m_work);
    c->f_RecatCar();  // a reaction while driving
    // The drive bounce keeps its rate of 1.5: one cycle takes 2/3 s and keeps repeating.
    float highest = 0;
    for (int i = 0; i < 120; ++i) {
        Step();
        highest = std::max(highest, body->localPosition.y);
    }
    EXPECT_TRUE(c->c_bodyWork->m_work);
    EXPECT_NEAR(highest, 0.015f, 0.001f);
    // The sample is taken 10 + 120 = 130 frames after the start, about 2.17 s. At 1.5 cycles a
    // second that is 3.25 cycles, a quarter of the way into a cycle, so the height is clear of
    // zero while the bounce still runs. Changing either frame count can move this sample to a
    // point where the body touches down.
    EXPECT_GT(body->localPosition.y, 0.0f);  // still bouncing 2 s later
}

TEST_F(CarBody, SingleBounceEndsAndFreesTheBody) {
    C_Car* c = shown();
    c->f_RecatCar();
    EXPECT_TRUE(c->c_bodyWork->m_work);
    // Half of the 0.4 s bounce: the body is up and its shadow has shrunk. The later wait brings
    // the total to 0.5 s, past the end, where the height has to be back at zero.
    Seconds(0.2f);
    EXPECT_GT(c->c_bodyWork->mt_trans->localPosition.y, 0.005f);
    EXPECT_LT(c->c_bodyWork->mt_shadow->localScale.x, 1.0f);
    Seconds(0.3f);  // 1 / 2.5 s in all
    EXPECT_FALSE(c->c_bodyWork->m_work);
    EXPECT_NEAR(c->c_bodyWork->mt_trans->localPosition.y, 0, 1e-4f);
}

TEST_F(CarBody, StopCarEndsDriveBounceSmokeAndWheels) {
    C_Car* c = shown();
    Step();
    // The caller supplies the position on each frame, so x runs from 0 to 0.01 * 29 = 0.29, while
    // the speed of 3 turns the wheels.
    for (int i = 0; i < 30; ++i) {
        c->f_MuveCar(0.01f * i, 3);
        Step();
    }
    EXPECT_TRUE(c->mp_smoke[0]->emitting);
    float turned = c->c_wheel[0]->mt_trans->localRotation;
    // 100 degrees per unit of speed and second: 100 * 3 * 30 frames at 1/60 s gives 150 degrees,
    // negative for clockwise.
    EXPECT_NEAR(turned, -100 * 3 * kDt * 30, 1.0f);  // clockwise while driving right
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.x, 0.29f);
    c->f_StopCar();
    // Wheels still turning at the old speed would add another 25 degrees in these five frames, so
    // the equality below shows that they stopped at once.
    Step(5);
    EXPECT_FALSE(c->c_bodyWork->m_work);
    EXPECT_FALSE(c->mp_smoke[0]->emitting);
    EXPECT_FLOAT_EQ(c->c_wheel[0]->mt_trans->localRotation, turned);
    EXPECT_EQ(c->c_bodyWork->mt_trans->localPosition.y, 0);
}

TEST_F(CarBody, SmokeFollowsTheFirstEmitterOnly) {
    C_Car* c = shown();
    // A second emitter that is off while the first is on: switching on changes nothing.
    auto* extra = eng::object(c->object(), {.name = "Smoke2"})->Add<eng::ParticleEmitter>();
    extra->emitting = false;
    c->mp_smoke.push_back(extra);
    // Both lists get the extra emitter, so that it takes part whichever of them the switch walks
    // through.
    c->mp_emission = c->mp_smoke;
    c->mp_smoke[0]->emitting = true;
    // The first emitter already has the requested state, so the call counts as no change and the
    // second stays off.
    c->f_SmokeWork(true);
    EXPECT_FALSE(extra->emitting);
    c->f_SmokeWork(false);
    EXPECT_FALSE(c->mp_smoke[0]->emitting);
    // The previous call turned the first emitter off, which makes this request a real change, and
    // it now reaches the second emitter too.
    c->f_SmokeWork(true);
    EXPECT_TRUE(extra->emitting);
}

TEST_F(CarBody, LaneChangeToTheCurrentLaneDoesNothing) {
    C_Car* c = car(0);
    // The road start has to be set before the car's road position is read and passed on; the car
    // then begins in the upper lane, which the assertion below confirms.
    cars->f_SetStartRoad();
    c->f_MuveCarRoad(c->f_GetCarPos());  // drives onto the road: upper lane
    ASSERT_TRUE(c->m_up);
    float y = c->mt_trans->localPosition.y;
    c->f_MuveUpDown(true);
    // The request must not even start the coroutine; looking at the height alone would miss one
    // that glides from the lane to itself.
    EXPECT_FALSE(c->IsRunning("IEMuveUpDown"));
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.y, y);
}

TEST_F(CarBody, LaneChangeMovesOnlyTheHeightInAThirdOfASecond) {
    C_Car* c = car(0);
    cars->f_SetStartRoad();
    c->f_MuveCarRoad(c->f_GetCarPos());
    eng::Vec3 before = c->mt_trans->localPosition;
    c->f_MuveUpDown(false);
    EXPECT_FALSE(c->m_up);
    // 0.2 s is inside the glide of a third of a second, so the height lies strictly between the
    // upper lane at 0.9 and the lower one at 0.55.
    Seconds(0.2f);
    EXPECT_GT(c->mt_trans->localPosition.y, 0.55f);
    EXPECT_LT(c->mt_trans->localPosition.y, 0.9f);
    // Back up halfway: restarts from the current height, not from a lane.
    float mid = c->mt_trans->localPosition.y;
    c->f_MuveUpDown(true);
    // One frame is enough to tell a restart from the current height from a jump to a lane. An even
    // glide over the whole 0.35 would cover about 0.0175 in a frame, which fits the tolerance of
    // 0.03.
    Step();
    EXPECT_NEAR(c->mt_trans->localPosition.y, mid, 0.03f);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.y, 0.9f);
    c->f_MuveUpDown(false);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.y, 0.55f);
    // The lane coroutine may write y alone, because x and z must keep the values they had before
    // the changes.
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.x, before.x);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.z, before.z);
}

TEST_F(CarBody, HoveringCarKeepsItsJetsLitAtRest) {
    C_CarFly* fly = carOf<C_CarFly>();
    ASSERT_NE(fly, nullptr);
    ASSERT_EQ(fly->c_backWheel.size(), 2u);
    // Shown, reset and shown again, so the jets are checked on a car that has already been through
    // f_Init.
    fly->f_ActivCar({0, -0.5f}, 1, true);
    fly->f_Init();
    fly->f_ActivCar({0, -0.5f}, 1, true);
    fly->f_MuveCar(0, 3);
    for (C_Wheel* w : {fly->c_wheel[0], fly->c_wheel[1], fly->c_backWheel[0], fly->c_backWheel[1]}) {
        EXPECT_FLOAT_EQ(w->mt_trans->localScale.x, 1) << w->object()->name;
        // The unchecked cast relies on the wheels of this car being C_WheelFly, the back pair
        // included.
        EXPECT_TRUE(static_cast<C_WheelFly*>(w)->mp_particle->emitting);
    }
    fly->f_StopCar();
    for (C_Wheel* w : {fly->c_wheel[0], fly->c_wheel[1], fly->c_backWheel[0], fly->c_backWheel[1]}) {
        // Rest is a smaller flame of two thirds, not zero: the car still hovers, so the emitters
        // keep running.
        EXPECT_NEAR(w->mt_trans->localScale.x, 2.0f / 3.0f, 1e-5f) << w->object()->name;
        EXPECT_TRUE(static_cast<C_WheelFly*>(w)->mp_particle->emitting);
    }
    fly->f_WorkWheel(0);  // jets off altogether
    EXPECT_EQ(fly->c_wheel[0]->mt_trans->localScale.x, 0);
    EXPECT_FALSE(static_cast<C_WheelFly*>(fly->c_wheel[0])->mp_particle->emitting);
    // The smoke list is empty on this car, so code shared with other cars must not index
    // mp_smoke[0] without checking its size.
    EXPECT_TRUE(fly->mp_smoke.empty());
}

TEST_F(CarBody, HoveringBodyBobsCalmAtRestAndStrongWhileDriving) {
    C_CarFly* fly = carOf<C_CarFly>();
    fly->f_ActivCar({0, -0.5f}, 1, true);
    // Steps the scene for the given time and returns the greatest height seen. It starts from 0,
    // so a body that stayed below its rest height would report 0.
    auto peak = [&](float seconds) {
        float top = 0;
        for (int i = 0; i < int(seconds / kDt); ++i) {
            Step();
            top = std::max(top, fly->c_bodyWork->mt_trans->localPosition.y);
        }
        return top;
    };
    EXPECT_NEAR(peak(1.5f), 0.01f, 0.001f);
    // Switching the body to work doubles the bob from 0.01 to 0.02. Both windows have to be long
    // enough to contain a peak.
    fly->c_bodyWork->f_Work(true);
    EXPECT_NEAR(peak(1.0f), 0.02f, 0.001f);
}

TEST_F(CarBody, PlanePartMovesOnlyWhileDriving) {
    C_CarPlane* plane = carOf<C_CarPlane>();
    ASSERT_NE(plane, nullptr);
    // The reset must leave the moving part disabled, since showing the car and driving it are
    // separate steps.
    plane->f_Init();
    EXPECT_FALSE(plane->ma_anim->enabled);
    plane->f_ActivCar({0, -0.5f}, 1, true);
    plane->f_MuveCar(0, 3);
    EXPECT_TRUE(plane->ma_anim->enabled);
    Step(3);
    plane->f_StopCar();
    EXPECT_FALSE(plane->ma_anim->enabled);
    // The scale is read after the stop and compared exactly five frames later, so the part freezes
    // where it was instead of returning to a rest pose.
    float still = plane->ma_anim->object()->localScale.y;
    Step(5);
    EXPECT_EQ(plane->ma_anim->object()->localScale.y, still);
}

TEST_F(CarBody, TaxiSignPopsInWithOvershootAndEmptyHidesIt) {
    C_Car* c = shown();
    c->f_SetTaxiHead("car/taxi_sign.svg");
    float top = 0;
    // 25 frames are about 0.42 s, long enough for both the overshoot to 1.1 and the return to
    // exactly 1.
    for (int i = 0; i < 25; ++i) {
        Step();
        top = std::max(top, c->mt_taxiHead->localScale.x);
    }
    EXPECT_NEAR(top, 1.1f, 0.02f);
    EXPECT_FLOAT_EQ(c->mt_taxiHead->localScale.x, 1);
    // An empty picture shrinks the sign to zero; the half second lets that finish before the
    // picture is seen to be cleared.
    c->f_SetTaxiHead({});
    Seconds(0.5f);
    EXPECT_EQ(c->mt_taxiHead->localScale.x, 0);
    EXPECT_EQ(c->ms_taxiHeadSR->picture, "");
}

TEST_F(CarBody, StickerTakesThePlaceOfItsIndex) {
    C_Car* c = shown();
    c->f_SetNakleyka("car/sticker_star.svg", 1);
    eng::SceneObject* st = c->ms_nakleyka->object();
    EXPECT_EQ(st->localPosition.xy(), c->m_posNakleyka[1]);
    EXPECT_TRUE(c->c_bodyWork->m_work);  // the car reacts
    // No picture: cleared in place, no reaction.
    Seconds(0.5f);
    // Index 2 has no effect here: without a picture the sticker keeps the spot of index 1.
    c->f_SetNakleyka({}, 2);
    EXPECT_EQ(c->ms_nakleyka->picture, "");
    EXPECT_EQ(st->localPosition.xy(), c->m_posNakleyka[1]);
    // The bounce from the first sticker lasts 0.4 s and the wait above 0.5 s, so a working body
    // here could only come from a new reaction.
    EXPECT_FALSE(c->c_bodyWork->m_work);
    // An index without a spot keeps the sticker where it is instead of reading past the list.
    c->f_SetNakleyka("car/sticker_star.svg", 99);
    EXPECT_EQ(st->localPosition.xy(), c->m_posNakleyka[1]);
}

TEST_F(CarBody, SeatsAreHandedOutFromTheLastAndNeverRunOut) {
    C_Car* c = car(0);
    c->f_ActivCarRoad({0, 0.9f}, true);
    // m_idParent counts the seats left. Each request lowers it and then uses it as the index: 2
    // gives seat 1, 1 gives seat 0, and at 0 it stays and seat 0 is given again.
    EXPECT_EQ(c->m_idParent, 2);
    EXPECT_TRUE(c->mg_characterRoad->activeSelf());
    EXPECT_EQ(c->f_GetParentCharacter(), c->mt_parentCharacter[1]);
    EXPECT_EQ(c->f_GetParentCharacter(), c->mt_parentCharacter[0]);
    EXPECT_EQ(c->m_idParent, 0);
    // A third passenger is a scene-data fault; it gets a seat rather than a crash.
    EXPECT_EQ(c->f_GetParentCharacter(), c->mt_parentCharacter[0]);
    EXPECT_EQ(c->m_idParent, 0);
    // Showing the car on the road again refills the count, so seats are not carried over from one
    // trip to the next.
    c->f_ActivCarRoad({0, 0.9f}, true);
    EXPECT_EQ(c->m_idParent, 2);
}

TEST_F(CarBody, ResetHidesAndClearsEverything) {
    C_Car* c = car(0);
    c->f_ActivCarRoad({0, 0.9f}, true);
    // The filler and the detector are switched on first, otherwise the checks after the reset
    // would pass on parts that had never been active.
    c->f_SetPetrol(true);
    c->f_MuveCarRoad();
    ASSERT_TRUE(c->c_carDetect->object()->activeSelf());
    c->f_Init();
    EXPECT_FALSE(c->object()->activeSelf());
    EXPECT_FALSE(c->mg_characterRoad->activeSelf());
    EXPECT_FALSE(c->c_carDetect->object()->activeSelf());
    EXPECT_FALSE(c->mg_petrol->activeSelf());
    EXPECT_EQ(c->mt_trans->localScale, (eng::Vec3{1, 1, 1}));
    EXPECT_FALSE(c->mp_smoke[0]->emitting);
    // The reset must keep the two emitter lists the same length.
    EXPECT_EQ(c->mp_emission.size(), c->mp_smoke.size());
}

TEST_F(CarBody, FillerIsAProblemTargetOnTheCar) {
    C_Car* c = shown();
    c->f_SetPetrol(true);
    eng::Vec2 p = c->f_GetPetrolPosVector();
    EXPECT_FLOAT_EQ(c->f_GetPetrolPos(), p.x);
    // The ray starts at z = -10 and is 20 long, so it crosses the scene's plane at z = 0. The
    // first collider it meets has to be the filler and not another part of the car.
    eng::RayHit hit = s.scene->Raycast({p.x, p.y, -10}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object(), c->mg_petrol) << hit.collider->object()->name;
    EXPECT_EQ(hit.collider->object()->tag, "Problem");
    // The collider sits on the filler object but names the car as its owner.
    EXPECT_EQ(hit.collider->owner, c);
}

// The detector: an obstacle is hidden, the crash star shows and the level hears of it once; a coin
// is hidden; anything else is ignored.
TEST_F(CarBody, DetectorReportsObstaclesAndTakesCoins) {
    C_Car* c = shown();
    c->c_carDetect->f_Activ(true);
    Step();
    // Objects are aimed 0.35 above the detector's own position.
    eng::Vec2 at = c->c_carDetect->object()->position().xy() + eng::Vec2{0, 0.35f};
    // Builds a trigger 3 units to the side, lets one frame pass outside and then moves it in, so
    // the detector sees an entry and not an object that was there from the start.
    auto make = [&](const char* name, const char* tag) {
        auto* o = eng::object(s.scene->root(), {.name = name, .pos = {at.x + 3, at.y, 0}, .active = true});
        eng::box(o, {.size = {0.2f, 0.2f}, .tag = tag, .trigger = true});
        Step();
        o->localPosition.x = at.x;  // moves into the detector
        Step();
        return o;
    };
    auto* bush = make("Bush", "Untagged");
    EXPECT_TRUE(bush->activeSelf());
    EXPECT_TRUE(level->clicks.empty());
    auto* coin = make("Coin", "CoinRoad");
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_TRUE(level->clicks.empty());
    auto* cone = make("Cone", "Problem");
    EXPECT_FALSE(cone->activeSelf());
    EXPECT_TRUE(c->c_carDetect->mg_particle->activeSelf());
    // The crash is reported as click -1, and once: the coin and the untagged bush before it added
    // nothing to the list.
    EXPECT_EQ(level->clicks, (std::vector<int>{-1}));
    // The next scroll frame switches the detector on again and hides the star.
    c->f_MuveCarRoad();
    EXPECT_FALSE(c->c_carDetect->mg_particle->activeSelf());
}

TEST_F(CarBody, DriveOffAfterTuningEndsAtThreeAndAHalf) {
    C_Car* c = shown();
    c->StartSeq("IEDoneTuning", c->IEDoneTuning());
    // At 0.9 s the car has not yet moved. Another 2.3 s brings the total to 3.2 s, by which time
    // it stands at exactly 3.5 with its height unchanged and its body still bouncing.
    Seconds(0.9f);
    EXPECT_NEAR(c->mt_trans->localPosition.x, 0, 1e-4f);
    Seconds(2.3f);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.x, 3.5f);
    EXPECT_EQ(c->mt_trans->localPosition.y, -0.5f);
    EXPECT_TRUE(c->c_bodyWork->m_work);
}

TEST(CarDecoration, AntennaSwaysWithinTwentyDegreesBothWays) {
    MiniScene s;
    // The seed fixes the sequence of angles, so the extremes below are the same on each run.
    eng::Random::Seed(3);
    auto* o = eng::object(s.scene->root(), {.name = "Antenna"});
    auto* a = o->Add<C_AntenaCar>();
    a->mt_trans = o;
    float lo = 0, hi = 0;
    // Large frames: every sway of 5 s gets a new random angle; thousands of sways.
    for (int i = 0; i < 20000; ++i) {
        // 20000 frames of 1.3 s are 26000 s, about 5200 sways of 5 s, enough for the extreme
        // angles to turn up.
        s.Step(1, 1.3f);
        lo = std::min(lo, o->localRotation);
        hi = std::max(hi, o->localRotation);
    }
    // The range is uneven: the top comes out near 19 and the bottom near -20, as with whole angles
    // drawn from -20 up to but not including 20.
    EXPECT_LT(hi, 20.0f);
    EXPECT_NEAR(hi, 19.0f, 0.5f);
    EXPECT_NEAR(lo, -20.0f, 0.5f);
}

TEST(CarDecoration, BalloonSquashesWithinItsRanges) {
    MiniScene s;
    eng::Random::Seed(5);
    auto* o = eng::object(s.scene->root(), {.name = "Balloon"});
    auto* b = o->Add<C_BallonCar>();
    b->mt_trans = o;
    // The starting values lie outside the possible scales, so the first frame replaces them.
    float minX = 9, maxX = 0, minY = 9, maxY = 0;
    for (int i = 0; i < 3000; ++i) {
        s.Step(1, 0.25f);
        minX = std::min(minX, o->localScale.x), maxX = std::max(maxX, o->localScale.x);
        minY = std::min(minY, o->localScale.y), maxY = std::max(maxY, o->localScale.y);
    }
    // Width only grows, from 1 to 1.2, and height only shrinks, from 1 to 0.8. The two looser
    // checks, 1.15 and 0.85, make sure that the balloon really uses most of each range.
    EXPECT_GE(minX, 1.0f);
    EXPECT_LE(maxX, 1.2f + 1e-5f);
    EXPECT_GT(maxX, 1.15f);
    EXPECT_GE(minY, 0.8f - 1e-5f);
    EXPECT_LE(maxY, 1.0f);
    EXPECT_LT(minY, 0.85f);
}

}  // namespace
}  // namespace test
