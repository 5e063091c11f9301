#pragma once
// The benefit statement of the October 2009 revision (2009-10 to 2012-03, and every later month of a mobility-support office): the family report with this revision's profile.
#include "Rep_KyotakuKyufuMeisai.h"

class TRepKyotakuKyufuMeisai_H2110 : public TRepKyotakuKyufuMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuKyufuMeisai_H2110(QWidget* owner = nullptr);
    ~TRepKyotakuKyufuMeisai_H2110() override;
};

extern TRepKyotakuKyufuMeisai_H2110* RepKyotakuKyufuMeisai_H2110;
