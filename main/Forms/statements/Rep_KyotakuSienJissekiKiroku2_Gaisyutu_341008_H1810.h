#pragma once
// The municipal mobility-support record book of every service month from 2006-10: the family report with this sheet's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810() override;
};

extern TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810* RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810;
