// How a car of the roster looks, and a view that draws the chosen car from those pictures where
// the car itself cannot stand: parked small at the map's taxi stand, or large and lifted on the
// jack at the wheel change. The view shows the chosen car's paint job too, so the car a child
// painted in the paint shop looks the same everywhere.
#pragma once

#include <string>
#include <vector>

#include "platform/components.h"

class C_Car;

// A car's pictures in car-local units: every layer is drawn at `size` with its pivot at the
// bottom middle (the ground under the car's centre). Filled in by the roster's scene.
struct S_CarLook {
    struct Part {
        eng::Picture picture{};
        eng::Vec2 at{};  // where the part's pivot sits
        eng::Vec2 size{};
        eng::Vec2 pivot{0.5f, 0.5f};
        float z = 0;  // in front of the body when negative
    };
    std::string name{};  // the model's name ("bubble", "van", ...), for pictures drawn per model
    eng::Vec2 size{1, 1};
    eng::Picture glass{}, body{}, paint{}, trim{};
    std::vector<Part> extras{};       // antenna, balloon, propeller: drawn still
    std::vector<eng::Vec2> wheels{};  // centres of the road wheels, or of the near-side jets
    float wheelDiameter = 0;          // 0 for jets
    eng::Picture wheel{};             // the road wheel's picture; empty for a hovering car
};

// Draws the chosen car from its look (while no car is chosen, the first car's shape in
// m_colorNone). Built by BuildCarLookView; follows the chosen car and its paint by itself.
class C_CarLookView : public eng::Component {
public:
    eng::SpriteRenderer* ms_glass = nullptr;
    eng::SpriteRenderer* ms_body = nullptr;
    eng::SpriteRenderer* ms_paint = nullptr;       // the paint overlay, in the car's colour
    eng::SpriteRenderer* ms_paintLayer = nullptr;  // what the child painted, over the overlay
    eng::SpriteRenderer* ms_trim = nullptr;
    std::vector<eng::SpriteRenderer*> ms_extras;  // a pool: as many as the richest car needs
    std::vector<eng::SpriteRenderer*> ms_wheels;  // a pool; unused when !m_ownWheels
    eng::Color m_colorNone = eng::Color::hex("#2ec4b6");
    bool m_ownWheels = true;  // draw the car's own wheels (the wheel change brings its own)
    bool m_flip = false;      // facing left
    // Fitting (when m_fitWheel is set): the front wheel's centre lands on m_wheelAnchor (in the
    // view's parent) and the car is scaled so that its wheel would be m_wheelSize across, but
    // never wider than m_maxWidth.
    bool m_fitWheel = false;
    eng::Vec2 m_wheelAnchor{};
    float m_wheelSize = 0.5f;
    float m_maxWidth = 2.4f;
    float m_scale = 1;  // the scale chosen by the last f_Show (or the authored one)

    // Shows `car`'s look (none: the first car of the roster, unpainted, in m_colorNone).
    void f_Show(const C_Car* _car);
    // The front wheel's centre and the rear wheel's centre in the view's parent, after f_Show.
    eng::Vec2 f_WheelPos(bool _front) const;
    void Update(float dt) override;

    CLASS_NAME(C_CarLookView);

private:
    const C_Car* m_shown = nullptr;
    eng::Picture m_shownPaint;
    bool m_done = false;
    const S_CarLook* m_look = nullptr;
};

struct CarLookViewDesc {
    std::string name = "CarLook";
    eng::Vec3 pos{};
    float scale = 1;
    bool ownWheels = true;
    bool flip = false;
    int order = 0;  // sorting order of the bottom layer; the layers above count up from it
};
// A view under `parent`; shows the chosen car once the scene runs.
C_CarLookView* BuildCarLookView(eng::SceneObject* parent, const CarLookViewDesc& d);
