// Help hints: a finger that taps a spot, a finger that drags from one spot to another, and
// arrows that pop up over several spots. Any touch going down removes the hint.
#pragma once

#include <vector>

#include "platform/components.h"

class C_Help : public eng::Component {
public:
    eng::SceneObject* mt_finger = nullptr;
    eng::SpriteRenderer* ms_spriteRen = nullptr;
    std::vector<eng::Picture> ms_sprite;      // 0 the raised finger, 1 the pressing finger
    eng::SceneObject* mg_particle = nullptr;  // the press effect under the finger
    eng::Curve ac_muveX, ac_muveY;
    std::vector<eng::SceneObject*> mt_arrow;
    static C_Help* mc_this;

    ~C_Help() override;
    // Registers and hides the finger, the press effect and every arrow.
    void f_Init();
    void f_StopHelp();
    // Tap hint at a point.
    void f_ActivHelp(eng::Vec2 _pos);
    // Drag hint from one point to another.
    void f_ActivHelp(eng::Vec2 _posStar, eng::Vec2 _posDone);
    // Arrow hint over the points (the first _pos.size() arrows).
    void f_ActivHelp(const std::vector<eng::Vec2>& _pos);

    eng::Seq IEClik(bool _repit);
    eng::Seq IEMuve();
    eng::Seq IEArrow(std::vector<eng::Vec2> _pos);

    void Update(float dt) override;
    // "none", "tap", "drag" or "arrows": what the hint shows now.
    const char* hintKind() const;
    // Where the current hint points: the tap's spot, the drag's start and end, or each arrow.
    const std::vector<eng::Vec2>& hintPoints() const { return points_; }
    CLASS_NAME(C_Help);

private:
    enum class Kind { none, tap, drag, arrows };
    Kind kind_ = Kind::none;
    long long startFrame_ = -1;  // the frame the current hint was asked for
    std::vector<eng::Vec2> points_;
};
