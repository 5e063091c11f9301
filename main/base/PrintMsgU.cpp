/*
 * Builds a small fixed-size notice with a sunken panel and centred text, and puts it back on top
 * when it loses activation while visible.
 */
#include "PrintMsgU.h"

#include "platform/report/Fonts.h"
#include "platform/win/WindowPlacement.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default title bar buttons, so only the caption is left and the bar
// offers no close button.
TPrintMsg::TPrintMsg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("PrintMsg"));
    setWindowTitle(QStringLiteral("Now Printing..."));
    setModal(false);
    setFixedSize(243, 82);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    Label1 = new QLabel(QStringLiteral("ただいま印刷中です。\nしばらくお待ち下さい．．．"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f(nb::report::mapFontFamily(QStringLiteral("ＭＳ ゴシック")));
    // Sized in pixels, like the fixed box, so the two lines keep their proportion to it.
    f.setPixelSize(16);
    Label1->setFont(f);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    Label1->setPalette(pal);
    (new QVBoxLayout(panel))->addWidget(Label1);
    auto* lay = new QVBoxLayout(this);
    // Leaves the panel 235 by 74 of the 243 by 82 box.
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(panel);

    nb::win::placeWindow(this, nb::win::Placement::CentreOnDesktop);
}

void TPrintMsg::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // ActivationChange comes on gain and loss alike; only a loss counts. The zero timer waits
    // until the current event is handled, and having `this` as context cancels the call if the box
    // is deleted first.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        QTimer::singleShot(0, this, [this] {
            // The box may have been hidden before the timer fired.
            if (isVisible())
                raise();
        });
}
