#pragma once
// The recipient ledger from provision month 2006-04: "利用者負担額" and "利用者負担上限月額"
// in place of the burden amounts and caps of the recipient and the person liable.
#include "Rep_MasRiyousya.h"

class TRepMasRiyousya_H1804 : public TRepMasRiyousya {
    Q_OBJECT
public:
    explicit TRepMasRiyousya_H1804(QWidget* owner = nullptr);
    ~TRepMasRiyousya_H1804() override;
};

extern TRepMasRiyousya_H1804* RepMasRiyousya_H1804;
