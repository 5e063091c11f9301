/*
 * Draws a benefit statement form as named boxes and fills them sheet by sheet from computed
 * statements. The constructor builds the panels from the profile, and the build methods register
 * each fillable box by group name in singles_ or runs_, through which setGroup later finds it.
 * SetInputs turns the loaded inputs into statements and gives sheets_, the master data set, one
 * row per printed sheet. While printing, the top panel's handler writes the current row's texts
 * into the boxes and the after-page action moves to the next row. PrepareMonth must therefore have
 * succeeded, or SetInputs have run, before there is anything to lay out.
 */
#include "Rep_KyotakuKyufuMeisai.h"

#include "DataModule1.h"
#include "StatementLayout.h"
#include "UnitKyufuMeisaiQuery.h"
#include "UnitStatementShare.h"

#include "platform/win/MessageBox.h"

using namespace nb::report;
using namespace UnitKyufuMeisai;

namespace {

constexpr double kWidth = 679;
constexpr double kCell = 17;   // one box of a number
const QString kLineBreak = QStringLiteral("\n\r");

QString lines(std::initializer_list<const char*> parts)
{
    QStringList l;
    for (const char* p : parts)
        l << QString::fromUtf8(p);
    return l.join(kLineBreak);
}

} // namespace

// profile_ is set in the initialiser list because buildLayout() reads it to decide which boxes
// exist and how wide they are. A different profile needs a new report object, as the layout is
// built only here.
TRepKyotakuKyufuMeisai::TRepKyotakuKyufuMeisai(const TMeisaiProfile& profile, QWidget* owner)
    : TBaseLRep(QStringLiteral("介護給付費"), owner), profile_(profile)
{
    LightRep1.MarginTop = profile.MarginTop;
    LightRep1.MarginLeft = profile.MarginLeft;
    LightRep1.MarginRight = profile.MarginRight;
    LightRep1.MarginBottom = profile.MarginBottom;
    buildLayout();
    dsMast.DataSet = &sheets_;
    // fillCurrentSheet() reads the current row without moving on, so this step alone brings up the
    // next sheet. Without it the same row would be filled in again.
    ActPageAfterPrint.OnExecute = [this](QObject*) { sheets_.next(); };
}

TLRItem* TRepKyotakuKyufuMeisai::label(TLRPanel* p, const QRectF& r, const QString& text, double pt, HAlign a)
{
    return statementlayout::FramedLabel(p, r, text, pt, a);
}

// Adds one framed box and registers it under its group name, which is how setGroup() reaches it.
// The name must be unique: a second box with the same name would replace the first in singles_,
// and the first would no longer be filled.
TLRItem* TRepKyotakuKyufuMeisai::single(TLRPanel* p, const QString& group, const QRectF& r, double pt, HAlign a)
{
    TLRItem* it = p->addItem(group, r);
    it->setLines(lsSingle);
    it->Font.pointSize = pt;
    it->Alignment = a;
    singles_.insert(group, it);
    return it;
}

// Builds a number field as n boxes plus one overlay item across all of them. The boxes are named
// group_1 to group_n and the overlay takes the bare group name. For example, itmSichoson at x 100
// with six boxes of 20 gives itmSichoson_1 at 100 to itmSichoson_6 at 200, under an overlay 120
// wide. setGroup() uses either the boxes or the overlay, never both at once.
void TRepKyotakuKyufuMeisai::cells(TLRPanel* p, const QString& group, double x, double y, double w, double h, int n)
{
    CellRun run;
    for (int i = 0; i < n; ++i) {
        TLRItem* c = p->addItem(QStringLiteral("%1_%2").arg(group).arg(i + 1), QRectF(x + i * w, y, w, h));
        c->setLines(lsSingle);
        // Only the first box has a full left line; the inner dividers use the half style, so that
        // the run reads as one field.
        c->LineLeft = i == 0 ? lsSingle : lsHalf;
        c->Alignment = HAlign::Center;
        c->Padding = 0;
        c->Font.name = QStringLiteral("ＭＳ ゴシック");
        c->Font.pointSize = 9;
        run.cells.push_back(c);
    }
    run.overlay = p->addItem(group, QRectF(x, y, w * n, h));
    run.overlay->Alignment = HAlign::Right;
    run.overlay->Padding = 1;
    run.overlay->Font.name = QStringLiteral("ＭＳ ゴシック");
    // Stored last because insert() copies the run: boxes or an overlay set on the local variable
    // afterwards would not reach runs_. The items themselves are shared by pointer, so later moves
    // and resizes through runs_ do take effect.
    runs_.insert(group, run);
}

