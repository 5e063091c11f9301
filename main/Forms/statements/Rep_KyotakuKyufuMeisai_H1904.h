#pragma once
// The benefit statement of the April 2007 revision (service months 2007-04 to 2009-09): the family report with this revision's profile.
#include "Rep_KyotakuKyufuMeisai.h"

class TRepKyotakuKyufuMeisai_H1904 : public TRepKyotakuKyufuMeisai {
    Q_OBJECT
public:
    explicit TRepKyotakuKyufuMeisai_H1904(QWidget* owner = nullptr);
    ~TRepKyotakuKyufuMeisai_H1904() override;
};

extern TRepKyotakuKyufuMeisai_H1904* RepKyotakuKyufuMeisai_H1904;
