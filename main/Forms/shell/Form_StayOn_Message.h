#pragma once
// The notice shown while the program ends: borderless, always on top.

#include "Form_Message.h"

class TFormStayOnMessage : public TFormNoticeBase {
    Q_OBJECT
public:
    explicit TFormStayOnMessage(QWidget* owner = nullptr);
    ~TFormStayOnMessage() override;
    QLabel* LabelMessage = nullptr;
    void ShowText(const QString& text);
};

extern TFormStayOnMessage* FormStayOnMessage;
