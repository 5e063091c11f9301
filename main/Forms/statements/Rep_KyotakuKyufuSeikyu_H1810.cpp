/*
 * Builds and prints the claim form, one sheet per row of a small in-memory row source. The
 * constructor lays out the panels once and keeps pointers to the items whose text changes.
 * PrepareMonth turns the month's totals into statements, groups them into forms and hands the
 * result to SetSheets, which must happen before the pages are laid out. While printing, the title
 * panel's callback fills the items from the sheet of the current row, and the after-page action
 * moves to the next row. The sheets and the rows that index them are replaced together.
 */
#include "Rep_KyotakuKyufuSeikyu_H1810.h"

#include "DataModule1.h"
#include "StatementLayout.h"
#include "UnitStatementShare.h"
#include "claims/UnitSeikyuReader.h"
#include "my_year.h"

#include "platform/win/MessageBox.h"

#include <QDate>

using namespace nb::report;
using namespace UnitKyufuSeikyu;

TRepKyotakuKyufuSeikyu_H1810* RepKyotakuKyufuSeikyu_H1810 = nullptr;

namespace {

constexpr double kWidth = 722;
const QString kBr = QStringLiteral("\n\r");

// Groups the digits in threes from the right: 1234567 gets a comma at position 4, then at 1,
// giving "1,234,567". A zero gives an empty text unless blankZero is false.
QString amountText(long long v, bool blankZero = true)
{
    if (v == 0 && blankZero)
        return QString();
    // The sign is taken off before grouping and put back at the end; grouped with its sign,
    // -123456 would become "-,123,456".
    QString s = QString::number(v < 0 ? -v : v);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char(','));
    return v < 0 ? QStringLiteral("-") + s : s;
}

} // namespace

TRepKyotakuKyufuSeikyu_H1810::TRepKyotakuKyufuSeikyu_H1810(QWidget* owner)
    : TBaseLRep(QStringLiteral("介護給付費・訓練等給付費等請求書"), owner)
{
    buildLayout();
    dsMast.DataSet = &rows_;
    // One row stands for one page, so the row moves on only after the page is printed; moving
    // earlier would fill the page from the next sheet.
    ActPageAfterPrint.OnExecute = [this](QObject*) { rows_.next(); };
}

// Another instance may have been stored in the global meanwhile, so it is cleared only when it
// points here.
TRepKyotakuKyufuSeikyu_H1810::~TRepKyotakuKyufuSeikyu_H1810()
{
    if (RepKyotakuKyufuSeikyu_H1810 == this)
        RepKyotakuKyufuSeikyu_H1810 = nullptr;
}

TLRItem* TRepKyotakuKyufuSeikyu_H1810::label(TLRPanel* p, const QRectF& r, const QString& text, double pt, HAlign a)
{
    return statementlayout::FramedLabel(p, r, text, pt, a);
}

std::vector<TLRItem*> TRepKyotakuKyufuSeikyu_H1810::digits(TLRPanel* p, double x, double y, double w, double h, int n)
{
    return statementlayout::DigitCells(p, x, y, w, h, n, 10);
}

// The name cell takes what is left between x and 150, so the amount columns line up whatever the
// indent: x = 24 gives a name 126 wide, x = 0 one of 150.
TRepKyotakuKyufuSeikyu_H1810::RowItems TRepKyotakuKyufuSeikyu_H1810::amountRow(TLRPanel* p, double x, double y, double h,
                                                                             const QString& name)
{
    RowItems r;
    const double nameW = 150 - x;
    r.name = label(p, QRectF(x, y, nameW, h), name, 8, HAlign::Left);
    // These add up to 572, which with the 150 before them gives the sheet width of 722. The
    // heading row in buildLayout repeats the same widths, and both must change together.
    const double widths[7] = {50, 80, 90, 90, 85, 96, 81};
    double cx = 150;
    for (int i = 0; i < 7; ++i) {
        TLRItem* c = p->addItem(QString(), QRectF(cx, y, widths[i], h));
        c->setLines(lsSingle);
        c->Alignment = HAlign::Right;
        c->Font.pointSize = 9;
        r.cells[i] = c;
        cx += widths[i];
    }
    return r;
}

