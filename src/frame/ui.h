// Screen buttons: the slots that hang from the screen-edge anchors and the action of each
// button. The button classes themselves are in frame/button.h.
#pragma once

#include <string>
#include <vector>

#include "frame/button.h"
#include "frame/touch.h"
#include "platform/curve.h"

class C_UI : public eng::Component {
public:
    eng::SceneObject* mt_leftAnchor = nullptr;
    eng::SceneObject* mt_rightAnchor = nullptr;
    // Slot n holds the button of E_Button n for 0, 1, 2 and 4..14; slot 15 holds backRoad.
    // Slot 3 is empty.
    std::vector<C_Button*> c_button;
    static C_UI* mc_this;

    ~C_UI() override;
    // Registers, pins the anchors to the screen edges and hides every button.
    void f_Init();
    void f_InitButton();
    void f_ActivButton(int _idButton, bool _activ);
    // Stops any hint, then runs the button's action.
    void f_Clik(E_Button _enum);
    // The rewarded fade has covered the screen: touch back on.
    void f_DoneFaderReward();
    // The rewarded advertisement has ended; 200 coins when it was watched to the end.
    static void OnRewardedNotifier(bool _isFinish, const std::string& _key, const std::string& _value);
    // A desktop window can be resized: the anchors follow the screen edges.
    void Update(float dt) override;
    CLASS_NAME(C_UI);

private:
    void placeAnchors();
    int placedWidth_ = 0, placedHeight_ = 0;
};
