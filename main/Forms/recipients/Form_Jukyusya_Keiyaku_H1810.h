#pragma once
// 受給者契約情報登録 from 2006-10: home care and mobility support, with the bulk end.
// The contract engine with this revision's profile.

#include "Form_Jukyusya_KeiyakuEngine.h"

class TFormRiyousyaKeiyaku_H1810 : public TFormKeiyakuEngine {
    Q_OBJECT
public:
    explicit TFormRiyousyaKeiyaku_H1810(QWidget* owner = nullptr);
    ~TFormRiyousyaKeiyaku_H1810() override;
};

extern TFormRiyousyaKeiyaku_H1810* FormRiyousyaKeiyaku_H1810;
