/*
 * Lays out and fills a breakdown dialog in one of two shapes: a narrow one with a single value
 * panel per row, or a three-column table. The layout constructor builds the labels and collects
 * each row's in Rows; Fill later writes texts by row index, so Rows must stay in the same order as
 * the rows of the breakdown passed in. The constructors that take just an owner also put the
 * dialog in the global of its class, and the destructors take it out. Fill has to come before
 * ShowSyogu, which blocks until the dialog is closed.
 */
#include "Form_ServiceJisseki_Syogu.h"

#include "StyledControls.h"

#include <QLabel>

using namespace nb::records;

TFormServiceJisseki_Syogu* FormServiceJisseki_Syogu = nullptr;
TFormServiceJisseki_Syogu_H2404* FormServiceJisseki_Syogu_H2404 = nullptr;
TFormServiceJisseki_Syogu_R0110* FormServiceJisseki_Syogu_R0110 = nullptr;
TFormServiceJisseki_Syogu_R0410* FormServiceJisseki_Syogu_R0410 = nullptr;

namespace {

// Geometry is absolute with no layout manager, so callers work out adjoining rectangles
// themselves; the parent frees the label.
QLabel* cell(QWidget* parent, const QString& name, const QString& text, const QRect& r, bool title)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(title ? QFrame::Raised : QFrame::Sunken);
    l->setAlignment(title ? Qt::AlignCenter : (Qt::AlignVCenter | Qt::AlignRight));
    l->setStyleSheet(title ? QStringLiteral("background:#c0c0c0;") : QStringLiteral("background:white;padding-right:4px;"));
    return l;
}

// Panel names of the table rows, as the record form addresses them.
const char* const RowNames[2][3][4] = {
    {{"PanelSyoguTitle", "PnlSyoguKaizenKubun", "PnlSyoguKaizenKoufuritu", "PnlSyoguKaizenTani"},
     {"PanelTokuteiTitle", "PnlTokuteiSyoguKaizenKubun", "PnlTokuteiSyoguKaizenKoufuRitu", "PnlTokute1SyoguKaizenTani"},
     {"PanelTokubetuTitle", "PnlSyoguTokubetuKaizenKubun", "PnlSyoguTokubetuKaizenKoufuritu", "PnlSyoguTokubetuKaizenTani"}},
    {{"PanelSyoguTitle", "PnlSyoguKaizenKubun", "PnlSyoguKaizenKoufuritu", "PnlSyoguKaizenTani"},
     {"PanelTokuteiTitle", "PnlTokuteiSyoguKaizenKubun", "PnlTokuteiSyoguKaizenKoufuRitu", "PnlTokute1SyoguKaizenTani"},
     {"PanelBaseupTitle", "PnlBaseUpKubun", "PnlBaseUpKoufuritu", "PnlBaseUpTani"}},
};

} // namespace

