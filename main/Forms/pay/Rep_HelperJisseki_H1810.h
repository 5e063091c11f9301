#pragma once
// The activity record from 2006-10 on (five categories: 移動ⅠＡ, 移動ⅠＣ, 重度訪問).
#include "Rep_HelperJisseki.h"

class TRepHelperJisseki_H1810 : public TRepHelperJissekiBase {
public:
    explicit TRepHelperJisseki_H1810(QWidget* parent = nullptr);
    ~TRepHelperJisseki_H1810() override;
};
extern TRepHelperJisseki_H1810* RepHelperJisseki_H1810;