void TRepKyotakuKyufuMeisai::buildLayout()
{
    buildHeader();
    buildCap();
    buildKanri();
    buildKinds();
    buildLines();
    buildTotals();
    buildGrants();
    buildSheetNumbers();
}

void TRepKyotakuKyufuMeisai::buildHeader()
{
    // The height is that of the lowest blocks: they start at 120 and both add up to 117 (30 + 44 +
    // 43 on the left, 30 + 46 + 20 + 21 on the right), giving 237. A taller row here needs a
    // taller panel.
    auto* top = LightRep1.addLayoutPanel(QStringLiteral("LRGridPanelTop"), 237);
    // This one handler fills the boxes of all panels, not just the header's, so it relies on this
    // panel being printed before the others of the sheet.
    top->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fillCurrentSheet(); };
    TLRItem* title = top->addItem(QStringLiteral("itmTitle"), QRectF(0, 0, kWidth, 22), profile_.Title);
    title->Alignment = HAlign::Center;
    title->Font.pointSize = 14;
    title->Font.bold = true;
    TLRItem* sub = top->addItem(QStringLiteral("itmSubTitle"), QRectF(0, 22, kWidth, 26),
                                lines({"（居宅介護、行動援助、重度訪問介護、重度障害者等包括支援、児童ディサービス、短期入所、",
                                       "療養介護、生活介護、施設入所支援、旧法施設支援、自立訓練、就労移行支援、就労継続支援）"}));
    sub->Alignment = HAlign::Center;
    sub->Font.pointSize = 7;

    // Municipality and subsidy numbers on the left, the service month on the right.
    label(top, QRectF(0, 52, 100, 20), QStringLiteral("市町村番号"));
    cells(top, QStringLiteral("itmSichoson"), 100, 52, 20, 20, 6);
    label(top, QRectF(0, 72, 100, 20), profile_.SubsidyNo2 ? QStringLiteral("助成自治体番号①") : QStringLiteral("助成自治体番号"));
    cells(top, QStringLiteral("itmJoseiNo_1"), 100, 72, 20, 20, 6);
    // Without a second subsidy number the box is not created at all. setGroup() ignores names it
    // does not know, so a text for itmJoseiNo_2 is then simply dropped.
    if (profile_.SubsidyNo2) {
        label(top, QRectF(0, 92, 100, 20), QStringLiteral("助成自治体番号②"));
        cells(top, QStringLiteral("itmJoseiNo_2"), 100, 92, 20, 20, 6);
    }
    TLRItem* era = single(top, QStringLiteral("itmSeikyuWareki"), QRectF(450, 52, 40, 20), 9, HAlign::Center);
    // single() always draws a frame; the era name stands free beside the cells, so the frame is
    // taken off again.
    era->setLines(lsNone);
    cells(top, QStringLiteral("itmSeikyu_ym"), 490, 52, 20, 20, 4);
    // The year and month marks go between and after the two pairs of cells.
    for (auto* c : runs_[QStringLiteral("itmSeikyu_ym")].cells)
        if (c->Name.endsWith(QLatin1String("_3")) || c->Name.endsWith(QLatin1String("_4")))
            c->Left += 20;
    // The overlay has to grow with the moved cells. They now stand at 490, 510, 550 and 570,
    // leaving 530 to 550 for the year mark, and end at 590, which is 490 plus the new width of
    // 100.
    runs_[QStringLiteral("itmSeikyu_ym")].overlay->Width += 20;
    top->addItem(QString(), QRectF(530, 52, 20, 20), QStringLiteral("年"))->Alignment = HAlign::Center;
    top->addItem(QString(), QRectF(590, 52, 40, 20), QStringLiteral("月分"));

    // Recipient block.
    const double by = 120;
    label(top, QRectF(0, by, 100, 30), QStringLiteral("受 給 者 番 号"));
    cells(top, QStringLiteral("itmJukyusya"), 100, by, 23, 30, 10);
    label(top, QRectF(0, by + 30, 100, 44), lines({"支給決定障害者等", "氏　　　　　名"}));
    single(top, QStringLiteral("itmSyogaiName"), QRectF(100, by + 30, 230, 44), 11);
    label(top, QRectF(0, by + 74, 100, 43), lines({"支給決定に係る", "障 害 児 氏 名"}));
    single(top, QStringLiteral("itmJidouName"), QRectF(100, by + 74, 230, 43), 11);

    // Office block, captioned "請求事業所" in vertical writing down its left side.
    const double ox = 349;
    // The caption fills the gap between the two blocks: the recipient block ends at 330, the
    // caption runs from 330 to 349, and the office block takes the remaining 330 up to kWidth.
    TLRItem* seikyu = label(top, QRectF(ox - 19, by, 19, 117), QStringLiteral("請求事業所"));
    seikyu->Vertical = true;
    label(top, QRectF(ox, by, 100, 30), QStringLiteral("指定事業所番号"));
    cells(top, QStringLiteral("itmJigyosyo"), ox + 100, by, 23, 30, 10);
    label(top, QRectF(ox, by + 30, 100, 46), lines({"事業者及び", "その事業所", "の名称"}));
    single(top, QStringLiteral("itmJigyosyoName"), QRectF(ox + 100, by + 30, 230, 46), 10);
    label(top, QRectF(ox, by + 76, 100, 20), QStringLiteral("地域区分"));
    single(top, QStringLiteral("itmTiikiKubun"), QRectF(ox + 100, by + 76, 230, 20), 9);
    // Only one of the two boxes exists in a given layout, each under its own group name.
    // buildCap() makes the same choice for the recipient's box, so both must test the same flag.
    if (profile_.SyafukuBoxes) {
        label(top, QRectF(ox, by + 96, 300, 21), QStringLiteral("社会福祉法人等軽減措置実施の有無"));
        single(top, QStringLiteral("itmSyafukuKeigen"), QRectF(ox + 300, by + 96, 30, 21), 9, HAlign::Center);
    } else {
        label(top, QRectF(ox, by + 96, 300, 21), QStringLiteral("就労継続支援Ａ型事業者負担減免措置実施"));
        single(top, QStringLiteral("itmAkataJigyousyaGenmen"), QRectF(ox + 300, by + 96, 30, 21), 9, HAlign::Center);
    }
}

