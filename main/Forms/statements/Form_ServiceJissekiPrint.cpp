/*
 * Lists the recipients with service totals for one month, office and municipality, and opens the
 * report that belongs to the button pressed. The month fields, the two combos and PrintMode are
 * the shared state: each change of month or combo reads them again and refills the grid, and
 * print() reads them to choose a report class by name. The class name is looked up in a registry
 * that RegisterStatementForms fills, so that must run before the form is opened or prints. Reports
 * are created on first use, reused through their global pointers, and deleted with the form.
 */
#include "Form_ServiceJissekiPrint.h"

#include "DataModule1.h"
#include "FormHost.h"
#include "Rep_KyotakuKyufuMeisai_H1810.h"
#include "Rep_KyotakuKyufuMeisai_H1904.h"
#include "Rep_KyotakuKyufuMeisai_H2110.h"
#include "Rep_KyotakuKyufuMeisai_H2404.h"
#include "Rep_KyotakuKyufuMeisai_R0304.h"
#include "Rep_KyotakuKyufuSeikyu_H1810.h"
#include "Rep_KyotakuSienMeisai2.h"
#include "Rep_KyotakuSienMeisai2_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1810.h"
#include "Rep_KyotakuSienJissekiKirokuHelper.h"
#include "Rep_KyotakuSienJissekiKiroku2_H2404.h"
#include "Rep_KyotakuSienJissekiKiroku2_H3004.h"
#include "UnitStatementShare.h"
#include "ShellPlatform.h"

#include "platform/db/Database.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"

#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <array>

TFormServiceJissekiPrint* FormServiceJissekiPrint = nullptr;

using namespace UnitJissekiPrintButtons;

namespace {

// The registry from report class name to opener. Being a local static it is built at the first
// call, so registering does not depend on the order in which globals are initialised.
QMap<QString, TFormServiceJissekiPrint::ReportOpener>& reports()
{
    static QMap<QString, TFormServiceJissekiPrint::ReportOpener> map;
    return map;
}

// The list columns of both modes (the two tables of the form are identical).
const std::array<TGridType, 11>& ListColumns()
{
    // The column order is a contract with ListRecipients, which fills its 11 cells by index, and
    // with CategoryColumn, which returns an index into this list. Moving a column means changing
    // all three.
    static const std::array<TGridType, 11> cols = {{
        {QStringLiteral("No."), 35, 0, 1, 1, {}, {}},
        {QStringLiteral("ID"), -1, 0, 0, 1, {}, {}},
        {QStringLiteral("HNO"), -1, 0, 0, 1, {}, {}},
        {QStringLiteral("受給者番号"), 74, 0, 0, 1, {}, {}},
        {QStringLiteral("受 給 者 名"), 150, 0, 0, 1, {}, {}},
        {QStringLiteral("身障"), 34, 0, 0, 1, {}, {}},
        {QStringLiteral("知的"), 34, 0, 0, 1, {}, {}},
        {QStringLiteral("児童"), 34, 0, 0, 1, {}, {}},
        {QStringLiteral("精神"), 34, 0, 0, 1, {}, {}},
        {QStringLiteral("計画日数"), 70, 0, 1, 1, {}, {}},
        {QStringLiteral("実績日数"), 70, 0, 1, 1, {}, {}},
    }};
    return cols;
}

// Separates the fields inside a combo item: id, name and, for offices, the SIEN_KUBUN_ID.
const QLatin1Char kTab('\t');

void setFace(TStyledButton* b, const TButtonFace& f)
{
    // The caption is shown on two lines; print() takes the line break out again when it needs the
    // caption in a message.
    b->setText(f.CaptionA + QLatin1Char('\n') + f.CaptionB);
    b->setVisible(f.Visible);
}

} // namespace

