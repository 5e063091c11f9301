#include "Form_Message.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFormMessage* FormMessage = nullptr;

TFormMessage::TFormMessage(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormMessage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(425, 73);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("TFormMessage{background:#808080;} QLabel{color:white;font-size:14px;}"));
    PanelMessage = new QLabel(this);
    PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
    PanelMessage->setAlignment(Qt::AlignCenter);
    PanelMessage->setWordWrap(true);
    (new QVBoxLayout(this))->addWidget(PanelMessage);
}

TFormMessage::~TFormMessage()
{
    if (FormMessage == this)
        FormMessage = nullptr;
}

void TFormMessage::ShowText(const QString& text)
{
    PanelMessage->setText(nb::win::normalizeLineBreaks(text));
    if (QScreen* s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents();
}
