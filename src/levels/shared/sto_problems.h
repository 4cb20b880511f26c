// The body faults a tool works away frame by frame: dents hammered flat, cracks welded shut and
// dirt rubbed off. The dirt patch is also used on the underbody, in the interior and on the tyre.
#pragma once

#include <vector>

#include "frame/instrument.h"

// A dent: fades while it is hammered.
class C_Dent : public A_Problem {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;
    CLASS_NAME(C_Dent);
};

// A crack: its object shrinks sideways while it is welded.
class C_Crack : public A_Problem {
public:
    eng::SceneObject* mt_trans = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;
    CLASS_NAME(C_Crack);
};

// A dirt patch with a picture drawn at random on every reset; fades while it is rubbed.
// Picture 0 is the wide splat and gets a wide touch box, every other picture a square one.
class C_Mud : public A_Problem {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;      // the pictures to choose from; may be empty
    eng::BoxCollider* mc_collider = nullptr;  // its own touch box; may be absent

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;
    CLASS_NAME(C_Mud);
};