void TRepKyotakuKyufuMeisai::buildCap()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel3"), 21);
    // The gap above each panel below the header comes from the profile, so one value tightens or
    // loosens the whole sheet.
    p->SpaceBefore = profile_.Band;
    label(p, QRectF(0, 0, 150, 21), QStringLiteral("利用者負担上限月額　①"));
    cells(p, QStringLiteral("itmJogen"), 150, 0, 22, 21, 5);
    const double ox = 349;
    if (profile_.SyafukuBoxes) {
        label(p, QRectF(ox, 0, 300, 21), QStringLiteral("社福法人等軽減対象者"));
        single(p, QStringLiteral("ItemSyafukuKeigen"), QRectF(ox + 300, 0, 30, 21), 9, HAlign::Center);
    } else {
        label(p, QRectF(ox, 0, 300, 21), QStringLiteral("就労継続支援Ａ型減免対象者"));
        single(p, QStringLiteral("ItemAkataGenmen"), QRectF(ox + 300, 0, 30, 21), 9, HAlign::Center);
    }
}

void TRepKyotakuKyufuMeisai::buildKanri()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRGridPanel2"), 43);
    p->SpaceBefore = profile_.Band;
    label(p, QRectF(0, 0, 100, 43), lines({"利用者負担上限額", "管理事業所"}));
    label(p, QRectF(100, 0, 100, 21), QStringLiteral("指定事業所番号"));
    cells(p, QStringLiteral("itmJogenJigyosyo"), 200, 0, 23, 21, 10);
    label(p, QRectF(100, 21, 100, 22), QStringLiteral("事業所名称"));
    single(p, QStringLiteral("itmJogenJigyosyoName"), QRectF(200, 21, 230, 22), 9);
    label(p, QRectF(430, 0, 80, 21), QStringLiteral("管理結果"));
    single(p, QStringLiteral("ItemJogenKekka"), QRectF(510, 0, 23, 21), 9, HAlign::Center);
    label(p, QRectF(430, 21, 80, 22), QStringLiteral("管理結果額"));
    cells(p, QStringLiteral("itemKanriKekka"), 510, 21, 22, 22, 5);
}

