/*
 * Builds and previews the service contract report for one submission date. The constructor lays
 * out fixed panels and two one-column grids; PreviewKeiyaku then fills the date line, reads the
 * matching contracts into rows_ and starts the preview. source_ stands for a data set with one
 * record per printed page: its callback rebuilds pages_, whose entries are indices into rows_, and
 * it moves on after a page is printed. The before-print handlers find the current page through
 * source_ and write its texts into the same named items each time, so rows_ must not change during
 * a layout run.
 */
#include "Rep_ServiceKeiyaku2.h"

#include "DataModule1.h"
#include "UnitKeiyakuRead.h"
#include "my_year.h"
#include "UnitShare.h"
#include "platform/win/MessageBox.h"

#include <QPainter>

using namespace nb::report;
using namespace nb::billing;

TRepServiceKeiyaku2* RepServiceKeiyaku2 = nullptr;
TRepServiceKeiyaku2_H1810* RepServiceKeiyaku2_H1810 = nullptr;

namespace {
constexpr double kW = 722;       // the page inside the margins
constexpr double kCell = 24;     // one-character cells
constexpr double kLabel = 110;
constexpr double kRowH = 40;     // a contract or termination line
// Contract columns: number, code over name, amount (number, unit), provided (number, unit),
// start, end, reason.
constexpr double kColNo = 56, kColSvs = 170, kColNum = 54, kColUnit = 36, kColDate = 70;
// Six code characters share the 170 wide service column, about 28.3 each, so their boxes end flush
// with the name box printed below them.
constexpr double kCodeCell = kColSvs / 6;

// Centres by default and draws a single line around the item, while plain leaves the lines alone
// and aligns left. Both return the item so that the caller can adjust it further, for example with
// WordWrap or bold.
TLRItem* framed(TLRPanel* p, const QString& name, QRectF r, const QString& text = QString(), double pt = 9,
                HAlign a = HAlign::Center)
{
    auto* it = p->addItem(name, r, text);
    it->setLines(lsSingle);
    it->Font.pointSize = pt;
    it->Alignment = a;
    return it;
}
TLRItem* plain(TLRPanel* p, const QString& name, QRectF r, const QString& text = QString(), double pt = 9,
               HAlign a = HAlign::Left)
{
    auto* it = p->addItem(name, r, text);
    it->Font.pointSize = pt;
    it->Alignment = a;
    return it;
}
// Item names count from 1 while texts counts from 0: prefix "ItemJukyuNo" with i = 0 writes
// ItemJukyuNo1. The caller must pass at least count texts, and items with these names must already
// exist on the panel.
void setCells(TLRPanel* p, const QString& prefix, int count, const QString* texts)
{
    for (int i = 0; i < count; ++i)
        p->item(prefix + QString::number(i + 1))->Text = texts[i];
}
QImage triangle()
{
    QImage img(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before drawing; the area around the
    // triangle then stays transparent and the cell lines beneath remain visible.
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    const QPointF pts[3] = {QPointF(4, 0), QPointF(8, 8), QPointF(0, 8)};
    g.drawPolygon(pts, 3);
    return img;
}
} // namespace

TRepServiceKeiyaku2::TRepServiceKeiyaku2(QWidget* parent) : TRepServiceKeiyaku2(TKeiyakuRevision::First, parent) {}

// Both revisions end up here and differ only in the profile. profile_ is a reference, so
// KeiyakuProfile has to return an object that outlives the report. The page callback captures this
// and reads rows_ when it is called, not when it is created, which is why the report can be built
// before any contract has been read.
TRepServiceKeiyaku2::TRepServiceKeiyaku2(TKeiyakuRevision revision, QWidget* parent)
    : TBaseLRep(QStringLiteral("サービス契約報告書"), parent), profile_(KeiyakuProfile(revision)),
      source_(std::make_unique<TPlanRowSource>([this] {
          pages_ = KeiyakuPages(rows_); // every layout run starts with no row printed
          return int(pages_.size());
      }))
{
    NoPrintMessage = true;
    PaginateFirst = false;
    buildLayout();
    // Must follow buildLayout: SetHeaderTexts finds its items by name and skips a name that does
    // not exist yet, which would leave the headings blank.
    SetHeaderTexts();
    dsMast.DataSet = source_.get();
    // One record is one page, so the step to the next record comes after the page is printed.
    // Stepping earlier would make the handlers fill the rest of the page from the following one.
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_->next(); };
}

