#pragma once
// The home-care service record sheet of the first revision (service months before 2006-04), one row per stored line: the family report with this sheet's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2() override;
};

extern TRepKyotakuSienJissekiKiroku2* RepKyotakuSienJissekiKiroku2;