TFormServiceJissekiPrint::TFormServiceJissekiPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormServiceJissekiPrint"));
    setWindowTitle(QStringLiteral("サービス計画・実績印刷"));
    setFixedSize(720, 560);

    auto* lblMonth = new QLabel(QStringLiteral("サービス年月"), this);
    lblMonth->setGeometry(16, 16, 90, 24);
    SaNumEditYear = new TSaNumEdit(this);
    SaNumEditYear->setObjectName(QStringLiteral("SaNumEditYear"));
    SaNumEditYear->setDigits(4);
    SaNumEditYear->setGeometry(108, 16, 56, 24);
    // The month fields cannot be typed into; the month moves through the two buttons or the + and
    // - keys.
    SaNumEditYear->setEnabled(false);
    (new QLabel(QStringLiteral("年"), this))->setGeometry(168, 16, 20, 24);
    SaNumEditMonth = new TSaNumEdit(this);
    SaNumEditMonth->setObjectName(QStringLiteral("SaNumEditMonth"));
    SaNumEditMonth->setDigits(2);
    SaNumEditMonth->setGeometry(188, 16, 36, 24);
    SaNumEditMonth->setEnabled(false);
    (new QLabel(QStringLiteral("月分"), this))->setGeometry(228, 16, 36, 24);
    BitBtnUp = new TStyledButton(QStringLiteral("▲"), this);
    BitBtnUp->setObjectName(QStringLiteral("BitBtnUp"));
    BitBtnUp->setGeometry(268, 14, 30, 28);
    BitBtnUp->setToolTip(QStringLiteral("翌月（＋）"));
    BitBtnDown = new TStyledButton(QStringLiteral("▼"), this);
    BitBtnDown->setObjectName(QStringLiteral("BitBtnDown"));
    BitBtnDown->setGeometry(300, 14, 30, 28);
    BitBtnDown->setToolTip(QStringLiteral("前月（－）"));

    (new QLabel(QStringLiteral("事業所名"), this))->setGeometry(16, 50, 90, 24);
    ComboBoxJigyosya = new TCodeCombo(this);
    ComboBoxJigyosya->setObjectName(QStringLiteral("ComboBoxJigyosya"));
    ComboBoxJigyosya->setGeometry(108, 50, 300, 24);
    (new QLabel(QStringLiteral("市町村名"), this))->setGeometry(16, 80, 90, 24);
    ComboBoxSikyuSichosonID = new TCodeCombo(this);
    ComboBoxSikyuSichosonID->setObjectName(QStringLiteral("ComboBoxSikyuSichosonID"));
    ComboBoxSikyuSichosonID->setDisplay(TCodeCombo::Display::BlankName);
    ComboBoxSikyuSichosonID->setGeometry(108, 80, 300, 24);

    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setGeometry(16, 114, 688, 360);
    GridList->setRowHeight(18);
    GridList->setStriped(true);
    GridList->setStripeColor(QColor(0xFF, 0xFF, 0xE1));  // clInfoBk
    GridList->setSelectionBehavior(QAbstractItemView::SelectRows);

    // The three print buttons start without a caption, because applyButtons gives them their text
    // and visibility for the mode and month.
    const auto printButton = [this](const char* name, int x) {
        auto* b = new TStyledButton(QString(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 486, 130, 56);
        b->setBold(true);
        return b;
    };
    BitBtnPrint = printButton("BitBtnPrint", 16);
    BitBtnIdouPrint = printButton("BitBtnIdouPrint", 154);
    BitBtnHelperPrint = printButton("BitBtnHelperPrint", 292);
    BitBtnClose = new TStyledButton(QStringLiteral("閉じる"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setGeometry(584, 486, 120, 56);

    connect(BitBtnUp, &QPushButton::clicked, this, [this] { BitBtnUpClick(); });
    connect(BitBtnDown, &QPushButton::clicked, this, [this] { BitBtnDownClick(); });
    // activated fires on a choice by the user and not on setCurrentIndex, so filling the combos
    // does not start a list query before the month is set.
    connect(ComboBoxJigyosya, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBoxJigyosyaClick(); });
    connect(ComboBoxSikyuSichosonID, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ComboBoxSikyuSichosonIDClick(); });
    connect(BitBtnPrint, &QPushButton::clicked, this, [this] { BitBtnPrintClick(); });
    connect(BitBtnIdouPrint, &QPushButton::clicked, this, [this] { BitBtnIdouPrintClick(); });
    connect(BitBtnHelperPrint, &QPushButton::clicked, this, [this] { BitBtnHelperPrintClick(); });
    connect(BitBtnClose, &QPushButton::clicked, this, [this] { BitBtnCloseClick(); });

    GridList->setColumns(TStringGridEx::columnsFrom(ListColumns()));
    // The recipient numbers whole in the program's font (the list has room for them).
    GridList->widenForDigits(3, 10);
    // Needs the combos built above. The grid stays empty until ShowDialog supplies the month and
    // the mode.
    FormCreate();
}

