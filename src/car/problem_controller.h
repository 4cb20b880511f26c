// The four needs of the car (fuel, repair, snack, wash) with the map's need buttons, and the
// fault containers of a car (groups of faults shown, checked and cleared group by group).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frame/button.h"
#include "frame/game_service.h"
#include "frame/prefs.h"

class A_Problem;

// One group of faults.
struct S_CarProblem {
    std::string ms_nameProblem;  // a label for the scene data only
    std::vector<A_Problem*> a_problem;

    void f_Init();
    // Ignored once the group is finished (until f_Init).
    void f_ActivProblem(bool _activ);
    bool f_GetProblem() const;                       // every fault done (true for an empty group)
    std::vector<eng::Vec2> f_GetPosProblem() const;  // world positions of the faults not done
    void f_WorkProblem();
};

// A car's fault container; the meaning of each group index is fixed by the level that uses it.
class C_CarProblem : public eng::Component {
public:
    std::vector<S_CarProblem> c_carProblem;

    void f_Init();
    void f_ActivProblem(bool _activ);
    // Only group _id shown (every group hidden first).
    void f_ActivProblem(int _id);
    bool f_ChekProblem(int _id) const;
    std::vector<eng::Vec2> f_GetPosProblem(int _id) const;
    void f_WorkProblem(int _id);

    // Scene-building helper for the levels' fault scene files: appends _problem to group _id,
    // creating the groups up to _id if needed (a new group takes _name as its label).
    void f_AddProblem(int _id, const std::string& _name, A_Problem* _problem);

    CLASS_NAME(C_CarProblem);
};

// A need button of the map, with its icon and vertical progress bar.
class C_ButtonMiniGame : public C_ActivButton {
public:
    E_Problem e_enum = E_Problem::fuel;
    eng::SceneObject* mt_icon = nullptr;
    eng::SceneObject* mt_progress = nullptr;  // scaled vertically from 0 to 1

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_DoneClik() override;
    void f_ActivButton(bool _activ) override;
    void f_DoneActiv() override;
    eng::Seq IEIcon();
    void f_ProgressWork(float _level);

    CLASS_NAME(C_ButtonMiniGame);
    std::string driverDetail() const override { return ProblemName(e_enum); }
};

class C_ProblemController : public A_GameService {
public:
    std::vector<C_ButtonMiniGame*> c_buttonMiniGame;  // in E_Problem order
    std::array<float, 4> m_addProgress{};             // wear added per trip, E_Problem order
    std::array<float, 4> m_timeProgress{};            // current level of each need, 0..1
    static C_ProblemController* mc_this;

    ~C_ProblemController() override;
    void f_Init() override;
    void f_ActivButton(bool _activ);
    eng::Seq IEActivButton(bool _activ);
    void f_FinishRoad();
    // Every caller passes -2, which sets the need to 0; the result is clamped to 0..1.
    void f_AddProgressProblem(E_Problem _enum, float _count);
    void f_SetProgressWorck();
    // True when no need is due; otherwise points the hint at the first due need's button.
    bool f_CheckProblem();
    void f_Clik(E_Problem _enum);

    CLASS_NAME(C_ProblemController);
};
