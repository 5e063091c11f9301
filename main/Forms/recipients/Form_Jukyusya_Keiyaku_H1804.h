#pragma once
// 受給者契約情報登録 from 2006-04: outing support on a tab of its own, stored as home care.
// The contract engine with this revision's profile.

#include "Form_Jukyusya_KeiyakuEngine.h"

class TFormRiyousyaKeiyaku_H1804 : public TFormKeiyakuEngine {
    Q_OBJECT
public:
    explicit TFormRiyousyaKeiyaku_H1804(QWidget* owner = nullptr);
    ~TFormRiyousyaKeiyaku_H1804() override;
};

extern TFormRiyousyaKeiyaku_H1804* FormRiyousyaKeiyaku_H1804;
