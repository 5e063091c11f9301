/*
 * Lays out and fills a monthly support-fee statement. The constructor builds the fixed layout once
 * and keeps the variable cells by name in two hashes. PrepareMonth loads the records, and
 * SetInputs turns them into rows of record and sheet number. While printing, the title panel calls
 * fill(), which computes the sheet of the current row and writes it into the named cells; the row
 * moves on after each page. The data therefore has to be set before previewing or laying out.
 */
#include "Rep_KyotakuSienMeisai2.h"

#include "DataModule1.h"
#include "UnitSienMeisaiQuery.h"
#include "UnitStatementShare.h"

#include "platform/win/MessageBox.h"

#include <QPainter>

using namespace nb::report;
using namespace UnitSienMeisai;

TRepKyotakuSienMeisai2* RepKyotakuSienMeisai2 = nullptr;

namespace {
constexpr double kW = 722;  // A4 inside the base's margins
const QString kBr = QStringLiteral("\n\r");
} // namespace

// The profile is kept by reference, not copied, so it has to outlive the report: the layout reads
// it here and fill() reads it again for each sheet.
TRepKyotakuSienMeisai::TRepKyotakuSienMeisai(const TSienProfile& profile, QWidget* owner)
    : TBaseLRep(QString(), owner), profile_(profile)
{
    // These reports keep their design caption (the base's caption is not theirs).
    setWindowTitle(profile.DesignCaption);
    buildLayout();
    dsMast.DataSet = &sheets_;
    // fill() only reads the current row, so this step is what brings up the next sheet; without it
    // a later page would show the same sheet again.
    ActPageAfterPrint.OnExecute = [this](QObject*) { sheets_.next(); };
}

// Adds a framed, wrapping cell. Only a named cell is remembered for fill(); an empty name marks
// fixed content that is not looked up later. Names must be unique among boxes, because a second
// insert under the same name replaces the first entry and the earlier cell would stay unfilled.
TLRItem* TRepKyotakuSienMeisai::box(TLRPanel* p, const QString& name, const QRectF& r, const QString& text, double pt, HAlign a)
{
    TLRItem* it = p->addItem(name, r, text);
    it->setLines(lsSingle);
    it->Font.pointSize = pt;
    it->Alignment = a;
    it->WordWrap = true;
    if (!name.isEmpty())
        items_.insert(name, it);
    return it;
}

// Adds n touching cells for a text spread over them and remembers them as one group under the bare
// name. The cells themselves are numbered from 1, so ItemE gives ItemE1 and ItemE2, while the
// returned vector counts from 0.
std::vector<TLRItem*> TRepKyotakuSienMeisai::row(TLRPanel* p, const QString& name, double x, double y, double w, double h, int n)
{
    std::vector<TLRItem*> cells;
    for (int i = 0; i < n; ++i) {
        TLRItem* c = p->addItem(QStringLiteral("%1%2").arg(name).arg(i + 1), QRectF(x + i * w, y, w, h));
        c->setLines(lsSingle);
        c->Alignment = HAlign::Center;
        c->Padding = 0;
        c->Font.name = QStringLiteral("ＭＳ ゴシック");
        c->Font.pointSize = 9;
        cells.push_back(c);
    }
    rows_.insert(name, cells);
    return cells;
}

