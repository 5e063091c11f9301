// The one-row-per-line sheets of the record-sheet family: the home-care sheets before 2006-10
// (first revision and 2006-04), the sheet with care-worker names, the outing-care sheet of
// 2006-04 and the mobility-support record book. Each row of the grid prints one stored line
// as the engine built it; the column table, the header blocks and the totals rows depend on
// the profile's kind.
#include "Rep_KyotakuSienJissekiKiroku.h"

#include "StatementLayout.h"

using namespace nb::report;
using namespace UnitJissekiKiroku;

namespace {

// The header boxes of the later sheets and the right half of the record book's totals are laid out
// to end exactly at 733. The framed first-revision sheet stops at 720.
constexpr double kWidth = 733;
// The heads panel is 58 high: a group band of 22 leaves 36 below it, which a sub-group splits into
// 18 and 18. kCodeCells is a double because buildLineRows divides the column width by it, and
// casts it back to int for the cell count.
constexpr double kTitleH = 30, kHeadsH = 58, kGroupH = 22, kFooterH = 21, kCodeCells = 6;
const QString kBr = QStringLiteral("\n\r");

// Stacks up to four short lines of a narrow heading into one string. An omitted argument is null
// and adds neither text nor a break, so L("開始", "時間") gives two lines with one kBr between them.
// The bytes are read as UTF-8, so the literals must be compiled in that encoding.
QString L(const char* a, const char* b = nullptr, const char* c = nullptr, const char* d = nullptr)
{
    QString s = QString::fromUtf8(a);
    for (const char* x : {b, c, d})
        if (x)
            s += kBr + QString::fromUtf8(x);
    return s;
}

} // namespace

// Builds the sheet in dependency order: the column table for the kind, then the column edges in
// lineX_, then the panels from the title down to the footer. Heads, rows and totals address
// lineCols_ and lineX_ by the same column number, so both must be complete before those builders
// run.
void TRepKyotakuSienJissekiKiroku::buildLineLayout()
{
    using F = LineField;
    const TLineSheet kind = profile_.LineSheet;
    // The group is a band over neighbouring heads and the sub a second band inside that group. A
    // column with neither gets a single head of full height.
    const auto col = [](F f, QString head, QString group = QString(), QString sub = QString()) {
        return LineCol{f, std::move(head), std::move(group), std::move(sub)};
    };
    const QString naiyo = L("サービス", "内　　容"), code = L("請求用－居宅", "サービスコード");
    const QString start = L("開始", "時間"), end = L("終了", "時間");
    const QString plan = QStringLiteral("居宅介護計画"), provided = L("サービス", "提供時間");
    // The day, week, content and code columns open the table on each sheet. The totals rows of the
    // 2006-04 and outing sheets count on this when their label spans the first 4 columns.
    lineCols_ = {col(F::Day, QStringLiteral("日付")), col(F::Week, QStringLiteral("曜日")), col(F::Naiyo, naiyo),
                 col(F::Code, code)};
    // The first-revision sheet ends up with 17 columns, or 16 with helper names, Home0604 with 18,
    // Outing with 16 and Book with 14. ColumnWidths in the profile and the letter strings in
    // buildLineTotals must follow any column that is added, moved or removed here.
    switch (kind) {
    case TLineSheet::HomeFirst:
        // This margin leaves room for the frame that buildLineTitle draws. It has to be set before
        // lineX_ is filled, since the first column edge starts from it.
        ox_ = 13;
        for (const LineCol& c : {col(F::PlanStart, start, plan), col(F::PlanEnd, end, plan),
                                 col(F::PlanHours, L("計　画", "時間数"), plan), col(F::Start, start, provided),
                                 col(F::End, end, provided), col(F::Hours, L("算定", "時間数")),
                                 col(F::Helper, L("派遣", "人数")),
                                 col(F::Hutan, QStringLiteral("本人"), QStringLiteral("利用者負担額")),
                                 col(F::HutanMark, L("上限", "到達"), QStringLiteral("利用者負担額")),
                                 col(F::Huyou, L("扶養", "義務者"), QStringLiteral("利用者負担額")),
                                 col(F::HuyouMark, L("上限", "到達"), QStringLiteral("利用者負担額"))})
            lineCols_.push_back(c);
        // One name column takes the place of the two seal columns. buildLineTotals matches this
        // with the letter X for its last cell.
        if (profile_.HelperNames) {
            lineCols_.push_back(col(F::HelperName, QStringLiteral("ヘルパー名")));
        } else {
            lineCols_.push_back(col(F::Blank, L("サービス", "提供者印")));
            lineCols_.push_back(col(F::Blank, L("利用者", "確認")));
        }
        break;
    case TLineSheet::Home0604:
        // Blank columns get a head and an empty box in each row, and fillLineSheet writes nothing
        // into them. On the plan side 時間 and 乗降 need a sub because their group also covers the
        // start and end times; on the reckoned side 算定時間数 is the group itself.
        for (const LineCol& c :
             {col(F::PlanStart, start, plan), col(F::PlanEnd, end, plan),
              col(F::PlanHours, QStringLiteral("時間"), plan, QStringLiteral("計画時間数")),
              col(F::Blank, QStringLiteral("乗降"), plan, QStringLiteral("計画時間数")),
              col(F::Start, start, QStringLiteral("サービス提供時間")), col(F::End, end, QStringLiteral("サービス提供時間")),
              col(F::Hours, QStringLiteral("時間"), QStringLiteral("算定時間数")),
              col(F::Blank, QStringLiteral("乗降"), QStringLiteral("算定時間数")), col(F::Helper, L("派", "遣", "人", "数")),
              col(F::Hutan, L("利用者", "負担額")), col(F::Blank, L("社福法人", "等軽減額")), col(F::Ikou, L("給付費", "移行額")),
              col(F::Blank, L("サ提", "｜供", "ビ者", "ス印")), col(F::Blank, L("利確", "用認", "者印"))})
            lineCols_.push_back(c);
        break;
    case TLineSheet::Outing:
        for (const LineCol& c :
             {col(F::PlanStart, start, plan), col(F::PlanEnd, end, plan), col(F::PlanHours, L("計画", "時間数"), plan),
              col(F::Start, start, provided), col(F::End, end, provided), col(F::Hours, L("算定", "時間数")),
              col(F::Helper, L("派", "遣", "人", "数")), col(F::Hutan, L("利用者", "負担額")),
              col(F::Blank, L("社福法人", "等軽減額")), col(F::Ikou, L("給付費", "移行額")),
              col(F::Blank, L("サ提", "｜供", "ビ者", "ス印")), col(F::Blank, L("利確", "用認", "者印"))})
            lineCols_.push_back(c);
        break;
    case TLineSheet::Book:
        for (const LineCol& c :
             {col(F::PlanStart, start, QStringLiteral("計画")), col(F::PlanEnd, end, QStringLiteral("計画")),
              col(F::PlanHours, L("計画", "時間数"), QStringLiteral("計画")), col(F::Start, start, provided),
              col(F::End, end, provided), col(F::Hours, L("算定", "時間数")), col(F::Helper, L("派遣", "人数")),
              col(F::Hutan, L("利用者", "負担額")), col(F::Blank, L("サービス", "提供者印")),
              col(F::Blank, L("利用者", "確認印"))})
            lineCols_.push_back(c);
        break;
    case TLineSheet::None:
        break;
    }
    // There is one more edge than there are widths, and column i runs from lineX_[i] to lineX_[i +
    // 1]. With a margin of 13 and widths of 20 and 30 the edges are 13, 33 and 63. A width list
    // shorter than lineCols_ would make the later builders read past the end.
    const std::vector<double>& w = profile_.ColumnWidths;
    lineX_.assign(w.size() + 1, ox_);
    for (size_t i = 0; i < w.size(); ++i)
        lineX_[i + 1] = lineX_[i] + w[i];

    // The title must come before the header: buildLineTitle sets itemSichosonName_ to null on the
    // first-revision sheet, and buildLineHeader then stores the real item. In the reverse order
    // fillLineSheet would write through a null pointer.
    buildLineTitle();
    buildLineHeader();
    buildLineHeads();
    buildLineRows();
    if (kind == TLineSheet::Book)
        buildBookTotals();
    else
        buildLineTotals();
    // The sheet numbers stand at the left on the 2006-04 sheet and the record book, else at
    // the right edge of the columns.
    footerX_ = kind == TLineSheet::Home0604 || kind == TLineSheet::Book ? 0 : kWidth - 2 * ox_ - 140;
    // On the first-revision sheet footerX_ is 733 - 26 - 140 = 567, so a block 140 wide ends at
    // 707, level with the right end of the header boxes.
    buildFooter();
}

