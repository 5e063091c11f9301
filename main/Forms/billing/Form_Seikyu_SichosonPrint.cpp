/*
 * Shows the claim totals of a service month per municipality and office in a grid, and previews
 * them as a list or as a breakdown. Stepping the month writes the new month to the fields and
 * reloads the grid. Both print buttons go through monthForPrint, which validates the fields and
 * reloads the grid before the report is given the same YYYYMM number. The reports run on that
 * month number, not on the grid's contents. They are held in global pointers, created on first use
 * and deleted with the form.
 */
#include "Form_Seikyu_SichosonPrint.h"

#include "BillingControls.h"
#include "DataModule1.h"
#include "FormHost.h"
#include "Form_Seikyu_FutansyaPrint.h"
#include "Form_Service_KeiyakuPrint.h"
#include "Rep_SichosonSeikyu2.h"
#include "Rep_SichosonSeikyu2Detail.h"
#include "UnitShare.h"
#include "UnitSichosonSeikyuRead.h"
#include "platform/db/EngineMessages.h"
#include "platform/report/DisplayMask.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMdiSubWindow>

using namespace nb::billing;

TFormSeikyuSichosonPrint* FormSeikyuSichosonPrint = nullptr;

namespace {

// The order of these columns has to match the list of cells that ShowMonth appends; a column added
// here needs its value there.
const TGridType SichosonPrintColumns[7] = {
    {QStringLiteral("市町村名"), 80, 0, 0, 0, {}, {}},
    {QStringLiteral("サービス事業者"), 240, 0, 0, 0, {}, {}},
    {QStringLiteral("利用人数"), 60, 0, 1, 0, {}, {}},
    {QStringLiteral("給付単位数"), 85, 0, 1, 0, {}, {}},
    {QStringLiteral("総費用額"), 85, 0, 1, 0, {}, {}},
    {QStringLiteral("請求額"), 85, 0, 1, 0, {}, {}},
    {QStringLiteral("利用者負担額"), 85, 0, 1, 0, {}, {}},
};

const QString kBadMonth = QStringLiteral("印刷可能な日付ではありません。");

using nb::billingforms::numField;
using nb::billingforms::button;
using nb::billingforms::readFields;

// Groups the digits by thousands: 1234567 becomes 1,234,567, and zero is shown as 0.
QString yen(std::int64_t v) { return nb::report::formatMask(QStringLiteral("#,##0"), v); }

} // namespace

TFormSeikyuSichosonPrint::TFormSeikyuSichosonPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormSeikyuSichosonPrint"));
    setWindowTitle(QStringLiteral("市町村請求書印刷"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(760, 650);

    auto* cap = new QLabel(QStringLiteral("サービス年月"), this);
    cap->setGeometry(12, 12, 100, 28);
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(QStringLiteral("background:#d4d0c8; border:1px solid #808080;"));
    SaNumEditYear = numField(this, "SaNumEditYear", 4);
    SaNumEditYear->setGeometry(118, 12, 60, 28);
    (new QLabel(QStringLiteral("年"), this))->setGeometry(184, 12, 20, 28);
    SaNumEditMonth = numField(this, "SaNumEditMonth", 2);
    SaNumEditMonth->setGeometry(206, 12, 40, 28);
    (new QLabel(QStringLiteral("月分"), this))->setGeometry(252, 12, 36, 28);
    BitBtnDown = button(this, "BitBtnDown", QStringLiteral("◀"), QRect(292, 12, 32, 28));
    BitBtnDown->setToolTip(QStringLiteral("前月"));
    BitBtnUp = button(this, "BitBtnUp", QStringLiteral("▶"), QRect(326, 12, 32, 28));
    BitBtnUp->setToolTip(QStringLiteral("翌月"));

    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(12, 50, 736, 540);

    plButtonDetailPrint = button(this, "plButtonDetailPrint", QStringLiteral("内訳印刷"), QRect(388, 602, 110, 36));
    BitBtnPrint = button(this, "BitBtnPrint", QStringLiteral("一覧印刷"), QRect(508, 602, 110, 36));
    BitBtnClose = button(this, "BitBtnClose", QStringLiteral("閉じる"), QRect(638, 602, 110, 36));

    connect(BitBtnDown, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnDownClick(); }); });
    connect(BitBtnUp, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnUpClick(); }); });
    connect(BitBtnPrint, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnPrintClick(); }); });
    connect(plButtonDetailPrint, &QPushButton::clicked, this,
            [this] { nb::win::runGuarded([this] { plButtonDetailPrintClick(); }); });
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormSeikyuSichosonPrint::BitBtnCloseClick);

    // Comes last because it fills the fields and the grid created above, and already reads the
    // first month from the database.
    FormCreate();
}