// Draws three rows whose group names end in a row number counted from 0, such as itmRiyouNisuu.2.
// Each row places a start date, an end date and two day counts from left to right, with x carried
// along from one field to the next.
void TRepKyotakuKyufuMeisai::buildKinds()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRGridPanel4"), 60);
    p->SpaceBefore = profile_.Band;
    label(p, QRectF(0, 0, 26, 60), QStringLiteral("サービス種別"), 6)->Vertical = true;
    for (int row = 0; row < 3; ++row) {
        const QString n = QString::number(row);
        const double y = row * 20;
        cells(p, QStringLiteral("itmServiceItemCode.") + n, 26, y, kCell, 20, 2);
        double x = 60;
        for (int half = 0; half < 2; ++half) {
            const QString part = half == 0 ? QStringLiteral("itmServiceStart") : QStringLiteral("itmServiceEnd");
            label(p, QRectF(x, y, 50, 20), half == 0 ? QStringLiteral("開始年月日") : QStringLiteral("終了年月日"), 6.5);
            single(p, part + QStringLiteral("_T2.") + n, QRectF(x + 50, y, 28, 20), 7, HAlign::Center);
            cells(p, part + QStringLiteral(".") + n, x + 78, y, kCell, 20, 6);
            const QString group = part + QStringLiteral(".") + n;
            // "年", "月", "日" after each pair of cells.
            CellRun& run = runs_[group];
            const char* marks[] = {"年", "月", "日"};
            // Opens a gap of 12 after every second cell for the date marks. In the first half x is
            // 60, so the cells move to 138, 155, 184, 201, 230 and 247, and the marks fall at 172,
            // 218 and 264.
            for (int i = 0; i < 6; ++i)
                run.cells[i]->Left = x + 78 + i * kCell + (i / 2) * 12;
            // Covers the six cells and the two gaps inside the run; the third mark lies outside
            // it. In the first half that is 126 wide, from 138 to 264.
            run.overlay->Width = 6 * kCell + 24;
            for (int m = 0; m < 3; ++m)
                label(p, QRectF(x + 78 + (m + 1) * 2 * kCell + m * 12, y, 12, 20), QString::fromUtf8(marks[m]), 6.5);
            // The step covers the label and era box (78), six cells (102) and three marks (36),
            // 216 in all, so the second date starts at 276 and the day counts at 492.
            x += 78 + 6 * kCell + 36;
        }
        label(p, QRectF(x, y, 40, 20), QStringLiteral("利用日数"), 6.5);
        cells(p, QStringLiteral("itmRiyouNisuu.") + n, x + 40, y, kCell, 20, 2);
        label(p, QRectF(x + 74, y, 40, 20), QStringLiteral("入院日数"), 6.5);
        cells(p, QStringLiteral("itmNyuinNisuu.") + n, x + 114, y, kCell, 20, 2);
    }
}