// Runs before Qt deletes the child widgets. A report that is already gone has turned its QPointer
// null and is skipped, so nothing is deleted twice.
TFormServiceJissekiPrint::~TFormServiceJissekiPrint()
{
    // The reports the dialog created go with it.
    for (const QPointer<QWidget>& r : reports_)
        if (r)
            delete r.data();
    if (FormServiceJissekiPrint == this)
        FormServiceJissekiPrint = nullptr;
}

void TFormServiceJissekiPrint::RegisterReport(const QString& reportClass, ReportOpener opener)
{
    // Registering a class name a second time replaces its earlier opener.
    reports().insert(reportClass, std::move(opener));
}

bool TFormServiceJissekiPrint::HasReport(const QString& reportClass)
{
    return reports().contains(reportClass);
}

void TFormServiceJissekiPrint::FormCreate()
{
    LoadOffices();
    LoadComboItems(ComboBoxSikyuSichosonID, QStringLiteral("M_SICHOSON"), QStringLiteral("SICHOSON_NAME"),
                   QStringLiteral("SICHOSON_ID"));
    // Entry 0 is the one for all municipalities, so the form opens without that filter.
    ComboBoxSikyuSichosonID->setCurrentIndex(0);
}

// Offers the offices whose NOT_USE and TAJIGYOUSYO are both 0. Each item carries three fields, for
// example "12, tab, name, tab, 3": the name is displayed, officeIdText reads 12 and
// officeSienKubun reads 3.
void TFormServiceJissekiPrint::LoadOffices()
{
    ComboBoxJigyosya->clear();
    nb::db::Query q(DM1->db());
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NAME, SIEN_KUBUN_ID FROM M_JIGYOSYA "
                            "WHERE NOT_USE = 0 AND TAJIGYOUSYO = 0 ORDER BY JIGYOSYA_ID"));
    QStringList items;
    for (q.open(); !q.eof(); q.next())
        items << q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asString() + kTab
                     + q.fieldByName(QStringLiteral("JIGYOSYA_NAME")).asString().trimmed() + kTab
                     + QString::number(q.fieldByName(QStringLiteral("SIEN_KUBUN_ID")).asInteger());
    q.close();
    // The items must stay in the order of the list, because the loop below pairs combo entry i
    // with items[i]. It changes the display text, while the id and the kubun are read later
    // through itemFull.
    ComboBoxJigyosya->setCodeItems(items);
    // The office list shows the name alone (field 1 of the item).
    for (int i = 0; i < ComboBoxJigyosya->count(); ++i)
        ComboBoxJigyosya->setItemText(i, GetCsvField(QStringLiteral("\t"), 1, items[i]));
    if (!items.isEmpty())
        ComboBoxJigyosya->setCurrentIndex(0);
}

void TFormServiceJissekiPrint::LoadComboItems(TCodeCombo* combo, const QString& table, const QString& nameColumn,
                                              const QString& idColumn)
{
    // The table and column names are the form's own constants, never input.
    combo->clear();
    // The added first entry has id 0, which ListRecipients takes as no municipality filter.
    QStringList items{QStringLiteral("0\t[全て表示]")};
    nb::db::Query q(DM1->db());
    // SQL parameters cannot stand for table or column names, so these are put into the text
    // itself.
    q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, idColumn));
    for (q.open(); !q.eof(); q.next())
        items << q.fieldByName(idColumn).asString() + kTab + q.fieldByName(nameColumn).asString().trimmed();
    q.close();
    combo->setCodeItems(items);
}