void TRepKyotakuSienJissekiKiroku::buildLineTitle()
{
    const TLineSheet kind = profile_.LineSheet;
    if (kind == TLineSheet::HomeFirst) {
        // The form number above the sheet, then the frame around the whole sheet (the areas
        // from the title to the sheet numbers, 13 units outside the columns at both sides).
        auto* f = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelFormNo"), 14);
        TLRItem* no = f->addItem(QString(), QRectF(0, 0, kWidth - ox_, 14), QStringLiteral("（参考様式２８号）"));
        no->Alignment = HAlign::Right;
        no->Font.pointSize = 8;
        // With a height of 0 this panel takes no space of its own, and the drawing starts where
        // the title panel begins. It must therefore be added after the form number and directly
        // before the title.
        auto* sheet = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelSheet"), 0);
        // The height is summed at print time, so panels hidden by then are left out. The loop
        // skips the panels up to this one and adds up the later ones that are not aligned to the
        // bottom. Title 30, header 48, 48 and 28, heads 58 and totals 27 make 239, before the
        // grid's 19 per row, any spacing and the footer. A panel added later is enclosed without a
        // change here.
        sheet->OnBeforePrint = [this, sheet](TLRPanel& panel, PrintStatus&) {
            double h = 0;
            bool below = false;
            for (const auto& q : LightRep1.panels()) {
                if (q.get() == sheet)
                    below = true;
                else if (below && q->Visible && !q->AlignBottom)
                    h += q->SpaceBefore + q->Height;
            }
            const double w = kWidth - ox_;
            panel.drawLine(QLineF(0, 0, w, 0));
            panel.drawLine(QLineF(w, 0, w, h));
            panel.drawLine(QLineF(w, h, 0, h));
            panel.drawLine(QLineF(0, h, 0, 0));
        };
    }
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel1"), kTitleH);
    // The current sheet is filled when the title is about to print, ahead of the header, grid and
    // totals below it. Moving this handler to a later panel would let the title print with the
    // previous sheet's month.
    p->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fillCurrentSheet(); };
    const double y = 0;
    itemTitle_ = p->addItem(QStringLiteral("ItemJissekiMonth"), QRectF(ox_, y, 190, kTitleH));
    itemTitle_->Font.bold = true;
    itemTitle_->Font.pointSize = 10;
    QString title = QStringLiteral("居宅介護サービス提供実績記録票");
    if (kind == TLineSheet::Outing)
        title = QStringLiteral("外出介護サービス提供実績記録票");
    TLRItem* t = p->addItem(QStringLiteral("ItemTitle2"), QRectF(kind == TLineSheet::Book ? 140 : 190, y,
                                                                  kind == TLineSheet::Book ? 593 : 360, kTitleH),
                            title);
    t->Alignment = kind == TLineSheet::Book ? HAlign::Left : HAlign::Center;
    t->Font.bold = true;
    t->Font.pointSize = kind == TLineSheet::Book ? 12 : 14;
    // In the record book the title item doubles as the municipality item, and fillLineSheet
    // replaces its text with BookTitle.
    itemSichosonName_ = kind == TLineSheet::Book ? t : nullptr;
}

