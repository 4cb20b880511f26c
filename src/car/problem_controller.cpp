// The car's four needs and the need buttons; fault groups and containers.
#include "car/problem_controller.h"

#include "car/car_calls.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/instrument.h"
#include "platform/motion.h"

// ---------------------------------------------------------------- S_CarProblem

void S_CarProblem::f_Init() {
    for (A_Problem* p : a_problem) p->f_Init();
}

void S_CarProblem::f_ActivProblem(bool _activ) {
    // Hiding is skipped as well as showing: a finished group keeps the state it has, even when the
    // int overload below hides every group first. While one fault is still open, the done ones in
    // the group get the call too.
    if (f_GetProblem()) return;
    for (A_Problem* p : a_problem) p->f_Activ(_activ);
}

bool S_CarProblem::f_GetProblem() const {
    for (const A_Problem* p : a_problem)
        if (!p->m_done) return false;
    return true;
}

std::vector<eng::Vec2> S_CarProblem::f_GetPosProblem() const {
    std::vector<eng::Vec2> out;
    // Entries are used unchecked here and in the other loops; f_AddProblem keeps null pointers out
    // of the list.
    for (const A_Problem* p : a_problem)
        if (!p->m_done) out.push_back(p->object()->position().xy());
    return out;
}

void S_CarProblem::f_WorkProblem() {
    for (A_Problem* p : a_problem) p->f_Work();
}

// ---------------------------------------------------------------- C_CarProblem

void C_CarProblem::f_Init() {
    for (S_CarProblem& g : c_carProblem) g.f_Init();
}

void C_CarProblem::f_ActivProblem(bool _activ) {
    for (S_CarProblem& g : c_carProblem) g.f_ActivProblem(_activ);
}

void C_CarProblem::f_ActivProblem(int _id) {
    // The hide must come first, because it also reaches group _id, which is then shown again. An
    // index outside the list, such as -1, just hides the groups.
    for (S_CarProblem& g : c_carProblem) g.f_ActivProblem(false);
    if (_id >= 0 && _id < int(c_carProblem.size())) c_carProblem[_id].f_ActivProblem(true);
}

// A group index beyond the authored ones is an empty group: done, with no positions.
bool C_CarProblem::f_ChekProblem(int _id) const {
    return _id < 0 || _id >= int(c_carProblem.size()) || c_carProblem[_id].f_GetProblem();
}

std::vector<eng::Vec2> C_CarProblem::f_GetPosProblem(int _id) const {
    if (_id < 0 || _id >= int(c_carProblem.size())) return {};
    return c_carProblem[_id].f_GetPosProblem();
}

void C_CarProblem::f_WorkProblem(int _id) {
    if (_id >= 0 && _id < int(c_carProblem.size())) c_carProblem[_id].f_WorkProblem();
}

void C_CarProblem::f_AddProblem(int _id, const std::string& _name, A_Problem* _problem) {
    if (_id < 0) return;
    // With one group, adding to index 3 grows the list to 4; groups 1 and 2 stay empty and so
    // count as done. Growing can move the groups, so a reference to one must be taken after this
    // line, not before.
    if (int(c_carProblem.size()) <= _id) c_carProblem.resize(_id + 1);
    S_CarProblem& g = c_carProblem[_id];
    // The first non-empty name stays; later calls for the same group don't rename it.
    if (g.ms_nameProblem.empty()) g.ms_nameProblem = _name;
    if (_problem) g.a_problem.push_back(_problem);
}

// ---------------------------------------------------------------- C_ButtonMiniGame

void C_ButtonMiniGame::f_Init() {
    if (mt_icon) mt_icon->localScale = {0, 0, 1};
    C_ActivButton::f_Init();
}

void C_ButtonMiniGame::f_ActivButton(bool _activ) {
    f_OnOffCollider(false);
    // The icon starts from nothing so that IEIcon can pop it after the button itself. On hiding it
    // keeps its scale.
    if (_activ && mt_icon) mt_icon->localScale = {0, 0, 1};
    C_ActivButton::f_ActivButton(_activ);
}

void C_ButtonMiniGame::f_DoneActiv() { START_SEQ(IEIcon()); }

eng::Seq C_ButtonMiniGame::IEIcon() {
    f_OnOffCollider(false);
    if (mt_icon) {
        // Overshoots: 0 to 1.1 at 0.7 of the motion, then back to 1.
        eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
        co_await eng::Motion(3, eng::ScaleOf(mt_icon, pop));
        // A random tilt of up to 0.2 either way at the midpoint, back to 0 at the end, so the
        // icons don't rock alike.
        eng::Curve wobble = C_Curve::f_GetCurve(0, eng::Random::Float(-0.2f, 0.2f), 0, 0.5f);
        co_await eng::Motion(
            3, [&](float step) { mt_icon->localRotation = eng::quatZToDegrees(wobble.Evaluate(step)); });
    }
    f_OnOffCollider(true);
}