int TFormServiceJissekiPrint::shownMonth() const
{
    // Joins the two fields into one number: 2024 and 4 give 202404. The last two digits are the
    // month, which is what the range checks with % 100 rely on.
    return SaNumEditYear->value() * 100 + SaNumEditMonth->value();
}

QString TFormServiceJissekiPrint::officeIdText() const
{
    const int i = ComboBoxJigyosya->currentIndex();
    // With no office in the list the index is -1 and the id is empty; listShown turns that into 0.
    return i < 0 ? QString() : GetCsvField(QStringLiteral("\t"), 0, ComboBoxJigyosya->itemFull(i));
}

QString TFormServiceJissekiPrint::officeSienKubun() const
{
    const int i = ComboBoxJigyosya->currentIndex();
    return i < 0 ? QString() : GetCsvField(QStringLiteral("\t"), 2, ComboBoxJigyosya->itemFull(i));
}

QString TFormServiceJissekiPrint::sichosonIdText() const
{
    const int i = ComboBoxSikyuSichosonID->currentIndex();
    return i < 0 ? QString() : GetCsvField(QStringLiteral("\t"), 0, ComboBoxSikyuSichosonID->itemFull(i));
}

void TFormServiceJissekiPrint::setMonth(int month)
{
    // Splits without checking the range, so callers pass a month they have checked or computed
    // from a valid one.
    SaNumEditYear->setValue(month / 100);
    SaNumEditMonth->setValue(month % 100);
}

void TFormServiceJissekiPrint::applyButtons()
{
    // Captions, visibility and the window title depend on both the mode and the month, so this has
    // to run again after each change of month.
    const TDialogButtons b = DialogButtonsFor(PrintMode, shownMonth());
    setFace(BitBtnPrint, b.Print);
    setFace(BitBtnIdouPrint, b.Idou);
    setFace(BitBtnHelperPrint, b.Helper);
    // 154 is the button's place from the constructor. It is set again on each call, so the button
    // returns there after a month in which it stood at the print button's place.
    BitBtnIdouPrint->move(b.IdouAtPrintPosition ? BitBtnPrint->x() : 154, BitBtnIdouPrint->y());
    setWindowTitle(b.Caption);
}

void TFormServiceJissekiPrint::listShown()
{
    // Text that is not a number, the empty text included, becomes 0. For the municipality 0 means
    // all; for the office it is bound as it is, so the query looks for office 0.
    const auto id = [](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok ? v : 0;
    };
    ListRecipients(shownMonth(), id(officeIdText()), id(sichosonIdText()));
}

void TFormServiceJissekiPrint::ShowDialog(int mode)
{
    // A provision month whose month part is not 1 to 12 opens on the current month.
    int month = ServiceYMonth;
    if (month == 0 || month % 100 < 1 || month % 100 > 12) {
        const QDate d = QDate::currentDate();
        month = d.year() * 100 + d.month();
    }
    // The month and PrintMode must both be set before applyButtons and listShown, which read them
    // back from the form. The list is filled before the form is shown.
    setMonth(month);
    PrintMode = std::uint8_t(mode);
    applyButtons();
    listShown();
    show();
}