// Places each column from the end of the one before, so a different CountCells shifts everything
// to its right and the remarks column takes what is left. With three count cells the unit totals
// start at 411 and the remarks at 496, leaving 183 for them.
void TRepKyotakuKyufuMeisai::buildLines()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelMeisai"), 280);
    p->SpaceBefore = profile_.Band;
    label(p, QRectF(0, 0, 20, 280), QStringLiteral("給付費明細欄"))->Vertical = true;
    const int countCells = profile_.CountCells;
    const double xName = 20, xCode = 190, xTani = xCode + 6 * kCell, xCount = xTani + 4 * kCell;
    const double xGokei = xCount + countCells * kCell, xBikou = xGokei + 5 * kCell;
    label(p, QRectF(xName, 0, xCode - xName, 20), QStringLiteral("サービス内容"));
    label(p, QRectF(xCode, 0, 6 * kCell, 20), QStringLiteral("サービスコード"));
    label(p, QRectF(xTani, 0, 4 * kCell, 20), QStringLiteral("単位数"));
    label(p, QRectF(xCount, 0, countCells * kCell, 20), QStringLiteral("回数"));
    label(p, QRectF(xGokei, 0, 5 * kCell, 20), QStringLiteral("サービス単位数"), 6.5);
    label(p, QRectF(xBikou, 0, kWidth - xBikou, 20), QStringLiteral("摘要"));
    // The panel is 280 high and the heading takes 20, which leaves room for 13 rows of 20. A
    // larger MeisaiLinesPerSheet needs a higher panel and side caption.
    for (int i = 0; i < MeisaiLinesPerSheet; ++i) {
        const QString n = QString::number(i);
        const double y = 20 + i * 20;
        single(p, QStringLiteral("itmServiceName.") + n, QRectF(xName, y, xCode - xName, 20), 8);
        cells(p, QStringLiteral("itmServiceCode.") + n, xCode, y, kCell, 20, 6);
        cells(p, QStringLiteral("itmServiceTani.") + n, xTani, y, kCell, 20, 4);
        cells(p, QStringLiteral("itmServiceCount.") + n, xCount, y, kCell, 20, countCells);
        cells(p, QStringLiteral("itmServiceGokei.") + n, xGokei, y, kCell, 20, 5);
        single(p, QStringLiteral("itmSerciceBikou.") + n, QRectF(xBikou, y, kWidth - xBikou, 20), 7);
    }
}

// Draws the totals table from the rows the engine returns, so that row order, headings and cell
// counts are defined in one place. Each amount gets the group name Syukei.key.column, with columns
// 0 to 3 for the service kinds and 4 for the total; fillCurrentSheet() builds the same names.
void TRepKyotakuKyufuMeisai::buildTotals()
{
    // The rows come from the engine: a statement without data gives the revision's rows.
    TMeisaiInput empty;
    empty.ServiceYM = 202104;
    // The month set above serves only this template. Printed rows are matched to it by Key, not by
    // position, so a row whose key is not in the template has no boxes and its texts are not
    // printed.
    rowTemplate_ = MeisaiSheet(BuildMeisai(profile_, empty), 0).Syukei;
    const double rowH = 19;
    const double height = rowH * rowTemplate_.size();
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRGridPanel9"), height);
    p->SpaceBefore = profile_.Band;
    label(p, QRectF(0, 0, 20, height), QStringLiteral("請求額集計欄"))->Vertical = true;
    // The widths fill the sheet exactly: 20 + 184 + 5 x 95 = 679. A column holds at most six
    // cells; a row with more would start to the left of its column.
    const double xHead = 20, headW = 184, colW = 95, cellW = colW / 6;
    const double xCols = xHead + headW;
    for (int r = 0; r < int(rowTemplate_.size()); ++r) {
        const TSyukeiRow& row = rowTemplate_[r];
        const double y = r * rowH;
        // A bar in the heading separates a group from the row's own caption; a heading without one
        // takes the full width.
        const int bar = row.Heading.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            label(p, QRectF(xHead, y, headW, rowH), row.Heading, 7, HAlign::Left);
        } else {
            // A group heading ("給付率に基づく", "Ａ型減免", "請求額") spans its rows.
            const QString group = row.Heading.left(bar);
            // The group caption is drawn once, on the first of its adjacent rows, and made as high
            // as all of them: two rows give 38. The bar is part of the comparison so that a group
            // whose name merely begins with the same text does not match. Rows of a group must
            // stay adjacent, or the caption is drawn again.
            const bool firstOfGroup = r == 0 || !rowTemplate_[r - 1].Heading.startsWith(group + QLatin1Char('|'));
            if (firstOfGroup) {
                int span = 1;
                while (r + span < int(rowTemplate_.size()) && rowTemplate_[r + span].Heading.startsWith(group + QLatin1Char('|')))
                    ++span;
                label(p, QRectF(xHead, y, 64, rowH * span), group, 6.5);
            }
            label(p, QRectF(xHead + 64, y, headW - 64, rowH), row.Heading.mid(bar + 1), 7, HAlign::Left);
        }
        for (int c = 0; c < 5; ++c) {
            const double x = xCols + c * colW;
            const QString group = QStringLiteral("Syukei.%1.%2").arg(row.Key).arg(c);
            // No cells are made for such a total, so texts sent to it are ignored. The caption
            // drawn at row 0 is two rows high and counts on row 1 having an empty total as well;
            // otherwise it would lie over that row's cells.
            if (c == 4 && row.TotalEmpty) {
                if (r == 0)
                    label(p, QRectF(x, y, colW, rowH * 2), QStringLiteral("合計"), 9);
                continue;
            }
            TLRItem* frame = p->addItem(QString(), QRectF(x, y, colW, rowH));
            frame->setLines(lsSingle);
            if (c == 4)
                frame->LineLeft = lsDouble;
            // Cells are aligned to the right edge of the column so that the units digits stand
            // under each other. A row of two cells starts about 63 into the 95 wide column, and
            // the free space on the left holds the unit or the service name.
            const double x0 = x + colW - row.Cells * cellW;
            cells(p, group, x0, y, cellW, rowH, row.Cells);
            // The service name takes the column's width less two cells, so it stays clear of the
            // code only while this row has no more than two cells.
            if (c < 4 && row.Key == QLatin1String("ServiceClass")) {
                TLRItem* name = single(p, QStringLiteral("itmClassCodeName.%1").arg(c), QRectF(x, y, colW - 2 * cellW, rowH), 6);
                name->setLines(lsNone);
            }
            if (c < 4 && (row.Key == QLatin1String("Nissuu") || row.Key == QLatin1String("Tanka") || row.Key == QLatin1String("Kyufu"))) {
                const QString unit = row.Key == QLatin1String("Nissuu") ? QStringLiteral("日")
                                     : row.Key == QLatin1String("Tanka") ? QStringLiteral("円／単位") : QStringLiteral("/100");
                TLRItem* u = p->addItem(QString(), QRectF(x, y, colW - row.Cells * cellW, rowH), unit);
                u->Alignment = HAlign::Right;
                u->Font.pointSize = 5;
            }
            if (c == 4 && row.StrikeTotal) {
                // Each cell of the row struck from its lower-left to its upper-right corner.
                for (int i = 0; i < row.Cells; ++i) {
                    // The strokes belong to the fixed layout: they are drawn from the template row
                    // and appear on every sheet, whatever its amounts. Each is set in by 2 on both
                    // sides, so that neighbouring strokes do not touch.
                    TLRShape* s = p->addShape(QString(), QRectF(x0 + i * cellW + 2, y, cellW - 4, rowH),
                                              TLRShapeKind::DiagonalUp);
                    s->PenWidth = 1;
                }
            }
        }
    }
}

