/*
 * Lays out and prints a ruled list of workers on the report base: a title band, a heading band and
 * a grid whose single row panel is reused for each printed row. The constructor builds the layout
 * first, then loads the rows into an in-memory source and opens the preview. While printing, the
 * row panel's handler copies the source's current record into its items and moves the source on,
 * so the print order is the order of the loaded rows. Once the source runs out, the remaining rows
 * print with rules but no text.
 */
#include "Rep_Helper.h"

#include "DataModule1.h"
#include "platform/win/MessageBox.h"

#include <QDate>

using namespace nb::report;

TRepHelper* RepHelper = nullptr;

namespace {
const FontSpec kGothic{QStringLiteral("ＭＳ ゴシック"), 10.5};
const FontSpec kTitle{QStringLiteral("ＭＳ ゴシック"), 12};
// Serves both as the grid's row count and as the test for a page's last row, so the closing rule
// follows a change here. 21 rows of 46 take 966 of the grid's height of 967.
constexpr int kRowsPerPage = 21;
} // namespace

TRepHelper::TRepHelper(QWidget* owner, bool preview) : TBaseLRep(QStringLiteral("ヘルパー登録印刷"), owner)
{
    build();
    if (!preview) return;
    // The rows must be in the source before the preview starts, because the print handlers read
    // from it.
    LoadRows();
    ShowPreview();
}

TRepHelper::~TRepHelper()
{
    // The global may point to another instance by now, so it is cleared only when it still points
    // to this one.
    if (RepHelper == this) RepHelper = nullptr;
}

void TRepHelper::LoadRows()
{
    std::vector<nb::masters::THelperListRow> rows;
    try {
        TDM1::Work work(*DM1);
        rows = nb::masters::LoadHelperPrintRows(work.db(), &work.tr());
        work.commit();
    } catch (const std::exception& e) {
        // When the load itself throws, the vector is still empty; SetRows then opens an empty
        // source and the page prints blank ruled rows.
        nb::win::showGeneralError(e);
    }
    SetRows(rows);
}

void TRepHelper::SetRows(const std::vector<nb::masters::THelperListRow>& rows)
{
    std::vector<std::vector<QVariant>> data;
    data.reserve(rows.size());
    for (const auto& r : rows)
        data.push_back({r.Number, r.Name, r.Sex, r.PostNo, r.Addr1, r.Addr2, r.Tel1, r.Tel2});
    // Names pair with the values above by position: the third value, r.Sex, is read back as SEX. A
    // change to one list needs the same change in the other.
    sqlHelper.setData({QStringLiteral("HELPER_NUMBER"), QStringLiteral("HELPER_NAME"), QStringLiteral("SEX"),
                       QStringLiteral("POST_NUMBER"), QStringLiteral("ADDRESS1"), QStringLiteral("ADDRESS2"),
                       QStringLiteral("TEL1"), QStringLiteral("TEL2")},
                      std::move(data));
    sqlHelper.open();
    dsMast.DataSet = &sqlHelper;
}