// Creates the fixed frame from top to bottom and stores the variable items in members. It runs
// once, from the constructor; fillCurrentSheet relies on those items existing and only replaces
// their text.
void TRepKyotakuKyufuSeikyu_H1810::buildLayout()
{
    auto* title = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel3"), 60);
    // The whole sheet is filled from the first panel added, so the items of the panels below
    // already hold this sheet's text when their turn comes.
    title->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fillCurrentSheet(); };
    TLRItem* t = title->addItem(QString(), QRectF(0, 0, kWidth, 30), QStringLiteral("介護給付費・訓練等給付費等請求書"));
    t->Alignment = HAlign::Center;
    t->Font.pointSize = 15;
    t->Font.bold = true;
    title->addItem(QString(), QRectF(0, 36, kWidth, 20), QStringLiteral(" 平成　　年　　月　　日    "))->Alignment = HAlign::Right;

    auto* p1 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel1"), 100);
    p1->addItem(QString(), QRectF(0, 0, 200, 20), QStringLiteral("　　　　　　（請求先）"));
    itemSichoson_ = p1->addItem(QStringLiteral("ItemSichoson"), QRectF(20, 24, 230, 26));
    itemSichoson_->Font.pointSize = 12;
    p1->addItem(QString(), QRectF(200, 24, 120, 26), QStringLiteral("　　　　　　殿"));
    label(p1, QRectF(352, 0, 110, 24), QStringLiteral("指定事業所番号"));
    itemJigyosyaNo_ = digits(p1, 462, 0, 26, 24, 10);
    p1->addItem(QString(), QRectF(352, 34, 140, 20), QStringLiteral("　　　請　求"));
    label(p1, QRectF(352, 56, 110, 40), QStringLiteral("  住 所   （所在地）"));
    itemAddress_ = label(p1, QRectF(462, 56, 260, 40), QString(), 8, HAlign::Left);

    auto* p2 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel2"), 90);
    p2->addItem(QString(), QRectF(0, 40, 340, 30), QStringLiteral("　　　　　　　　下記のとおり請求します。"));
    label(p2, QRectF(352, 0, 40, 90), QStringLiteral("事　業　者"))->Vertical = true;
    label(p2, QRectF(392, 0, 70, 30), QStringLiteral("電話番号"));
    itemTel_ = label(p2, QRectF(462, 0, 260, 30), QString(), 9, HAlign::Left);
    label(p2, QRectF(392, 30, 70, 30), QStringLiteral("名　称"));
    itemName_ = label(p2, QRectF(462, 30, 260, 30), QString(), 9, HAlign::Left);
    label(p2, QRectF(392, 60, 70, 30), QStringLiteral("職・氏名"));
    itemDaihyou_ = label(p2, QRectF(462, 60, 260, 30), QString(), 9, HAlign::Left);

    auto* p9 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel9"), 40);
    p9->SpaceBefore = 14;
    itemEra_ = p9->addItem(QStringLiteral("ItemEra"), QRectF(0, 8, 40, 26), QStringLiteral("平 成"));
    itemEra_->Alignment = HAlign::Center;
    itemYear_ = digits(p9, 40, 8, 22, 26, 2);
    p9->addItem(QString(), QRectF(84, 8, 20, 26), QStringLiteral("年"))->Alignment = HAlign::Center;
    itemMonth_ = digits(p9, 104, 8, 22, 26, 2);
    p9->addItem(QString(), QRectF(148, 8, 40, 26), QStringLiteral("月分"));
    label(p9, QRectF(300, 0, 100, 40), QStringLiteral("請求金額"), 11);
    itemAmount_ = digits(p9, 400, 8, 32, 32, 10);
    const char* groups[] = {"百万", "千", "円"};
    // Indexes into the ten amount cells, counted from the left: cell 9 is the units, cell 6 the
    // thousands and cell 3 the millions, so the first caption starts at 400 + 3 * 32 = 496.
    const int at[] = {3, 6, 9};
    for (int i = 0; i < 3; ++i) {
        TLRItem* g = p9->addItem(QString(), QRectF(400 + at[i] * 32, 0, 32, 8), QString::fromUtf8(groups[i]));
        g->Font.pointSize = 5;
        g->Alignment = HAlign::Right;
    }

    auto* heads = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel21"), 36);
    heads->SpaceBefore = 14;
    label(heads, QRectF(0, 0, 150, 36), QStringLiteral("区   分"));
    // The order of the headings must match the order of the values in fillRow, as the two are tied
    // by position only.
    const char* names[] = {"件数", "単位数", "費用合計", "　市町村　請求額", "　利用者　負担額", "社会福祉法人等軽減額", "自治体助成分"};
    const double widths[7] = {50, 80, 90, 90, 85, 96, 81};
    double x = 150;
    for (int i = 0; i < 7; ++i) {
        label(heads, QRectF(x, 0, widths[i], 36), QString::fromUtf8(names[i]), 8);
        x += widths[i];
    }
    const double rh = 24;
    auto* p4 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel4"), KaigoRows * rh);
    label(p4, QRectF(0, 0, 24, KaigoRows * rh), QStringLiteral("　　　　　介護給付費"))->Vertical = true;
    // The rows start at 24 to leave room for the vertical caption. Their names are empty here
    // because each sheet brings its own.
    for (int i = 0; i < KaigoRows; ++i)
        kaigo_.push_back(amountRow(p4, 24, i * rh, rh, QString()));
    auto* p5 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel5"), KunrenRows * rh);
    label(p5, QRectF(0, 0, 24, KunrenRows * rh), QStringLiteral("訓練等給付費"), 7)->Vertical = true;
    for (int i = 0; i < KunrenRows; ++i)
        kunren_.push_back(amountRow(p5, 24, i * rh, rh, QString()));
    auto* p6 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel6"), 3 * rh);
    // These three rows have fixed names, which is why fillCurrentSheet fills them with withName
    // false.
    subtotal_ = amountRow(p6, 0, 0, rh, QStringLiteral("小　　計"));
    tokutei_ = amountRow(p6, 0, rh, rh, QStringLiteral("特定障害者特別給付費"));
    total_ = amountRow(p6, 0, 2 * rh, rh, QStringLiteral("合計"));
}

