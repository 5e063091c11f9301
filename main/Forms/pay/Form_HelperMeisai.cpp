/*
 * Edits the names of the fifteen pay and fifteen deduction items. Opening the dialog builds the
 * edits and fills them from the stored rows, or from the default names when there are none. 登録
 * gathers all thirty edits into one TMeisaiCaptions and saves it in a single Work, and the dialog
 * closes as accepted once that is committed. An event filter shared by the edits paints the focus
 * colour and moves the focus on Enter.
 */
#include "Form_HelperMeisai.h"

#include "DataModule1.h"
#include "UnitHelperPayPrintDb.h"
#include "platform/text/Cp932.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaLineEdit.h"
#include "platform/win/MessageBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace UnitHelperPayPrint;

TFormHelperMeisai* FormHelperMeisai = nullptr;

namespace {
const QColor kFocusColor(0xBF, 0xFF, 0xBF);
// Deductions 11 to 14 are locked against editing; 15, in the same column, stays open.
bool disabledKoujo(int n) { return n >= 11 && n <= 14; }

// A group of fifteen edits: items 1..10 under "課税対象項目", 11..15 under "非課税対象項目".
QGroupBox* makeGroup(QWidget* parent, const QString& title, const char* prefix, bool koujo,
                     OneBasedArray<QLineEdit*, 15>& edits)
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("課税対象項目"), box), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("非課税対象項目"), box), 0, 2, 1, 2);
    for (int n = 1; n <= 15; ++n) {
        auto* e = new TSaLineEdit(box);
        e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n));
        // The limit counts CP932 bytes and bounds what the clerk types or pastes, cut at a
        // character boundary; a stored name longer than it is shown and saved whole.
        e->setLengthMeasure(nb::text::cp932Length);
        e->setMaxLength(TFormHelperMeisai::MaxBytes(koujo, n));
        e->setFixedWidth(130);
        // Row 0 holds the two headings. Item 10 lands in row 10, columns 0 and 1; item 11 starts
        // the right half at row 1, columns 2 and 3.
        const int row = n <= 10 ? n : n - 10;
        const int col = n <= 10 ? 0 : 2;
        grid->addWidget(new QLabel(QString::number(n), box), row, col);
        grid->addWidget(e, row, col + 1);
        edits[n] = e;
    }
    // The row below item 10 takes up spare height, so the edits stay packed at the top.
    grid->setRowStretch(11, 1);
    return box;
}
} // namespace

TFormHelperMeisai::TFormHelperMeisai(QWidget* owner) : QDialog(owner)
{
    // The dialog frees itself when it closes, so a pointer to it must not be used afterwards; the
    // destructor resets the global one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("支給明細項目作成"));
    setFont(QFont(QStringLiteral("IPAexGothic"), 10));
    FormCreate();
}

TFormHelperMeisai::~TFormHelperMeisai()
{
    if (FormHelperMeisai == this)
        FormHelperMeisai = nullptr;
}

// Limit in CP932 bytes: 10 for every deduction, for pay item 7 and for pay items 11 to 15,
// otherwise 12. A full-width character takes two bytes, so 12 allows six of them and 10 allows
// five.
int TFormHelperMeisai::MaxBytes(bool koujo, int no)
{
    if (koujo)
        return 10;
    return (no == 7 || no >= 11) ? 10 : 12;
}