// Creates the boxes above the grid and keeps pointers to those that fillLineSheet writes later.
// Each kind stores its own set: itemCap_ is not created on the first-revision sheet, for example,
// and itemJidou_ is created there alone. The order of the entries in keiyaku_ is an agreement with
// fillLineSheet, which addresses them by index.
void TRepKyotakuSienJissekiKiroku::buildLineHeader()
{
    const TLineSheet kind = profile_.LineSheet;
    using statementlayout::DigitCells;
    // Makes one bordered value box and returns it, so that the caller can either store the pointer
    // for filling or set a fixed text at once.
    const auto value = [](TLRPanel* p, const QString& name, const QRectF& r, double pt = 9, HAlign a = HAlign::Left) {
        TLRItem* it = p->addItem(name, r);
        it->setLines(lsSingle);
        it->Font.pointSize = pt;
        it->Alignment = a;
        it->WordWrap = true;
        return it;
    };
    if (kind == TLineSheet::HomeFirst) {
        const double x = ox_, rh = 22;
        // Municipality and office.
        auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel2"), 2 * rh + 4);
        label(p, QRectF(x, 0, 40, 2 * rh), L("報告先", "の市町村", "（福祉", "事務所）"), 5.5);
        label(p, QRectF(x + 40, 0, 100, rh), QStringLiteral("市町村（福祉事務所）名"), 6.5);
        itemSichosonName_ = value(p, QStringLiteral("ItemSichosonName"), QRectF(x + 140, 0, 150, rh));
        label(p, QRectF(x + 290, 0, 80, rh), L("市町村番号または", "福祉事務所番号"), 5.5);
        itemSichoson_ = DigitCells(p, x + 370, 0, 16, rh, 6, 9);
        label(p, QRectF(x + 466, 0, 80, rh), QStringLiteral("福祉事務所コード"), 6);
        itemHouKubun_ = nullptr;
        keiyaku_.clear();
        // Slot 0 of keiyaku_ is the welfare-office code. The next panel adds slots 1 to 4 for the
        // charges and monthly caps, and the contract panel slots 5 to 9.
        keiyaku_.push_back(value(p, QStringLiteral("ItemHukusiCode"), QRectF(x + 546, 0, 148, rh), 9, HAlign::Center));
        label(p, QRectF(x + 40, rh, 60, rh), QStringLiteral("事業者番号"), 6.5);
        // Sixteen cells of 14 run from x + 100 to x + 324, where the next label starts. The square
        // of 8 is centred on the edge after the 14th cell, at 100 + 196 = 296, and on the bottom
        // border at 44. Its lower half needs the 4 units by which the panel is taller than its two
        // rows.
        itemJigyosya_ = DigitCells(p, x + 100, rh, 14, rh, 16, 8);
        // The mark on the border between the 14th and 15th cells.
        TLRShape* mark = p->addShape(QStringLiteral("ImageMark"), QRectF(x + 100 + 14 * 14 - 4, 2 * rh - 4, 8, 8),
                                     TLRShapeKind::FilledSquare);
        mark->PenWidth = 0;
        label(p, QRectF(x + 324, rh, 80, rh), L("事業者及", "その事業所名称"), 6);
        itemJigyosyaName_ = value(p, QStringLiteral("ItemJigyosyaName"), QRectF(x + 404, rh, 290, rh));
        // Recipient.
        auto* r = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel7"), 2 * rh + 4);
        label(r, QRectF(x, 0, 40, 2 * rh), L("報告", "対象者"), 6);
        label(r, QRectF(x + 40, 0, 70, rh), QStringLiteral("居宅受給者証番号"), 6);
        itemJukyuNo_ = DigitCells(r, x + 110, 0, 14, rh, 10, 9);
        label(r, QRectF(x + 250, 0, 70, rh), L("支給決定障害者", "（保護者）氏名"), 5.5);
        itemName_ = value(r, QStringLiteral("ItemName"), QRectF(x + 320, 0, 130, rh));
        label(r, QRectF(x + 450, 0, 70, rh), L("支給決定に係る", "児　童　氏　名"), 5.5);
        itemJidou_ = value(r, QStringLiteral("ItemJidouName"), QRectF(x + 520, 0, 174, rh));
        label(r, QRectF(x + 40, rh, 40, rh), QStringLiteral("法区分"), 6.5);
        itemHouKubun_ = value(r, QStringLiteral("ItemHouKubun"), QRectF(x + 80, rh, 40, rh), 9, HAlign::Center);
        label(r, QRectF(x + 120, rh, 40, rh), L("利用者", "負担額"), 6);
        const QString heads[] = {L("居宅介護", "30分当たり", "本人負担額"), L("上限月額", "本人"),
                                 L("居宅介護", "30分当たり", "扶養義務者負担額"), L("上限月額", "扶養義務者")};
        // A label of 70 and a value of 63.5 make 133.5, so the four pairs run from x + 160 to x +
        // 694, flush with the boxes above.
        double cx = x + 160;
        for (int i = 0; i < 4; ++i) {
            label(r, QRectF(cx, rh, 70, rh), heads[i], 4.5);
            keiyaku_.push_back(value(r, QString(), QRectF(cx + 70, rh, 63.5, rh), 8, HAlign::Right));
            cx += 133.5;
        }
        // Contract amounts.
        auto* k = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel10"), rh + 6);
        label(k, QRectF(x, 0, 100, rh), L("報告事業者の", "契約支給量"), 6);
        const QString ks[] = {L("居宅身体", "(111000)"), L("居宅家事", "(112000)"), L("居宅移動", "(113000)"),
                              L("居宅移動介護", "(114000)"), L("居宅日常", "(115000)")};
        const double vw = profile_.HelperNames ? 53 : 62;
        cx = x + 100;
        for (int i = 0; i < 5; ++i) {
            label(k, QRectF(cx, 0, 56, rh), ks[i], 5.5);
            const double ww = profile_.HelperNames && i == 4 ? 96 : vw;
            // The last value box takes whatever is left up to x + 694. With values of 62 it starts
            // at x + 628 and is 66 wide; with values of 53, on the sheet with helper names, it
            // starts at x + 592 and is 102 wide.
            keiyaku_.push_back(value(k, QString(), QRectF(cx + 56, 0, i == 4 ? x + 694 - cx - 56 : ww, rh), 8, HAlign::Right));
            cx += 56 + ww;
        }
        return;
    }
    if (kind == TLineSheet::Home0604 || kind == TLineSheet::Outing) {
        const double rh = 24;
        auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel7"), 3 * rh + 6);
        label(p, QRectF(0, 0, 70, rh), L("受 給 者 証", "番   　　号"), 6.5);
        itemJukyuNo_ = DigitCells(p, 70, 0, 15, rh, 10, 9);
        label(p, QRectF(220, 0, 90, rh), L("支給決定障害者等氏名", "（児　童　氏　名）"), 5.5);
        itemName_ = value(p, QStringLiteral("ItemName"), QRectF(310, 0, 170, rh), 7);
        label(p, QRectF(480, 0, 61, rh), kind == TLineSheet::Outing ? L("事業者及び", "その事業所") : QStringLiteral("事業者所号"), 6);
        // Sixteen cells of 12 from 541 end at 733, the page width. The ten cells of 15 before the
        // name likewise end at 220, where the next label begins, so a new cell size also moves the
        // neighbours.
        itemJigyosya_ = DigitCells(p, 541, 0, 12, rh, 16, 8);
        // The 2006-04 sheet stores four contract boxes and the outing sheet two. fillLineSheet
        // branches on the kind in the same way, so both places must agree on the count.
        keiyaku_.clear();
        label(p, QRectF(0, rh, 50, 2 * rh), QStringLiteral("契約支給量"), 6.5);
        double cx = 50;
        if (kind == TLineSheet::Home0604) {
            const QString ks[] = {QStringLiteral("身体介護"), QStringLiteral("家事援助"), L("日常生", "活支援"), L("通院乗", "降介助")};
            for (int i = 0; i < 4; ++i) {
                label(p, QRectF(cx, rh, 40, rh), ks[i], 6);
                keiyaku_.push_back(value(p, QString(), QRectF(cx + 40, rh, 42, rh), 8, HAlign::Right));
                cx += 82;
            }
        } else {
            const QString ks[] = {L("身体介護を", "伴う"), L("身体介護を", "伴わない")};
            for (int i = 0; i < 2; ++i) {
                label(p, QRectF(cx, rh, 60, rh), ks[i], 6);
                keiyaku_.push_back(value(p, QString(), QRectF(cx + 60, rh, 50, rh), 8, HAlign::Right));
                cx += 110;
            }
        }
        label(p, QRectF(50, 2 * rh, 110, rh), QStringLiteral("利用者負担上限月額"), 6);
        itemCap_ = value(p, QStringLiteral("ItemGendo"), QRectF(160, 2 * rh, 90, rh), 8, HAlign::Right);
        label(p, QRectF(250, 2 * rh, 80, rh), L("社福法人等負担軽減", "適用の有無"), 5.5);
        // The choice is fixed text and the pointer is not kept, so filling a sheet leaves it as it
        // is.
        value(p, QString(), QRectF(330, 2 * rh, 50, rh), 8, HAlign::Center)->Text = QStringLiteral("有・無");
        label(p, QRectF(380, 2 * rh, 60, rh), L("利用者負担軽減", "額後上限月額"), 5.5);
        value(p, QString(), QRectF(440, 2 * rh, 40, rh));
        label(p, QRectF(480, rh, 60, rh), L("事　業　者", "及びその", "事業所名称"), 4.5);
        itemJigyosyaName_ = value(p, QStringLiteral("ItemJigyosyaName"), QRectF(540, rh, kWidth - 540, rh), 8);
        label(p, QRectF(480, 2 * rh, 160, rh), QStringLiteral("社福法人等軽減措置実施の有・無"), 6);
        value(p, QString(), QRectF(640, 2 * rh, kWidth - 640, rh), 8, HAlign::Center)->Text = QStringLiteral("有・無");
        return;
    }
    // Record book.
    const double rh = 24;
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel7"), 4 * rh + 6);
    label(p, QRectF(0, 0, 60, rh), QStringLiteral("市町村番号"), 6.5);
    itemSichoson_ = DigitCells(p, 60, 0, 16, rh, 6, 9);
    label(p, QRectF(0, rh, 60, rh), L("受 給 者 証", "番   　　号"), 6.5);
    itemJukyuNo_ = DigitCells(p, 60, rh, 16, rh, 10, 9);
    label(p, QRectF(0, 2 * rh, 60, rh), L("支給決定障害者等氏名", "（児　童　氏　名）"), 4.5);
    itemName_ = value(p, QStringLiteral("ItemName"), QRectF(60, 2 * rh, 160, rh), 7.5);
    label(p, QRectF(0, 3 * rh, 60, rh), L("利用者負担", "上限月額"), 6);
    itemCap_ = value(p, QStringLiteral("ItemGendo"), QRectF(60, 3 * rh, 160, rh), 8, HAlign::Right);
    // Contract supply: four rows of mark, label and amount.
    label(p, QRectF(230, 0, 30, 4 * rh), L("契約", "支給量"), 6);
    const QString ks[] = {QStringLiteral("移動個別支援ⅠＡ"), QStringLiteral("移動個別支援ⅠＢ"), QStringLiteral("移動個別支援ⅠＣ"),
                          QStringLiteral("うち通学・通所利用")};
    // Emptied before the loop so that index i means the same row in keiyaku_ and bookMarks_, as
    // well as in the report's KeiyakuCells and BookMarks.
    keiyaku_.clear();
    bookMarks_.clear();
    bookLabels_.clear();
    for (int i = 0; i < 4; ++i) {
        bookMarks_.push_back(value(p, QString(), QRectF(260, i * rh, 20, rh), 9, HAlign::Center));
        TLRItem* lab = value(p, QString(), QRectF(280, i * rh, 100, rh), 7);
        lab->Text = ks[i];
        // The second label is the one kept, as entry 0 of bookLabels_, because fillLineSheet
        // blanks it when Show1B is false. The other three stay as set here.
        if (i == 1)
            bookLabels_.push_back(lab);
        keiyaku_.push_back(value(p, QString(), QRectF(380, i * rh, 60, rh), 8, HAlign::Right));
    }
    label(p, QRectF(450, 0, 60, 2 * rh), L("事業者及び", "その事業所"), 6);
    // Ten cells of 22.3 fill the space from 510 to 733. This sheet takes the 10-cell JigyosyaNo,
    // where the other kinds have 16 cells for JigyosyaNo16.
    itemJigyosya_ = DigitCells(p, 510, 0, 22.3, rh, 10, 9);
    itemJigyosyaName_ = value(p, QStringLiteral("ItemJigyosyaName"), QRectF(510, rh, kWidth - 510, rh), 8);
}

