/*
 * Turns a print choice, a month and an optional worker into a call on one of five report windows.
 * Prepare must run first, since it stores those values and shows either the month text or the year
 * controls; ExecutePrint does this and then runs the dialog. Printing copies the values, closes
 * the dialog and only then opens the report. The activity record has three revisions, picked by
 * month, while the wage ledger takes a year instead.
 */
#include "Form_HelprtPrint.h"

#include "HelperPayReports.h"
#include "Rep_HelperJisseki.h"
#include "Rep_HelperJisseki_H1804.h"
#include "Rep_HelperJisseki_H1810.h"
#include "Rep_HelperSiharai.h"
#include "Rep_HelperTingin.h"
#include "UnitHelperPayPrint.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using UnitHelperPayPrint::TJissekiRevision;

TFormHelperPrint* FormHelperPrint = nullptr;

namespace {
// These values must match the PrintKind handed in by the caller. A kind without a constant here,
// such as 2, closes the dialog on printing and opens nothing.
constexpr std::uint8_t kJisseki = 0;
constexpr std::uint8_t kSiharai = 1;
constexpr std::uint8_t kTingin = 3;
constexpr int kFirstYear = 2002;   // the year's down step stops here
} // namespace

TFormHelperPrint::TFormHelperPrint(QWidget* owner) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ヘルパー実績印刷"));
    setFont(QFont(QStringLiteral("IPAexGothic"), 10));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 12);
    root->setSpacing(10);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setFont(QFont(QStringLiteral("IPAexGothic"), 12));
    root->addWidget(lblMsg);

    auto* yearRow = new QHBoxLayout;
    SaNumEditYear = new TSaNumEdit(this);
    SaNumEditYear->setObjectName(QStringLiteral("SaNumEditYear"));
    SaNumEditYear->setDigits(4);
    // Without grouping the year reads 2006 and not 2,006.
    SaNumEditYear->setGrouping(false);
    SaNumEditYear->setAttribute(Qt::WA_InputMethodEnabled, false);
    SaNumEditYear->setFixedWidth(70);
    // Despite their names, both buttons step the year, and Prepare shows them for the wage ledger
    // only.
    BitBtnMonthDown = new TStyledButton(QStringLiteral("▼"), this);
    BitBtnMonthDown->setObjectName(QStringLiteral("BitBtnMonthDown"));
    BitBtnMonthDown->setFixedSize(28, 26);
    BitBtnMonthUp = new TStyledButton(QStringLiteral("▲"), this);
    BitBtnMonthUp->setObjectName(QStringLiteral("BitBtnMonthUp"));
    BitBtnMonthUp->setFixedSize(28, 26);
    lblTingin = new QLabel(QStringLiteral("年分を印刷します。"), this);
    lblTingin->setFont(QFont(QStringLiteral("IPAexGothic"), 12));
    yearRow->addWidget(SaNumEditYear);
    yearRow->addWidget(BitBtnMonthDown);
    yearRow->addWidget(BitBtnMonthUp);
    yearRow->addWidget(lblTingin);
    yearRow->addStretch();
    root->addLayout(yearRow);

    GroupBoxSelect = new QGroupBox(QStringLiteral("印刷の選択"), this);
    auto* g = new QVBoxLayout(GroupBoxSelect);
    rbSelect = new QRadioButton(QStringLiteral("選択されているヘルパーを印刷する。"), GroupBoxSelect);
    rbAll = new QRadioButton(QStringLiteral("ヘルパー全員を一括で印刷する。"), GroupBoxSelect);
    rbSelect->setChecked(true);
    g->addWidget(rbSelect);
    g->addWidget(rbAll);
    root->addWidget(GroupBoxSelect);

    auto* buttons = new QHBoxLayout;
    btnPrint = new TStyledButton(QStringLiteral("印　刷"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setFixedSize(110, 32);
    btnClose = new TStyledButton(QStringLiteral("キャンセル"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(110, 32);
    // Tab passes over this button, but it can still be clicked.
    btnClose->setFocusPolicy(Qt::ClickFocus);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);

    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(BitBtnMonthDown, &QPushButton::clicked, this, [this] { BitBtnMonthDownClick(); });
    connect(BitBtnMonthUp, &QPushButton::clicked, this, [this] { BitBtnMonthUpClick(); });
    setMinimumWidth(400);
}

TFormHelperPrint::~TFormHelperPrint()
{
    if (FormHelperPrint == this)
        FormHelperPrint = nullptr;
}

// Can be called again with another choice, because it sets the visibility of both variants and the
// radio buttons each time. The caption replaces the title set in the constructor.
void TFormHelperPrint::Prepare(const THelperPrint& choice, int month, int selectedHelperId)
{
    choice_ = choice;
    month_ = month;
    selectedHelperId_ = selectedHelperId;
    setWindowTitle(choice.Caption);
    const bool tingin = choice.PrintKind == kTingin;
    lblMsg->setVisible(!tingin);
    SaNumEditYear->setVisible(tingin);
    BitBtnMonthDown->setVisible(tingin);
    BitBtnMonthUp->setVisible(tingin);
    lblTingin->setVisible(tingin);
    if (tingin)
        SaNumEditYear->setValue(month / 100);
    else
        lblMsg->setText(UnitHelperPayPrint::PrintMonthText(month));
    // Only a list row that holds a worker can be printed on its own.
    rbSelect->setEnabled(selectedHelperId > 0);
    // The choice is set explicitly in both cases; otherwise a disabled button could stay checked
    // from the constructor or an earlier call.
    if (selectedHelperId > 0)
        rbSelect->setChecked(true);
    else
        rbAll->setChecked(true);
    // The hidden row gives up its space, so the window is fitted again to what remains visible.
    adjustSize();
}

// The dialog deletes itself when exec() returns, because of WA_DeleteOnClose, so no member may be
// used after that call.
void TFormHelperPrint::ExecutePrint(const THelperPrint& choice, int month, int selectedHelperId)
{
    Prepare(choice, month, selectedHelperId);
    exec();
}

// Repeats the month-to-revision choice of btnPrintClick as class names. A new revision has to be
// added in both switches, or the name given here no longer matches the report that opens.
QString TFormHelperPrint::JissekiReportFor(int month)
{
    switch (UnitHelperPayPrint::JissekiRevisionForMonth(month)) {
    case TJissekiRevision::First: return QStringLiteral("TRepHelperJisseki");
    case TJissekiRevision::H1804: return QStringLiteral("TRepHelperJisseki_H1804");
    // Leaves the switch for the final return, which also gives every path a value.
    case TJissekiRevision::H1810: break;
    }
    return QStringLiteral("TRepHelperJisseki_H1810");
}

void TFormHelperPrint::btnPrintClick()
{
    const std::uint8_t kind = choice_.PrintKind;
    const int month = month_;
    // Zero is passed when all workers are to be printed. With worker 12 selected, the first radio
    // button gives 12 and the second gives 0; the enabled test keeps a checked but disabled button
    // from counting.
    const int helperId = rbSelect->isChecked() && rbSelect->isEnabled() ? selectedHelperId_ : 0;
    int year = 0;
    if (kind == kTingin) {
        // An empty field or a year of 0 is refused before close(), so the dialog stays open with
        // the focus on the year.
        if (!SaNumEditYear->hasValue() || SaNumEditYear->value() <= 0) {
            nb::win::showError(QStringLiteral("印刷する年を数字で入力してください。"));
            SaNumEditYear->setFocus();
            return;
        }
        year = SaNumEditYear->value();
    }
    // Everything needed was copied to locals above. From here on no member or control is used, as
    // closing is what leads to the dialog's deletion.
    close();

    using HelperPayReports::Open;
    switch (kind) {
    case kJisseki:
        switch (UnitHelperPayPrint::JissekiRevisionForMonth(month)) {
        case TJissekiRevision::First: Open(RepHelperJisseki)->PreviewMonth(month, helperId); break;
        case TJissekiRevision::H1804: Open(RepHelperJisseki_H1804)->PreviewMonth(month, helperId); break;
        case TJissekiRevision::H1810: Open(RepHelperJisseki_H1810)->PreviewMonth(month, helperId); break;
        }
        break;
    case kSiharai: Open(RepHelperSiharai)->PreviewMonth(month, helperId); break;
    case kTingin: Open(RepHelperTingin)->PreviewYear(year, helperId); break;
    default: break;
    }
}

void TFormHelperPrint::btnCloseClick() { close(); }

void TFormHelperPrint::BitBtnMonthDownClick()
{
    // From an empty field the first press fills in the current year without stepping; the up
    // button does the same.
    if (!SaNumEditYear->hasValue()) {
        SaNumEditYear->setValue(QDate::currentDate().year());
        return;
    }
    const int y = SaNumEditYear->value();
    // 2003 steps to 2002, and 2002 stays. The limit applies to this button, not to a year typed by
    // hand.
    if (y > kFirstYear)
        SaNumEditYear->setValue(y - 1);
}

void TFormHelperPrint::BitBtnMonthUpClick()
{
    if (!SaNumEditYear->hasValue()) {
        SaNumEditYear->setValue(QDate::currentDate().year());
        return;
    }
    SaNumEditYear->setValue(SaNumEditYear->value() + 1);
}
