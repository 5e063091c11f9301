#include "PrintMsgU.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TPrintMsg::TPrintMsg(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PrintMsg"));
    setWindowTitle(QStringLiteral("印刷"));
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Now Printing..."), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumSize(240, 60);
    lay->addWidget(Label1);
}

void TPrintMsg::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                raise();
        });
}
