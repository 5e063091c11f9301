/*
 * Builds the borderless, topmost notice windows and the wait notice on top of them. The base
 * constructor fixes the window flags, name and size, and ShowCentered fills the label, places the
 * window and shows it. ShowText then raises the notice and runs the event loop once, so that it is
 * visible before the caller starts its long work.
 */
#include "Form_Message.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFormMessage* FormMessage = nullptr;

TFormNoticeBase::TFormNoticeBase(QWidget* owner, const QString& objectName, int width, int height)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(width, height);
}

void TFormNoticeBase::ShowCentered(QLabel* label, const QString& text)
{
    label->setText(nb::win::normalizeLineBreaks(text));
    // The window's own middle is subtracted so that the two centres meet: 425 x 73 on a 1920 x
    // 1080 screen at the origin gives 959 - 212 = 747 and 539 - 36 = 503.
    if (QScreen* s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    show();
}

TFormMessage::TFormMessage(QWidget* owner)
    : TFormNoticeBase(owner, QStringLiteral("FormMessage"), 425, 73)
{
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
    ShowCentered(PanelMessage, text);
    raise();
    // Other queued events are handled here too, so slots may run before this call returns.
    QCoreApplication::processEvents();
}