TRepServiceKeiyaku2::~TRepServiceKeiyaku2()
{
    FormClose();
    // dsMast is not a member of this class and may outlive source_, so it is detached before
    // source_ is destroyed with the other members.
    dsMast.DataSet = nullptr;
    // The global is cleared only if it refers to this instance; another open report keeps its
    // pointer.
    if (RepServiceKeiyaku2 == this)
        RepServiceKeiyaku2 = nullptr;
}

TRepServiceKeiyaku2_H1810::TRepServiceKeiyaku2_H1810(QWidget* parent)
    : TRepServiceKeiyaku2(TKeiyakuRevision::H1810, parent)
{
}

// Clears just the pointer of this revision. Closing the form and detaching the data set follow in
// the base destructor, which runs next.
TRepServiceKeiyaku2_H1810::~TRepServiceKeiyaku2_H1810()
{
    if (RepServiceKeiyaku2_H1810 == this)
        RepServiceKeiyaku2_H1810 = nullptr;
}

// Adds the panels from top to bottom. Their order matters beyond the looks: L40BeforePrint and
// L2BeforePrint fetch their panels by position, 2 and 4 in the sequence L4, L5, L40, L3, L2. A
// panel inserted among these shifts the positions and has to be matched there. Items are otherwise
// found by name, so a renamed item must be renamed in the handlers too.
void TRepServiceKeiyaku2::buildLayout()
{
    // Title block.
    auto* l4 = LightRep1.addLayoutPanel(QStringLiteral("L4"), 52);
    plain(l4, QStringLiteral("ItemTitle"), QRectF(0, 0, kW, 20), QString(), 11, HAlign::Center);
    auto* head = plain(l4, QStringLiteral("ItemHeading"), QRectF(0, 22, kW, 28),
                       QStringLiteral("居宅介護契約内容（居宅受給者証記載事項）報告書"), 15, HAlign::Center);
    head->Font.bold = true;
    l4->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { L4BeforePrint(); };

    // Date line, the claim category on the left.
    auto* l5 = LightRep1.addLayoutPanel(QStringLiteral("L5"), 26);
    framed(l5, QStringLiteral("ItemSeikyuKubun"), QRectF(0, 0, 70, 22), QStringLiteral("請求区分"));
    framed(l5, QStringLiteral("ItemHouKubun"), QRectF(70, 0, 30, 22));
    double x = kW - 330;
    // Places the next piece of the date line at x and moves x on by its width, so the calls below
    // must stay in reading order. The widths add up to 80 + 40 + 9 * 20 = 300, which runs from 392
    // to 692.
    auto d = [&](const char* name, double w, const QString& text, bool box) {
        auto* it = box ? framed(l5, QString::fromLatin1(name), QRectF(x, 0, w, 22), text, 10)
                       : plain(l5, QString::fromLatin1(name), QRectF(x, 0, w, 22), text, 10, HAlign::Center);
        x += w;
        return it;
    };
    d("ItemHoukokuYmd", 80, QStringLiteral("報告年月日"), false);
    d("ItemGGG", 40, QString(), false);
    d("ItemE1", 20, QString(), true);
    d("ItemE2", 20, QString(), true);
    d("ItemNen", 20, QStringLiteral("年"), false);
    d("ItemM1", 20, QString(), true);
    d("ItemM2", 20, QString(), true);
    d("ItemTuki", 20, QStringLiteral("月"), false);
    d("ItemD1", 20, QString(), true);
    d("ItemD2", 20, QString(), true);
    d("ItemNichi", 20, QStringLiteral("日"), false);
    // The claim category comes from the page's head row and is written anew for each page; without
    // a current page the box is emptied.
    l5->OnBeforePrint = [this](TLRPanel& p, PrintStatus&) {
        const TSolutionInfo* r = headRow();
        p.item(QStringLiteral("ItemHouKubun"))->Text = r ? QString::number(r->HouKubun) : QString();
    };

    // Addressee block.
    auto* l40 = LightRep1.addLayoutPanel(QStringLiteral("L40"), 116);
    l40->SpaceBefore = 6;
    framed(l40, QStringLiteral("Item1_1"), QRectF(0, 0, kLabel, 36), QString(), 8);
    framed(l40, QStringLiteral("ItemSichoSonName"), QRectF(kLabel, 0, 220, 36), QString(), 10, HAlign::Left);
    framed(l40, QStringLiteral("Item1_2"), QRectF(kLabel + 220, 0, 120, 36), QString(), 8);
    // The top row fills the page width exactly: six cells from 450 reach 594, the label takes 100
    // up to 694, and the last box is the remaining 28 of 722.
    for (int i = 0; i < 6; ++i)
        framed(l40, QStringLiteral("ItemSichoSonNo_%1").arg(i + 1), QRectF(kLabel + 340 + i * kCell, 0, kCell, 36), QString(), 11);
    framed(l40, QStringLiteral("ItemHukusiLabel"), QRectF(kLabel + 340 + 6 * kCell, 0, 100, 36),
           QStringLiteral("福祉事務所コード"), 8)->WordWrap = true;
    framed(l40, QStringLiteral("ItemHukusiJimusyo"), QRectF(kW - 28, 0, 28, 36), QString(), 11);
    framed(l40, QStringLiteral("ItemJigyosyaNoLabel"), QRectF(0, 36, kLabel, 28), QStringLiteral("事業者番号"));
    for (int i = 0; i < 16; ++i)
        framed(l40, QStringLiteral("ItemJigyosya%1").arg(i + 1), QRectF(kLabel + i * kCell, 36, kCell, 28), QString(), 11);
    framed(l40, QStringLiteral("Item1_4"), QRectF(0, 64, kLabel, 52), QString(), 8);
    framed(l40, QStringLiteral("ItemJigyosya"), QRectF(kLabel, 64, kW - kLabel, 52), QString(), 11, HAlign::Left);
    // The mark straddles the border between the 14th and 15th office cell: that border is at 110 +
    // 14 * 24 = 446, so an 8 wide image starts at 442. Its base sits on the lower edge of the
    // cells at 64. For a profile without the mark LRImage1 stays null, so users of it must test
    // for that.
    if (profile_.TriangleMark)
        LRImage1 = l40->addImage(QStringLiteral("LRImage1"), QRectF(kLabel + 14 * kCell - 4, 64 - 8, 8, 8), triangle());
    l40->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { L40BeforePrint(); };

    auto* l3 = LightRep1.addLayoutPanel(QStringLiteral("L3"), 40);
    plain(l3, QStringLiteral("ItemTaisyo"), QRectF(0, 4, 100, 16), QStringLiteral("報告対象者"), 10);
    plain(l3, QStringLiteral("ItemMessage"), QRectF(0, 22, kW, 16),
          QStringLiteral("下記のとおり当事業者との契約内容（居宅受給者証記載事項）について報告します。"), 10);

    // Recipient block.
    auto* l2 = LightRep1.addLayoutPanel(QStringLiteral("L2"), 64);
    framed(l2, QStringLiteral("ItemJukyuLabel"), QRectF(0, 0, kLabel, 28), QStringLiteral("居宅受給者証番号"), 8);
    for (int i = 0; i < 10; ++i)
        framed(l2, QStringLiteral("ItemJukyuNo%1").arg(i + 1), QRectF(kLabel + i * kCell, 0, kCell, 28), QString(), 11);
    framed(l2, QStringLiteral("Item2_2"), QRectF(0, 28, kLabel, 36), QString(), 8);
    framed(l2, QStringLiteral("ItemName"), QRectF(kLabel, 28, 250, 36), QString(), 11, HAlign::Left);
    framed(l2, QStringLiteral("Item2_3"), QRectF(kLabel + 250, 28, kLabel, 36), QString(), 8);
    framed(l2, QStringLiteral("ItemJidoName"), QRectF(2 * kLabel + 250, 28, kW - 2 * kLabel - 250, 36), QString(), 11,
           HAlign::Left);
    l2->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { L2BeforePrint(); };

    // Contract headings.
    auto* l6 = LightRep1.addLayoutPanel(QStringLiteral("L6"), 76);
    l6->SpaceBefore = 6;
    plain(l6, QStringLiteral("ItemKeiyakuCaption"), QRectF(0, 0, kW, 20), QStringLiteral("契約締結又は契約内容変更による契約支給量の報告"), 10);
    x = 0;
    // Adds a heading box at x and advances x by its width. It shares x with the code around it, so
    // a box that belongs below another one needs x set back first.
    auto col = [&](TLRPanel* p, const QString& name, double w, double top, double h, const QString& text = QString()) {
        auto* it = framed(p, name, QRectF(x, top, w, h), text, 7.5);
        it->WordWrap = true;
        x += w;
        return it;
    };
    col(l6, QStringLiteral("Item3_1"), kColNo, 20, 56);
    // The service column holds two stacked boxes, code above name. The start, 56, is remembered
    // and restored so that the second box lands under the first and x ends at 226 once, not twice
    // advanced.
    const double svsX = x;
    col(l6, QStringLiteral("Item3_3"), kColSvs, 20, 28);
    x = svsX;
    col(l6, QStringLiteral("Item3_2"), kColSvs, 48, 28);
    // The same rewind serves the amount columns: the caption spans 54 + 36 = 90, then x returns to
    // 226 for the number and unit boxes beneath it.
    const double amountX = x;
    col(l6, QStringLiteral("ItemSikyuCaption"), kColNum + kColUnit, 20, 36, QStringLiteral("契約支給量"));
    x = amountX;
    col(l6, QStringLiteral("ItemSikyuSu"), kColNum, 56, 20, QStringLiteral("数量"));
    col(l6, QStringLiteral("ItemSikyuTani"), kColUnit, 56, 20, QStringLiteral("単位"));
    const double usedX = x;
    col(l6, QStringLiteral("Item3_4"), kColNum + kColUnit, 20, 36);
    x = usedX;
    col(l6, QStringLiteral("ItemUsedSu3"), kColNum, 56, 20, QStringLiteral("数量"));
    col(l6, QStringLiteral("ItemUsedTani3"), kColUnit, 56, 20, QStringLiteral("単位"));
    col(l6, QStringLiteral("Item3_5"), kColDate, 20, 56);
    col(l6, QStringLiteral("Item3_6"), kColDate, 20, 56);
    // The reason column takes what is left: the columns before it end at 546, which leaves 176 of
    // 722.
    col(l6, QStringLiteral("ItemRiyuuCaption3"), kW - x, 20, 56, QStringLiteral("契約報告理由"));

    auto* gk = LightRep1.addGridPanel(QStringLiteral("LRGridKeiyakuPanel"), kRowH * KeiyakuContractLines,
                                      QRectF(0, 0, kW, kRowH * KeiyakuContractLines), 1, KeiyakuContractLines);
    LRGridKeiyaku = gk->Grid;
    LRGridKeiyaku->Name = QStringLiteral("LRGridKeiyaku");
    // One sub panel serves as the template for every contract line; the grid prints it once per
    // row with the texts changed in between.
    LRSubKeiyaku = LightRep1.addSubPanel(QStringLiteral("LRSubKeiyaku"), kW, kRowH);
    // Builds the line template of either grid. Names are formed from pre, as in ItemKeiyakuNo and
    // ItemKaiyakuNo, and the before-print handlers rely on that pattern. Contract lines have an
    // extra supplied amount column of 90, so their reason box starts at 546, while on termination
    // lines it starts at 456 and is 266 wide. The positions must agree with the headings in L6 and
    // L7.
    auto line = [&](TLRSubPanel* p, const QString& pre, bool contract) {
        x = 0;
        col(p, QStringLiteral("Item%1No").arg(pre), kColNo, 0, kRowH)->Font.pointSize = 9;
        for (int i = 0; i < 6; ++i)
            framed(p, QStringLiteral("Item%1SvsCode%2").arg(pre).arg(i + 1), QRectF(x + i * kCodeCell, 0, kCodeCell, 18),
                   QString(), 10);
        framed(p, QStringLiteral("Item%1SvsName").arg(pre), QRectF(x, 18, kColSvs, kRowH - 18), QString(), 8, HAlign::Left);
        x += kColSvs;
        if (contract) {
            framed(p, QStringLiteral("Item%1SikyuSu").arg(pre), QRectF(x, 0, kColNum, kRowH), QString(), 9, HAlign::Right);
            framed(p, QStringLiteral("Item%1SikyuTani").arg(pre), QRectF(x + kColNum, 0, kColUnit, kRowH), QString(), 8);
            x += kColNum + kColUnit;
        }
        framed(p, QStringLiteral("Item%1UsedSu").arg(pre), QRectF(x, 0, kColNum, kRowH), QString(), 9, HAlign::Right);
        framed(p, QStringLiteral("Item%1UsedTani").arg(pre), QRectF(x + kColNum, 0, kColUnit, kRowH), QString(), 8);
        x += kColNum + kColUnit;
        framed(p, QStringLiteral("Item%1StartDate").arg(pre), QRectF(x, 0, kColDate, kRowH), QString(), 9);
        framed(p, QStringLiteral("Item%1EndDate").arg(pre), QRectF(x + kColDate, 0, kColDate, kRowH), QString(), 9);
        x += 2 * kColDate;
        // This item gives only the frame of the reason column; the check boxes and their captions
        // are separate items placed on top of it.
        framed(p, QStringLiteral("Item%1Reason").arg(pre), QRectF(x, 0, kW - x, kRowH))->DrawText = false;
        // The numbers in the item names are the reason ids the handlers compare with: 1 and 3 on
        // contract lines, 2 and 4 on termination lines.
        const QString first = contract ? QStringLiteral("1") : QStringLiteral("2");
        const QString second = contract ? QStringLiteral("3") : QStringLiteral("4");
        plain(p, QStringLiteral("Item%1Riyuu%2").arg(pre, first), QRectF(x + 4, 2, 14, 16), QString(), 10);
        plain(p, QStringLiteral("Item%1Riyuu%2").arg(pre, second), QRectF(x + 4, 20, 14, 18), QString(), 10);
        plain(p, QStringLiteral("Item%1RiyuuText%2").arg(pre, first), QRectF(x + 20, 2, kW - x - 22, 16),
              contract ? QStringLiteral("１新規契約") : QStringLiteral("２契約変更（前回契約の終了）"), 8);
        // The lower caption on contract lines is created empty under the name Item5_1, for which
        // SetHeaderTexts holds a two-line text; termination lines get theirs here.
        auto* t = plain(p, contract ? QStringLiteral("Item5_1") : QStringLiteral("ItemKaiyakuRiyuuText4"),
                        QRectF(x + 20, 20, kW - x - 22, 18), contract ? QString() : QStringLiteral("４契約終了"), 7.5);
        t->WordWrap = true;
    };
    line(LRSubKeiyaku, QStringLiteral("Keiyaku"), true);
    // The template is filled for the requested row before it is handed back, since the grid prints
    // whatever texts it holds at that moment. The column argument is ignored because the grid has
    // a single column.
    LRGridKeiyaku->OnPrintPanel = [this](TLRGrid&, int, int row) {
        LRSubKeiyakuBeforePrint(row);
        return LRSubKeiyaku;
    };

    auto* l7 = LightRep1.addLayoutPanel(QStringLiteral("L7"), 92);
    plain(l7, QStringLiteral("ItemNote"), QRectF(0, 2, kW, 16), QStringLiteral("※　契約時に契約終了日が決定している場合のみ記載する。"), 8);
    plain(l7, QStringLiteral("ItemKaiyakuCaption"), QRectF(0, 18, kW, 18), QStringLiteral("既契約の契約支給量によるサービス提供を終了した場合"), 10);
    // Repeats the heading scheme of L6 without the supplied amount columns, so the provided amount
    // follows the service column directly at 226 and the reason column widens to 266.
    x = 0;
    col(l7, QStringLiteral("Item4_1"), kColNo, 36, 56);
    const double svs4 = x;
    col(l7, QStringLiteral("Item4_3"), kColSvs, 36, 28);
    x = svs4;
    col(l7, QStringLiteral("Item4_2"), kColSvs, 64, 28);
    const double used4 = x;
    col(l7, QStringLiteral("Item4_4"), kColNum + kColUnit, 36, 36);
    x = used4;
    col(l7, QStringLiteral("ItemUsedSu4"), kColNum, 72, 20, QStringLiteral("数量"));
    col(l7, QStringLiteral("ItemUsedTani4"), kColUnit, 72, 20, QStringLiteral("単位"));
    col(l7, QStringLiteral("Item4_5"), kColDate, 36, 56);
    col(l7, QStringLiteral("Item4_6"), kColDate, 36, 56);
    col(l7, QStringLiteral("Item4_7"), kW - x, 36, 56);

    auto* gt = LightRep1.addGridPanel(QStringLiteral("LRGridKaiyakuPanel"), kRowH * KeiyakuTerminationLines,
                                      QRectF(0, 0, kW, kRowH * KeiyakuTerminationLines), 1, KeiyakuTerminationLines);
    LRGridKaiyaku = gt->Grid;
    LRGridKaiyaku->Name = QStringLiteral("LRGridKaiyaku");
    LRSubKaiyaku = LightRep1.addSubPanel(QStringLiteral("LRSubKaiyaku"), kW, kRowH);
    line(LRSubKaiyaku, QStringLiteral("Kaiyaku"), false);
    LRGridKaiyaku->OnPrintPanel = [this](TLRGrid&, int, int row) {
        LRSubKaiyakuBeforePrint(row);
        return LRSubKaiyaku;
    };

    auto* end = LightRep1.addLayoutPanel(QStringLiteral("LEnd"), 8);
    end->SpaceBefore = 2;
    // Only the top edge of this item is drawn, as a double line that closes the form across the
    // full width.
    auto* dl = end->addItem(QStringLiteral("ItemClosingLine"), QRectF(0, 0, kW, 4));
    dl->LineTop = lsDouble;
}

