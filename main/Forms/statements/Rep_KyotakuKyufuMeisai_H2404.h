#pragma once
// The benefit statement of the April 2012 revision (service months 2012-04 to 2021-03, offices other than mobility support): the family report with this revision's profile.
#include "Rep_KyotakuKyufuMeisai.h"

class TRepKyotakuKyufuMeisai_H2404 : public TRepKyotakuKyufuMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuKyufuMeisai_H2404(QWidget* owner = nullptr);
    ~TRepKyotakuKyufuMeisai_H2404() override;
};

extern TRepKyotakuKyufuMeisai_H2404* RepKyotakuKyufuMeisai_H2404;
