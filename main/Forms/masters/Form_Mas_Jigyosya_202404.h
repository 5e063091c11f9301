#pragma once
// The current office master (the menu's 事業所マスタ): the office engine with the rates until
// and from April 2024 and the four reductions.
#include "Form_Mas_JigyosyaEngine.h"

class TFormMasJigyosya_202404 : public TFormMasJigyosyaEngine {
    Q_OBJECT
public:
    explicit TFormMasJigyosya_202404(QWidget* owner = nullptr);
    ~TFormMasJigyosya_202404() override;
};
extern TFormMasJigyosya_202404* FormMasJigyosya_202404;
