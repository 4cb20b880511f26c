// The petrol rag and its can, as the puncture repair places them.
#include "levels/garage_road/petrol/petrol_can.h"
#include "platform/builder.h"

namespace {
// Builds the rag and its can as two siblings under one parent, links them to each other, and ends
// with the rag's f_Init, which resets both. Start positions, overlay and stream have to be set
// before that call, because it reads them.
constexpr eng::Vec2 kRagSize{0.42f, 0.32f}, kCanSize{0.4f, 0.4f};
// The can's spout in the picture, from its centre.
constexpr eng::Vec2 kSpout{-0.17f, 0.15f};
}  // namespace

C_PetrolTrapka* BuildPetrolRag(eng::SceneObject* _parent, eng::Vec3 _ragPos, eng::Vec3 _canPos) {
    auto* ragObj = eng::object(_parent, {.name = "PetrolRag", .pos = _ragPos});
    eng::sprite(ragObj, {.picture = "petrol/rag.svg", .size = kRagSize});
    // A child of the rag, so it moves along with it, at the same size and a slightly different
    // depth. It starts transparent and C_PetrolTrapka::f_Work fades it in.
    auto* wet = eng::object(ragObj, {.name = "Wet", .pos = {0, 0, -0.01f}});
    auto* rag = ragObj->Add<C_PetrolTrapka>();
    rag->ms_spriteRenderer =
        eng::sprite(wet, {.picture = "petrol/rag_wet.svg", .size = kRagSize, .tint = {1, 1, 1, 0}});
    eng::box(ragObj, {.size = {0.46f, 0.36f}, .tag = "Input"});
    rag->Bind();
    rag->mt_ray = eng::object(ragObj, {.name = "Ray"});
    rag->m_startPos = _ragPos;

    auto* canObj = eng::object(_parent, {.name = "PetrolCan", .pos = _canPos});
    eng::sprite(canObj, {.picture = "petrol/can.svg", .size = kCanSize});
    eng::box(canObj, {.size = {0.46f, 0.46f}, .tag = "Input"});
    auto* can = canObj->Add<C_Petrol>();
    can->Bind();
    can->m_startPos = _canPos;
    // As a child of the can the spout turns with it: tipped by 120 degrees, its offset (-0.17,
    // 0.15) becomes about (-0.05, -0.22), below the can's centre.
    auto* spout = eng::object(canObj, {.name = "Spout", .pos = {kSpout, -0.01f}});
    auto* stream = eng::emitter(spout, {
                                           .picture = "petrol/drop.svg",
                                           .emitting = false,
                                           .rate = 30,
                                           .playOnEnable = false,
                                           .lifetime = 0.45f,
                                           .speed = 0.15f,
                                           .direction = -90,
                                           .spread = 20,
                                           .gravity = 2,
                                           .startSize = 0.06f,
                                           .endSize = 0.035f,
                                           .endColor = {1, 1, 1, 0.3f},
                                       });
    // Must be set before f_Init, which copies it to mp_emission, the pointer that IEWork switches.
    can->mp_particle = stream;

    can->c_trapka = rag;
    rag->c_petrol = can;
    // Also runs the can's f_Init through c_petrol, leaving the can hidden at no size, so the link
    // above has to exist by now.
    rag->f_Init();
    return rag;
}