// Fills the grid with one row per recipient and history number, adding up the planned and actual
// amounts: two total rows with 5 and 3 planned give one row with 8.
void TFormServiceJissekiPrint::ListRecipients(int month, int office, int sichoson)
{
    GridList->clearRows();
    nb::db::Query q(DM1->db());
    // The left join keeps totals that have no matching master row; their name and number come back
    // as null. Once the municipality condition is added such rows drop out, because null never
    // equals an id.
    QString sql = QStringLiteral(
        "SELECT T.RIYOUSYA_ID AS RID, T.RIYOUSYA_HISTORY_NO AS RNO, R.KANA, R.RIYOUSYA_NAME AS RNAME, "
        "R.HOU_KUBUN AS HKUBUN, R.JYUKYUSYA_NO AS JNO, SUM(T.KEIKAKU_USED_SU) AS KEIKAKU_SU, "
        "SUM(T.JISSEKI_USED_SU) AS JISSEKI_SU "
        "FROM R_SERVICE_TOTAL T LEFT JOIN M_RIYOUSYA R "
        "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO "
        "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JIGYOSYA_ID = :JIGYOSYA_ID");
    // The same test guards the parameter below: the text and the binding must agree, as the
    // parameter exists just when this condition was added.
    if (sichoson > 0)
        sql += QStringLiteral(" AND R.SIKYU_SICHOSON_ID = :SIKYU_SICHOSON_ID");
    // Each selected column that is not summed has to appear in the grouping. The order is by KANA
    // first and by name among equal readings.
    sql += QStringLiteral(" GROUP BY T.RIYOUSYA_ID, T.RIYOUSYA_HISTORY_NO, R.KANA, R.RIYOUSYA_NAME, R.HOU_KUBUN, "
                          "R.JYUKYUSYA_NO ORDER BY R.KANA, R.RIYOUSYA_NAME");
    q.setSql(sql);
    q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(month);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(office);
    if (sichoson > 0)
        q.paramByName(QStringLiteral("SIKYU_SICHOSON_ID")).setInteger(sichoson);
    try {
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells(11);
            cells[0] = QString::number(++n);
            cells[1] = q.fieldByName(QStringLiteral("RID")).asString();
            cells[2] = q.fieldByName(QStringLiteral("RNO")).asString();
            cells[3] = q.fieldByName(QStringLiteral("JNO")).asString().trimmed();
            cells[4] = q.fieldByName(QStringLiteral("RNAME")).asString().trimmed();
            // The column for the category mark depends on the month as well as on the code. A
            // negative result means that no column is marked.
            const int col = CategoryColumn(q.fieldByName(QStringLiteral("HKUBUN")).asInteger(), month);
            if (col >= 0)
                cells[col] = QStringLiteral("◎");
            cells[9] = q.fieldByName(QStringLiteral("KEIKAKU_SU")).asString();
            cells[10] = q.fieldByName(QStringLiteral("JISSEKI_SU")).asString();
            GridList->appendRow(cells);
        }
    } catch (...) {
        // The query is closed before the error goes on to the caller. Rows added up to then stay
        // in the grid.
        q.close();
        throw;
    }
    q.close();
}

void TFormServiceJissekiPrint::BitBtnUpClick()
{
    // A shown value whose month part is not 1 to 12 is replaced by 200304 before stepping, so
    // NextYm receives a real month.
    const int m = shownMonth();
    const bool valid = m % 100 >= 1 && m % 100 <= 12;
    setMonth(NextYm(valid ? m : 200304));
    applyButtons();
    listShown();
}

void TFormServiceJissekiPrint::BitBtnDownClick()
{
    // 200304 is the floor for stepping back: 200305 can still step, while 200304 stays where it
    // is. A value with an impossible month part is set to the floor itself. The buttons and the
    // list are refreshed in each case.
    const int m = shownMonth();
    if (m % 100 < 1 || m % 100 > 12)
        setMonth(200304);
    else if (m > 200304)
        setMonth(PrevYm(m));
    applyButtons();
    listShown();
}

void TFormServiceJissekiPrint::ComboBoxJigyosyaClick() { listShown(); }
void TFormServiceJissekiPrint::ComboBoxSikyuSichosonIDClick() { listShown(); }

