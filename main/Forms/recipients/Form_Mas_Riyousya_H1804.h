#pragma once
// The April 2006 revision of the recipient register (provision months 2006-04 to 2006-09):
// as the first revision without the person liable's cap and class and without the hidden flag.
#include "Form_Mas_RiyousyaEngine.h"

class TFormMasRiyousya_H1804 : public TFormMasRiyousyaEngine {
    Q_OBJECT
public:
    explicit TFormMasRiyousya_H1804(QWidget* owner = nullptr);
    ~TFormMasRiyousya_H1804() override;
};

extern TFormMasRiyousya_H1804* FormMasRiyousya_H1804;
