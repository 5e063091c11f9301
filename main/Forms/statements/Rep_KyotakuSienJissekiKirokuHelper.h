#pragma once
// The first-revision record sheet with the care worker's name on each row (service months before 2006-10): the family report with this sheet's profile.
#include "Rep_KyotakuSienJissekiKiroku.h"

class TRepKyotakuSienJissekiKirokuHelper : public TRepKyotakuSienJissekiKiroku {
    Q_OBJECT
public:
    explicit TRepKyotakuSienJissekiKirokuHelper(QWidget* owner = nullptr);
    ~TRepKyotakuSienJissekiKirokuHelper() override;
};

extern TRepKyotakuSienJissekiKirokuHelper* RepKyotakuSienJissekiKirokuHelper;
