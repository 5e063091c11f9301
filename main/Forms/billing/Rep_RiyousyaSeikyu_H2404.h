#pragma once
// The recipient invoice and receipt for billing months 201204 or later: the shared layout of
// TRepRiyousyaSeikyuBase with this revision's profile.
#include "Rep_RiyousyaSeikyuBase.h"

class TRepRiyousyaSeikyu_H2404 : public TRepRiyousyaSeikyuBase {
    Q_OBJECT
public:
    explicit TRepRiyousyaSeikyu_H2404(QWidget* parent = nullptr);
    ~TRepRiyousyaSeikyu_H2404() override;
};

extern TRepRiyousyaSeikyu_H2404* RepRiyousyaSeikyu_H2404;
