// Help hints: the tap hint, the drag hint and the arrow hint, and their removal by any touch.
#include "frame/help.h"

#include "frame/calls.h"
#include "frame/curve.h"
#include "platform/motion.h"

// Shows one hint at a time by running sequences over a shared finger, press effect and set of
// arrows. Each f_ActivHelp first stops the running sequences and resets through f_Init, then
// places its objects, records the kind, points and frame, and starts its own sequence. The tap and
// drag sequences restart themselves until stopped, while the arrow sequence plays once and then
// clears the hint. Update removes a hint when a touch begins in a later frame.
C_Help* C_Help::mc_this = nullptr;

C_Help::~C_Help() {
    // f_Init registers only when mc_this is empty, so an instance that never registered must leave
    // the pointer alone.
    if (mc_this == this) mc_this = nullptr;
}

namespace {
void Place(eng::SceneObject* o, eng::Vec2 p) { o->setPosition({p, o->position().z}); }
void Show(eng::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void C_Help::f_Init() {
    if (!mc_this) mc_this = this;
    for (eng::SceneObject* a : mt_arrow) a->SetActive(false);
    Show(mt_finger, false);
    Show(mg_particle, false);
    kind_ = Kind::none;
    points_.clear();
}

void C_Help::f_StopHelp() {
    // Sequences stop before the reset: a waiting IEClik would otherwise bring the press effect
    // back after f_Init had hidden it.
    StopAllSeq();
    f_Init();
}

void C_Help::f_ActivHelp(eng::Vec2 _pos) {
    StopAllSeq();
    f_Init();
    Place(mt_finger, _pos);
    Show(mt_finger, true);
    kind_ = Kind::tap;
    points_ = {_pos};
    startFrame_ = scene()->frame();
    START_SEQ(IEClik(true));
}

void C_Help::f_ActivHelp(eng::Vec2 _posStar, eng::Vec2 _posDone) {
    StopAllSeq();
    f_Init();
    Place(mt_finger, _posStar);
    ac_muveX = C_Curve::f_GetCurve(_posStar.x, _posDone.x);
    ac_muveY = C_Curve::f_GetCurve(_posStar.y, _posDone.y);
    Show(mt_finger, true);
    kind_ = Kind::drag;
    points_ = {_posStar, _posDone};
    startFrame_ = scene()->frame();
    START_SEQ(IEMuve());
}

void C_Help::f_ActivHelp(const std::vector<eng::Vec2>& _pos) {
    StopAllSeq();
    f_Init();
    // With 3 points and 2 arrows n is 2: the third point gets no arrow and is left out of points_
    // too.
    size_t n = std::min(_pos.size(), mt_arrow.size());
    if (n < _pos.size())
        eng::LogWarning("C_Help: an arrow hint for " + std::to_string(_pos.size()) + " points has only " +
                        std::to_string(mt_arrow.size()) + " arrows");
    for (size_t i = 0; i < n; ++i) {
        Place(mt_arrow[i], _pos[i]);
        // Starts at zero size so that the arrow is not seen at full size before IEArrow scales it
        // up.
        mt_arrow[i]->localScale = {0, 0, 1};
        mt_arrow[i]->SetActive(true);
    }
    kind_ = Kind::arrows;
    points_.assign(_pos.begin(), _pos.begin() + long(n));
    startFrame_ = scene()->frame();
    START_SEQ(IEArrow(std::vector<eng::Vec2>(_pos.begin(), _pos.begin() + n)));
}

eng::Seq C_Help::IEClik(bool _repit) {
    // Restores the opacity that the fade at the end of IEMuve took away.
    ms_spriteRen->tint = {1, 1, 1, 1};
    if (!ms_sprite.empty()) ms_spriteRen->picture = ms_sprite[0];
    co_await eng::Seconds{1};
    sound::Clik(7);
    if (ms_sprite.size() > 1) ms_spriteRen->picture = ms_sprite[1];
    if (mg_particle) {
        // Shown afresh on every press so that its burst plays each time.
        mg_particle->SetActive(false);
        mg_particle->SetActive(true);
    }
    // IEMuve passes false to get a single press it can wait for; a repeating one would go on
    // pressing during the drag.
    if (!_repit) co_return;
    co_await eng::Seconds{1};
    START_SEQ(IEClik(true));
}

eng::Seq C_Help::IEMuve() {
    co_await START_SEQ(IEClik(false));
    co_await eng::Seconds{1};
    co_await eng::Motion(1, [&](float step) {
        Place(mt_finger, {ac_muveX.Evaluate(step), ac_muveY.Evaluate(step)});
    });
    co_await eng::MotionDown(1, [&](float step) { ms_spriteRen->tint = {1, 1, 1, step}; });
    // Moved back while faded out, so the jump to the start is not seen; the next IEClik makes the
    // finger visible again.
    Place(mt_finger, {ac_muveX.Evaluate(0), ac_muveY.Evaluate(0)});
    START_SEQ(IEMuve());
}

// The points come by value because the sequence outlives the caller's temporary vector; the bob
// curves still read them after the first wait.
eng::Seq C_Help::IEArrow(std::vector<eng::Vec2> _pos) {
    const size_t n = _pos.size();
    auto scaleAll = [&](float v) {
        for (size_t i = 0; i < n; ++i) mt_arrow[i]->localScale = {v, v, 1};
    };
    eng::Curve scale = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(4, [&](float step) { scaleAll(scale.Evaluate(step)); });
    std::vector<eng::Curve> bob;
    for (size_t i = 0; i < n; ++i)
        bob.push_back(C_Curve::f_GetCurve(_pos[i].y, _pos[i].y + 0.1f, _pos[i].y, 0.5f));
    co_await eng::Motion(1, [&](float step) {
        for (size_t i = 0; i < n; ++i) {
            eng::Vec3 p = mt_arrow[i]->position();
            mt_arrow[i]->setPosition({p.x, bob[i].Evaluate(step), p.z});
        }
    });
    co_await eng::MotionDown(4, [&](float step) { scaleAll(scale.Evaluate(step)); });
    f_StopHelp();
}

void C_Help::Update(float) {
    for (const eng::Touch& t : scene()->touches) {
        if (t.phase != eng::TouchPhase::Began) continue;
        // NOTE: a hint asked for by this very touch (a tap that shows what to do instead)
        // stays; only hints from earlier frames are removed.
        if (kind_ != Kind::none && startFrame_ == scene()->frame()) return;
        StopAllSeq();
        f_Init();
        return;
    }
}

const char* C_Help::hintKind() const {
    switch (kind_) {
        case Kind::tap:
            return "tap";
        case Kind::drag:
            return "drag";
        case Kind::arrows:
            return "arrows";
        default:
            return "none";
    }
}
