#pragma once
// The home-care service record sheet of the H2404 revision (service months 2012-04 to 2018-03): the family report with this revision's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2_H2404 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2_H2404(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2_H2404() override;
};

extern TRepKyotakuSienJissekiKiroku2_H2404* RepKyotakuSienJissekiKiroku2_H2404;
