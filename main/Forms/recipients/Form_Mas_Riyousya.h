#pragma once
// The first revision of the recipient register (provision months before 2006-04): three
// categories, two cover pages, the person liable's cap and burden class, the transfer page
// and the hidden flag.
#include "Form_Mas_RiyousyaEngine.h"

class TFormMasRiyousya : public TFormMasRiyousyaEngine {
    Q_OBJECT
public:
    explicit TFormMasRiyousya(QWidget* owner = nullptr);
    ~TFormMasRiyousya() override;
};

extern TFormMasRiyousya* FormMasRiyousya;