// Fills the headings that need several lines. Some captions appear twice, once for the contract
// table (Item3_...) and once for the termination table (Item4_...), so a change of wording usually
// concerns both entries. The texts are plain char literals and are decoded as UTF-8.
void TRepServiceKeiyaku2::SetHeaderTexts()
{
    const struct { const char* item; const char* text; } texts[] = {
        {"Item1_1", "市町村名または\n\r福祉事務所名"},
        {"Item1_2", "市町村番号または\n\r福祉事務所番号"},
        {"Item1_4", "事業所及\n\rその事業所名称\n\r代　表　者"},
        {"Item2_2", "支給決定障害者\n\r（保護者）氏名"},
        {"Item2_3", "支給決定に係る\n\r児　童　氏　名"},
        {"Item3_1", "受給者証の\n\r事業者記入欄番号"},
        {"Item4_1", "受給者証の\n\r事業者記入欄番号"},
        {"Item3_2", "サービス内容\n\r（統合サービスコード名称略称）"},
        {"Item4_2", "サービス内容\n\r（統合サービスコード名称略称）"},
        {"Item3_3", "決定用－居宅生活支援費\n\rサービスコード"},
        {"Item4_3", "決定用－居宅生活支援費\n\rサービスコード"},
        {"Item3_4", "提供終了月中の\n\r終了日までの\n\r既提供量（※）"},
        {"Item4_4", "提供終了月中の\n\r終了日までの\n\r既提供量（※）"},
        {"Item3_5", "契約開始\n\r年月日"},
        {"Item4_5", "契約開始\n\r年月日"},
        {"Item3_6", "契約終了\n\r年月日\n\r（※）"},
        {"Item4_6", "契約終了\n\r年月日\n\r（※）"},
        {"Item4_7", "既契約の契約支給量での\n\rサービス提供を終了する理由"},
        {"Item5_1", "３契約変更\n\r（今回新規契約）"},
    };
    for (const auto& t : texts) {
        TLRItem* it = LightRep1.findItem(QString::fromLatin1(t.item));
        if (it)
            it->Text = QString::fromUtf8(t.text);
    }
}

