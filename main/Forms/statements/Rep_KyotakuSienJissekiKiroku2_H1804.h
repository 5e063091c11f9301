#pragma once
// The home-care service record sheet of 2006-04 to 2006-09, one row per stored line: the family report with this sheet's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2_H1804 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2_H1804(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2_H1804() override;
};

extern TRepKyotakuSienJissekiKiroku2_H1804* RepKyotakuSienJissekiKiroku2_H1804;