// Turns runs of neighbouring columns with equal group or sub text into shared bands, so the column
// order alone decides what is joined. On the 2006-04 sheet columns 4 to 7 share one band 22 high.
// Below it columns 4 and 5 get heads 36 high, while 6 and 7 share a sub band of 18 over two heads
// of 18.
void TRepKyotakuSienJissekiKiroku::buildLineHeads()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelHeads"), kHeadsH);
    const int n = int(lineCols_.size());
    for (int i = 0; i < n;) {
        const LineCol& c = lineCols_[i];
        if (c.group.isEmpty()) {
            label(p, QRectF(lineX_[i], 0, lineX_[i + 1] - lineX_[i], kHeadsH), c.head, 6.5);
            ++i;
            continue;
        }
        int j = i;
        // After this loop j is the first column outside the group, so lineX_[j] is the band's
        // right edge. Two groups with the same text must not stand side by side, or they would
        // merge into one.
        while (j < n && lineCols_[j].group == c.group)
            ++j;
        label(p, QRectF(lineX_[i], 0, lineX_[j] - lineX_[i], kGroupH), c.group, 6.5);
        for (int k = i; k < j;) {
            const LineCol& d = lineCols_[k];
            if (d.sub.isEmpty()) {
                label(p, QRectF(lineX_[k], kGroupH, lineX_[k + 1] - lineX_[k], kHeadsH - kGroupH), d.head, 6.5);
                ++k;
                continue;
            }
            int e = k;
            // The search for equal sub text stops at j, which keeps a sub band from reaching into
            // the next group.
            while (e < j && lineCols_[e].sub == d.sub)
                ++e;
            const double subH = (kHeadsH - kGroupH) / 2;
            label(p, QRectF(lineX_[k], kGroupH, lineX_[e] - lineX_[k], subH), d.sub, 6.5);
            for (int q = k; q < e; ++q)
                label(p, QRectF(lineX_[q], kGroupH + subH, lineX_[q + 1] - lineX_[q], subH), lineCols_[q].head, 6.5);
            k = e;
        }
        i = j;
    }
}