// Adds the panels from top to bottom. Coordinates are relative to the panel, so each one starts
// again at 0. A name given here must match the one fill() uses letter for letter: a mismatch in a
// box raises no error and just leaves it blank.
void TRepKyotakuSienMeisai::buildLayout()
{
    auto* title = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel1"), 56);
    // The title is the first panel, so filling from its before-print event sets the cells of the
    // panels below before they are printed.
    title->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fill(); };
    TLRItem* frame = title->addItem(QString(), QRectF(0, 0, 440, 24), QStringLiteral("（　　　　　　　　　　　　　　　　　　　　　）　居宅支援"));
    frame->Font.pointSize = 11;
    const char* cats[] = {"身体障害者", "知的障害者", "児童"};
    for (int i = 0; i < 3; ++i) {
        const QRectF r(22 + i * 84, 2, 76, 20);
        TLRItem* c = title->addItem(QString(), r, QString::fromUtf8(cats[i]));
        c->Alignment = HAlign::Center;
        c->Font.pointSize = 10;
        // The ellipse shares the label's rectangle so that it rings the word. It starts hidden,
        // and fill() shows it for the sheet's category.
        circles_[i] = title->addShape(QString(), r, TLRShapeKind::Ellipse);
        circles_[i]->PenWidth = 2;
        circles_[i]->Visible = false;
    }
    TLRItem* head = title->addItem(QString(), QRectF(0, 28, kW, 26), QStringLiteral("居宅生活支援費明細書（居宅介護）"));
    head->Alignment = HAlign::Center;
    head->Font.pointSize = 15;
    head->Font.bold = true;
    if (profile_.FormNumber)
        title->addItem(QString(), QRectF(kW - 120, 0, 120, 18), QStringLiteral("（様式第２５号）"))->Alignment = HAlign::Right;

    auto* top = LightRep1.addLayoutPanel(QStringLiteral("LRGridPanel1"), 176);
    top->SpaceBefore = 4;
    box(top, QString(), QRectF(0, 0, 110, 22), QStringLiteral("サービス提供年月"), 8, HAlign::Center);
    box(top, QStringLiteral("ItemGGG1"), QRectF(110, 0, 40, 22), QString(), 9, HAlign::Center);
    row(top, QStringLiteral("ItemServiceMonth_Y"), 150, 0, 18, 22, 2);
    top->addItem(QString(), QRectF(186, 0, 18, 22), QStringLiteral("年"));
    row(top, QStringLiteral("ItemServiceMonth_M"), 204, 0, 18, 22, 2);
    top->addItem(QString(), QRectF(240, 0, 36, 22), QStringLiteral("月分"));
    box(top, QString(), QRectF(400, 0, 90, 22), QStringLiteral("請求年月日"), 8, HAlign::Center);
    box(top, QStringLiteral("ItemGGG2"), QRectF(490, 0, 40, 22), QString(), 9, HAlign::Center);
    row(top, QStringLiteral("ItemE"), 530, 0, 18, 22, 2);
    top->addItem(QString(), QRectF(566, 0, 18, 22), QStringLiteral("年"));
    row(top, QStringLiteral("ItemM"), 584, 0, 18, 22, 2);
    top->addItem(QString(), QRectF(620, 0, 18, 22), QStringLiteral("月"));
    row(top, QStringLiteral("ItemD"), 638, 0, 18, 22, 2);
    top->addItem(QString(), QRectF(674, 0, 18, 22), QStringLiteral("日"));

    // Municipality and office.
    box(top, QString(), QRectF(0, 28, 110, 30), QStringLiteral("市町村名または") + kBr + QStringLiteral("福祉事務所名"), 7, HAlign::Center);
    box(top, QStringLiteral("ItemSichosonName"), QRectF(110, 28, 200, 30), QString(), 10);
    box(top, QString(), QRectF(310, 28, 110, 30), QStringLiteral("市町村番号または") + kBr + QStringLiteral("福祉事務所番号"), 7, HAlign::Center);
    row(top, QStringLiteral("ItemSichoSonNo_"), 420, 28, 20, 30, 6);
    box(top, QString(), QRectF(540, 28, 80, 30), QStringLiteral("福祉事務所コード"), 7, HAlign::Center);
    box(top, QStringLiteral("ItemHukusiJimusyo"), QRectF(620, 28, kW - 620, 30), QString(), 9, HAlign::Center);
    box(top, QString(), QRectF(0, 58, 110, 24), QStringLiteral("事業者番号"), 8, HAlign::Center);
    const auto officeCells = row(top, QStringLiteral("ItemJigyosya"), 110, 58, 20, 24, 16);
    // A small black triangle between cells 14 and 15 separates the branch number.
    QImage mark(8, 8, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    {
        QPainter pt(&mark);
        pt.setBrush(Qt::black);
        pt.setPen(Qt::NoPen);
        const QPointF tri[3] = {QPointF(0, 8), QPointF(8, 8), QPointF(8, 0)};
        pt.drawPolygon(tri, 3);
    }
    // Index 14 is the fifteenth cell, whose left edge is 110 + 14 * 20 = 390. The mark is 8 wide
    // and starts 4 before it, covering 386 to 394, and its y of 74 puts its foot on the row's
    // lower edge at 82.
    top->addImage(QStringLiteral("LRImage1"), QRectF(officeCells[14]->Left - 4, 58 + 24 - 8, 8, 8), mark);
    box(top, QString(), QRectF(0, 82, 110, 36), QStringLiteral("事業所及") + kBr + QStringLiteral("その事業所名称") + kBr + QStringLiteral("代　表　者"), 7, HAlign::Center);
    // The name matches the number cells above, but boxes and rows are kept in separate hashes, so
    // set() reaches this box and spread() reaches the cells.
    box(top, QStringLiteral("ItemJigyosya"), QRectF(110, 82, kW - 110, 36), QString(), 10);

    top->addItem(QString(), QRectF(0, 122, 200, 16), QStringLiteral("居宅介護サービス利用者"))->Font.pointSize = 8;
    box(top, QString(), QRectF(0, 138, 110, 38), QStringLiteral("居宅受給者証番号"), 8, HAlign::Center);
    row(top, QStringLiteral("ItemJukyuNo"), 110, 138, 20, 38, 10);
    box(top, QString(), QRectF(310, 138, 90, 19), QStringLiteral("支給決定障害者") + kBr + QStringLiteral("（保護者）氏名"), 6, HAlign::Center);
    box(top, QStringLiteral("ItemName"), QRectF(400, 138, kW - 400, 19), QString(), 10);
    box(top, QString(), QRectF(310, 157, 90, 19), QStringLiteral("支給決定に係る") + kBr + QStringLiteral("児　童　氏　名"), 6, HAlign::Center);
    box(top, QStringLiteral("ItemJidoName"), QRectF(400, 157, kW - 400, 19), QString(), 10);

    // Detail lines: nine a sheet.
    auto* lines = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel14"), 40 + SienLinesPerSheet * 30 + 26);
    lines->SpaceBefore = 6;
    lines->addItem(QString(), QRectF(0, 0, 200, 14), QStringLiteral("居宅介護サービス提供内容"))->Font.pointSize = 8;
    const double y0 = 14, xCode = 20, xTanka = 250, xCount = 350, xGokei = 420, xChosei = 520, xTekiyo = 620;
    box(lines, QString(), QRectF(0, y0, 20, 26 + SienLinesPerSheet * 30 + 26), QStringLiteral("居宅支援費通常要する費用の額合計"), 6)->Vertical = true;
    box(lines, QString(), QRectF(xCode, y0, xTanka - xCode, 26), QStringLiteral("サービス内容") + kBr + QStringLiteral("（統合サービスコード名称略称）") + kBr + QStringLiteral("請求用－居宅生活支援費サービスコード"), 6, HAlign::Center);
    box(lines, QString(), QRectF(xTanka, y0, xCount - xTanka, 26), QStringLiteral("サービス単価") + kBr + QStringLiteral("（基準額単価）①"), 6.5, HAlign::Center);
    box(lines, QString(), QRectF(xCount, y0, xGokei - xCount, 26), QStringLiteral("数量（回）") + kBr + QStringLiteral("②"), 6.5, HAlign::Center);
    box(lines, QString(), QRectF(xGokei, y0, xChosei - xGokei, 26), QStringLiteral("サービス計") + kBr + QStringLiteral("①х②"), 6.5, HAlign::Center);
    box(lines, QString(), QRectF(xChosei, y0, xTekiyo - xChosei, 26), QStringLiteral("サービス調整額") + kBr + QStringLiteral("※"), 6.5, HAlign::Center);
    box(lines, QString(), QRectF(xTekiyo, y0, kW - xTekiyo, 26), QStringLiteral("摘要"), 7, HAlign::Center);
    for (int i = 0; i < SienLinesPerSheet; ++i) {
        const double y = y0 + 26 + i * 30;
        const QString n = QString::number(i);
        // A detail line is 30 high: the name takes the upper 14 and the code cells the lower 16.
        // Indices in the names count from 0, so the first line's code group is ItemService.0_.
        TLRItem* name = box(lines, QStringLiteral("ItemServiceName.") + n, QRectF(xCode, y, xTanka - xCode, 14), QString(), 7);
        name->LineBottom = lsNone;
        row(lines, QStringLiteral("ItemService.") + n + QLatin1Char('_'), xCode + 90, y + 14, 20, 16, 6);
        box(lines, QString(), QRectF(xCode, y + 14, 90, 16));
        box(lines, QStringLiteral("ItemServiceTanka.") + n, QRectF(xTanka, y, xCount - xTanka, 30), QString(), 9, HAlign::Right);
        box(lines, QStringLiteral("ItemServiceCount.") + n, QRectF(xCount, y, xGokei - xCount, 30), QString(), 9, HAlign::Right);
        box(lines, QStringLiteral("ItemServiceGokei.") + n, QRectF(xGokei, y, xChosei - xGokei, 30), QString(), 9, HAlign::Right);
        box(lines, QStringLiteral("ItemServiceChosei.") + n, QRectF(xChosei, y, xTekiyo - xChosei, 30), QString(), 9, HAlign::Right);
        box(lines, QStringLiteral("ItemTekiyo.") + n, QRectF(xTekiyo, y, kW - xTekiyo, 30), QString(), 7);
    }
    const double yb = y0 + 26 + SienLinesPerSheet * 30;
    box(lines, QString(), QRectF(xCode, yb, xGokei - xCode, 26), QStringLiteral("当月居宅支援費に通常要する費用の額合計"), 8, HAlign::Center);
    box(lines, QStringLiteral("ItemServiceSoGokei"), QRectF(xGokei, yb, xChosei - xGokei, 26), QString(), 9, HAlign::Right);
    box(lines, QStringLiteral("ItemServiceChoseiSoGokei"), QRectF(xChosei, yb, xTekiyo - xChosei, 26), QString(), 9, HAlign::Right);
    box(lines, QString(), QRectF(xTekiyo, yb, kW - xTekiyo, 26), QStringLiteral("③ ／ ④"), 8, HAlign::Center);

    auto* note = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel4"), 16);
    note->addItem(QString(), QRectF(0, 0, kW, 16),
                  QStringLiteral("※サービス請求額はサービス計より少ない金額を請求する場合に『マイナス』の値を記入する。"))->Font.pointSize = 7;

    auto* futan = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel2"), 6 * 24);
    futan->SpaceBefore = 6;
    box(futan, QString(), QRectF(0, 0, 20, 6 * 24), QStringLiteral("利用者負担額計算欄"), 6)->Vertical = true;
    box(futan, QString(), QRectF(20, 0, 200, 24), QString(), 7);
    box(futan, QString(), QRectF(220, 0, 200, 24), profile_.FutanHeading, 6.5, HAlign::Center);
    box(futan, QString(), QRectF(420, 0, 150, 24), QStringLiteral("※利用者実負担額") + kBr + QStringLiteral("合計"), 6.5, HAlign::Center);
    box(futan, QString(), QRectF(570, 0, kW - 570, 24), QStringLiteral("摘要"), 7, HAlign::Center);
    for (int r = 0; r < 4; ++r) {
        const QString n = QString::number(r);
        const double y = 24 + r * 24;
        box(futan, QStringLiteral("ItemFutanTitle.") + n, QRectF(20, y, 200, 24), QString(), 9);
        box(futan, QStringLiteral("ItemFutanTanka.") + n, QRectF(220, y, 200, 24), QString(), 9, HAlign::Right);
        box(futan, QStringLiteral("ItemFutanJituKei.") + n, QRectF(420, y, 150, 24), QString(), 9, HAlign::Right);
        box(futan, QString(), QRectF(570, y, kW - 570, 24));
    }
    box(futan, QString(), QRectF(20, 5 * 24, 400, 24), QStringLiteral("当月利用者負担額合計"), 8, HAlign::Center);
    box(futan, QStringLiteral("ItemTogetuRiyoFutanKei"), QRectF(420, 5 * 24, 150, 24), QString(), 9, HAlign::Right);

    auto* claim = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel3"), 50);
    claim->SpaceBefore = 4;
    claim->addItem(QString(), QRectF(0, 0, kW, 16), QStringLiteral("※実際に利用者に請求した負担額の合計を記入する。"))->Font.pointSize = 7;
    box(claim, QString(), QRectF(220, 18, 200, 30), QStringLiteral("居宅生活支援費請求額③＋④－⑦"), 8, HAlign::Center);
    box(claim, QStringLiteral("ItemSienhiSeikyuGaku"), QRectF(420, 18, 150, 30), QString(), 11, HAlign::Right);
}