// Can be called again on the same report: the date line and rows_ are replaced by each call.
// Nothing is previewed when the filter matches no contract; the user sees the message and the
// caller gets false.
bool TRepServiceKeiyaku2::PreviewKeiyaku(int submissionDate, int sichosonId, int jigyosyaId, int view)
{
    rows_.clear();
    // pages_ holds indices into rows_, so the source is closed together with clearing the rows,
    // before new ones arrive.
    source_->close();
    // Date line: the era, and tens digits of 0 as blanks.
    const TEraDate era = DateToEra(submissionDate);
    // The date is taken apart as two digits each for year, month and day. With 190305 the year
    // boxes get 1 and 9, the month boxes a blank and 3, the day boxes a blank and 5.
    const int e = era.EraDate;
    // Unlike SetHeaderTexts this does not test the result of findItem, so each name used below
    // must have been created by buildLayout.
    auto set = [this](const char* item, const QString& text) { LightRep1.findItem(QString::fromLatin1(item))->Text = text; };
    set("ItemGGG", EraTable[era.Row].EraNameText());
    set("ItemE1", PadNumLeft(e / 100000, 1));
    set("ItemE2", QString::number((e % 100000) / 10000));
    set("ItemM1", PadNumLeft((e % 10000) / 1000, 1));
    set("ItemM2", QString::number((e % 1000) / 100));
    set("ItemD1", PadNumLeft((e / 10) % 10, 1));
    set("ItemD2", QString::number(e % 10));

    const TKeiyakuFilter filter{submissionDate, sichosonId, jigyosyaId, view};
    // Rows are converted for the profile's revision while they are read, so the handlers mostly
    // copy finished texts.
    for (const TKeiyakuRow& r : ReadKeiyakuRows(DM1->db(), filter, TKeiyakuOrder::Report))
        rows_.push_back(MakeSolutionInfo(r, profile_.Revision));
    if (rows_.empty()) {
        nb::win::showMessage({QStringLiteral("契約情報は存在しませんでした"), windowTitle(),
                              nb::win::MsgKind::Information, nb::win::MsgButtons::Ok, nb::win::MsgResult::Ok});
        return false;
    }
    ShowPreview();
    return true;
}