// Adds the grant area only for profiles that have one; for the others its groups do not exist and
// setGroup() passes over them.
void TRepKyotakuKyufuMeisai::buildGrants()
{
    if (!profile_.GrantArea)
        return;
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel54"), 40);
    p->SpaceBefore = profile_.Band;
    label(p, QRectF(0, 0, 160, 40), QStringLiteral("助成金"), 9);
    label(p, QRectF(160, 0, 102, 20), QStringLiteral("請求先都道府県番号"), 6.5);
    cells(p, QStringLiteral("itemSeikyusakiNo"), 160, 20, kCell, 20, 6);
    for (int block = 0; block < 2; ++block) {
        const double x = 262 + block * 136;
        label(p, QRectF(x, 0, 34, 14), QStringLiteral("ｻｰﾋﾞｽ種類"), 5.5);
        label(p, QRectF(x + 34, 0, 102, 14), QStringLiteral("請求額"), 6.5);
        for (int r = 0; r < 2; ++r) {
            // Entries are numbered from 1, unlike the other rows, and run down the first block
            // before the second: 1 and 2 on the left, 3 and 4 on the right.
            const QString n = QString::number(block * 2 + r + 1);
            cells(p, QStringLiteral("itemServiceSyurui.") + n, x, 14 + r * 13, kCell, 13, 2);
            cells(p, QStringLiteral("itemSeikyugaku.") + n, x + 34, 14 + r * 13, kCell, 13, 6);
        }
    }
}