void C_ButtonMiniGame::f_Down(eng::Vec2 _pos) {
    C_ActivButton::f_Down(_pos);
    sound::Clik(8);
}

void C_ButtonMiniGame::f_DoneClik() { problems::Clik(e_enum); }

void C_ButtonMiniGame::f_ProgressWork(float _level) {
    // The fill sprite has its pivot at the bottom, so scaling y makes it grow upwards: 0.5 fills
    // the lower half.
    if (mt_progress) mt_progress->localScale = {1, _level, 1};
}

// ---------------------------------------------------------------- C_ProblemController

C_ProblemController* C_ProblemController::mc_this = nullptr;

C_ProblemController::~C_ProblemController() {
    // A second controller never took the pointer in f_Init, so its end must not clear the first
    // one's.
    if (mc_this == this) mc_this = nullptr;
}

void C_ProblemController::f_Init() {
    if (!mc_this) mc_this = this;
    for (C_ButtonMiniGame* b : c_buttonMiniGame) b->f_Init();
    // Only loads the saved levels; the bars follow when f_ActivButton calls f_SetProgressWorck.
    for (int i = 0; i < 4; ++i) m_timeProgress[i] = C_Prefs::f_GetTimeProgress(E_Problem(i));
}

void C_ProblemController::f_ActivButton(bool _activ) {
    f_SetProgressWorck();
    // Without this stop, a show still waiting between buttons would go on popping them up after a
    // hide.
    STOP_SEQ(IEActivButton);
    START_SEQ(IEActivButton(_activ));
}

eng::Seq C_ProblemController::IEActivButton(bool _activ) {
    for (C_ButtonMiniGame* b : c_buttonMiniGame) {
        b->f_ActivButton(_activ);
        // Four buttons start at about 0, 0.1, 0.2 and 0.3 s when shown; hiding has no wait, so
        // they go together.
        if (_activ) co_await eng::Seconds{0.1f};
    }
}

void C_ProblemController::f_SetProgressWorck() {
    for (int i = 0; i < 4 && i < int(c_buttonMiniGame.size()); ++i)
        c_buttonMiniGame[i]->f_ProgressWork(m_timeProgress[i]);
}

void C_ProblemController::f_FinishRoad() {
    for (int i = 0; i < 4; ++i) {
        // With 0.34 per trip the level goes 0.34, 0.68, then 1.02 cut to 1, which is what
        // f_CheckProblem counts as due. There is no lower limit here, so the wear must not be
        // negative.
        m_timeProgress[i] += m_addProgress[i];
        if (m_timeProgress[i] > 1) m_timeProgress[i] = 1;
        if (i < int(c_buttonMiniGame.size())) c_buttonMiniGame[i]->f_ProgressWork(m_timeProgress[i]);
    }
    for (int i = 0; i < 4; ++i) C_Prefs::f_SetTimeProgress(E_Problem(i), m_timeProgress[i]);
}

void C_ProblemController::f_AddProgressProblem(E_Problem _enum, float _count) {
    int i = int(_enum);
    if (i < 0 || i >= 4) return;
    // For example 0.68 + -2 = -1.32, raised to 0, so a caller can clear a need without knowing its
    // level.
    float v = m_timeProgress[i] + _count;
    if (v > 1) v = 1;
    if (v < 0) v = 0;
    m_timeProgress[i] = v;
    if (i < int(c_buttonMiniGame.size())) c_buttonMiniGame[i]->f_ProgressWork(v);
    C_Prefs::f_SetTimeProgress(_enum, v);
}

bool C_ProblemController::f_CheckProblem() {
    for (int i = 0; i < 4; ++i) {
        // The lowest index wins: with fuel and wash both due, the hint goes to fuel. A due need
        // without a button still answers false, only without a hint.
        if (m_timeProgress[i] >= 1) {
            if (i < int(c_buttonMiniGame.size())) hint::Tap(c_buttonMiniGame[i]->object()->position().xy());
            return false;
        }
    }
    return true;
}

void C_ProblemController::f_Clik(E_Problem _enum) {
    // Indexed by E_Problem, so the order must match that enum; a new need also has to raise the
    // limits of 4 and the array sizes.
    static constexpr E_Level kLevel[] = {E_Level::Petrol, E_Level::STO, E_Level::Snack, E_Level::Wash};
    int i = int(_enum);
    if (i < 0 || i >= 4) return;
    game::ChoiseLevel(kLevel[i]);
}
