// Motion curves: keys are passed exactly, the ends clamp, curves are independent.
#include "frame/curve.h"

#include <gtest/gtest.h>

TEST(CurveTest, TwoKeysClampAtBothEnds) {
    eng::Curve c = C_Curve::f_GetCurve(2, 5);
    struct Case {
        float t, want;
    } cases[] = {{0, 2}, {1, 5}, {1.05f, 5}, {-0.1f, 2}, {0.5f, 3.5f}};
    // Times outside 0 to 1 hold the nearest end key's value, so 1.05 gives 5 and -0.1 gives 2;
    // halfway gives the mean, (2 + 5) / 2 = 3.5.
    for (auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.want, 1e-5f) << "t=" << k.t;
}

TEST(CurveTest, ThreeKeysOvershootThroughTheMiddleKeyAndSettle) {
    eng::Curve c = C_Curve::f_GetCurve(0, 1.1f, 1, 0.8f);
    EXPECT_NEAR(c.Evaluate(0.8f), 1.1f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1.0f), 1.0f, 1e-5f);
    EXPECT_GT(c.Evaluate(0.9f), 1.0f);
    // Smooth: no corner at the middle key.
    float left = (c.Evaluate(0.8f) - c.Evaluate(0.799f)) / 0.001f;
    // Slopes taken over 0.001 on either side of the key; a change of slope above 0.05 there fails.
    float right = (c.Evaluate(0.801f) - c.Evaluate(0.8f)) / 0.001f;
    EXPECT_NEAR(left, right, 0.05f);
}

TEST(CurveTest, ArgumentOrderPutsTheMiddleTimeLast) {
    eng::Curve c = C_Curve::f_GetCurve(1, 0.9f, 1, 0.5f);
    // The middle value 0.9 and time 0.5 differ, so swapped arguments would show below.
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_FLOAT_EQ(c.keys()[1].time, 0.5f);
    EXPECT_FLOAT_EQ(c.keys()[1].value, 0.9f);
}

TEST(CurveTest, CurvesAreIndependent) {
    eng::Curve a = C_Curve::f_GetCurve(0, 1);
    eng::Curve b = C_Curve::f_GetCurve(0, 1);
    a.AddKey(0.5f, 10);
    // With shared keys, b would read 10 here.
    EXPECT_NEAR(b.Evaluate(0.5f), 0.5f, 1e-5f);
}
