// The body shop: the chosen car with dents, cracks and dirt, three tool buttons (hammer, welding
// torch, rag), a drifting crane hook, bouncing props and the mechanic. Won when all three kinds
// of fault are gone; then the underbody opens.
#pragma once

#include <vector>

#include "frame/instrument.h"

class C_CraneSto;
class C_BGObjects;
class C_CharacterStart;

class C_MG_STO : public A_LevelInstrument {
public:
    C_CraneSto* c_crane = nullptr;
    std::vector<C_BGObjects*> c_bg_obj;
    C_CharacterStart* c_character = nullptr;

    void f_Init() override;
    A_Level* f_Activ() override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    eng::Seq IEWin();
    void f_Clik(E_Instrument _enum) override;
    void f_DoneWorkInstrumet(int _idInstrument) override;
    // The props bounce and the mechanic cheers.
    void f_BG_Obj();

    CLASS_NAME(C_MG_STO);
};
