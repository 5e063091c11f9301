/*
 * Shows one month's stored results in a grid and passes that month on to the sheet report. The
 * month lives in the two read-only boxes: showMonth writes them, shownMonth reads them back, and
 * the arrow and print handlers start from what the boxes say, not from a separate field. An arrow
 * step writes the boxes first and then reloads the grid. The window and the report are each
 * reached through a global pointer that is filled on demand and reset by the object's own
 * destructor.
 */
#include "Form_JougenListPrint.h"

#include "FormHost.h"
#include "Rep_JougenKanri.h"
#include "UnitShare.h"
#include "platform/report/DisplayMask.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace nb::claims;

// Set by the constructor and reset by the destructor; the menu's opener tests it to decide between
// reusing the window and making a new one.
TFormJougenListPrint* FormJougenListPrint = nullptr;

namespace {

// The list reaches back to the first month of the upper-limit result sheets.
constexpr int kFirstMonth = 200709;

// The order here must match the cells that LoadResultList appends, because the values are placed
// by position.
const TGridType JougenListColumns[11] = {
    {QStringLiteral("No."), 35, 0, 1, 0, {}, {}},
    {QStringLiteral("受給者番号"), 92, 0, 0, 0, {}, {}},  // ten digits in full
    {QStringLiteral("受給者名"), 110, 0, 0, 0, {}, {}},
    {QStringLiteral("市町村名"), 100, 0, 0, 0, {}, {}},
    {QStringLiteral("新規"), 36, 0, 0, 0, {}, {}},
    {QStringLiteral("修正"), 36, 0, 0, 0, {}, {}},
    {QStringLiteral("取消"), 36, 0, 0, 0, {}, {}},
    {QStringLiteral("管理結果"), 64, 0, 0, 0, {}, {}},
    {QStringLiteral("総費用"), 92, 0, 1, 0, {}, {}},
    {QStringLiteral("利用者負担額"), 92, 0, 1, 0, {}, {}},
    {QStringLiteral("管理後負担額"), 92, 0, 1, 0, {}, {}},
};

// Groups the digits by thousands, so 37200 becomes "37,200" and zero is printed as "0".
QString yen(long long v) { return nb::report::formatMask(QStringLiteral("#,##0"), v); }

} // namespace

TFormJougenListPrint::TFormJougenListPrint(QWidget* owner)
    : TMasterForm(owner, QStringLiteral("FormJougenListPrint"), QStringLiteral("上限管理結果印刷"))
{
    FormJougenListPrint = this;
    setFixedSize(836, 700);
    auto num = [this](const char* name, int digits, int width) {
        auto* e = new TSaNumEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDigits(digits);
        e->setAllowMinus(false);
        e->setGrouping(false);
        e->setReadOnly(true);  // only the arrows change the month
        e->setFixedWidth(width);
        return e;
    };
    SaNumEditYear = num("SaNumEditYear", 4, 56);
    SaNumEditMonth = num("SaNumEditMonth", 2, 36);
    BitBtnDown = makeButton(QStringLiteral("BitBtnDown"), QStringLiteral("◀"), 32, 26);
    BitBtnUp = makeButton(QStringLiteral("BitBtnUp"), QStringLiteral("▶"), 32, 26);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(makeTitle(QStringLiteral("上限管理年月"), 100, 26));
    top->addWidget(SaNumEditYear);
    top->addWidget(new QLabel(QStringLiteral("年"), this));
    top->addWidget(SaNumEditMonth);
    top->addWidget(new QLabel(QStringLiteral("月分"), this));
    top->addWidget(BitBtnDown);
    top->addWidget(BitBtnUp);
    top->addStretch(1);
    v->addLayout(top);
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    v->addWidget(GridList, 1);
    BitBtnPrint = makeButton(QStringLiteral("BitBtnPrint"), QStringLiteral("上限管理印刷"), 120, 34);
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"), 100, 34);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtnPrint);
    bottom->addWidget(BitBtnClose);
    v->addLayout(bottom);

    connect(BitBtnDown, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnDownClick(); }); });
    connect(BitBtnUp, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnUpClick(); }); });
    connect(BitBtnPrint, &QPushButton::clicked, this, [this] { nb::win::runGuarded([this] { BitBtnPrintClick(); }); });
    connect(BitBtnClose, &QPushButton::clicked, this, [this] { BitBtnCloseClick(); });

    // Opening: the program's service month, else this month.
    int month = ServiceYMonth;
    // Zero means that no service month is set. The fallback builds the same YYYYMM form: March
    // 2024 gives 2024 * 100 + 3 = 202403.
    if (month == 0)
        month = QDate::currentDate().year() * 100 + QDate::currentDate().month();
    showMonth(month);
    // The columns have to exist before LoadResultList appends rows to them.
    SetupGrid();
    LoadResultList(month);
}

