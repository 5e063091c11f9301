#include "platform/win/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace nb::win {

namespace {

QRect workArea(const QWidget* w)
{
    QScreen* s = nullptr;
    if (w && w->isVisible())
        s = w->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1366, 768);
}

// The size the window will open with.
QSize openingSize(QWidget* w)
{
    fitToControls(w);
    if (w->minimumSize() == w->maximumSize())
        return w->minimumSize();
    if (!w->testAttribute(Qt::WA_Resized)) {
        if (w->layout())
            w->layout()->activate();
        w->adjustSize();
    }
    return w->size();
}

} // namespace

QRect centredRect(QSize size, const QRect& anchor, const QRect& area)
{
    int x = anchor.x() + (anchor.width() - size.width()) / 2;
    int y = anchor.y() + (anchor.height() - size.height()) / 2;
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void placeWindow(QWidget* w, Placement placement, const QWidget* owner)
{
    if (!w || placement == Placement::AsDesigned)
        return;
    if (!owner)
        owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect area = workArea(owner);
    const QSize size = openingSize(w);
    QRect anchor = area;
    if (placement == Placement::CentreOnOwner && owner && owner->isVisible()
        && !owner->isMinimized())
        anchor = owner->frameGeometry();
    // A window's position is that of its frame; the frame's own size is not known before it
    // is first shown, so the client area is centred.
    w->move(centredRect(size, anchor, area).topLeft());
}

void fitToControls(QWidget* form)
{
    if (!form)
        return;
    if (form->layout())
        form->layout()->activate();
    constexpr int kMargin = 8;
    QRect used;
    for (QWidget* c : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && !c->isHidden())
            used |= c->geometry();
    QSize need = form->size();
    if (!used.isEmpty())
        need = need.expandedTo(QSize(used.right() + 1 + kMargin, used.bottom() + 1 + kMargin));
    if (form->layout())
        need = need.expandedTo(form->layout()->minimumSize());
    if (need == form->size())
        return;
    const bool fixed = form->minimumSize() == form->maximumSize() && !form->minimumSize().isEmpty();
    if (fixed)
        form->setFixedSize(need);
    else {
        form->setMinimumSize(form->minimumSize().expandedTo(need.boundedTo(form->maximumSize())));
        form->resize(need);
    }
}

void placeInFrame(QMdiSubWindow* sub, QMdiArea* frame, Placement placement)
{
    if (!sub || !frame)
        return;
    const QRect area(QPoint(0, 0), frame->viewport()->size());
    if (QWidget* form = sub->widget()) {
        fitToControls(form);
        // The frame's own size (title bar and borders) around the form.
        const QMargins m = sub->contentsMargins();
        QSize want = form->size().expandedTo(form->minimumSize()) + QSize(m.left() + m.right(), m.top() + m.bottom());
        want = want.expandedTo(sub->minimumSizeHint());
        sub->resize(want.boundedTo(area.size()));
    } else if (!sub->testAttribute(Qt::WA_Resized)) {
        sub->adjustSize();
    }
    if (placement == Placement::FrameCentre)
        sub->move(centredRect(sub->size(), area, area).topLeft());
    else
        sub->move(0, 0);
}

} // namespace nb::win