// Lays out the empty grid once; fillLineSheet then reuses the same items for each sheet. Rows come
// from the profile, and the entries of a row's cells correspond one to one with lineCols_.
void TRepKyotakuSienJissekiKiroku::buildLineRows()
{
    const int count = profile_.Rows;
    const double rh = profile_.LineSheet == TLineSheet::Book ? 26 : 19;
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("GridMeisai"), count * rh);
    lineRows_.clear();
    for (int r = 0; r < count; ++r) {
        LineRowItems row;
        int markNo = 0;
        for (size_t c = 0; c < lineCols_.size(); ++c) {
            const QRectF cell(lineX_[c], r * rh, lineX_[c + 1] - lineX_[c], rh);
            const LineField f = lineCols_[c].field;
            if (f == LineField::Code) {
                // The code column is cut into six digit cells of equal width, kept apart in
                // row.code.
                row.code = statementlayout::DigitCells(p, cell.left(), cell.top(), cell.width() / kCodeCells, rh, int(kCodeCells), 8);
                // The null entry holds the code column's place, so that later columns keep the
                // same index in cells as in lineCols_. Code that walks the cells has to test for
                // it.
                row.cells.push_back(nullptr);
                continue;
            }
            TLRItem* it = p->addItem(QString(), cell);
            it->setLines(lsSingle);
            it->Font.pointSize = f == LineField::Naiyo && profile_.LineSheet == TLineSheet::Book ? 7 : 8;
            it->WordWrap = f == LineField::Naiyo;
            it->Padding = 2;
            switch (f) {
            case LineField::Hours:
            case LineField::Hutan:
            case LineField::Huyou:
            case LineField::Ikou: it->Alignment = HAlign::Right; break;
            // The plan hours are centred on the first-revision sheet and set to the right like the
            // other figures elsewhere.
            case LineField::PlanHours: it->Alignment = profile_.LineSheet == TLineSheet::HomeFirst ? HAlign::Center : HAlign::Right; break;
            default: it->Alignment = HAlign::Center; break;
            }
            row.cells.push_back(it);
            if (f == LineField::HutanMark || f == LineField::HuyouMark) {
                // The cap-reached square: outlined always, filled when the flag is set.
                const QRectF sq(cell.left() + int(cell.width() - 9) / 2, cell.top() + int(rh - 9) / 2, 9, 9);
                // Half of the free space goes on each side: a row of 19 less the square's 9 leaves
                // 10, so it starts 5 below the row's top. The width is cut to a whole number
                // before it is halved.
                TLRShape* outline = p->addShape(QString(), sq, TLRShapeKind::Rectangle);
                outline->PenWidth = 1;
                TLRShape* fill = p->addShape(QString(), sq, TLRShapeKind::FilledSquare);
                fill->Visible = false;
                // The marks are numbered in column order, so the recipient's HutanMark gets 0 and
                // the guardian's HuyouMark 1. fillLineSheet relies on this, and swapping the two
                // columns would swap the flags.
                row.marks[markNo++] = fill;
            }
        }
        lineRows_.push_back(std::move(row));
    }
}

