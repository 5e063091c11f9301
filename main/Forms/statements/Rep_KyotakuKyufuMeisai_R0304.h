#pragma once
// The benefit statement of the April 2021 revision (service months from 2021-04, offices other than mobility support): the family report with this revision's profile.
#include "Rep_KyotakuKyufuMeisai.h"

class TRepKyotakuKyufuMeisai_R0304 : public TRepKyotakuKyufuMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuKyufuMeisai_R0304(QWidget* owner = nullptr);
    ~TRepKyotakuKyufuMeisai_R0304() override;
};

extern TRepKyotakuKyufuMeisai_R0304* RepKyotakuKyufuMeisai_R0304;