// Writes the sheet of the current row into the cells. The same cells serve page after page, so
// blank values are written too; skipping them would leave the previous sheet's text standing.
void TRepKyotakuSienMeisai::fill()
{
    if (sheets_.eof())
        return;
    const int s = sheets_.asInteger(QStringLiteral("S"));
    // S indexes inputs_ and P is the sheet number within that record, counted from 0. at() throws
    // if S lies outside inputs_, which is why SetInputs replaces the rows and the records
    // together.
    const TSienSheet sh = SienSheet(profile_, inputs_.at(s), sheets_.asInteger(QStringLiteral("P")));
    const auto set = [this](const QString& name, const QString& text) {
        if (TLRItem* it = items_.value(name))
            it->Text = text;
    };
    // Hands the group over with its last index, not its count: six cells give 5. The hash's
    // operator[] adds an empty group for an unknown name, which would give -1, so only names made
    // by row() may be used.
    const auto spread = [this](const QString& name, const QString& text) {
        const auto& cells = rows_[name];
        SpreadTextToItems(cells, int(cells.size()) - 1, text);
    };
    // Categories count from 1 while the circles count from 0: category 2 shows circles_[1] and
    // hides the other two. A value outside 1 to 3 hides all three.
    for (int i = 0; i < 3; ++i)
        circles_[i]->Visible = sh.CircledCategory == i + 1;
    set(QStringLiteral("ItemGGG1"), sh.EraService);
    spread(QStringLiteral("ItemServiceMonth_Y"), sh.ServiceY1 + sh.ServiceY2);
    spread(QStringLiteral("ItemServiceMonth_M"), sh.ServiceM1 + sh.ServiceM2);
    set(QStringLiteral("ItemGGG2"), sh.EraClaim);
    spread(QStringLiteral("ItemE"), sh.ClaimE1 + sh.ClaimE2);
    spread(QStringLiteral("ItemM"), sh.ClaimM1 + sh.ClaimM2);
    spread(QStringLiteral("ItemD"), sh.ClaimD1 + sh.ClaimD2);
    spread(QStringLiteral("ItemSichoSonNo_"), sh.SichosonNo);
    set(QStringLiteral("ItemSichosonName"), sh.SichosonName);
    set(QStringLiteral("ItemHukusiJimusyo"), sh.HukusiJimusyo);
    spread(QStringLiteral("ItemJigyosya"), sh.JigyosyaNo);
    set(QStringLiteral("ItemJigyosya"), sh.JigyosyaName);
    spread(QStringLiteral("ItemJukyuNo"), sh.JukyusyaNo);
    set(QStringLiteral("ItemName"), sh.RiyousyaName);
    set(QStringLiteral("ItemJidoName"), sh.JidouName);
    for (int i = 0; i < SienLinesPerSheet; ++i) {
        const QString n = QString::number(i);
        const auto& l = sh.Lines[i];
        spread(QStringLiteral("ItemService.") + n + QLatin1Char('_'), l.Code);
        set(QStringLiteral("ItemServiceName.") + n, l.Name);
        set(QStringLiteral("ItemServiceTanka.") + n, l.Tanka);
        set(QStringLiteral("ItemServiceCount.") + n, l.Count);
        set(QStringLiteral("ItemServiceGokei.") + n, l.Gokei);
        set(QStringLiteral("ItemServiceChosei.") + n, l.Chosei);
        set(QStringLiteral("ItemTekiyo.") + n, l.Tekiyou);
    }
    set(QStringLiteral("ItemServiceSoGokei"), sh.ServiceSoGokei);
    for (int r = 0; r < 4; ++r) {
        const QString n = QString::number(r);
        set(QStringLiteral("ItemFutanTitle.") + n, sh.Futan[r].Title);
        set(QStringLiteral("ItemFutanTanka.") + n, sh.Futan[r].Tanka);
        set(QStringLiteral("ItemFutanJituKei.") + n, sh.Futan[r].Amount);
    }
    set(QStringLiteral("ItemTogetuRiyoFutanKei"), sh.TogetuRiyoFutanKei);
    set(QStringLiteral("ItemSienhiSeikyuGaku"), sh.SienhiSeikyuGaku);
}

