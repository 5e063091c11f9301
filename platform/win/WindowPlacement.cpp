#include "platform/win/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <QSet>

#include <algorithm>
#include <functional>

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

// A sub-window the frame was too small for keeps the size it was meant to have and the size
// the frame cut it to; while it still has the cut size (nobody has resized it since), it grows
// back as the frame grows (the main window maximised after the form opened).
constexpr char kWantedSize[] = "nbFrameWantedSize";
constexpr char kCutSize[] = "nbFrameCutSize";

void forgetCut(QMdiSubWindow* sub)
{
    sub->setProperty(kWantedSize, QVariant());
    sub->setProperty(kCutSize, QVariant());
}

// Sizes `sub` to `want`, no larger than `area`, kept inside it; remembers the cut when the area
// is too small. A form is never cut below the least size it can lay its controls out in (a form
// placed by hand: its whole size): it then stays larger than the area and the frame scrolls.
void fitIntoArea(QMdiSubWindow* sub, QSize want, const QRect& area)
{
    sub->resize(want.boundedTo(area.size()).expandedTo(sub->minimumSizeHint()));
    const QSize got = sub->size();
    if (got.width() < want.width() || got.height() < want.height()) {
        sub->setProperty(kWantedSize, want);
        sub->setProperty(kCutSize, got);
    } else {
        forgetCut(sub);
    }
}

void regrowCutWindows(QMdiArea* frame)
{
    const QRect area(QPoint(0, 0), frame->viewport()->size());
    if (area.isEmpty())
        return;
    for (QMdiSubWindow* sub : frame->subWindowList()) {
        const QSize want = sub->property(kWantedSize).toSize();
        if (!want.isValid())
            continue;
        if (sub->size() != sub->property(kCutSize).toSize()
            || (sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            forgetCut(sub); // the user sized it: it stays as it is
            continue;
        }
        fitIntoArea(sub, want, area);
        const QPoint p(std::max(0, std::min(sub->x(), area.width() - sub->width())),
                       std::max(0, std::min(sub->y(), area.height() - sub->height())));
        if (p != sub->pos())
            sub->move(p);
    }
}

// Watches a frame's visible area and grows its cut sub-windows when it is resized.
class FrameGrowth : public QObject {
public:
    explicit FrameGrowth(QMdiArea* frame) : QObject(frame), frame_(frame)
    {
        setObjectName(QStringLiteral("nbFrameGrowth"));
        frame->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && watched == frame_->viewport())
            regrowCutWindows(frame_);
        return false;
    }
private:
    QMdiArea* frame_;
};

void watchFrame(QMdiArea* frame)
{
    if (!frame->findChild<FrameGrowth*>(QStringLiteral("nbFrameGrowth"), Qt::FindDirectChildrenOnly))
        new FrameGrowth(frame);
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
    // The controls the form's layout places are kept inside the form by the layout (its
    // minimum size, below); the others are where their designer put them.
    QSet<const QWidget*> laidOut;
    std::function<void(const QLayout*)> collect = [&](const QLayout* l) {
        for (int i = 0; l && i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->widget())
                laidOut.insert(item->widget());
            collect(item->layout());
        }
    };
    collect(form->layout());
    QRect used;
    for (QWidget* c : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && !c->isHidden() && !laidOut.contains(c))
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
        watchFrame(frame);
        fitIntoArea(sub, want, area);
    } else if (!sub->testAttribute(Qt::WA_Resized)) {
        sub->adjustSize();
    }
    if (placement == Placement::FrameCentre)
        sub->move(centredRect(sub->size(), area, area).topLeft());
    else
        sub->move(0, 0);
}

void showMaximised(QWidget* w)
{
    if (!w)
        return;
    if (!w->isVisible() && !(w->windowState() & Qt::WindowMaximized))
        w->setGeometry(workArea(w));
    w->showMaximized();
}

} // namespace nb::win
