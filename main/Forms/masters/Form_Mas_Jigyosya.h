#pragma once
// The first revision of the office master, opened modally by the recipient register through
// ShowMaster(0): the four rates of the April 2012 rules and the home-life additions. `Saved`
// tells the register to refill its office lists.
#include "Form_Mas_JigyosyaEngine.h"

class TFormMasJigyosya : public TFormMasJigyosyaEngine {
    Q_OBJECT
public:
    explicit TFormMasJigyosya(QWidget* owner = nullptr);
    ~TFormMasJigyosya() override;
};
extern TFormMasJigyosya* FormMasJigyosya;