void TRepHelper::build()
{
    LightRep1.MarginLeft = 54;
    LightRep1.MarginTop = 40;

    // Title band: the title centred, the date at its right end.
    TLRLayoutPanel* LRLayoutPanel1 = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel1"), 40);
    LRLayoutPanel1->Width = 702;
    TLRItem* title = LRLayoutPanel1->addItem(QStringLiteral("ItemTitle"), QRectF(0, 4, 702, 28), QStringLiteral("ヘルパー登録印刷"));
    title->Font = kTitle;
    title->Alignment = HAlign::Center;
    ItemDate = LRLayoutPanel1->addItem(QStringLiteral("ItemDate"), QRectF(552, 12, 150, 20));
    ItemDate->Font = kGothic;
    ItemDate->Alignment = HAlign::Right;
    // The date is set when the band prints, not when it is built, so a form left open past
    // midnight prints the new day.
    LRLayoutPanel1->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
        ItemDate->Text = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    };

    // Heading band.
    TLRLayoutPanel* head = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel2"), 24);
    head->Width = 702;
    struct Head { const char* name; const char* text; double width; };
    const Head heads[] = {{"HeadID", "", 33},          {"HeadNo", "番号", 65},   {"HeadName", "氏　　名", 129},
                          {"HeadSex", "性別", 38},     {"HeadAddr", "住　　所", 339}, {"HeadTel", "電話番号", 98}};
    // Running left edge of the headings: 0, 33, 98, 227, 265 and 604, ending at 702, the width of
    // the band.
    double x = 0;
    for (size_t i = 0; i < std::size(heads); ++i) {
        TLRItem* it = head->addItem(QLatin1String(heads[i].name), QRectF(x, 0, heads[i].width, 24), QString::fromUtf8(heads[i].text));
        it->Font = kGothic;
        it->Alignment = HAlign::Center;
        it->LineTop = lsDouble;
        it->LineBottom = lsSingle;
        it->LineLeft = i == 0 ? lsDouble : lsHalf;
        if (i + 1 == std::size(heads)) it->LineRight = lsDouble;
        x += heads[i].width;
    }

    // The row panel: two lines of 23.
    LRSubPanel1 = LightRep1.addSubPanel(QStringLiteral("LRSubPanel1"), 702, 46);
    struct Cell { const char* name; double x, y, w, h; HAlign align; };
    const Cell cells[] = {
        {"ItemID", 0, 0, 33, 46, HAlign::Left},       {"ItemNo", 33, 0, 65, 23, HAlign::Left},
        {"ItemName", 98, 0, 129, 23, HAlign::Left},   {"ItemSex", 227, 0, 39, 23, HAlign::Center},
        {"ItemPostNo", 266, 0, 65, 23, HAlign::Left}, {"ItemAddr1", 331, 0, 273, 23, HAlign::Left},
        {"ItemTel1", 604, 0, 98, 23, HAlign::Left},   {"ItemDummy1", 33, 23, 298, 23, HAlign::Left},
        {"ItemAddr2", 331, 23, 273, 23, HAlign::Left}, {"ItemTel2", 604, 23, 98, 23, HAlign::Left},
    };
    for (const Cell& c : cells) {
        TLRItem* it = LRSubPanel1->addItem(QLatin1String(c.name), QRectF(c.x, c.y, c.w, c.h));
        it->Font = kGothic;
        it->Alignment = c.align;
        // Cells draw their left and top rules and leave the right one to the neighbour. Only cells
        // that reach 702, such as 604 + 98, draw a right rule.
        it->LineLeft = c.x == 0 ? lsDouble : lsSingle;
        if (c.y == 0) it->LineTop = lsSingle;
        if (c.x + c.w >= 702) it->LineRight = lsDouble;
    }
    LRSubPanel1->OnBeforePrint = [this](TLRPanel& p, PrintStatus& status) {
        const char* const names[] = {"ItemNo", "ItemName", "ItemSex", "ItemPostNo", "ItemAddr1", "ItemTel1", "ItemAddr2", "ItemTel2"};
        // Past the last record the texts must be cleared, since the shared panel still holds those
        // of the previous row.
        if (sqlHelper.eof()) {
            for (const char* n : names) p.item(QLatin1String(n))->Text.clear();
            status = psLineOnly;
            return;
        }
        p.item(QStringLiteral("ItemNo"))->Text = sqlHelper.asString(QStringLiteral("HELPER_NUMBER"));
        p.item(QStringLiteral("ItemName"))->Text = sqlHelper.asString(QStringLiteral("HELPER_NAME"));
        p.item(QStringLiteral("ItemSex"))->Text = nb::masters::SexName(sqlHelper.asInteger(QStringLiteral("SEX")));
        p.item(QStringLiteral("ItemPostNo"))->Text = sqlHelper.asString(QStringLiteral("POST_NUMBER"));
        p.item(QStringLiteral("ItemAddr1"))->Text = sqlHelper.asString(QStringLiteral("ADDRESS1"));
        p.item(QStringLiteral("ItemTel1"))->Text = sqlHelper.asString(QStringLiteral("TEL1"));
        p.item(QStringLiteral("ItemAddr2"))->Text = sqlHelper.asString(QStringLiteral("ADDRESS2"));
        p.item(QStringLiteral("ItemTel2"))->Text = sqlHelper.asString(QStringLiteral("TEL2"));
        // Printing a row is what moves the source on; without this each row would repeat the first
        // worker.
        sqlHelper.next();
    };

    // The body: 21 rows a page; the last row of a page closes with a double line.
    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), 967, QRectF(0, 0, 702, 967), 1, kRowsPerPage);
    LRGridPanel1->Width = 702;
    LRGridPanel1->Grid->SubPanel = LRSubPanel1;
    LRGridPanel1->Grid->OnPrintPanel = [this](TLRGrid&, int, int row) {
        // Rows count from 0, so row 20 closes the page. The other rows must set lsNone, because
        // the shared panel keeps the double line from the page before.
        const LineStyle bottom = row == kRowsPerPage - 1 ? lsDouble : lsNone;
        for (const char* n : {"ItemID", "ItemDummy1", "ItemAddr2", "ItemTel2"}) LRSubPanel1->item(QLatin1String(n))->LineBottom = bottom;
        return LRSubPanel1;
    };
}
