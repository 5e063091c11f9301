#pragma once
// 受給者契約情報登録 before 2006-04: four kinds stored as shown.
// The contract engine with this revision's profile.

#include "Form_Jukyusya_KeiyakuEngine.h"

class TFormRiyousyaKeiyaku : public TFormKeiyakuEngine {
    Q_OBJECT
public:
    explicit TFormRiyousyaKeiyaku(QWidget* owner = nullptr);
    ~TFormRiyousyaKeiyaku() override;
};

extern TFormRiyousyaKeiyaku* FormRiyousyaKeiyaku;

// How the menu opens the three revisions (居宅契約情報登録).
void RegisterKeiyakuOpeners();