// A null row blanks the cells, while an existing row prints its zeros as "0". With withName false
// the name set by the layout stays untouched.
void TRepKyotakuKyufuSeikyu_H1810::fillRow(RowItems& items, const TSeikyuFormRow* row, bool withName)
{
    if (withName)
        items.name->Text = row ? row->Name : QString();
    const long long v[7] = {row ? row->Count : 0, row ? row->Units : 0, row ? row->Cost : 0, row ? row->Seikyu : 0,
                            row ? row->Riyousya : 0, row ? row->Keigen : 0, row ? row->Josei : 0};
    for (int i = 0; i < 7; ++i)
        items.cells[i]->Text = row ? amountText(v[i], false) : QString();
}

void TRepKyotakuKyufuSeikyu_H1810::fillCurrentSheet()
{
    // Without a current row there is no index to read, and the lookup below would throw on an
    // empty list.
    if (rows_.eof() || sheets_.empty())
        return;
    const TSheet& s = sheets_.at(rows_.asInteger(QStringLiteral("S")));
    const TSeikyuFormSheet& f = s.Form;
    itemSichoson_->Text = s.SichosonName;
    // The number passed to each of these calls is one less than the count of cells: 9 for ten
    // cells, 1 for two.
    SpreadTextToItems(itemJigyosyaNo_, 9, f.JigyosyaNo.left(10));
    itemAddress_->Text = s.Address;
    itemTel_->Text = s.Tel;
    itemName_->Text = f.JigyosyaName;
    itemDaihyou_->Text = s.Daihyousya;
    // The era of the month: the layout's "平 成", or the month's own era name after it.
    TEraDateRec era;
    // The era is looked up for the first day of the month: 200610 becomes 20061001.
    DateToEraRec(f.ServiceYM * 100 + 1, era);
    itemEra_->Text = era.EraName == QStringLiteral("平成") ? QStringLiteral("平 成") : era.EraName;
    // Padding on the left keeps a single digit in the right-hand cell: "4" becomes " 4". The month
    // and the amount below are aligned in the same way.
    SpreadTextToItems(itemYear_, 1, era.EraYear.right(2).rightJustified(2, QLatin1Char(' ')));
    SpreadTextToItems(itemMonth_, 1, QString::number(f.ServiceYM % 100).rightJustified(2, QLatin1Char(' ')));
    SpreadTextToItems(itemAmount_, 9, QString::number(f.Amount).rightJustified(10, QLatin1Char(' ')));
    // Rows beyond the form's entries are passed as null, which wipes what the previous sheet left
    // in the same items.
    for (int i = 0; i < KaigoRows; ++i)
        fillRow(kaigo_[i], i < int(f.Kaigo.size()) ? &f.Kaigo[i] : nullptr, true);
    for (int i = 0; i < KunrenRows; ++i)
        fillRow(kunren_[i], i < int(f.Kunren.size()) ? &f.Kunren[i] : nullptr, true);
    fillRow(subtotal_, &f.Subtotal, false);
    // This row carries no figures on this form; its cells are blanked on every sheet.
    fillRow(tokutei_, nullptr, false);
    fillRow(total_, &f.Total, false);
}