// Loads a month and returns whether there is anything to print. An empty result still goes through
// SetInputs, so the report does not keep the records of an earlier call; the user then gets a
// message and the caller false.
bool TRepKyotakuSienMeisai::PrepareMonth(int month, const QString& sichoson, int serviceKind)
{
    ReportMonth = month;
    std::vector<TSienInput> inputs =
        LoadSienMeisai(DM1->db(), profile_, month, UnitStatementShare::SichosonIdFromText(sichoson), serviceKind);
    const bool any = !inputs.empty();
    SetInputs(std::move(inputs));
    if (!any)
        nb::win::showInformation(UnitStatementShare::NoDataMessage(month));
    return any;
}

// Replaces the records and builds one row per sheet, ordered by record and then by sheet. A record
// with two sheets followed by one with a single sheet gives (0,0), (0,1), (1,0). A record whose
// sheet count is 0 gets no row.
void TRepKyotakuSienMeisai::SetInputs(std::vector<TSienInput> inputs)
{
    inputs_ = std::move(inputs);
    std::vector<std::vector<QVariant>> rows;
    for (int s = 0; s < int(inputs_.size()); ++s)
        for (int p = 0; p < SienSheetCount(inputs_[s]); ++p)
            rows.push_back({s, p});
    if (sheets_.isOpen())
        sheets_.close();
    sheets_.setData({QStringLiteral("S"), QStringLiteral("P")}, std::move(rows));
}

// PrepareMonth has already told the user when nothing was found, so false simply ends the call
// without a preview.
void TRepKyotakuSienMeisai::PreviewMonth(int month, int, const QString& sichoson, int serviceKind)
{
    if (PrepareMonth(month, sichoson, serviceKind))
        ShowPreview();
}

// Returns the pages instead of showing them. The rows have to be in place first, through
// PrepareMonth or SetInputs; only the former loads from the database.
std::vector<Page> TRepKyotakuSienMeisai::LayoutAllSheets()
{
    return LayoutAllPages();
}

TRepKyotakuSienMeisai2::TRepKyotakuSienMeisai2(QWidget* owner)
    : TRepKyotakuSienMeisai(GetSienProfile(TSienRevision::First), owner)
{
}

// The constructor does not set the global pointer, so it may name another instance. It is cleared
// only when it points to this report, which keeps it from dangling and leaves a pointer to another
// report alone.
TRepKyotakuSienMeisai2::~TRepKyotakuSienMeisai2()
{
    if (RepKyotakuSienMeisai2 == this)
        RepKyotakuSienMeisai2 = nullptr;
}