// Gives the row that supplies the heading data of the current page, or null once the source has
// run out, in which case the callers print blanks. The eof test must come first because page() is
// used as an index into pages_. The pointer refers into rows_ and is valid only until rows_
// changes.
const TSolutionInfo* TRepServiceKeiyaku2::headRow() const
{
    if (source_->eof())
        return nullptr;
    return &rows_[std::size_t(pages_[std::size_t(source_->page())].HeadRow)];
}

void TRepServiceKeiyaku2::L4BeforePrint()
{
    const TSolutionInfo* r = headRow();
    LightRep1.findItem(QStringLiteral("ItemTitle"))->Text = r ? KeiyakuTitle(profile_.Revision, r->HouKubun) : QString();
}

void TRepServiceKeiyaku2::L40BeforePrint()
{
    const TSolutionInfo* r = headRow();
    // Position 2 is L40 in the order of buildLayout.
    auto* p = static_cast<TLRPanel*>(LightRep1.panels()[2].get());
    p->item(QStringLiteral("ItemSichoSonName"))->Text = r ? r->SichosonName : QString();
    // The helper is called even without a row, with 0 as a stand-by argument, but its cells are
    // then not printed: the loop writes blanks instead.
    const auto si = KeiyakuSichosonCells(r ? r->SichosonId : 0);
    for (int i = 0; i < 6; ++i)
        p->item(QStringLiteral("ItemSichoSonNo_%1").arg(i + 1))->Text = r ? si[std::size_t(i)] : QString();
    p->item(QStringLiteral("ItemHukusiJimusyo"))->Text = r ? r->HukusiJimusyoCode : QString();
    // The office number and the second number text are spread over 16 cells in the way the
    // revision asks for; the triangle, where present, sits between the 14th and 15th of them.
    const auto office = KeiyakuOfficeCells(r ? r->JigyosyaNo1 : QString(), r ? r->JigyosyaNo2Text : QString(),
                                           profile_.Revision);
    for (int i = 0; i < 16; ++i)
        p->item(QStringLiteral("ItemJigyosya%1").arg(i + 1))->Text = r ? office[std::size_t(i)] : QString();
    p->item(QStringLiteral("ItemJigyosya"))->Text = r ? r->JigyosyaName : QString();
}