// Builds the totals rows from letter strings, one letter per column after the label. Label columns
// and letters together must equal the number of columns: too many letters would read past lineX_,
// too few would leave the right end of the row without boxes.
void TRepKyotakuSienJissekiKiroku::buildLineTotals()
{
    const TLineSheet kind = profile_.LineSheet;
    // Per row: the columns the label spans, then one letter per further column: p plan hours,
    // h hours reckoned, u co-payment sum, g guardian's sum, i benefit-shift sum, x struck,
    // . empty.
    struct RowLayout {
        int labelCols;
        QString cells;
    };
    std::vector<RowLayout> rows;
    double rowH = 22;
    switch (kind) {
    case TLineSheet::HomeFirst:
        rowH = 27;
        // The label covers day and week, so the letters start at column 2. The h, eighth in the
        // string, falls on column 9, the reckoned hours; u falls on 11 and g on 13. Fourteen
        // letters reach the 16 columns with helper names, fifteen the 17 without.
        rows = {{2, profile_.HelperNames ? QStringLiteral("xxxx.xxhxu.g.X") : QStringLiteral("xxxx.xxhxu.g.xx")}};
        break;
    case TLineSheet::Home0604:
        // Four rows carry hours alone, and a fifth also has the money sums. From column 4 on, p
        // falls on 6 and h on 10; in the fifth row u falls on 13 and i on 15.
        rows.assign(4, {4, QStringLiteral("xxp.xxh.xxxxxx")});
        rows.push_back({4, QStringLiteral("xxp.xxh.xu.ixx")});
        break;
    case TLineSheet::Outing:
        rowH = 26;
        rows.assign(2, {4, QStringLiteral("xxpxxhxxxxxx")});
        rows.push_back({4, QStringLiteral("xxpxxhxu.ixx")});
        break;
    default: break;
    }
    lineTotals_.clear();
    lineTotalLabels_.clear();
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowLayout& row = rows[r];
        auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRGokei_%1").arg(r + 1), rowH);
        TLRItem* lab = label(p, QRectF(lineX_[0], 0, lineX_[row.labelCols] - lineX_[0], rowH), QString(),
                             kind == TLineSheet::Outing ? 6.5 : 8);
        lab->WordWrap = true;
        lineTotalLabels_.push_back(lab);
        // One entry per grid column, null where the totals row has nothing to fill in.
        std::vector<TLRItem*> values(lineCols_.size(), nullptr);
        std::vector<std::pair<double, double>> struck;
        for (int i = 0; i < int(row.cells.size()); ++i) {
            const int c = row.labelCols + i;
            const QRectF cell(lineX_[c], 0, lineX_[c + 1] - lineX_[c], rowH);
            const QChar k = row.cells[i];
            // The struck halves keep the look of two seal cells although the grid has a single
            // name column here. No value is stored for it.
            if (k == QLatin1Char('X')) {
                // One wide column with the two struck cells of the seal columns it replaces.
                const double mid = cell.left() + cell.width() / 2;
                label(p, QRectF(cell.left(), 0, cell.width() / 2, rowH), QString());
                label(p, QRectF(mid, 0, cell.width() / 2, rowH), QString());
                struck.push_back({cell.left(), mid});
                struck.push_back({mid, cell.right()});
                continue;
            }
            TLRItem* it = label(p, cell, QString(), 8, HAlign::Right);
            if (k == QLatin1Char('x'))
                struck.push_back({cell.left(), cell.right()});
            else if (k != QLatin1Char('.')) {
                values[c] = it;
                // The letter is kept as the item's name, and fillLineSheet reads it back to choose
                // the sum. Giving these items other names would change or blank their totals.
                it->Name = QString(k);
            }
        }
        // The strokes are drawn at print time from the lower left to the upper right of each
        // struck cell, 2 units in from its sides. The list is captured by value because the local
        // one is gone once this function returns.
        p->OnBeforePrint = [struck, rowH](TLRPanel& panel, PrintStatus&) {
            for (const auto& [x0, x1] : struck)
                panel.drawLine(QLineF(x0 + 2, rowH, x1 - 2, 0));
        };
        lineTotals_.push_back(std::move(values));
    }
}

