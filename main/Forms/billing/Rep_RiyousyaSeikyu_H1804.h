#pragma once
// The recipient invoice and receipt for billing months 200604 to 200609: the shared layout of
// TRepRiyousyaSeikyuBase with this revision's profile.
#include "Rep_RiyousyaSeikyuBase.h"

class TRepRiyousyaSeikyu_H1804 : public TRepRiyousyaSeikyuBase {
    Q_OBJECT
public:
    explicit TRepRiyousyaSeikyu_H1804(QWidget* parent = nullptr);
    ~TRepRiyousyaSeikyu_H1804() override;
};

extern TRepRiyousyaSeikyu_H1804* RepRiyousyaSeikyu_H1804;
