/*
 * Asks for a month and hands it to the co-payment list report as one number, YYYYMM. The two
 * fields hold the only copy of the chosen month: stepping reads them, computes the neighbouring
 * month and writes them back, and printing reads them again. The global pointer
 * FormSeikyuFutansyaPrint ties the opener to the dialog's lifetime, as the opener creates a dialog
 * only while it is null and the destructor resets it.
 */
#include "Form_Seikyu_FutansyaPrint.h"

#include "BillingControls.h"
#include "DataModule1.h"
#include "FormHost.h"
#include "Rep_FutanstaReceiptList2.h"
#include "UnitShare.h"
#include "UnitSichosonSeikyu.h"
#include "platform/db/EngineMessages.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>

TFormSeikyuFutansyaPrint* FormSeikyuFutansyaPrint = nullptr;

namespace {

using nb::billingforms::numField;
using nb::billingforms::button;
using nb::billingforms::readFields;

} // namespace

TFormSeikyuFutansyaPrint::TFormSeikyuFutansyaPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSeikyuFutansyaPrint"));
    setWindowTitle(QStringLiteral("負担者請求一覧表"));
    // With this attribute Qt deletes the dialog on accept() and reject() as well as on close, so
    // no member may be used once the dialog has been closed and control is back in the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 130);

    (new QLabel(QStringLiteral("請求年月"), this))->setGeometry(16, 20, 64, 26);
    SaNumEditYear = numField(this, "SaNumEditYear", 4);
    SaNumEditYear->setGeometry(84, 20, 60, 26);
    (new QLabel(QStringLiteral("年"), this))->setGeometry(150, 20, 20, 26);
    SaNumEditMonth = numField(this, "SaNumEditMonth", 2);
    SaNumEditMonth->setGeometry(172, 20, 40, 26);
    (new QLabel(QStringLiteral("月分"), this))->setGeometry(218, 20, 36, 26);
    BitBtnDown = button(this, "BitBtnDown", QStringLiteral("◀"), QRect(262, 20, 32, 26));
    BitBtnDown->setToolTip(QStringLiteral("前月"));
    BitBtnUp = button(this, "BitBtnUp", QStringLiteral("▶"), QRect(296, 20, 32, 26));
    BitBtnUp->setToolTip(QStringLiteral("翌月"));
    BitBtnPrint = button(this, "BitBtnPrint", QStringLiteral("印刷"), QRect(156, 76, 110, 36));
    BitBtnClose = button(this, "BitBtnClose", QStringLiteral("閉じる"), QRect(274, 76, 110, 36));
    // Without auto-default, Qt does not choose these two buttons as the one Enter presses while a
    // field has the focus.
    BitBtnPrint->setAutoDefault(false);
    BitBtnClose->setAutoDefault(false);

    connect(BitBtnDown, &QPushButton::clicked, this, &TFormSeikyuFutansyaPrint::BitBtnDownClick);
    connect(BitBtnUp, &QPushButton::clicked, this, &TFormSeikyuFutansyaPrint::BitBtnUpClick);
    connect(BitBtnPrint, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnPrintClick(); }); });
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormSeikyuFutansyaPrint::BitBtnCloseClick);
    // Key presses go to the control that has the focus, so the filter has to sit on each control;
    // a handler on the dialog would see only the keys a control leaves unhandled.
    for (QWidget* w : {static_cast<QWidget*>(SaNumEditYear), static_cast<QWidget*>(SaNumEditMonth),
                       static_cast<QWidget*>(BitBtnDown), static_cast<QWidget*>(BitBtnUp),
                       static_cast<QWidget*>(BitBtnPrint), static_cast<QWidget*>(BitBtnClose)})
        w->installEventFilter(this);
    FormCreate();
}

TFormSeikyuFutansyaPrint::~TFormSeikyuFutansyaPrint()
{
    if (FormSeikyuFutansyaPrint == this)
        FormSeikyuFutansyaPrint = nullptr;
}

void TFormSeikyuFutansyaPrint::setFields(int month)
{
    // Splits YYYYMM: 202404 gives year 2024 and month 4, shown without a leading zero.
    SaNumEditYear->setText(QString::number(month / 100));
    SaNumEditMonth->setText(QString::number(month % 100));
}

void TFormSeikyuFutansyaPrint::FormCreate()
{
    const QDate today = QDate::currentDate();
    setFields(ServiceYMonth != 0 ? ServiceYMonth : today.year() * 100 + today.month());
}

void TFormSeikyuFutansyaPrint::BitBtnDownClick()
{
    int y = 0, m = 0;
    // The result is not tested here: a field that does not parse arrives as 0, and the step
    // function gets the numbers as they were read.
    readFields(SaNumEditYear, SaNumEditMonth, y, m);
    setFields(nb::billing::SichosonStepDown(y, m));
}

void TFormSeikyuFutansyaPrint::BitBtnUpClick()
{
    int y = 0, m = 0;
    readFields(SaNumEditYear, SaNumEditMonth, y, m);
    setFields(nb::billing::SichosonStepUp(y, m));
}

void TFormSeikyuFutansyaPrint::BitBtnPrintClick()
{
    int y = 0, m = 0;
    if (!readFields(SaNumEditYear, SaNumEditMonth, y, m)) {
        nb::win::showError(QStringLiteral("印刷可能な日付ではありません。"));
        SaNumEditYear->setFocus();
        return;
    }
    // A failure while creating or filling the report is shown and leaves the dialog open with the
    // month intact; accept() is reached only after PreviewMonth has returned.
    try {
        // The preview belongs to the main frame, not to this dialog, which closes now.
        if (!RepFutanstaReceiptList2)
            RepFutanstaReceiptList2 = new TRepFutanstaReceiptList2;
        RepFutanstaReceiptList2->PreviewMonth(y * 100 + m);
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("負担者請求一覧表を作成できませんでした。\n") + nb::db::UserErrorText(e));
        SaNumEditYear->setFocus();
        return;
    }
    accept();
}

void TFormSeikyuFutansyaPrint::BitBtnCloseClick() { reject(); }

bool TFormSeikyuFutansyaPrint::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Comparing the text instead of the key code lets the main keyboard and the numeric keypad
        // work alike.
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t == QLatin1String("+"))
            BitBtnUp->click();
        else if (t == QLatin1String("-"))
            BitBtnDown->click();
    }
    return QDialog::eventFilter(watched, e);
}

void RegisterFutansyaPrintOpener()
{
    TFormHost::RegisterFormOpener(QStringLiteral("TFormSeikyuFutansyaPrint"), [](TFormHost* m, int) {
        if (!FormSeikyuFutansyaPrint)
            FormSeikyuFutansyaPrint = new TFormSeikyuFutansyaPrint(m);
        m->ShowModalForm(FormSeikyuFutansyaPrint);
    });
}