void TRepServiceKeiyaku2::L2BeforePrint()
{
    const TSolutionInfo* r = headRow();
    // Position 4 is L2 in the order of buildLayout.
    auto* p = static_cast<TLRPanel*>(LightRep1.panels()[4].get());
    const auto cells = KeiyakuJukyuCells(r ? r->JyukyusyaNo : QString());
    setCells(p, QStringLiteral("ItemJukyuNo"), 10, cells.data());
    p->item(QStringLiteral("ItemName"))->Text = r ? r->RiyousyaName : QString();
    p->item(QStringLiteral("ItemJidoName"))->Text = r ? r->JidouName : QString();
}

// Fills the shared contract template for one line of the current page. Every item is written on
// each call, also with blanks, because the template still holds the texts of the line before. line
// indexes the page's Contract entries and must stay below KeiyakuContractLines.
void TRepServiceKeiyaku2::LRSubKeiyakuBeforePrint(int line)
{
    TLRSubPanel* p = LRSubKeiyaku;
    // A negative index marks a line with no contract; it is treated like a missing page and prints
    // empty boxes.
    const int idx = source_->eof() ? -1 : pages_[std::size_t(source_->page())].Contract[std::size_t(line)];
    const TSolutionInfo* r = idx >= 0 ? &rows_[std::size_t(idx)] : nullptr;
    const QString code = r ? r->ServiceCode : QString();
    // One character goes into each box from the left: a code shorter than six leaves the last
    // boxes blank, and characters after the sixth are not printed.
    for (int i = 0; i < 6; ++i)
        p->item(QStringLiteral("ItemKeiyakuSvsCode%1").arg(i + 1))->Text = i < code.size() ? QString(code.at(i)) : QString();
    // A provided amount of "0" is left blank here together with its unit. The comparison is with
    // the text, so only exactly "0" is suppressed.
    const bool used = r && r->UsedAmount != QLatin1String("0");
    const QString unit = r ? KeiyakuUnit(profile_.Revision, r->ServiceNaiyouId, r->KeiyakuServiceId) : QString();
    p->item(QStringLiteral("ItemKeiyakuNo"))->Text = r ? r->KisaiNo : QString();
    p->item(QStringLiteral("ItemKeiyakuSvsName"))->Text = r ? r->ServiceName : QString();
    p->item(QStringLiteral("ItemKeiyakuSikyuSu"))->Text = r ? r->SupplyAmount : QString();
    p->item(QStringLiteral("ItemKeiyakuSikyuTani"))->Text = r ? unit : QString();
    p->item(QStringLiteral("ItemKeiyakuUsedSu"))->Text = used ? r->UsedAmount : QString();
    p->item(QStringLiteral("ItemKeiyakuUsedTani"))->Text = used ? unit : QString();
    p->item(QStringLiteral("ItemKeiyakuStartDate"))->Text = r ? r->StartDate : QString();
    p->item(QStringLiteral("ItemKeiyakuEndDate"))->Text = r ? r->EndDate : QString();
    // Both boxes are always printed, filled or hollow. An empty line, or a reason id other than 1
    // and 3, shows two hollow ones.
    p->item(QStringLiteral("ItemKeiyakuRiyuu1"))->Text = r && r->HenkouRiyuuId == 1 ? QStringLiteral("■") : QStringLiteral("□");
    p->item(QStringLiteral("ItemKeiyakuRiyuu3"))->Text = r && r->HenkouRiyuuId == 3 ? QStringLiteral("■") : QStringLiteral("□");
}