TFormJougenListPrint::~TFormJougenListPrint()
{
    // The sheets this list opened go with it.
    delete RepJougenKanri;
    // The test keeps the pointer intact if it already refers to another instance.
    if (FormJougenListPrint == this)
        FormJougenListPrint = nullptr;
}

// QDate does the range check, so a month of 0 or 13 gives -1. The handlers treat a negative result
// as "do nothing".
int TFormJougenListPrint::shownMonth() const
{
    bool okY = false, okM = false;
    const int y = SaNumEditYear->text().trimmed().toInt(&okY);
    const int m = SaNumEditMonth->text().trimmed().toInt(&okM);
    return okY && okM && y > 0 && QDate(y, m, 1).isValid() ? y * 100 + m : -1;
}

void TFormJougenListPrint::showMonth(int month)
{
    // 202403 is split into 2024 and 3; the month is shown without a leading zero.
    SaNumEditYear->setText(QString::number(month / 100));
    SaNumEditMonth->setText(QString::number(month % 100));
}

void TFormJougenListPrint::ClearListGrid()
{
    GridList->setMinimumRows(30);
    GridList->clearRows();
}

void TFormJougenListPrint::SetupGrid()
{
    GridList->setColumns(TStringGridEx::columnsFrom(JougenListColumns));
    GridList->setRowHeight(18);
    GridList->setStriped(true);
    ClearListGrid();
}

// The rows are read into a local vector first. When read() returns false the grid is left
// untouched, because clearing comes after it.
void TFormJougenListPrint::LoadResultList(int month)
{
    std::vector<TJougenResultListRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = ReadJougenResultList(db, *tr, month); }))
        return;
    ClearListGrid();
    const QString mark = QStringLiteral("◎");
    int n = 0;
    // Sakusei selects which of the three mark columns gets the sign: 2 marks "修正", and a value
    // outside 1 to 3 leaves all three blank. A result code of zero or less is shown as blank too.
    for (const TJougenResultListRow& r : rows)
        GridList->appendRow({QString::number(++n), r.JyukyusyaNo, r.RiyousyaName, r.SichosonName,
                             r.Sakusei == 1 ? mark : QString(), r.Sakusei == 2 ? mark : QString(),
                             r.Sakusei == 3 ? mark : QString(), r.KanriKekka > 0 ? QString::number(r.KanriKekka) : QString(),
                             yen(r.Souhiyou), yen(r.Futan), yen(r.KekkaFutan)});
    const QString anomaly = JougenAnomalyMessage(rows);
    if (!anomaly.isEmpty())
        nb::win::showInformation(anomaly);
}

void TFormJougenListPrint::BitBtnDownClick()
{
    int m = shownMonth();
    if (m < 0)
        return;
    // At 200709 the month stays as it is and the list is simply read again. January needs the
    // larger step: 202401 - 89 = 202312.
    if (m > kFirstMonth)
        m = m % 100 == 1 ? m - 89 : m - 1;
    showMonth(m);
    LoadResultList(m);
}

void TFormJougenListPrint::BitBtnUpClick()
{
    int m = shownMonth();
    if (m < 0)
        return;
    // December steps over the year end: 202312 + 89 = 202401. There is no upper limit here.
    m = m % 100 == 12 ? m + 89 : m + 1;
    showMonth(m);
    LoadResultList(m);
}

void TFormJougenListPrint::BitBtnPrintClick()
{
    // The whole month is printed; the list's selection plays no part.
    const int month = shownMonth();
    if (month < 0)
        return;
    try {
        // The report is made at the first print and reused afterwards; this form's destructor
        // deletes it.
        if (!RepJougenKanri)
            RepJougenKanri = new TRepJougenKanri;
        RepJougenKanri->PreviewMonth(month);
    } catch (const std::exception& e) {
        nb::win::showGeneralError(DbErrorText(e));
    }
}

void TFormJougenListPrint::BitBtnCloseClick() { close(); }

void RegisterJougenPrintOpener()
{
    // The constructor sets the global pointer itself, so the assignment here stores the same value
    // again. A window that still exists is shown again without being rebuilt.
    TFormHost::RegisterFormOpener(QStringLiteral("TFormJougenListPrint"), [](TFormHost* m, int) {
        if (!FormJougenListPrint) FormJougenListPrint = new TFormJougenListPrint(m);
        FormJougenListPrint->markOpenedByMenu();
        m->ShowChild(FormJougenListPrint, nb::win::Placement::FrameCentre);
    });
}