// Works downwards with y, the top of the next free strip, so an added row moves the button and the
// bottom edge by itself. The table layouts end at 56 + 26 + 3 * 30 = 172, a window of 470 by 236;
// the yen layout ends at 56 + 30 + 30 + 44 = 160, a window of 330 by 224. Sets no global, which is
// left to the constructors that delegate here.
TFormServiceJisseki_Syogu::TFormServiceJisseki_Syogu(TSyoguLayout layout, QWidget* owner)
    : QDialog(owner), layout_(layout)
{
    setWindowTitle(QStringLiteral("処遇改善"));
    // With this attribute Qt's exec() deletes the dialog before returning, so no pointer to it may
    // be used after ShowSyogu.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QDialog{background:white;}"));
    const bool yen = layout == TSyoguLayout::H2110;
    const bool table = layout != TSyoguLayout::H2404 && !yen;
    const int w = table ? 470 : 330;
    PnlKingakuTitle = cell(this, QStringLiteral("PanelKingakuTitle"), table ? QStringLiteral("請求単位数") : QStringLiteral("請求金額"),
                           QRect(12, 12, 110, 30), true);
    PnlKingaku = cell(this, QStringLiteral("PnlKingaku"), table || yen ? QString() : QStringLiteral("1,000 円"),
                      QRect(122, 12, 120, 30), false);
    int y = 56;
    if (!table) {
        // Title and value panel per row; the 2012-04 dialog keeps its design texts until filled.
        struct Single { const char* title; const char* panel; QString caption; QString design; int h; };
        std::vector<Single> singles;
        if (yen)
            singles.push_back({"PanelSouhiyouTitle", "PnlSouhiyou", QStringLiteral("総費用"), QString(), 30});
        singles.push_back({"PanelKoufurituTitle", "PnlKoufuritu", QStringLiteral("交付率"), yen ? QString() : QStringLiteral("99.99%"), 30});
        singles.push_back({"PanelCareerTitle", "PnlCareerKbn", QStringLiteral("キャリア区分\n(減算)"), QString(), 44});
        for (const Single& r : singles) {
            // The single value panel is stored as Kubun; Rate and Units stay null, which Fill has
            // to check for.
            Row row{cell(this, QString::fromLatin1(r.title), r.caption, QRect(12, y, 110, r.h), true),
                    cell(this, QString::fromLatin1(r.panel), r.design, QRect(122, y, 190, r.h), false), nullptr, nullptr};
            Rows.push_back(row);
            y += r.h;
        }
    } else {
        cell(this, QStringLiteral("PanelKubunTitle"), QStringLiteral("区分"), QRect(142, y, 150, 26), true);
        cell(this, QStringLiteral("PanelRateTitle"), QStringLiteral("交付率"), QRect(292, y, 80, 26), true);
        cell(this, QStringLiteral("PanelTaniTitle"), QStringLiteral("単位数"), QRect(372, y, 86, 26), true);
        y += 26;
        // The two name sets differ just in the third row, so the same index also picks that row's
        // caption.
        const int set = layout == TSyoguLayout::R0410 ? 1 : 0;
        const QString titles[3] = {QStringLiteral("処遇改善加算"), QStringLiteral("特定処遇改善"),
                                   set ? QStringLiteral("ベースアップ等") : QStringLiteral("処遇改善特別加算")};
        for (int r = 0; r < 3; ++r) {
            // The columns adjoin: 12 + 130 = 142, 142 + 150 = 292, 292 + 80 = 372, and 372 + 86 =
            // 458 leaves a margin of 12.
            Row row{cell(this, QString::fromLatin1(RowNames[set][r][0]), titles[r], QRect(12, y, 130, 30), true),
                    cell(this, QString::fromLatin1(RowNames[set][r][1]), QString(), QRect(142, y, 150, 30), false),
                    cell(this, QString::fromLatin1(RowNames[set][r][2]), QString(), QRect(292, y, 80, 30), false),
                    cell(this, QString::fromLatin1(RowNames[set][r][3]), QString(), QRect(372, y, 86, 30), false)};
            row.Kubun->setAlignment(Qt::AlignCenter);
            Rows.push_back(row);
            y += 30;
        }
    }
    BitBtnClose = new TStyledButton(QStringLiteral("閉じる"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setGeometry(w - 116, y + 12, 104, 40);
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormServiceJisseki_Syogu::BitBtnCloseClick);
    setFixedSize(w, y + 64);
}

// Stops at the shorter of the two row lists: rows the breakdown lacks keep their earlier text and
// visibility, and surplus breakdown rows are ignored.
void TFormServiceJisseki_Syogu::Fill(const TSyoguBreakdown& b)
{
    PnlKingaku->setText(b.Kingaku);
    for (std::size_t r = 0; r < Rows.size() && r < b.Rows.size(); ++r) {
        const TSyoguRow& v = b.Rows[r];
        Row& row = Rows[r];
        row.Kubun->setText(v.Kubun);
        if (row.Rate)
            row.Rate->setText(v.Rate);
        if (row.Units)
            row.Units->setText(v.Units);
        // Positions are fixed, so a hidden row leaves a blank gap instead of pulling up the rows
        // below.
        for (QLabel* l : {row.Title, row.Kubun, row.Rate, row.Units})
            if (l)
                l->setVisible(v.Visible);
    }
}

TFormServiceJisseki_Syogu::TFormServiceJisseki_Syogu(QWidget* owner)
    : TFormServiceJisseki_Syogu(TSyoguLayout::H2110, owner)
{
    FormServiceJisseki_Syogu = this;
}

// Runs for the derived classes too; the comparison keeps their destruction from emptying this
// global while it points at another dialog.
TFormServiceJisseki_Syogu::~TFormServiceJisseki_Syogu()
{
    if (FormServiceJisseki_Syogu == this)
        FormServiceJisseki_Syogu = nullptr;
}

int TFormServiceJisseki_Syogu::ShowSyogu() { return exec(); }
// The 2 becomes the return value of ShowSyogu; Escape goes through reject() and gives 0 instead.
void TFormServiceJisseki_Syogu::BitBtnCloseClick() { done(2); }

TFormServiceJisseki_Syogu_H2404::TFormServiceJisseki_Syogu_H2404(QWidget* owner)
    : TFormServiceJisseki_Syogu(TSyoguLayout::H2404, owner) { FormServiceJisseki_Syogu_H2404 = this; }
TFormServiceJisseki_Syogu_H2404::~TFormServiceJisseki_Syogu_H2404()
{ if (FormServiceJisseki_Syogu_H2404 == this) FormServiceJisseki_Syogu_H2404 = nullptr; }
TFormServiceJisseki_Syogu_R0110::TFormServiceJisseki_Syogu_R0110(QWidget* owner)
    : TFormServiceJisseki_Syogu(TSyoguLayout::R0110, owner) { FormServiceJisseki_Syogu_R0110 = this; }
TFormServiceJisseki_Syogu_R0110::~TFormServiceJisseki_Syogu_R0110()
{ if (FormServiceJisseki_Syogu_R0110 == this) FormServiceJisseki_Syogu_R0110 = nullptr; }
TFormServiceJisseki_Syogu_R0410::TFormServiceJisseki_Syogu_R0410(QWidget* owner)
    : TFormServiceJisseki_Syogu(TSyoguLayout::R0410, owner) { FormServiceJisseki_Syogu_R0410 = this; }
TFormServiceJisseki_Syogu_R0410::~TFormServiceJisseki_Syogu_R0410()
{ if (FormServiceJisseki_Syogu_R0410 == this) FormServiceJisseki_Syogu_R0410 = nullptr; }