void TRepKyotakuKyufuMeisai::buildSheetNumbers()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRGridPanel10"), 40);
    p->SpaceBefore = profile_.Band;
    if (profile_.Totals != TTotalsLayout::OneTenth && !profile_.GrantArea)
        p->AlignBottom = true;  // the April 2007 and October 2006 forms: at the bottom margin
    label(p, QRectF(0, 0, 110, 40), QStringLiteral("特定障害者特別給付費"), 7);
    QStringList heads = {QStringLiteral("算定日額"), QStringLiteral("日数"), profile_.KyufuLabel};
    if (profile_.Totals == TTotalsLayout::H1810)
        heads << QStringLiteral("境界層食費免除額");
    heads << QStringLiteral("実費算定額");
    // Widths go by position, not by heading. The H1810 layout inserts a column, so
    // itmKyufuSpecial.3 is the waiver amount there and the actual cost in the other layouts, where
    // group 4 does not exist. The texts for these groups must follow the same order.
    const int widths[] = {4, 2, 5, 5, 5};
    double x = 110;
    for (int i = 0; i < heads.size(); ++i) {
        const int n = widths[i];
        label(p, QRectF(x, 0, n * kCell, 20), heads[i], 6);
        cells(p, QStringLiteral("itmKyufuSpecial.%1").arg(i), x, 20, kCell, 20, n);
        x += n * kCell;
    }
    const double right = kWidth;
    // Works back from the right edge: two cells, a caption of 33, two cells and a caption of 31
    // make 132, so the sheet count starts at 547.
    const double xs = right - (2 * kCell + 33 + 2 * kCell + 31);
    cells(p, QStringLiteral("itmPageMaxNo"), xs, 20, kCell, 20, 2);
    p->addItem(QString(), QRectF(xs + 2 * kCell, 20, 33, 20), QStringLiteral("枚中"))->Alignment = HAlign::Center;
    cells(p, QStringLiteral("itmPageNo"), xs + 2 * kCell + 33, 20, kCell, 20, 2);
    p->addItem(QString(), QRectF(xs + 4 * kCell + 33, 20, 31, 20), QStringLiteral("枚目"))->Alignment = HAlign::Center;
}

// Writes a text to the field of that name, trying cell runs first and single boxes second. An
// unknown name does nothing, which lets one set of texts serve profiles with different boxes; it
// also means that a mistyped name shows up only as an empty box.
void TRepKyotakuKyufuMeisai::setGroup(const QString& group, const QString& text)
{
    auto run = runs_.find(group);
    if (run != runs_.end()) {
        const int n = int(run->cells.size());
        if (text.size() > n) {
            // Wider than its cells: the whole value over the run, condensed to fit.
            for (TLRItem* c : run->cells)
                c->Text.clear();
            run->overlay->Text = text;
            const double perChar = run->overlay->Width / std::max<qsizetype>(text.size(), 1);
            // The size shrinks with the width left per character and is capped at 7 points. Six
            // characters over two cells of 17 still get 7 points, while seven have about 4.9 each
            // and get about 6.6.
            run->overlay->Font.pointSize = std::min(7.0, perChar * 0.75 / 0.55);
        } else {
            // The same items serve every sheet, so a wide value left in the overlay by an earlier
            // sheet would otherwise print on top of this one's digits.
            run->overlay->Text.clear();
            SpreadTextToItems(run->cells, n - 1, text);
        }
        return;
    }
    if (TLRItem* it = singles_.value(group))
        it->Text = text;
}

// Computes the texts of the row sheets_ stands on and writes them into the shared boxes. Nothing
// is cleared beforehand: a group without an entry keeps the text of the previous sheet, so blank
// fields must be listed with an empty text.
void TRepKyotakuKyufuMeisai::fillCurrentSheet()
{
    // With no current row, as after SetInputs({}), there is no statement to index and the boxes
    // stay as they are.
    if (sheets_.eof())
        return;
    const int s = sheets_.asInteger(QStringLiteral("S"));
    const int sheet = sheets_.asInteger(QStringLiteral("P"));
    const TMeisaiSheet texts = MeisaiSheet(statements_.at(s), sheet);
    for (const TSheetCell& c : texts.Cells)
        setGroup(c.Group, c.Text);
    for (const TSyukeiRow& r : texts.Syukei)
        for (int c = 0; c < 5; ++c)
            setGroup(QStringLiteral("Syukei.%1.%2").arg(r.Key).arg(c), r.Texts[c]);
}

