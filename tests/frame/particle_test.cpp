// Particles: the sparkle, the salute's bursts and balloons, and a level switch during them.
#include <gtest/gtest.h>

#include <set>

#include "frame_fixture.h"

namespace {

using test::FrameFixture;
using Stop = eng::ParticleEmitter::StopAction;

// Index i means the same star in mt_transStar, mp_particleStar and mp_starMain, and its balloon in
// mg_particleBallon, so the tests loop up to stars() over all four lists.
struct ParticleTest : FrameFixture {
    C_Particle* p() { return f.particle; }
    size_t stars() { return p()->mt_transStar.size(); }
    // Frames (from now, over `sec`) on which star i burst: its particle count jumped by a burst.
    int countBursts(size_t i, float sec) {
        int bursts = 0;
        // The baseline is taken before the first step, so a burst that fired before the call is
        // not counted.
        int before = p()->mp_particleStar[i]->aliveCount();
        for (int k = 0; k < int(sec / dt); ++k) {
            Step();
            int now = p()->mp_particleStar[i]->aliveCount();
            // Half a burst is enough to count, because particles dying on the same frame lower the
            // net rise. Two bursts on one frame would count as one.
            if (now - before >= p()->mp_particleStar[i]->burst / 2) ++bursts;
            before = now;
        }
        return bursts;
    }
};

TEST_F(ParticleTest, EverythingStartsHidden) {
    for (size_t i = 0; i < stars(); ++i) {
        EXPECT_FALSE(p()->mt_transStar[i]->activeSelf());
        EXPECT_FALSE(p()->mg_particleBallon[i]->activeSelf());
    }
    // There may be more balloons than stars but not fewer, as star indices are used on the balloon
    // list.
    EXPECT_GE(p()->mg_particleBallon.size(), stars());
    EXPECT_EQ(p()->mp_starMain.size(), stars());
}

TEST_F(ParticleTest, SparkleBurstsAtTheSpotAndHidesItself) {
    p()->f_Clik({0.6f, -0.4f});
    size_t shown = 0, which = 0;
    for (size_t i = 0; i < stars(); ++i)
        if (p()->mt_transStar[i]->activeSelf()) ++shown, which = i;
    // The index kept in the loop means something only when exactly one star is shown, so the test
    // stops here otherwise.
    ASSERT_EQ(shown, 1u);
    eng::SceneObject* star = p()->mt_transStar[which];
    EXPECT_NEAR(star->position().x, 0.6f, 1e-5);
    EXPECT_NEAR(star->position().y, -0.4f, 1e-5);
    // Disable is what makes the star hide once it has finished, which is checked three seconds
    // later. A salute sets None instead, and its stars stay shown.
    EXPECT_EQ(p()->mp_starMain[which]->stopAction, Stop::Disable);
    EXPECT_GT(p()->mp_particleStar[which]->aliveCount(), 0);
    Seconds(3);
    EXPECT_FALSE(star->activeSelf());
}

TEST_F(ParticleTest, SaluteFiresFourOrFiveBurstsOfEveryStarAndTheyStayShown) {
    // The bursts are drawn from the shared generator: seeded here, the six salutes draw the same
    // whichever tests ran before in this process.
    eng::Random::Seed(1);
    std::set<int> seen;
    for (int round = 0; round < 6; ++round) {
        // The reset hides the stars of the round before, so they cannot satisfy the checks that
        // follow the new salute.
        p()->f_InitParticle();
        p()->f_Salute(false);
        for (size_t i = 0; i < stars(); ++i) {
            EXPECT_TRUE(p()->mt_transStar[i]->activeSelf());
            EXPECT_EQ(p()->mp_starMain[i]->stopAction, Stop::None);
            eng::Vec3 lp = p()->mt_transStar[i]->localPosition;
            EXPECT_LE(std::abs(lp.x), 2.0f);
            EXPECT_LE(std::abs(lp.y), 0.8f);
        }
        // The first burst is already out when f_Salute returns and is part of the baseline in
        // countBursts, hence the 1. Three or four later jumps give a total of 4 or 5.
        int bursts = 1 + countBursts(0, 5);
        EXPECT_GE(bursts, 4);
        EXPECT_LE(bursts, 5);
        seen.insert(bursts);
        for (size_t i = 0; i < stars(); ++i) EXPECT_TRUE(p()->mt_transStar[i]->activeSelf());
    }
    EXPECT_EQ(seen.size(), 2u) << "both 4 and 5 bursts should turn up in six salutes";
}

TEST_F(ParticleTest, SaluteWithoutBalloonsHidesBalloonsFromAnEarlierOne) {
    p()->f_Salute(true);
    for (size_t i = 0; i < stars(); ++i) EXPECT_TRUE(p()->mg_particleBallon[i]->activeSelf());
    Seconds(1);
    // No reset comes between the two salutes, so f_Salute(false) itself has to hide the balloons.
    p()->f_Salute(false);
    for (size_t i = 0; i < stars(); ++i) EXPECT_FALSE(p()->mg_particleBallon[i]->activeSelf());
}

TEST_F(ParticleTest, BalloonsRiseAndStayUntilTheNextReset) {
    p()->f_Salute(true);
    eng::SceneObject* b = p()->mg_particleBallon[0]->children()[0];
    float y0 = b->position().y;
    Seconds(1);
    EXPECT_GT(b->position().y, y0 + 0.2f);
    Seconds(10);
    EXPECT_TRUE(p()->mg_particleBallon[0]->activeSelf());
    p()->f_InitParticle();
    EXPECT_FALSE(p()->mg_particleBallon[0]->activeSelf());
}

TEST_F(ParticleTest, ASparkleDuringASaluteTakesOneOfItsStars) {
    p()->f_Salute(false);
    Seconds(0.2f);
    p()->f_Clik({-0.3f, 0.3f});
    // stars() is one past the last index and stands for "none found".
    size_t taken = stars();
    for (size_t i = 0; i < stars(); ++i)
        if (p()->mp_starMain[i]->stopAction == Stop::Disable) taken = i;
    ASSERT_LT(taken, stars());
    EXPECT_NEAR(p()->mt_transStar[taken]->position().x, -0.3f, 1e-5);
    EXPECT_TRUE(p()->mt_transStar[taken]->activeSelf());
}

TEST_F(ParticleTest, ALevelSwitchStopsTheSaluteAndHidesEverything) {
    p()->f_Salute(true);
    Seconds(0.3f);
    p()->f_InitParticle();
    EXPECT_FALSE(p()->IsRunning("IESalute"));
    for (size_t i = 0; i < stars(); ++i) {
        EXPECT_FALSE(p()->mt_transStar[i]->activeSelf());
        EXPECT_FALSE(p()->mg_particleBallon[i]->activeSelf());
    }
    // A burst still pending after the reset would show its star again within this wait.
    Seconds(3);
    for (size_t i = 0; i < stars(); ++i) EXPECT_FALSE(p()->mt_transStar[i]->activeSelf());
}

}  // namespace