// Works like LRSubKeiyakuBeforePrint, but reads the page's Termination entries and has no supplied
// amount.
void TRepServiceKeiyaku2::LRSubKaiyakuBeforePrint(int line)
{
    TLRSubPanel* p = LRSubKaiyaku;
    const int idx = source_->eof() ? -1 : pages_[std::size_t(source_->page())].Termination[std::size_t(line)];
    const TSolutionInfo* r = idx >= 0 ? &rows_[std::size_t(idx)] : nullptr;
    const QString code = r ? r->ServiceCode : QString();
    for (int i = 0; i < 6; ++i)
        p->item(QStringLiteral("ItemKaiyakuSvsCode%1").arg(i + 1))->Text = i < code.size() ? QString(code.at(i)) : QString();
    p->item(QStringLiteral("ItemKaiyakuNo"))->Text = r ? r->KisaiNo : QString();
    p->item(QStringLiteral("ItemKaiyakuSvsName"))->Text = r ? r->ServiceName : QString();
    // Here an amount of "0" is printed with its unit, in contrast to the contract lines, which
    // blank it.
    p->item(QStringLiteral("ItemKaiyakuUsedSu"))->Text = r ? r->UsedAmount : QString();
    p->item(QStringLiteral("ItemKaiyakuUsedTani"))->Text =
        r ? KeiyakuUnit(profile_.Revision, r->ServiceNaiyouId, r->KeiyakuServiceId) : QString();
    p->item(QStringLiteral("ItemKaiyakuStartDate"))->Text = r ? r->StartDate : QString();
    p->item(QStringLiteral("ItemKaiyakuEndDate"))->Text = r ? r->EndDate : QString();
    // A termination line can tick reason 2 or 4; the ids 1 and 3 belong to the contract lines.
    p->item(QStringLiteral("ItemKaiyakuRiyuu2"))->Text = r && r->HenkouRiyuuId == 2 ? QStringLiteral("■") : QStringLiteral("□");
    p->item(QStringLiteral("ItemKaiyakuRiyuu4"))->Text = r && r->HenkouRiyuuId == 4 ? QStringLiteral("■") : QStringLiteral("□");
}
