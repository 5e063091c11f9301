#pragma once
// The activity record of 2006-04 to 2006-09 (five categories: 外出基本, 外出身体, 日常生活).
#include "Rep_HelperJisseki.h"

class TRepHelperJisseki_H1804 : public TRepHelperJissekiBase {
public:
    explicit TRepHelperJisseki_H1804(QWidget* parent = nullptr);
    ~TRepHelperJisseki_H1804() override;
};
extern TRepHelperJisseki_H1804* RepHelperJisseki_H1804;