// Fills lineTotals_ and lineTotalLabels_ in the same shape as buildLineTotals, so one loop in
// fillLineSheet serves both. The boxes have their own positions here and do not line up with the
// grid's columns.
void TRepKyotakuSienJissekiKiroku::buildBookTotals()
{
    // Left half: the plan and reckoned hours of ⅠＡ, ⅠＢ, ⅠＣ and school commute; right half:
    // the power-of-attorney box.
    const double rh = 20;
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRGokei_2"), 5 * rh + 6);
    p->SpaceBefore = 4;
    const double x0 = 0, lw = 140, vw = 70;
    label(p, QRectF(x0, 0, 20, rh), QString());
    label(p, QRectF(x0 + 20, 0, lw, rh), QString());
    label(p, QRectF(x0 + 20 + lw, 0, vw, rh), QStringLiteral("計画時間数計"), 6.5);
    label(p, QRectF(x0 + 20 + lw + vw, 0, vw, rh), QStringLiteral("算定時間数計"), 6.5);
    label(p, QRectF(x0, rh, 20, 4 * rh), L("合", "", "", "計"), 7);
    lineTotals_.clear();
    lineTotalLabels_.clear();
    for (int r = 0; r < 4; ++r) {
        const double y = (r + 1) * rh;
        TLRItem* lab = label(p, QRectF(x0 + 20, y, lw, rh), QString(), 7, HAlign::Left);
        lineTotalLabels_.push_back(lab);
        // The plan hours stand at 160 to 230 and the reckoned hours at 230 to 300. Their index in
        // this list still follows the grid's columns, and the other entries remain null.
        std::vector<TLRItem*> values(lineCols_.size(), nullptr);
        // Stored at the plan-hours and hours columns' places of the grid's table.
        for (size_t c = 0; c < lineCols_.size(); ++c) {
            if (lineCols_[c].field == LineField::PlanHours) {
                values[c] = label(p, QRectF(x0 + 20 + lw, y, vw, rh), QString(), 8, HAlign::Right);
                values[c]->Name = QStringLiteral("p");
            } else if (lineCols_[c].field == LineField::Hours) {
                values[c] = label(p, QRectF(x0 + 20 + lw + vw, y, vw, rh), QString(), 8, HAlign::Right);
                values[c]->Name = QStringLiteral("h");
            }
        }
        lineTotals_.push_back(std::move(values));
    }
    const double bx = 400, bw = kWidth - bx;
    // The box covers the five totals rows, 100 high, from 400 to the page's right edge. Its texts
    // are fixed and no pointers are kept, so each sheet prints them alike.
    TLRItem* box = p->addItem(QString(), QRectF(bx, 0, bw, 5 * rh));
    box->setLines(lsSingle);
    TLRItem* head = p->addItem(QString(), QRectF(bx + 4, 2, bw - 8, 16), QStringLiteral(" 受領委任払に係る委任状"));
    head->Font.pointSize = 9;
    head->Font.bold = true;
    TLRItem* must = p->addItem(QString(), QRectF(bx + 4, 18, bw - 8, 14), QStringLiteral("＊必ず署名・押印を行ってください。"));
    must->Font.pointSize = 7;
    must->Alignment = HAlign::Right;
    TLRItem* text = p->addItem(QString(), QRectF(bx + 4, 34, bw - 8, 30),
                               QStringLiteral("    私は、上の事業者を受任者と定め、移動支援サービスに要する費用の") + kBr +
                                   QStringLiteral("　　請求及び受領に係る権限を受任者に委任します。"));
    text->Font.pointSize = 7;
    text->WordWrap = true;
    TLRItem* sign = p->addItem(QString(), QRectF(bx + 4, 70, bw - 40, 24), QStringLiteral("　　（受給者氏名）"));
    sign->Font.pointSize = 8;
    TLRItem* in = p->addItem(QString(), QRectF(kWidth - 34, 70, 24, 24), QStringLiteral("印"));
    in->Font.pointSize = 8;
    in->Alignment = HAlign::Center;
}

