#pragma once
// The home-care service record sheet of the H3004 revision (service months from 2018-04): the family report with this revision's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2_H3004 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2_H3004(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2_H3004() override;
};

extern TRepKyotakuSienJissekiKiroku2_H3004* RepKyotakuSienJissekiKiroku2_H3004;