// Turns a button press into a report: PrintCallFor picks the class name, service kind and entry
// from the button, mode, month and the office's kubun, and the registered opener does the rest.
void TFormServiceJissekiPrint::print(TPrintButton button)
{
    const int month = shownMonth();
    const TPrintCall call = PrintCallFor(button, PrintMode, month, officeSienKubun());
    auto it = reports().constFind(call.ReportClass);
    // A class without an opener is not an error: the user gets a notice that names the button, and
    // the form stays as it is.
    if (it == reports().constEnd()) {
        QString caption = button == TPrintButton::Print ? BitBtnPrint->text()
                          : button == TPrintButton::Idou ? BitBtnIdouPrint->text() : BitBtnHelperPrint->text();
        // The face text has two lines; without the break it reads as one name in the notice.
        caption.remove(QLatin1Char('\n'));
        nb::shell::showNotAvailable(caption);
        return;
    }
    TPrintRequest req;
    // The request carries the ids as text, straight from the combos; openers whose report wants a
    // number convert the office id themselves.
    req.Month = month;
    req.Office = officeIdText();
    req.Sichoson = sichosonIdText();
    req.ServiceKind = call.ServiceKind;
    req.Entry = call.Entry;
    try {
        // Openers return the same widget again while its global pointer is set, so the search
        // keeps a report from being entered once per print. A null result is not recorded. The
        // form passes itself as the owner.
        if (QWidget* w = it.value()(req, this))
            if (std::find(reports_.begin(), reports_.end(), QPointer<QWidget>(w)) == reports_.end())
                reports_.push_back(w);
    } catch (...) {
        // Whatever stopped the report (a database error, ...) is told in its own words.
        nb::win::showError(nb::win::currentExceptionText());
    }
}

void TFormServiceJissekiPrint::BitBtnPrintClick() { print(TPrintButton::Print); }
void TFormServiceJissekiPrint::BitBtnHelperPrintClick() { print(TPrintButton::Helper); }
void TFormServiceJissekiPrint::BitBtnIdouPrintClick() { print(TPrintButton::Idou); }

