#pragma once
// The benefit statement of the October 2006 revision (service months before 2007-04): the family report with this revision's profile.
#include "Rep_KyotakuKyufuMeisai.h"

class TRepKyotakuKyufuMeisai_H1810 : public TRepKyotakuKyufuMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuKyufuMeisai_H1810(QWidget* owner = nullptr);
    ~TRepKyotakuKyufuMeisai_H1810() override;
};

extern TRepKyotakuKyufuMeisai_H1810* RepKyotakuKyufuMeisai_H1810;