TFormSeikyuSichosonPrint::~TFormSeikyuSichosonPrint()
{
    // The reports this form opened go with it.
    delete RepSichosonSeikyu2Detail;
    // Reports that were never opened are null, and deleting null does nothing.
    delete RepSichosonSeikyu2;
    if (FormSeikyuSichosonPrint == this)
        FormSeikyuSichosonPrint = nullptr;
}

void TFormSeikyuSichosonPrint::setFields(int serviceMonth)
{
    // 202404 gives 2024 and 4.
    SaNumEditYear->setText(QString::number(serviceMonth / 100));
    SaNumEditMonth->setText(QString::number(serviceMonth % 100));
}

void TFormSeikyuSichosonPrint::FormCreate()
{
    const QDate today = QDate::currentDate();
    const int month = ServiceYMonth != 0 ? ServiceYMonth : today.year() * 100 + today.month();
    setFields(month);
    SetupGrid();
    // The guarded variant is used so that a failed read shows a message and the form still opens,
    // with an empty grid.
    showMonthGuarded(month);
}

void TFormSeikyuSichosonPrint::SetupGrid()
{
    GridList->setColumns(TStringGridEx::columnsFrom(SichosonPrintColumns));
    GridList->setRowHeight(18);
    GridList->setStriped(true);
    ClearGrid();
}

void TFormSeikyuSichosonPrint::ClearGrid()
{
    // At the row height of 18 set in SetupGrid, 29 rows take 522 of the grid's 540 pixels, so a
    // month with few or no rows still fills the area.
    GridList->setMinimumRows(29);
    GridList->clearRows();
}

void TFormSeikyuSichosonPrint::ShowMonth(int serviceMonth)
{
    // Clearing comes before the read, so if the read throws, the grid is left empty and does not
    // show the previous month's figures under the new month.
    ClearGrid();
    const std::vector<TSichosonRow> rows = ReadSichosonRows(DM1->db(), serviceMonth);
    for (const TSichosonRow& r : rows)
        GridList->appendRow({r.SiName, r.JiName, QString::number(r.RiyouSu), yen(r.ServiceTotalYen),
                             yen(r.SienhiTotalYen), yen(r.SienhiSeikyuYen), yen(r.HonninHutan)});
}

void TFormSeikyuSichosonPrint::showMonthGuarded(int serviceMonth)
{
    // Reports a failed read and carries on. The fields keep the new month, so the user can step
    // again; callers do not learn of the failure, which is why monthForPrint calls ShowMonth
    // directly.
    try {
        ShowMonth(serviceMonth);
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("市町村請求の集計を読み込めませんでした。\n") + nb::db::UserErrorText(e));
    }
}

void TFormSeikyuSichosonPrint::BitBtnDownClick()
{
    int y = 0, m = 0;
    // The result is ignored: fields that do not parse come through as 0, and the step function
    // decides which month follows from them.
    readFields(SaNumEditYear, SaNumEditMonth, y, m);
    const int month = SichosonStepDown(y, m);
    // The fields are written before the read, so they show the new month even when loading it
    // fails.
    setFields(month);
    showMonthGuarded(month);
}

