#pragma once
// The outing-care service record sheet of 2006-04 to 2006-09: the family report with this sheet's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804 : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804() override;
};

extern TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804* RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804;