// Takes over the sheets and gives the row source one row per sheet, holding its index in column S.
// An empty list is allowed and leaves nothing to print. The source is closed first when open, so
// that its data is not exchanged under a running cursor.
void TRepKyotakuKyufuSeikyu_H1810::SetSheets(std::vector<TSheet> sheets)
{
    sheets_ = std::move(sheets);
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < int(sheets_.size()); ++i)
        rows.push_back({i});
    if (rows_.isOpen())
        rows_.close();
    rows_.setData({QStringLiteral("S")}, std::move(rows));
}

// Finds the offices concerned, builds the statements of each office's recipients, and turns them
// into sheets. Recipients that cannot be included are collected across all offices and named in
// one warning at the end. Sheets are replaced on success and on failure alike, so none of an
// earlier month remain.
bool TRepKyotakuKyufuSeikyu_H1810::PrepareMonth(int month, const QString& sichoson, int serviceKind, int officeId)
{
    ReportMonth = month;
    nb::db::Connection& db = DM1->db();
    const int sichosonId = UnitStatementShare::SichosonIdFromText(sichoson);
    // The offices with month totals of the kind (the chosen one only when one is given).
    std::vector<int> offices;
    {
        nb::db::Query q(db);
        // The join includes the history number, so the municipality tested is the one in the
        // recipient's history entry that the total refers to. DISTINCT yields each office once,
        // however many totals it has.
        QString sql = QStringLiteral("SELECT DISTINCT T.JIGYOSYA_ID FROM R_SERVICE_TOTAL T INNER JOIN M_RIYOUSYA R "
                                     "ON R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO "
                                     "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JIGYO_SERVICE_ID = :JIGYO_SERVICE_ID");
        if (officeId > 0)
            sql += QStringLiteral(" AND T.JIGYOSYA_ID = :JIGYOSYA_ID");
        if (sichosonId > 0)
            sql += QStringLiteral(" AND R.SIKYU_SICHOSON_ID = :SIKYU_SICHOSON_ID");
        sql += QStringLiteral(" ORDER BY 1");
        q.setSql(sql);
        q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(month);
        q.paramByName(QStringLiteral("JIGYO_SERVICE_ID")).setInteger(serviceKind);
        // A parameter exists only if its condition was added to the SQL above, so the tests here
        // must stay the same as those there.
        if (officeId > 0)
            q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
        if (sichosonId > 0)
            q.paramByName(QStringLiteral("SIKYU_SICHOSON_ID")).setInteger(sichosonId);
        for (q.open(); !q.eof(); q.next())
            offices.push_back(q.fieldByName(QStringLiteral("JIGYOSYA_ID")).asInteger());
    }
    std::vector<TSheet> sheets;
    QStringList skipped;
    for (int office : offices) {
        // Every recipient of the office's month, as the claim run reads them.
        QStringList numbers;
        // The first read serves only to collect both certificate numbers of each recipient; the
        // second read is made with that list and supplies the data used below.
        for (const auto& r : nb::claims::ReadSeikyuInput(db, month, 0, office, {}).Recipients)
            numbers << r.Recipient.JyukyusyaNo << r.Recipient.GaisyutuJyukyusyaNo;
        const nb::claims::TSeikyuRunInput in = nb::claims::ReadSeikyuInput(db, month, 0, office, numbers);
        // The office record is dereferenced further down, so an office without one is passed over.
        if (!in.Office)
            continue;
        std::vector<nb::claims::TStatementRecords> statements;
        // Each recipient is copied, because the totals of other service kinds are erased from it
        // while the input stays constant.
        for (nb::claims::TStatementInput r : in.Recipients) {
            // Only the month totals of the service kind.
            std::erase_if(r.Totals, [&](const nb::claims::TSeikyuTotalRow& t) { return t.JigyoServiceId != serviceKind; });
            // Recipients with no totals of this kind, or of another municipality, drop out
            // silently. This comes before the refusal test, so the warning names only people this
            // form concerns.
            if (r.Totals.empty() || (sichosonId > 0 && r.Recipient.SikyuSichosonId != sichosonId))
                continue;
            if (!r.Refusal.isEmpty()) {
                // A recipient moved within the month whose statements cannot be split by
                // municipality: named once, as the claim run leaves it out.
                const QString text =
                    r.RefusalIsMessage ? r.Refusal : r.Recipient.RiyousyaName + QStringLiteral("：") + r.Refusal;
                // The same refusal text can come up more than once, so it is added only when not
                // yet listed.
                if (!skipped.contains(text))
                    skipped << text;
                continue;
            }
            // The error is caught per recipient, so one failed statement does not stop the others.
            // Exceptions of other types pass on to the caller.
            try {
                statements.push_back(nb::claims::BuildStatement({month, *in.Office}, r));
            } catch (const nb::claims::EStatementError& e) {
                skipped << r.Recipient.RiyousyaName + QStringLiteral("：") + e.text();
            }
        }
        nb::db::Query o(db);
        o.setSql(QStringLiteral("SELECT ADDRESS1, ADDRESS2, TEL, DAIHYOUSYA_NAME FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :ID"));
        o.paramByName(QStringLiteral("ID")).setInteger(office);
        o.open();
        nb::db::Query c(db);
        c.setSql(QStringLiteral("SELECT SICHOSON_NAME FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
        // The office query above is read once and shared by all its sheets; the municipality query
        // is run again for each sheet.
        for (TSeikyuFormSheet& f : BuildKyufuSeikyu(month, *in.Office, statements)) {
            TSheet s;
            // If the office has no master row, these texts stay empty and the sheet is still made.
            if (!o.eof()) {
                s.Address = (o.fieldByName(QStringLiteral("ADDRESS1")).asString() + o.fieldByName(QStringLiteral("ADDRESS2")).asString()).trimmed();
                s.Tel = o.fieldByName(QStringLiteral("TEL")).asString().trimmed();
                s.Daihyousya = o.fieldByName(QStringLiteral("DAIHYOUSYA_NAME")).asString().trimmed();
            }
            // The query is reused, so it is closed before its parameter changes. A municipality
            // number that is not numeric becomes 0, and the name stays empty when no row is found.
            c.close();
            c.paramByName(QStringLiteral("ID")).setInteger(f.SichosonNo.toInt());
            c.open();
            if (!c.eof())
                s.SichosonName = c.fieldByName(QStringLiteral("SICHOSON_NAME")).asString().trimmed();
            // The form is moved last, since its municipality number is still needed for the lookup
            // above.
            s.Form = std::move(f);
            sheets.push_back(std::move(s));
        }
    }
    // Recipients whose statement cannot be built are named, whether or not a sheet remains.
    if (!skipped.isEmpty())
        nb::win::showWarning(QStringLiteral("次の利用者は請求書に含めていません。\n\n") + skipped.join(QLatin1Char('\n')));
    if (sheets.empty()) {
        SetSheets({});
        // When recipients were left out, the warning has already explained the empty result, so
        // the no-data message is shown only without one.
        if (skipped.isEmpty())
            nb::win::showInformation(UnitStatementShare::NoDataMessage(month));
        return false;
    }
    SetSheets(std::move(sheets));
    return true;
}

// The preview opens only when there are sheets; otherwise PrepareMonth has already told the user
// why.
void TRepKyotakuKyufuSeikyu_H1810::PreviewMonth(int month, int, const QString& sichoson, int serviceKind, int officeId)
{
    if (PrepareMonth(month, sichoson, serviceKind, officeId))
        ShowPreview();
}

std::vector<Page> TRepKyotakuKyufuSeikyu_H1810::LayoutAllSheets()
{
    return LayoutAllPages();
}
