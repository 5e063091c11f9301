#pragma once
// The home-care service record sheet of the H1810 revision (service months 2006-10 to 2012-03): the family report with this revision's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2_H1810 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2_H1810(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2_H1810() override;
};

extern TRepKyotakuSienJissekiKiroku2_H1810* RepKyotakuSienJissekiKiroku2_H1810;
