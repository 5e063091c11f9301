#pragma once
// The recipient register from provision month 2006-10: four categories, one cover page,
// the decision, co-payment and mobility-support pages; the transfer columns pass through.
#include "Form_Mas_RiyousyaEngine.h"

class TFormMasRiyousya_H1810 : public TFormMasRiyousyaEngine {
    Q_OBJECT
public:
    explicit TFormMasRiyousya_H1810(QWidget* owner = nullptr);
    ~TFormMasRiyousya_H1810() override;
};

extern TFormMasRiyousya_H1810* FormMasRiyousya_H1810;