// Loads and checks a month and returns true only when its statements are in place. Each failing
// path tells the user why and empties the report first, so that sheets of a previously prepared
// month cannot be printed under the new one.
bool TRepKyotakuKyufuMeisai::PrepareMonth(int month, const QString& office, const QString& sichoson)
{
    ReportMonth = month;
    ServiceYM = month;
    QStringList leftOut;
    std::vector<TMeisaiInput> inputs = LoadKyufuMeisai(DM1->db(), profile_, month, UnitStatementShare::IdFromText(office),
                                                       UnitStatementShare::SichosonIdFromText(sichoson), &leftOut);
    // Recipients the claim leaves out are named, whether or not a statement remains.
    if (!leftOut.isEmpty())
        nb::win::showWarning(QStringLiteral("次の利用者は明細書に含めていません。\n\n") + leftOut.join(QLatin1Char('\n')));
    if (inputs.empty()) {
        SetInputs({});
        // When recipients were left out, the warning above has already explained the empty result,
        // so a second message would add nothing.
        if (leftOut.isEmpty())
            nb::win::showInformation(UnitStatementShare::NoDataMessage(month));
        return false;
    }
    // front() relies on the empty case having returned above. This check looks at the first input
    // only, while the next one takes the whole set.
    if (const auto error = MeisaiInputError(profile_, inputs.front())) {
        SetInputs({});
        nb::win::showWarning(*error);
        return false;
    }
    if (const auto error = MeisaiKindError(inputs)) {
        SetInputs({});
        nb::win::showWarning(*error);
        return false;
    }
    SetInputs(std::move(inputs));
    return true;
}

// Replaces the report's content with one row per sheet, holding the statement's index S and the
// sheet's index P, both from 0. Two statements of one and two sheets give the rows (0,0), (1,0)
// and (1,1). A statement with no sheets gets no row, and an empty list leaves nothing to print.
void TRepKyotakuKyufuMeisai::SetInputs(std::vector<TMeisaiInput> inputs)
{
    statements_.clear();
    overflowSheets_.clear();
    std::vector<std::vector<QVariant>> rows;
    statements_.reserve(inputs.size());
    for (TMeisaiInput& in : inputs) {
        // The input is moved into the statement, so from here on the recipient must be read from
        // st.Input and no longer from in.
        statements_.push_back(BuildMeisai(profile_, std::move(in)));
        const TMeisaiStatement& st = statements_.back();
        const int s = int(statements_.size()) - 1;
        for (int p = 0; p < st.SheetCount; ++p) {
            rows.push_back({s, p});
            // Texts are computed here once just to find values too wide for their cells, so that
            // the whole list is known before printing. The sheet number is shown counted from 1.
            if (!MeisaiSheet(st, p).Overflows.isEmpty())
                overflowSheets_ << QStringLiteral("%1（%2） %3枚目")
                                       .arg(st.Input.Recipient.RiyousyaName, st.Input.Recipient.JyukyusyaNo)
                                       .arg(p + 1);
        }
    }
    if (sheets_.isOpen())
        sheets_.close();
    // The same data set object is refilled, since dsMast was bound to it in the constructor.
    sheets_.setData({QStringLiteral("S"), QStringLiteral("P")}, std::move(rows));
}

// Prepares the month and shows the preview; the two unnamed numbers are not used. A failed
// preparation has already shown its message, so it ends here silently.
void TRepKyotakuKyufuMeisai::PreviewMonth(int month, int, const QString& office, const QString& sichoson, int)
{
    if (!PrepareMonth(month, office, sichoson))
        return;
    ShowPreview();
    if (!overflowSheets_.isEmpty())
        nb::win::showWarning(QStringLiteral("次の明細書は、枠に収まらない数字を縮小して印字しました。\n内容を確かめてください。\n\n")
                             + overflowSheets_.join(QLatin1Char('\n')));
}

// Lays out the sheets already held without loading anything or showing a window, so PrepareMonth()
// or SetInputs() has to come first.
std::vector<Page> TRepKyotakuKyufuMeisai::LayoutAllSheets()
{
    return LayoutAllPages();
}