void TFormServiceJissekiPrint::BitBtnCloseClick()
{
    // Inside the frame the sub-window is closed, and it closes this form in turn; closing just the
    // form would leave its empty sub-window behind. The class is tested by name, which needs no
    // QMdiSubWindow header here.
    if (QWidget* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->close();
    else
        close();
}

void TFormServiceJissekiPrint::keyPressEvent(QKeyEvent* e)
{
    // The typed text is compared rather than the key code, so the main keys and the number pad
    // work alike. click() takes the same path as the mouse and does nothing on a disabled button.
    if (e->text() == QLatin1String("+")) {
        BitBtnUp->click();
        return;
    }
    if (e->text() == QLatin1String("-")) {
        BitBtnDown->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TFormServiceJissekiPrint::closeEvent(QCloseEvent* e)
{
    // Set at closing time, this makes the close destroy the form. The destructor then deletes the
    // reports and clears the global pointer, so the next opening builds a new form.
    setAttribute(Qt::WA_DeleteOnClose);
    // The sheet has to come back whichever way the form was closed; FormMenu is null when there is
    // no menu.
    if (FormMenu)
        FormMenu->ShowSheet();
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Opens a report whose PreviewMonth takes the office as text. The pointer is taken by reference,
// so the report created here is stored in the caller's global and used again at the next print.
template <class Report>
QWidget* OpenMeisai(Report*& global, const TPrintRequest& req, QWidget* owner)
{
    if (!global) {
        global = new Report(owner);
        // The report has the form as its parent, and without a frame to hold it would be drawn
        // inside the form. The window flag makes it a window of its own, while ownership stays
        // with the parent.
        if (!TBaseLRep::frame())
            global->setWindowFlag(Qt::Window);
    }
    Report* rep = global;
    rep->PreviewMonth(req.Month, 0, req.Office, req.Sichoson, 1);
    return rep;
}

// Creates or reuses the report as OpenMeisai does, for reports whose PreviewMonth takes the
// municipality second and the office last, as a number. The arguments are positional, so a report
// registered with the wrong helper may receive its ids in the wrong places.
template <class Report>
QWidget* OpenKiroku(Report*& global, const TPrintRequest& req, QWidget* owner)
{
    if (!global) {
        global = new Report(owner);
        if (!TBaseLRep::frame())
            global->setWindowFlag(Qt::Window);
    }
    Report* rep = global;
    rep->PreviewMonth(req.Month, req.Sichoson, req.ServiceKind, UnitStatementShare::IdFromText(req.Office));
    return rep;
}

// The same creation rule for reports that are called with the municipality and the service kind;
// the office is not among the arguments here.
template <class Report>
QWidget* OpenSien(Report*& global, const TPrintRequest& req, QWidget* owner)
{
    if (!global) {
        global = new Report(owner);
        if (!TBaseLRep::frame())
            global->setWindowFlag(Qt::Window);
    }
    Report* rep = global;
    rep->PreviewMonth(req.Month, 0, req.Sichoson, req.ServiceKind);
    return rep;
}

} // namespace

// Registers the form with the menu host and the report openers with the form. Nothing is created
// here: the forms and reports come into being when their openers run.
void RegisterStatementForms()
{
    static bool done = false;
    if (done)
        return;
    // Later calls return above, so the start-up code may call this more than once.
    done = true;
    // An open form is reused, so choosing another mode in the menu switches the existing one. It
    // is created without a parent; ShowChild places it in the frame first, and ShowDialog then
    // sets the month and mode, fills the list and shows it.
    TFormHost::RegisterFormOpener(QStringLiteral("TFormServiceJissekiPrint"), [](TFormHost* menu, int mode) {
        if (!FormServiceJissekiPrint)
            FormServiceJissekiPrint = new TFormServiceJissekiPrint;
        menu->ShowChild(FormServiceJissekiPrint);
        FormServiceJissekiPrint->ShowDialog(mode);
    });
    using R = TFormServiceJissekiPrint;
    // Each key must be spelled exactly as the ReportClass that PrintCallFor returns; otherwise
    // print() finds no opener and shows the notice. The lambdas capture nothing and read the
    // global report pointer when they are called.
    R::RegisterReport(QStringLiteral("TRepKyotakuKyufuMeisai_R0304"), [](const TPrintRequest& q, QWidget* o) {
        return OpenMeisai(RepKyotakuKyufuMeisai_R0304, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuKyufuMeisai_H2404"), [](const TPrintRequest& q, QWidget* o) {
        return OpenMeisai(RepKyotakuKyufuMeisai_H2404, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuKyufuMeisai_H2110"), [](const TPrintRequest& q, QWidget* o) {
        return OpenMeisai(RepKyotakuKyufuMeisai_H2110, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuKyufuMeisai_H1904"), [](const TPrintRequest& q, QWidget* o) {
        return OpenMeisai(RepKyotakuKyufuMeisai_H1904, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuKyufuMeisai_H1810"), [](const TPrintRequest& q, QWidget* o) {
        return OpenMeisai(RepKyotakuKyufuMeisai_H1810, q, o);
    });
    // From here on the reports use OpenKiroku, which also hands over the service kind.
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2_H3004"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2_H3004, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2_H2404"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2_H2404, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1810"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2_H1810, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2_H1804"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2_H1804, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKirokuHelper"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKirokuHelper, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810"), [](const TPrintRequest& q, QWidget* o) {
        return OpenKiroku(RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810, q, o);
    });
    // This PreviewMonth takes five arguments, the office as a number at the end, which fits none
    // of the three helpers. Creation, reuse and the window flag follow the same steps by hand and
    // should be kept in line with them.
    R::RegisterReport(QStringLiteral("TRepKyotakuKyufuSeikyu_H1810"), [](const TPrintRequest& q, QWidget* o) {
        if (!RepKyotakuKyufuSeikyu_H1810) {
            RepKyotakuKyufuSeikyu_H1810 = new TRepKyotakuKyufuSeikyu_H1810(o);
            if (!TBaseLRep::frame())
                RepKyotakuKyufuSeikyu_H1810->setWindowFlag(Qt::Window);
        }
        RepKyotakuKyufuSeikyu_H1810->PreviewMonth(q.Month, 0, q.Sichoson, q.ServiceKind, UnitStatementShare::IdFromText(q.Office));
        // The cast makes the lambda return a plain QWidget pointer, as the helpers do.
        return static_cast<QWidget*>(RepKyotakuKyufuSeikyu_H1810);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienMeisai2"), [](const TPrintRequest& q, QWidget* o) {
        return OpenSien(RepKyotakuSienMeisai2, q, o);
    });
    R::RegisterReport(QStringLiteral("TRepKyotakuSienMeisai2_H1804"), [](const TPrintRequest& q, QWidget* o) {
        return OpenSien(RepKyotakuSienMeisai2_H1804, q, o);
    });
}