void TFormSeikyuSichosonPrint::BitBtnUpClick()
{
    int y = 0, m = 0;
    readFields(SaNumEditYear, SaNumEditMonth, y, m);
    const int month = SichosonStepUp(y, m);
    setFields(month);
    showMonthGuarded(month);
}

bool TFormSeikyuSichosonPrint::monthForPrint(int& serviceMonth)
{
    // Returns true only when the fields name a month and its totals could be read. On failure it
    // has already shown the message and moved the focus to the year, so callers just return.
    int y = 0, m = 0;
    if (!readFields(SaNumEditYear, SaNumEditMonth, y, m)) {
        nb::win::showError(kBadMonth);
        SaNumEditYear->setFocus();
        return false;
    }
    // Year 2024 and month 4 give 202404. The value is set before the read, so callers must go by
    // the result and not by the number.
    serviceMonth = y * 100 + m;
    // The grid shows the month that is printed.
    try {
        ShowMonth(serviceMonth);
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("市町村請求の集計を読み込めませんでした。\n") + nb::db::UserErrorText(e));
        SaNumEditYear->setFocus();
        return false;
    }
    return true;
}

void TFormSeikyuSichosonPrint::BitBtnPrintClick()
{
    int month = 0;
    if (!monthForPrint(month))
        return;
    // Errors of the report are caught apart from those of the grid, so the message names the list
    // that failed. The form stays open either way.
    try {
        if (!RepSichosonSeikyu2)
            RepSichosonSeikyu2 = new TRepSichosonSeikyu2;
        RepSichosonSeikyu2->PreviewMonth(month);
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("市町村請求書一覧を作成できませんでした。\n") + nb::db::UserErrorText(e));
        SaNumEditYear->setFocus();
    }
}

void TFormSeikyuSichosonPrint::plButtonDetailPrintClick()
{
    int month = 0;
    if (!monthForPrint(month))
        return;
    try {
        // The breakdown has its own report object, so it does not replace a list preview that is
        // still open. A later click runs the same object again for the month then chosen.
        if (!RepSichosonSeikyu2Detail)
            RepSichosonSeikyu2Detail = new TRepSichosonSeikyu2Detail;
        RepSichosonSeikyu2Detail->PreviewMonth(month);
    } catch (const std::exception& e) {
        nb::win::showError(QStringLiteral("市町村請求書内訳を作成できませんでした。\n") + nb::db::UserErrorText(e));
        SaNumEditYear->setFocus();
    }
}

void TFormSeikyuSichosonPrint::BitBtnCloseClick() { close(); }

void TFormSeikyuSichosonPrint::closeEvent(QCloseEvent* e)
{
    // Returns to the menu sheet only if there is a menu and the form sits inside a parent.
    if (FormMenu && parentWidget())
        FormMenu->ShowSheet();
    e->accept();
}

void RegisterBillingDocumentOpeners()
{
    // The contract and co-payment forms register their own openers; calling them here spares
    // RegisterBillingOpeners from knowing each form.
    RegisterServiceKeiyakuOpener();
    RegisterFutansyaPrintOpener();
    TFormHost::RegisterFormOpener(QStringLiteral("TFormSeikyuSichosonPrint"), [](TFormHost* m, int) {
        // The pointer is null until the first opening and again after the form is destroyed, so a
        // form that is still open is shown again with its month.
        if (!FormSeikyuSichosonPrint)
            FormSeikyuSichosonPrint = new TFormSeikyuSichosonPrint(m);
        // The form must be placed first, since its parent is expected to be the MDI sub-window
        // from then on. The sub-window takes the form's flags without Qt::Dialog, whose Window bit
        // would detach it as a top-level window.
        m->ShowChild(FormSeikyuSichosonPrint, nb::win::Placement::FrameCentre);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(FormSeikyuSichosonPrint->parentWidget()))
            sub->setWindowFlags(FormSeikyuSichosonPrint->windowFlags() & ~Qt::Dialog);
    });
}
