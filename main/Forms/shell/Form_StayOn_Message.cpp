#include "Form_StayOn_Message.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFormStayOnMessage* FormStayOnMessage = nullptr;

TFormStayOnMessage::TFormStayOnMessage(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormStayOnMessage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(407, 67);
    setStyleSheet(QStringLiteral("QLabel#LabelMessage{border:2px solid blue;background:white;font-size:14px;}"));
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setAlignment(Qt::AlignCenter);
    auto* l = new QVBoxLayout(this);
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
    LabelMessage->setText(nb::win::normalizeLineBreaks(text));
    if (QScreen* s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
}
