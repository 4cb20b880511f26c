// Touch dispatch: the gate, the followed finger and the nearest-hit down test.
#include "frame/touch.h"

#include "services_bridge/overlay_hooks.h"

void C_Touch::Bind() {
    mt_trans = object();
    mc_collider = object()->Get<eng::BoxCollider>();
    if (mc_collider) mc_collider->owner = this;
}

void C_Touch::f_Init() { object()->SetActive(false); }

void C_Touch::f_OnOffCollider(bool _activ) {
    // A box added after Bind leaves mc_collider null, and then this does nothing.
    if (mc_collider) mc_collider->enabled = _activ;
}

C_TouchController* C_TouchController::mc_this = nullptr;

C_TouchController::C_TouchController() {
    m_fingerId = -1;
    if (!mc_this) mc_this = this;
    // The services' dialogs hold the game's touches while they show.
    services::Overlay().holdTouches = [](bool _hold) {
        // Goes through mc_this and captures no pointer, so a call after the registered controller
        // is gone does nothing.
        if (mc_this) mc_this->f_Hold(_hold);
    };
}

C_TouchController::~C_TouchController() {
    if (mc_this == this) mc_this = nullptr;
}

// Lets go of the followed finger without calling f_Up, then sets the gate; during a hold the
// request is only stored in m_heldWant.
void C_TouchController::f_DoneTouch(bool _activTouch) {
    c_touch = nullptr;
    m_fingerId = -1;
    if (m_hold) {
        m_heldWant = _activTouch;
        m_clik = false;
        return;
    }
    m_clik = _activTouch;
}

void C_TouchController::f_Hold(bool _hold) {
    if (_hold == m_hold) return;
    if (_hold) {
        m_heldWant = m_clik;
        // Must run before m_hold is set. In the held branch it would overwrite m_heldWant with
        // false, and a gate that was open before the dialog would stay shut after it.
        f_DoneTouch(false);
        m_hold = true;
    } else {
        // Cleared first, or f_DoneTouch would store the request again and not apply it.
        m_hold = false;
        f_DoneTouch(m_heldWant);
    }
}

bool C_TouchController::downTest(eng::Vec2 screen) {
    eng::Scene* s = scene();
    eng::Vec3 w = s->camera.ScreenToWorld(screen);
    eng::RayHit hit = s->Raycast(w, 20.0f);
    if (!hit) return false;
    eng::BoxCollider* col = hit.collider;
    const std::string& tag = col->object()->tag;
    if (tag == "Untagged") return false;
    if (tag != "Player" && tag != "Input") return false;
    // One finger at a time: while a touchable is being followed, a second finger is refused and
    // m_fingerId keeps the first.
    if (c_touch) return false;
    C_Touch* t = col->object()->Get<C_Touch>();
    if (!t) return false;  // a scene-data fault; nothing to hand the finger to
    // Set before f_Down, so that a handler calling f_DoneTouch leaves c_touch null; the drag and
    // up cases test for that.
    c_touch = t;
    c_touch->f_Down(w.xy());
    return true;
}

void C_TouchController::Update(float dt) {
    if (m_hold && m_clik) {  // the gate was opened straight through m_clik while held
        m_heldWant = true;
        m_clik = false;
    }
    // Counts on through frames with the gate shut and falls to 0 in the first open one.
    gateOffTime = m_clik ? 0.0f : gateOffTime + dt;
    if (!m_clik) return;
    eng::Scene* s = scene();
    // Copy: a handler may switch levels and the back end refills touches only next frame.
    std::vector<eng::Touch> touches = s->touches;
    for (const eng::Touch& t : touches) {
        // Tested for each touch, since a handler may shut the gate; the rest of this frame's
        // touches are then dropped.
        if (!m_clik) break;
        switch (t.phase) {
            case eng::TouchPhase::Began:
                if (downTest(t.position)) m_fingerId = t.fingerId;
                break;
            case eng::TouchPhase::Moved:
            case eng::TouchPhase::Stationary:
                if (t.fingerId == m_fingerId && c_touch)
                    c_touch->f_Drag(s->camera.ScreenToWorld(t.position).xy());
                break;
            case eng::TouchPhase::Ended:
                if (t.fingerId == m_fingerId) {
                    if (c_touch) {
                        c_touch->f_Up(s->camera.ScreenToWorld(t.position).xy());
                        c_touch = nullptr;
                    }
                    m_fingerId = -1;
                }
                break;
            case eng::TouchPhase::Cancelled:
                break;
        }
    }
}
