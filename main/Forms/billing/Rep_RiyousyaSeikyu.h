#pragma once
// The recipient invoice and receipt for billing months before 200604: the shared layout of
// TRepRiyousyaSeikyuBase with this revision's profile.
#include "Rep_RiyousyaSeikyuBase.h"

class TRepRiyousyaSeikyu : public TRepRiyousyaSeikyuBase {
    Q_OBJECT
public:
    explicit TRepRiyousyaSeikyu(QWidget* parent = nullptr);
    ~TRepRiyousyaSeikyu() override;
};

extern TRepRiyousyaSeikyu* RepRiyousyaSeikyu;
