#pragma once
// The recipient invoice and receipt for billing months 200610 to 201203: the shared layout of
// TRepRiyousyaSeikyuBase with this revision's profile.
#include "Rep_RiyousyaSeikyuBase.h"

class TRepRiyousyaSeikyu_H1810 : public TRepRiyousyaSeikyuBase {
    Q_OBJECT
public:
    explicit TRepRiyousyaSeikyu_H1810(QWidget* parent = nullptr);
    ~TRepRiyousyaSeikyu_H1810() override;
};

extern TRepRiyousyaSeikyu_H1810* RepRiyousyaSeikyu_H1810;
