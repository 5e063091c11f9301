/*
 * Spreads a number over one-character line edits, held in cells_ in display order, and reads it
 * back by joining them. Focus moves by two routes: normal typing raises textEdited, which steps
 * forward, while an event filter on the cells handles the keys that have to act across cells.
 * Since text() skips empty cells, it does not show where a digit is missing; isComplete() and
 * cellText() do.
 */
#include "DigitGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TDigitGrid::TDigitGrid(QWidget* parent, int digits) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    // Has to come after the layout is made, because setDigits adds the cells to it.
    setDigits(digits);
}

void TDigitGrid::setDigits(int digits)
{
    // Digits close up to the left on a rebuild: cells 1, blank, 3 come back as 1, 3, blank.
    const QString keep = text();
    for (QLineEdit* e : cells_) delete e;
    cells_.clear();
    for (int i = 0; i < qMax(1, digits); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("cell%1").arg(i));
        e->setMaxLength(1);
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(cellWidth_);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), e));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (!t.isEmpty() && i + 1 < int(cells_.size())) cells_[i + 1]->setFocus();
        });
        connect(e, &QLineEdit::textChanged, this, [this] { emit textChanged(text()); });
        layout()->addWidget(e);
        cells_.push_back(e);
    }
    // The former proxy was deleted with the old cells; the qMax above guarantees that front()
    // exists.
    setFocusProxy(cells_.front());
    setText(keep);
}

void TDigitGrid::setCellWidth(int px)
{
    cellWidth_ = px;
    for (QLineEdit* e : cells_) e->setFixedWidth(px);
}

QString TDigitGrid::text() const
{
    QString out;
    for (QLineEdit* e : cells_) out += e->text();
    return out;
}

void TDigitGrid::setText(const QString& text)
{
    int k = 0;
    for (QLineEdit* e : cells_) {
        while (k < text.size() && !(text[k].isDigit() && text[k].unicode() < 128)) ++k;
        // Each cell that changes emits textChanged, so going from 12 to 34 in two cells reports 32
        // on the way.
        e->setText(k < text.size() ? QString(text[k++]) : QString());
    }
}

bool TDigitGrid::isComplete() const
{
    for (QLineEdit* e : cells_)
        if (e->text().isEmpty()) return false;
    return true;
}

QString TDigitGrid::cellText(int index) const
{
    return cells_.at(index)->text();
}

bool TDigitGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < int(cells_.size()); ++i) {
            if (cells_[i] != watched) continue;
            // An empty cell has nothing to delete, so the digit before it goes instead.
            if (ke->key() == Qt::Key_Backspace && cells_[i]->text().isEmpty() && i > 0) {
                cells_[i - 1]->setFocus();
                cells_[i - 1]->clear();
                return true;
            }
            if (ke->key() == Qt::Key_Left && i > 0) {
                cells_[i - 1]->setFocus();
                return true;
            }
            if (ke->key() == Qt::Key_Right && i + 1 < int(cells_.size())) {
                cells_[i + 1]->setFocus();
                return true;
            }
            // Typing over a full cell replaces its digit.
            if (!ke->text().isEmpty() && ke->text()[0].isDigit() && !cells_[i]->text().isEmpty()) {
                // The one-character limit would refuse this key, so the digit is set directly.
                // setText does not raise textEdited, hence the explicit focus step.
                cells_[i]->setText(ke->text().left(1));
                if (i + 1 < int(cells_.size())) cells_[i + 1]->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDigitGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}
