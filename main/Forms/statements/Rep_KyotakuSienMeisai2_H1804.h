#pragma once
// The home-care support-fee statement of April 2006: the shared report with this revision's
// profile (co-payment rows of the revision, detail lines of the total's office).
#include "Rep_KyotakuSienMeisai2.h"

class TRepKyotakuSienMeisai2_H1804 : public TRepKyotakuSienMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuSienMeisai2_H1804(QWidget* owner = nullptr);
    ~TRepKyotakuSienMeisai2_H1804() override;
};

extern TRepKyotakuSienMeisai2_H1804* RepKyotakuSienMeisai2_H1804;