// Writes one sheet's values into the items made by the builders above. The items are shared by all
// sheets, so whatever is not written or cleared here would still show the sheet before. Each
// branch touches just the items its kind has created.
void TRepKyotakuSienJissekiKiroku::fillLineSheet()
{
    // With no current record or no reports the items keep their earlier content.
    if (sheets_.eof() || reports_.empty())
        return;
    // S picks the report and P the sheet within it. S is also used for inputs_ below, so reports_
    // and inputs_ must run in parallel, one entry each per recipient record.
    const TKirokuReport& rep = reports_.at(sheets_.asInteger(QStringLiteral("S")));
    const TKirokuSheet& sh = rep.Sheets.at(sheets_.asInteger(QStringLiteral("P")));
    const TLineSheet kind = profile_.LineSheet;
    itemTitle_->Text = rep.MonthText;
    const int in = sheets_.asInteger(QStringLiteral("S"));
    const TKirokuInput& input = inputs_.at(in);
    if (kind == TLineSheet::Book) {
        itemSichosonName_->Text = rep.BookTitle;
        // The number passed is the last cell's index, one less than the cell count: 5 for 6 cells,
        // 9 for 10 and 15 for 16.
        SpreadTextToItems(itemSichoson_, 5, rep.SichosonNo);
        SpreadTextToItems(itemJigyosya_, 9, rep.JigyosyaNo);
        itemName_->Text = rep.Name;
        itemCap_->Text = rep.CapText;
        for (int i = 0; i < 4; ++i) {
            bookMarks_[i]->Text = rep.BookMarks[i];
            keiyaku_[i]->Text = rep.KeiyakuCells[i];
        }
        // The text is written back as well as blanked, since a sheet with ⅠＢ may follow one
        // without. It repeats the label given in buildLineHeader, so a new wording has to go into
        // both places.
        bookLabels_[0]->Text = rep.Show1B ? QStringLiteral("移動個別支援ⅠＢ") : QString();
    } else {
        SpreadTextToItems(itemJigyosya_, 15, rep.JigyosyaNo16);
        itemName_->Text = input.RiyousyaName;
        if (kind == TLineSheet::HomeFirst) {
            itemSichosonName_->Text = rep.SichosonName;
            SpreadTextToItems(itemSichoson_, 5, rep.SichosonNo);
            itemJidou_->Text = input.JidouName;
            itemHouKubun_->Text = rep.HouKubun;
            keiyaku_[0]->Text = rep.HukusiCode;
            // The offsets 1 and 5 follow the order in which buildLineHeader added the boxes, with
            // the welfare-office code in front.
            for (int i = 0; i < 4; ++i)
                keiyaku_[1 + i]->Text = rep.FirstAmounts[i];
            for (int i = 0; i < 5; ++i)
                keiyaku_[5 + i]->Text = rep.KeiyakuCells[i];
        } else {
            // The child's name below the recipient's.
            itemName_->Text = input.JidouName.isEmpty() ? input.RiyousyaName : input.RiyousyaName + kBr + input.JidouName;
            itemCap_->Text = rep.CapText;
            if (kind == TLineSheet::Home0604) {
                keiyaku_[0]->Text = rep.KeiyakuCells[0];
                keiyaku_[1]->Text = rep.KeiyakuCells[1];
                // The third box is for daily-life support, which is cell 4 of KeiyakuCells, as in
                // the first-revision header where 居宅日常 is the fifth amount. The indexes therefore
                // do not run on from 0 and 1.
                keiyaku_[2]->Text = rep.KeiyakuCells[4];
                keiyaku_[3]->Text.clear();
            } else {
                keiyaku_[0]->Text = rep.KeiyakuCells[0];
                keiyaku_[1]->Text = rep.KeiyakuCells[1];
            }
        }
    }
    SpreadTextToItems(itemJukyuNo_, 9, rep.JukyuNo);
    itemJigyosyaName_->Text = rep.JigyosyaName;

    // Each row is emptied before it is filled. If a sheet with 4 rows follows one with 10, rows 5
    // to 10 would otherwise print the old lines again.
    for (int r = 0; r < int(lineRows_.size()); ++r) {
        LineRowItems& items = lineRows_[r];
        for (TLRItem* it : items.cells)
            if (it)
                it->Text.clear();
        SpreadTextToItems(items.code, 5, QString());
        for (TLRShape* m : items.marks)
            if (m)
                m->Visible = false;
        // The check stands after the clearing, so unused rows come out blank. Stored rows beyond
        // the grid's count are not printed, so a sheet should hold no more than profile_.Rows of
        // them.
        if (r >= int(sh.Rows.size()))
            continue;
        const TKirokuRow& row = sh.Rows[r];
        for (size_t c = 0; c < lineCols_.size(); ++c) {
            TLRItem* it = items.cells[c];
            // For the code column it is null, so that case must write through items.code instead.
            // A new LineField needs its own case here, or its column stays empty.
            switch (lineCols_[c].field) {
            case LineField::Day: it->Text = row.Day; break;
            case LineField::Week: it->Text = row.Week; break;
            case LineField::Naiyo: it->Text = row.Naiyo; break;
            case LineField::Code: SpreadTextToItems(items.code, 5, row.Code); break;
            case LineField::PlanStart: it->Text = row.PlanStart; break;
            case LineField::PlanEnd: it->Text = row.PlanEnd; break;
            case LineField::PlanHours: it->Text = row.PlanHours; break;
            case LineField::Start: it->Text = row.Start; break;
            case LineField::End: it->Text = row.End; break;
            case LineField::Hours: it->Text = row.Hours; break;
            case LineField::Helper: it->Text = row.Helper; break;
            case LineField::Hutan: it->Text = row.Hutan; break;
            case LineField::Huyou: it->Text = row.Huyou; break;
            case LineField::Ikou: it->Text = row.Ikou; break;
            case LineField::HelperName: it->Text = row.HelperName; break;
            case LineField::HutanMark:
            case LineField::HuyouMark:
            case LineField::Blank: break;
            }
        }
        // The marks are set on the first-revision sheets, the only kind with mark columns. The
        // null tests let the other kinds pass through the same code.
        if (items.marks[0])
            items.marks[0]->Visible = row.HutanOver;
        if (items.marks[1])
            items.marks[1]->Visible = row.HuyouOver;
    }
    for (size_t t = 0; t < lineTotals_.size(); ++t) {
        // The report must supply a totals row for each one built: 1 for the first-revision sheet,
        // 5 for Home0604, 3 for Outing and 4 for Book.
        const TKirokuTotalsRow& tot = sh.Totals.at(t);
        lineTotalLabels_[t]->Text = tot.Label;
        for (TLRItem* v : lineTotals_[t]) {
            if (!v)
                continue;
            const QChar k = v->Name.isEmpty() ? QChar() : v->Name.at(0);
            // Hours come from the totals row itself, while the three money sums belong to the
            // sheet as a whole. That is why u, g and i each occur in a single row of a layout.
            v->Text = k == QLatin1Char('p') ? tot.Plan
                      : k == QLatin1Char('h') ? tot.Provided
                      : k == QLatin1Char('u') ? sh.HutanSum
                      : k == QLatin1Char('g') ? sh.HuyouSum
                      : k == QLatin1Char('i') ? sh.IkouSum
                                              : QString();
        }
    }
    // The maximum is the sheet count of this recipient's report, not of all records in sheets_, so
    // the numbering is per report.
    itemPageMax_->Text = QString::number(rep.SheetCount);
    itemPageNo_->Text = QString::number(sh.SheetNo);
}