void TFormHelperMeisai::FormCreate()
{
    auto* root = new QVBoxLayout(this);
    auto* notice = new QLabel(QStringLiteral("項目名の変更は可能ですが、合計項目等予め定義されている項目があるため項目名と一致しない場合があります。"), this);
    notice->setWordWrap(true);
    root->addWidget(notice);
    auto* groups = new QHBoxLayout;
    groups->addWidget(makeGroup(this, QStringLiteral("支給項目"), "EditSikyu", false, EditSikyu));
    groups->addWidget(makeGroup(this, QStringLiteral("控除項目"), "EditKoujo", true, EditKoujo));
    root->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    btnOk = new TStyledButton(QStringLiteral("登録"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(110, 32);
    btnCancel = new TStyledButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(110, 32);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    for (int kind = 0; kind < 2; ++kind)
        for (int n = 1; n <= 15; ++n) {
            QLineEdit* e = kind ? EditKoujo[n] : EditSikyu[n];
            e->installEventFilter(this);
            // The silver set here lasts, because the focus branch of eventFilter leaves disabled
            // edits alone.
            if (kind == 1 && disabledKoujo(n)) {
                e->setEnabled(false);
                e->setStyleSheet(QStringLiteral("background-color: silver;"));
            }
        }
    // Comes last, since it writes into the edits created above.
    LoadNames();
}

void TFormHelperMeisai::LoadNames()
{
    std::vector<TMeisaiRow> rows;
    try {
        TDM1::Work work(*DM1);
        rows = ReadMeisaiRows(work.db());
        work.commit();
    } catch (const std::exception& e) {
        nb::win::showGeneralError(e);
    }
    // With no rows there is nothing to build captions from, so the default names fill all thirty
    // edits.
    if (rows.empty()) {
        SetDefaultNames();
        return;
    }
    const TMeisaiCaptions c = MeisaiCaptions(rows);
    for (int n = 1; n <= 15; ++n) {
        EditSikyu[n]->setText(c.Sikyu[n]);
        EditKoujo[n]->setText(c.Koujo[n]);
    }
}

void TFormHelperMeisai::SetDefaultNames()
{
    const TMeisaiCaptions c = DefaultMeisaiCaptions();
    for (int n = 1; n <= 15; ++n) {
        EditSikyu[n]->setText(c.Sikyu[n]);
        EditKoujo[n]->setText(c.Koujo[n]);
    }
}

void TFormHelperMeisai::btnOkClick()
{
    TMeisaiCaptions c;
    // The disabled deductions 11 to 14 are read as well, so the names they show are saved along
    // with the rest.
    for (int n = 1; n <= 15; ++n) {
        c.Sikyu[n] = EditSikyu[n]->text();
        c.Koujo[n] = EditKoujo[n]->text();
    }
    try {
        TDM1::Work work(*DM1);
        SaveMeisaiCaptions(work.db(), c);
        work.commit();
    } catch (const std::exception& e) {
        // Nothing half written: the Work rolled back; the names stay on screen.
        nb::win::showGeneralError(e);
        return;
    }
    // Reached after the commit, so an accepted result means the names were stored.
    accept();
}

void TFormHelperMeisai::btnCancelClick() { reject(); }

// Returning false lets the edit handle the event itself, as typing and focus changes need. Enter
// returns true: passed on, it would reach QDialog, which may answer it by pressing its default
// button.
bool TFormHelperMeisai::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Leaving an edit sets an empty style sheet, which takes the focus colour off again.
        if (e->isEnabled())
            e->setStyleSheet(event->type() == QEvent::FocusIn
                                 ? QStringLiteral("background-color: %1;").arg(kFocusColor.name())
                                 : QString());
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Pay n -> n + 1, pay 15 -> deduction 1, deduction n -> the next enabled one,
        // deduction 15 -> 登録.
        for (int n = 1; n <= 15; ++n) {
            if (e == EditSikyu[n]) {
                (n < 15 ? EditSikyu[n + 1] : EditKoujo[1])->setFocus();
                return true;
            }
            if (e == EditKoujo[n]) {
                // Looks for the next enabled deduction: from 10 it skips 11 to 14 and stops at 15.
                // From 15 the loop has no step to run, and the focus goes to the button.
                for (int m = n + 1; m <= 15; ++m)
                    if (EditKoujo[m]->isEnabled()) {
                        EditKoujo[m]->setFocus();
                        return true;
                    }
                btnOk->setFocus();
                return true;
            }
        }
    }
    return false;
}
