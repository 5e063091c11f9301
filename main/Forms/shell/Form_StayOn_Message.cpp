/*
 * Builds a white notice with a blue border on the shared notice frame and shows it centred with a
 * given text. Unlike TFormMessage::ShowText it does not run the event loop, so painting waits
 * until events are handled next.
 */
#include "Form_StayOn_Message.h"

#include <QLabel>
#include <QVBoxLayout>

TFormStayOnMessage* FormStayOnMessage = nullptr;

TFormStayOnMessage::TFormStayOnMessage(QWidget* owner)
    : TFormNoticeBase(owner, QStringLiteral("FormStayOnMessage"), 407, 67)
{
    setStyleSheet(QStringLiteral("QLabel#LabelMessage{border:2px solid blue;background:white;font-size:14px;}"));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setAlignment(Qt::AlignCenter);
    auto* l = new QVBoxLayout(this);
    // Without margins the label fills the window, and its border becomes the window's edge.
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(LabelMessage);
}

TFormStayOnMessage::~TFormStayOnMessage()
{
    if (FormStayOnMessage == this)
        FormStayOnMessage = nullptr;
}

void TFormStayOnMessage::ShowText(const QString& text)
{
    ShowCentered(LabelMessage, text);
}
