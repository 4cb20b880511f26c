// The finger-painting canvas over the car body in the paint shop. C_Draw owns the painting;
// DrawPlagin is the thin bridge to the canvas plug-in's Java object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/game_service.h"
#include "platform/components.h"
#include "platform/java_bridge.h"

// The canvas plug-in's Java class.
inline constexpr const char* kCanvasClass = "com.plugin.draw.mylibrary.TextureCanvasY";
// Texture resolution handed to the canvas: pixels per world unit of a sprite's drawn size (the
// canvas' 1280-high virtual screen shows 2 units).
inline constexpr float kCanvasPixelsPerUnit = 640;

// One plug-in object per opening of the canvas; every call is made for its effect only.
class DrawPlagin {
public:
    std::shared_ptr<eng::java::Object> _javaObject;

    DrawPlagin();
    void f_Start(eng::Color _color, int _diameter, int _idDraw);
    void f_AddBitmap(int _x, int _y, const std::vector<std::uint8_t>& _bitmapArray, int _textureHandle);
    void f_SetStrokeWidth(float _width);
    void f_SetColor(eng::Color _color, bool _stars);
    void f_TouchDown(float _x, float _y);
    void f_TouchDragg(float _x, float _y);
    void f_TouchUp(float _x, float _y);
    void f_SetEraser();
    void f_SetStars(const std::vector<std::uint8_t>& _bitmapArray);
    void f_SetMask(bool _activ, float _dametr);
    void f_SetAbstraction(const std::vector<std::uint8_t>& _bitmapArray, float _width);

private:
    void call(const char* method, const eng::java::Args& args);
};

class C_Car;

class C_Draw : public A_GameService {
public:
    eng::SceneObject* mt_ray = nullptr;
    std::unique_ptr<DrawPlagin> drawPlagin;
    bool m_draw = false;  // painting is enabled (a colour has been chosen)
    int m_diametr = 80;   // brush diameter handed to the plug-in
    static C_Draw* mc_this;

    ~C_Draw() override;
    void f_Init() override;
    void f_ActivDraw(eng::SceneObject* _carTransform);
    // Starts making the chosen car's body image for the canvas in the background, so that the
    // canvas opening a moment later takes no long frame.
    static void f_Prepare(C_Car* _car);
    // Without threads the body image is made on the main thread instead, a piece a frame (a band
    // of its rows, then its PNG) while the level opens: true while pieces are left.
    static bool f_PrepareStep();
    void f_ChangeColor(bool _stars, eng::Color _color);
    void f_DoneDraw(bool _activ);
    void f_Diametr(int _diametr);
    void f_Diametr(int _diametr, bool _spray);
    void Update(float dt) override;

    // The paint point for a finger at world point p: toward the middle and a little lower.
    static eng::Vec2 PaintPoint(eng::Vec2 p);

    CLASS_NAME(C_Draw);
};
