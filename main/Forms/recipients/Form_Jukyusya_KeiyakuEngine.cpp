/*
 * Runs the contract form of a recipient for the profile it is given, which fixes the tabs, pages,
 * law columns and wording. Each page has a slot in slots_ holding its widgets, state and contract
 * rows. OpenRecipient fills the header and all pages; a page then goes from browsing into new,
 * edit or end entry and back. ApplyPageState turns the state into enabled buttons and fields and
 * locks navigation during an entry. Saving checks the entry, may ask about the decision period,
 * writes it in one transaction and reloads the page's list.
 */
#include "Form_Jukyusya_KeiyakuEngine.h"

#include "Form_Jukyusya_Keiyaku_AllEnd.h"
#include "UnitKeiyakuStore.h"
#include "UnitShare.h"
#include "UnitSupplyPeriod.h"
#include "my_year.h"

#include "main/units/recipients/UnitRiyousyaStore.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/TSaNumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace nb::contracts;
using nb::widgets::MasterController;
using nb::widgets::MasterMode;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

namespace {

TGridType Col(const QString& title, int width, int alignment)
{
    TGridType t;
    t.Title = title;
    t.Width = width;
    t.Alignment = std::uint8_t(alignment);
    return t;
}

// The hourglass and no redrawing while a recipient is opened or a row deleted, also when
// the work fails.
class BusyScope {
public:
    // The scope keeps the bare pointer until its end, so the widget has to live longer than the
    // scope.
    explicit BusyScope(QWidget* w) : w_(w)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        w_->setUpdatesEnabled(false);
    }
    ~BusyScope()
    {
        w_->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
private:
    QWidget* w_;
};

int Today() { return DateToYmd(QDate::currentDate()); }

QString SexText(int sex)
{
    return sex == 1 ? QStringLiteral("男") : sex == 2 ? QStringLiteral("女") : QStringLiteral("--");
}

// A date that EraLongDate cannot express shows dashes for both the date and the age. gap stands
// between the two; the child's label passes a full-width space, the recipient's an empty string.
QString BirthText(int ymd, const QString& gap)
{
    const auto d = EraLongDate(ymd);
    if (!d) return QStringLiteral("--年--月--日") + gap + QStringLiteral("（--歳）");
    return *d + gap + QStringLiteral("（") + QString::number(AgeAt(ymd, Today())) + QStringLiteral("歳）");
}

// A null column reads as 0, which the callers take as not set: a supply amount of 0 puts the page
// in NoSupply, and a HOU_KUBUN of 0 leaves the law label at its dashes.
int IntOf(const nb::recipients::TRiyousyaRow& row, const QString& col)
{
    const QVariant v = row.value(col);
    return v.isNull() ? 0 : v.toInt();
}

QLabel* MakeLabel(const QString& text, QWidget* parent, const QString& name = QString())
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

TSaNumEdit* MakeNum(QWidget* parent, const QString& name, int digits, int width)
{
    auto* e = new TSaNumEdit(parent);
    e->setObjectName(name);
    e->setDigits(digits);
    e->setFixedWidth(width);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}

} // namespace

// The order matters: buildUi creates the widgets of all slots, and ClearAllInputs,
// LoadRiyousyaList and SetFormMode write to them. The snapshot comes last, so that the emptied
// form counts as unchanged.
TFormKeiyakuEngine::TFormKeiyakuEngine(QWidget* owner, const TKeiyakuProfile& profile)
    : TMasterForm(owner, profile.objectName, QStringLiteral("受給者契約情報登録")), profile_(profile)
{
    InstallDateFunctions();
    setFixedSize(profile_.clientWidth, 672);
    buildUi();

    ctl->setLeaveQuestion({QStringLiteral("登録内容を変更しています。登録しますか？")});
    // The controller saves through this action when the clerk chooses to save on leaving, so a
    // save from the leave question passes through checkAndSave.
    ctl->setSaveAction([this] { return checkAndSave(); });
    ctl->installEnterMovesFocus();

    // pageChanged ignores calls while building_ is set, so it is cleared only once all tabs exist.
    building_ = false;
    curTab_ = 1;
    curPage_ = 1;
    ClearAllInputs();
    LoadRiyousyaList();
    SetFormMode(false);
    TakeSnapshot();
}

TFormKeiyakuEngine::~TFormKeiyakuEngine() = default;

// Tabs and pages count from 1 here and in the profile, the vectors from 0: slot(1, 1) is
// slots_[0][0]. at() throws std::out_of_range for a number outside the profile instead of reading
// past the end.
TFormKeiyakuEngine::TKeiyakuSlot& TFormKeiyakuEngine::slot(int tab, int page)
{
    return slots_.at(std::size_t(tab - 1)).at(std::size_t(page - 1));
}

// The stem has two places, %1 for the tab's prefix and %2 for the page's control number. With the
// prefix Kyotaku and control number 3, "Sa%1Hour%2" becomes SaKyotakuHour3.
QString TFormKeiyakuEngine::controlName(const QString& stem, int tab, int page) const
{
    return stem.arg(profile_.tab(tab).prefix).arg(profile_.page(tab, page)->controlNo);
}

void TFormKeiyakuEngine::showEvent(QShowEvent* e)
{
    TMasterForm::showEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Building

void TFormKeiyakuEngine::buildUi()
{
    const bool four = profile_.categories == 4;
    // The order of these columns is relied on elsewhere: the id in column 0 is read back by
    // BitBtnEditClick, and the law columns follow the four fixed ones, so law c stands in column 3
    // + c.
    std::vector<TGridType> listCols = {Col(QStringLiteral("ID"), -1, 2),
                                       Col(QStringLiteral("受給者番号"), four ? 72 : 74, 0),
                                       Col(QStringLiteral("受 給 者 名"), four ? 110 : 150, 0),
                                       Col(QStringLiteral("性別"), 34, 2)};
    for (int i = 0; i < profile_.lawColumns.size(); ++i)
        listCols.push_back(Col(profile_.lawColumns[i], 34, (four && i == 2) ? 0 : 2));
    GridList = new TMOStringGrid(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    auto cols = TStringGridEx::columnsFrom(listCols);
    for (auto& c : cols) c.bold = profile_.boldTitles;
    GridList->setColumns(cols);
    GridList->setMinimumRows(29);
    // The recipient numbers whole in the program's font: the list grows by what that takes.
    int listWidth = 24 + GridList->widenForDigits(1, 10);
    // A column with a negative width, such as the id, adds nothing to the width of the list.
    for (const auto& c : listCols) listWidth += c.Width > 0 ? c.Width : 0;
    GridList->setFixedWidth(listWidth);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, [this](int) {
        // SetFormMode disables the select button while a recipient is open, so this test stops a
        // double click from opening another one over it.
        if (BitBtnEdit->isEnabled()) BitBtnEditClick();
    });

    PanelKeiyakuInfo = new QWidget(this);
    PanelKeiyakuInfo->setObjectName(QStringLiteral("PanelKeiyakuInfo"));
    auto* right = new QVBoxLayout(PanelKeiyakuInfo);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(3);
    right->addWidget(makeTitle(QStringLiteral("契約情報"), 200, 22));

    auto* GroupBox1 = new QGroupBox(QStringLiteral("受給者情報"), PanelKeiyakuInfo);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* hg = new QGridLayout(GroupBox1);
    hg->setContentsMargins(6, 2, 6, 4);
    hg->setHorizontalSpacing(6);
    hg->setVerticalSpacing(2);
    auto value = [&](const QString& name) {
        QLabel* l = MakeLabel(QStringLiteral("--"), GroupBox1, name);
        l->setStyleSheet(QStringLiteral("color:#000080;"));
        return l;
    };
    LabelRiyousyaName = value(QStringLiteral("LabelRiyousyaName"));
    LabelJyukyusyaNO = value(QStringLiteral("LabelJyukyusyaNO"));
    LabelHouKubun = value(QStringLiteral("LabelHouKubun"));
    LabelSikyuSichosonID = value(QStringLiteral("LabelSikyuSichosonID"));
    LabelBirthDay = value(QStringLiteral("LabelBirthDay"));
    LabelSex = value(QStringLiteral("LabelSex"));
    LabelJidouName = value(QStringLiteral("LabelJidouName"));
    LabelJidouBirthDay = value(QStringLiteral("LabelJidouBirthDay"));
    LabelJidouSex = value(QStringLiteral("LabelJidouSex"));
    LabelSikyuSupplyDate = value(QStringLiteral("LabelSikyuSupplyDate"));
    for (QLabel* l : {LabelJidouName, LabelJidouBirthDay, LabelJidouSex}) l->setEnabled(false);
    ComboBoxHistoryNO = new TCodeCombo(GroupBox1);
    ComboBoxHistoryNO->setObjectName(QStringLiteral("ComboBoxHistoryNO"));
    ComboBoxHistoryNO->setDisplay(profile_.comboShowsCode ? TCodeCombo::Display::CodeDashName
                                                          : TCodeCombo::Display::BlankName);
    ComboBoxHistoryNO->setFixedWidth(150);
    // The signal activated comes from a choice by the user and not from setting the index in code,
    // so filling the combo in OpenRecipient does not open the recipient a second time.
    connect(ComboBoxHistoryNO, QOverload<int>::of(&QComboBox::activated), this,
            &TFormKeiyakuEngine::ComboBoxHistoryNOClick);
    int r = 0;
    // A pair takes two grid columns, the caption and its value: col 0 uses columns 0 and 1, col 1
    // uses 2 and 3.
    auto pair = [&](int row, int col, const QString& caption, QWidget* w) {
        hg->addWidget(MakeLabel(caption, GroupBox1), row, col * 2);
        hg->addWidget(w, row, col * 2 + 1);
    };
    pair(r, 0, QStringLiteral("受給者名"), LabelRiyousyaName);
    pair(r, 1, QStringLiteral("受給者証番号"), LabelJyukyusyaNO);
    ++r;
    pair(r, 0, QStringLiteral("生年月日"), LabelBirthDay);
    pair(r, 1, QStringLiteral("性別"), LabelSex);
    ++r;
    pair(r, 0, profile_.lawCaption, LabelHouKubun);
    pair(r, 1, QStringLiteral("支給市町村"), LabelSikyuSichosonID);
    ++r;
    auto* jn = MakeLabel(QStringLiteral("児童氏名"), GroupBox1);
    jn->setEnabled(false);
    hg->addWidget(jn, r, 0);
    hg->addWidget(LabelJidouName, r, 1);
    auto* js = MakeLabel(QStringLiteral("性別"), GroupBox1);
    js->setEnabled(false);
    hg->addWidget(js, r, 2);
    hg->addWidget(LabelJidouSex, r, 3);
    ++r;
    auto* jb = MakeLabel(QStringLiteral("児童生年月日"), GroupBox1);
    jb->setEnabled(false);
    hg->addWidget(jb, r, 0);
    hg->addWidget(LabelJidouBirthDay, r, 1);
    pair(r, 1, QStringLiteral("支給決定日"), LabelSikyuSupplyDate);
    ++r;
    pair(r, 0, QStringLiteral("履歴"), ComboBoxHistoryNO);
    hg->setColumnStretch(1, 1);
    hg->setColumnStretch(3, 1);
    right->addWidget(GroupBox1);

    PageService = new QTabWidget(PanelKeiyakuInfo);
    PageService->setObjectName(QStringLiteral("PageService"));
    // These vectors get their full size before the first tab is built, because buildTab stores by
    // index and holds references into slots_ that a later resize would break.
    slots_.resize(profile_.tabs.size());
    subTabs_.resize(profile_.tabs.size());
    kindPanels_.resize(profile_.tabs.size());
    for (int t = 1; t <= int(profile_.tabs.size()); ++t) {
        PageService->addTab(buildTab(t), profile_.tab(t).caption);
        // A tab the profile hides is still built and filled, so tab numbers and slot indexes stay
        // in step with the profile.
        PageService->setTabVisible(t - 1, profile_.tab(t).visible);
    }
    // Connected after the tabs are added, since adding the first tab already changes the current
    // index.
    connect(PageService, &QTabWidget::currentChanged, this, [this](int) { pageChanged(); });
    right->addWidget(PageService, 1);

    btnKeiyakuEnd = makeButton(QStringLiteral("btnKeiyakuEnd"), QStringLiteral("一括契約終了"), 110, 30);
    BitBtnEdit = makeButton(QStringLiteral("BitBtnEdit"), QStringLiteral("利用者選択"), 100, 30);
    BitBtnCancel = makeButton(QStringLiteral("BitBtnCancel"), QStringLiteral("ｷｬﾝｾﾙ"), 90, 30);
    BitBtnClose = makeButton(QStringLiteral("BitBtnClose"), QStringLiteral("閉じる"), 90, 30);
    auto* btnDaicho = makeButton(QStringLiteral("btnDaicho"), QStringLiteral("受給者台帳"), 100, 30);
    btnDaicho->hide();
    btnKeiyakuEnd->setVisible(profile_.bulkEnd);
    connect(btnKeiyakuEnd, &QPushButton::clicked, this, &TFormKeiyakuEngine::btnKeiyakuEndClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnCancelClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(GridList);
    top->addWidget(PanelKeiyakuInfo, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnKeiyakuEnd);
    bottom->addStretch(1);
    bottom->addWidget(BitBtnEdit);
    bottom->addWidget(BitBtnCancel);
    bottom->addSpacing(20);
    bottom->addWidget(BitBtnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);
    v->addLayout(top, 1);
    v->addLayout(bottom);
}

// Builds tab t: on top a panel with one line per page for its newest contract, below it the
// sub-tabs with the entry pages. Everything made for a page is kept in its slot, where the loading
// and state methods find it.
QWidget* TFormKeiyakuEngine::buildTab(int t)
{
    const TKeiyakuTabDef& def = profile_.tab(t);
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(3);

    // The panel of the latest contract of each sub-service.
    auto* panel = new QFrame(w);
    // Tab 2 under the prefix Kyotaku becomes PanelGaisyutu; in all other cases the name is Panel
    // plus the prefix.
    panel->setObjectName(QStringLiteral("Panel%1").arg(def.prefix == QLatin1String("Kyotaku") && t == 2
                                                           ? QStringLiteral("Gaisyutu") : def.prefix));
    panel->setFrameShape(QFrame::StyledPanel);
    kindPanels_[std::size_t(t - 1)] = panel;
    auto* ph = new QHBoxLayout(panel);
    ph->setContentsMargins(2, 2, 2, 2);
    QString vertical;
    // One character per line makes the caption run downwards. The last newline is cut off, as it
    // would add an empty line below the seven characters and push them off centre.
    for (QChar c : QStringLiteral("最新契約支給量")) vertical += QString(c) + QLatin1Char('\n');
    vertical.chop(1);
    auto* title = MakeLabel(vertical, panel);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background:#006060;color:white;font-size:10px;"));
    title->setFixedWidth(16);
    ph->addWidget(title);
    auto* pg = new QGridLayout;
    pg->setHorizontalSpacing(4);
    pg->setVerticalSpacing(1);
    ph->addLayout(pg, 1);

    auto* sub = new QTabWidget(w);
    sub->setObjectName(QStringLiteral("Page%1").arg(t == 2 && def.prefix == QLatin1String("Kyotaku")
                                                        ? QStringLiteral("Gaisyutu")
                                                        : def.prefix == QLatin1String("Seikatu") ? QStringLiteral("Seikatu")
                                                                                                  : def.prefix));
    subTabs_[std::size_t(t - 1)] = sub;
    auto& row = slots_[std::size_t(t - 1)];
    // The row is sized before the loop, so the reference s and the one taken in buildPage stay
    // valid while pages are added.
    row.resize(def.pages.size());
    for (int p = 1; p <= int(def.pages.size()); ++p) {
        TKeiyakuSlot& s = row[std::size_t(p - 1)];
        s.tab = t;
        s.page = p;
        // The definition must be in the slot before buildPage runs, which reads the unit from it.
        s.def = profile_.page(t, p);
        // A unit without minutes gets no minute boxes. latestMinutes, amountMinutes and
        // usedMinutes may therefore be null, and code that handles them tests for it.
        const bool hm = HasMinutes(s.def->unit);
        // Kind panel row.
        pg->addWidget(MakeLabel(s.def->panelCaption, panel), p - 1, 0);
        s.latestAmount = MakeNum(panel, controlName(QStringLiteral("Sa%1Latest%2"), t, p), 5, 44);
        s.latestAmount->setReadOnly(true);
        pg->addWidget(s.latestAmount, p - 1, 1);
        QString unitText;
        switch (s.def->unit) {
        case AmountUnit::HoursMinutes: unitText = QStringLiteral("時間"); break;
        case AmountUnit::TimesX60: case AmountUnit::Times: unitText = QStringLiteral("回／月"); break;
        case AmountUnit::Days: unitText = QStringLiteral("日／月"); break;
        case AmountUnit::Months: unitText = QStringLiteral("ヶ月"); break;
        }
        pg->addWidget(MakeLabel(unitText, panel), p - 1, 2);
        if (hm) {
            s.latestMinutes = MakeNum(panel, controlName(QStringLiteral("Sa%1LatestMinute%2"), t, p), 2, 30);
            s.latestMinutes->setReadOnly(true);
            pg->addWidget(s.latestMinutes, p - 1, 3);
            pg->addWidget(MakeLabel(QStringLiteral("分／月"), panel), p - 1, 4);
        }
        s.latestPeriod = MakeLabel(QStringLiteral("--"), panel, controlName(QStringLiteral("Label%1Latest_%2"), t, p));
        pg->addWidget(s.latestPeriod, p - 1, 5);
        sub->addTab(buildPage(t, p, sub), s.def->caption);
    }
    pg->setColumnStretch(5, 1);
    connect(sub, &QTabWidget::currentChanged, this, [this](int) { pageChanged(); });
    v->addWidget(panel);
    v->addWidget(sub, 1);
    return w;
}

// Builds the entry panel, the buttons and the contract grid of one page. tab, page and def of the
// slot must already be set, and the finished widget is handed to buildTab as a sub-tab.
QWidget* TFormKeiyakuEngine::buildPage(int t, int p, QWidget* parent)
{
    TKeiyakuSlot& s = slot(t, p);
    const bool hm = HasMinutes(s.def->unit);
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(3);
    auto* h = new QHBoxLayout;
    v->addLayout(h);

    s.detail = new QFrame(w);
    s.detail->setObjectName(controlName(QStringLiteral("Panel%1Detail_%2"), t, p));
    s.detail->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(s.detail);
    g->setContentsMargins(4, 3, 4, 3);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    auto caption = [&](const QString& text, int row) {
        auto* l = new TTitlePanel(text, s.detail);
        l->setFixedSize(100, 20);
        g->addWidget(l, row, 0);
    };
    auto rowBox = [&](int row) {
        auto* box = new QHBoxLayout;
        box->setSpacing(3);
        g->addLayout(box, row, 1);
        return box;
    };
    const QString unitFirst = hm ? QStringLiteral("時間")
                              : s.def->unit == AmountUnit::Days ? QStringLiteral("日／月")
                              : s.def->unit == AmountUnit::Months ? QStringLiteral("ヶ月") : QStringLiteral("回／月");

    caption(QStringLiteral("事業者記入番号"), 0);
    auto* b0 = rowBox(0);
    s.kisaiNo = MakeNum(s.detail, controlName(QStringLiteral("Edit%1KisaiNo_%2"), t, p), 4, 50);
    s.yobi = new QCheckBox(QStringLiteral("予備区分"), s.detail);
    s.yobi->setObjectName(controlName(QStringLiteral("Check%1Yobi_%2"), t, p));
    b0->addWidget(s.kisaiNo);
    b0->addSpacing(12);
    b0->addWidget(s.yobi);
    b0->addStretch(1);

    caption(QStringLiteral("契約する事業者"), 1);
    // The list of offices stays empty here, because it depends on the recipient's law;
    // OpenRecipient loads it.
    s.office = new TCodeCombo(s.detail);
    s.office->setObjectName(controlName(QStringLiteral("Combo%1Jigyo_%2"), t, p));
    s.office->setFixedWidth(300);
    rowBox(1)->addWidget(s.office);

    caption(QStringLiteral("契約支給量"), 2);
    auto* b2 = rowBox(2);
    s.amount = MakeNum(s.detail, controlName(QStringLiteral("Sa%1Hour%2"), t, p), 5, 50);
    b2->addWidget(s.amount);
    b2->addWidget(MakeLabel(unitFirst, s.detail));
    if (hm) {
        s.amountMinutes = MakeNum(s.detail, controlName(QStringLiteral("Sa%1Minute%2"), t, p), 2, 34);
        b2->addWidget(s.amountMinutes);
        b2->addWidget(MakeLabel(QStringLiteral("分／月"), s.detail));
    }
    s.supply = MakeLabel(QString(), s.detail, controlName(QStringLiteral("Label%1Supply_%2"), t, p));
    s.supply->setStyleSheet(QStringLiteral("color:blue;"));
    b2->addWidget(s.supply);
    b2->addStretch(1);

    s.period = MakeLabel(QString(), s.detail, controlName(QStringLiteral("Label%1Period_%2"), t, p));
    s.period->setStyleSheet(QStringLiteral("color:blue;"));
    g->addWidget(s.period, 3, 1);

    caption(QStringLiteral("契約期間"), 4);
    auto* b4 = rowBox(4);
    s.start = new TEraDateEdit(s.detail);
    s.start->setObjectName(controlName(QStringLiteral("Edit%1Start_%2"), t, p));
    s.end = new TEraDateEdit(s.detail);
    s.end->setObjectName(controlName(QStringLiteral("Edit%1End_%2"), t, p));
    for (TEraDateEdit* e : {s.start, s.end}) {
        e->setFixedWidth(90);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    b4->addWidget(s.start);
    b4->addWidget(MakeLabel(QStringLiteral("～"), s.detail));
    b4->addWidget(s.end);
    b4->addStretch(1);

    caption(QStringLiteral("既提供量"), 5);
    auto* b5 = rowBox(5);
    s.used = MakeNum(s.detail, controlName(QStringLiteral("Sa%1UsedHour%2"), t, p), 5, 50);
    b5->addWidget(s.used);
    b5->addWidget(MakeLabel(unitFirst, s.detail));
    if (hm) {
        s.usedMinutes = MakeNum(s.detail, controlName(QStringLiteral("Sa%1UsedMinute%2"), t, p), 2, 34);
        b5->addWidget(s.usedMinutes);
        b5->addWidget(MakeLabel(QStringLiteral("分／月"), s.detail));
    }
    b5->addStretch(1);

    caption(QStringLiteral("契約・解約理由"), 6);
    auto* b6 = rowBox(6);
    // No reasons are loaded here: FillRiyuuCombo does so when an entry starts, as starting and
    // ending a contract have different lists.
    s.reason = new TCodeCombo(s.detail);
    s.reason->setObjectName(controlName(QStringLiteral("Combo%1Riyuu_%2"), t, p));
    s.reason->setFixedWidth(160);
    b6->addWidget(s.reason);
    b6->addSpacing(6);
    auto* outCap = new TTitlePanel(QStringLiteral("契約書提出"), s.detail);
    outCap->setFixedSize(80, 20);
    b6->addWidget(outCap);
    s.output = new TCodeCombo(s.detail);
    s.output->setObjectName(controlName(QStringLiteral("Combo%1Output_%2"), t, p));
    s.output->setFixedWidth(100);
    b6->addWidget(s.output);
    b6->addStretch(1);
    const auto display = profile_.comboShowsCode ? TCodeCombo::Display::CodeDashName : TCodeCombo::Display::BlankName;
    for (TCodeCombo* c : {s.office, s.reason, s.output}) {
        c->setDisplay(display);
        c->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    // An item is the code, a tab and the name. The code is what is stored as outputFlag, 0 for not
    // submitted and 1 for submitted.
    s.output->setCodeItems({QStringLiteral("0\t未提出"), QStringLiteral("1\t提出済み")});
    h->addWidget(s.detail, 1);

    auto* bv = new QVBoxLayout;
    bv->setSpacing(2);
    auto button = [&](const QString& stem, const QString& text) {
        QPushButton* b = makeButton(controlName(stem, t, p), text, 76, 24);
        bv->addWidget(b);
        return b;
    };
    s.save = button(QStringLiteral("BitBtn%1Save_%2"), QStringLiteral("登　録"));
    s.edit = button(QStringLiteral("BitBtn%1Edit_%2"), QStringLiteral("編　集"));
    s.add = button(QStringLiteral("BitBtn%1New_%2"), QStringLiteral("契約追加"));
    s.up = button(QStringLiteral("BitBtn%1Up_%2"), QStringLiteral("契約終了"));
    s.cancel = button(QStringLiteral("BitBtn%1Cancel_%2"), QStringLiteral("キャンセル"));
    s.del = button(QStringLiteral("BitBtn%1Delete_%2"), QStringLiteral("削　除"));
    bv->addStretch(1);
    h->addLayout(bv);
    // The buttons of all pages share these six handlers, which work on the slot given by cur() and
    // not on the button that sent the click. They depend on pageChanged having noted the page in
    // view.
    connect(s.save, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnKyotakuSave_1Click);
    connect(s.edit, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnKyotakuEdit_1Click);
    connect(s.add, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnKyotakuNew_1Click);
    connect(s.up, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnKyotakuUp_1Click);
    connect(s.cancel, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnKyotakuCancel_1Click);
    connect(s.del, &QPushButton::clicked, this, &TFormKeiyakuEngine::BitBtnKyotakuDelete_1Click);

    s.grid = new TMOStringGrid(w);
    s.grid->setObjectName(controlName(QStringLiteral("GridList%1_%2"), t, p));
    // Column 0 holds the contract's history number. It is the key by which the edit and end
    // buttons find the stored row and ShowSlotRows finds the selection again, so it has to stay
    // first.
    const std::vector<TGridType> gridCols = {
        Col(QStringLiteral("履歴NO"), -1, 0),      Col(QStringLiteral("番号"), 35, 1),
        Col(QStringLiteral("予"), 22, 2),          Col(QStringLiteral("提出"), 55, 2),
        Col(QStringLiteral("契約量"), profile_.amountColumnWidth, 1), Col(QStringLiteral("既提供量"), 60, 1),
        Col(QStringLiteral("契約期間"), 140, 0),   Col(QStringLiteral("契約理由"), 100, 0),
        Col(QStringLiteral("契約事業者"), 200, 0)};
    auto cols = TStringGridEx::columnsFrom(gridCols);
    for (auto& c : cols) c.bold = profile_.boldTitles;
    s.grid->setColumns(cols);
    s.grid->setMinimumRows(3);
    s.grid->setStriped(false);
    // A size smaller than the form's, so that a closed period fits its column.
    QFont gf = s.grid->font();
    gf.setPixelSize(std::max(9, QFontInfo(gf).pixelSize() - 1));
    s.grid->setFont(gf);
    // The handler gets the grid's own tab and page by value, so that it can ignore a grid that is
    // not on the current page.
    if (profile_.tab(t).gridDoubleClick)
        connect(s.grid, &TStringGridEx::rowDoubleClicked, this, [this, t, p](int row) { GridListKyotakuDblClick(t, p, row); });
    v->addWidget(s.grid, 1);

    // The fields registered here are the ones the controller compares with its snapshot when it
    // decides whether an entry was changed. The minute boxes may be null and are then left out.
    for (QWidget* f : std::initializer_list<QWidget*>{s.kisaiNo, s.yobi, s.office, s.amount, s.amountMinutes, s.start,
                                                      s.end, s.used, s.usedMinutes, s.reason, s.output})
        if (f) ctl->addField(f, MasterController::Snapshot);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Modes and states

bool TFormKeiyakuEngine::anyEntering() const
{
    for (const auto& row : slots_)
        for (const auto& s : row)
            if (IsEntering(s.state)) return true;
    return false;
}

// Switches between choosing a recipient and working on one. Closing puts all pages in NoSupply.
// Opening leaves the states alone, because FillHeader sets them from the supply amounts and
// LoadKeiyakuLists applies them.
void TFormKeiyakuEngine::SetFormMode(bool open)
{
    BitBtnEdit->setEnabled(!open);
    BitBtnCancel->setEnabled(open);
    BitBtnClose->setEnabled(!open);
    PanelKeiyakuInfo->setEnabled(open);
    if (!open) {
        for (auto& row : slots_)
            for (auto& s : row) {
                s.state = PageState::NoSupply;
                // Each call works out the navigation lock afresh. It may still find a later slot
                // in entry, but after the last slot none is left and the lock is off.
                ApplyPageState(s);
            }
    }
}

void TFormKeiyakuEngine::SetPanelFieldsEnabled(TKeiyakuSlot& s, bool on)
{
    for (QWidget* f : std::initializer_list<QWidget*>{s.kisaiNo, s.yobi, s.office, s.amount, s.amountMinutes, s.start,
                                                      s.end, s.used, s.usedMinutes, s.reason, s.output}) {
        if (!f) continue;
        f->setEnabled(on);
        // The check box has no field colour, so it is enabled or disabled without being painted.
        if (f != s.yobi) MasterController::setFieldColor(f, on ? MasterController::activeColor()
                                                            : MasterController::inactiveColor());
    }
}

// Brings the buttons, fields and locks in line with the slot's state and its newest contract. It
// has to run again whenever the state or the rows change, as PageButtons looks at both.
void TFormKeiyakuEngine::ApplyPageState(TKeiyakuSlot& s)
{
    // The front row counts as the newest, which holds once SortKeiyakuRows has run. A page without
    // contracts passes nullopt.
    const std::optional<int> newest = s.rows.empty() ? std::nullopt : std::optional<int>(s.rows.front().reason);
    const TPageButtons b = PageButtons(s.state, newest);
    s.save->setEnabled(b.save);
    s.edit->setEnabled(b.edit);
    s.add->setEnabled(b.add);
    s.up->setEnabled(b.end);
    s.cancel->setEnabled(b.cancel);
    s.del->setEnabled(b.del);
    s.grid->setEnabled(b.gridEnabled);
    s.detail->setEnabled(b.panelEnabled);
    if (IsEntering(s.state)) {
        SetPanelFieldsEnabled(s, true);
    } else {
        for (TCodeCombo* c : {s.office, s.reason, s.output}) c->clearSelection();
        // Outside an entry the fields may keep their active colour, depending on panelGreyed, yet
        // they take no input, since the panel around them is disabled on the next line.
        SetPanelFieldsEnabled(s, !b.panelGreyed);
        s.detail->setEnabled(false);
    }
    // While a page is entered the user stays on it: no page change, no other recipient and
    // no bulk end (which would end the row being written).
    const bool entering = anyEntering();
    // Just the tab bars are disabled. Disabling the whole tab widget would disable the page being
    // entered with it.
    PageService->tabBar()->setEnabled(!entering);
    for (QTabWidget* t : subTabs_)
        if (t) t->tabBar()->setEnabled(!entering);
    btnKeiyakuEnd->setEnabled(!entering);
    // New stands here for all three kinds of entry; the difference between new, edit and end is
    // kept in the slot's state alone.
    ctl->setMode(entering ? MasterMode::New : MasterMode::Idle);
}

void TFormKeiyakuEngine::SetPageState(TKeiyakuSlot& s, PageState state)
{
    s.state = state;
    ApplyPageState(s);
}

// Closes the fields that an ending takes over from the contract, leaving the dates, the used
// amount, the reason and the submission open. It must follow SetPageState, which enables all the
// fields again.
void TFormKeiyakuEngine::DisableEndingFields(TKeiyakuSlot& s)
{
    for (QWidget* f : std::initializer_list<QWidget*>{s.kisaiNo, s.yobi, s.office, s.amount, s.amountMinutes}) {
        if (!f) continue;
        f->setEnabled(false);
        if (f != s.yobi) MasterController::setFieldColor(f, MasterController::inactiveColor());
    }
}

void TFormKeiyakuEngine::ClearPanel(TKeiyakuSlot& s)
{
    for (QWidget* f : std::initializer_list<QWidget*>{s.kisaiNo, s.yobi, s.office, s.amount, s.amountMinutes, s.start,
                                                      s.end, s.used, s.usedMinutes, s.reason, s.output})
        if (f) MasterController::clearField(f);
}

// Empties the pages, the header and the loaded row, but leaves the page states, riyousyaId_ and
// historyNo_ to the caller. That is why CloseRecipient and OpenRecipient set these afterwards.
void TFormKeiyakuEngine::ClearAllInputs()
{
    for (auto& row : slots_)
        for (auto& s : row) {
            ClearPanel(s);
            s.latestAmount->clear();
            if (s.latestMinutes) s.latestMinutes->clear();
            s.latestPeriod->setText(QStringLiteral("--"));
            s.supply->setText(QStringLiteral("--"));
            s.period->setText(QStringLiteral("--"));
            s.rows.clear();
            s.supplyAmount = 0;
            s.grid->clearRows();
        }
    for (QLabel* l : {LabelRiyousyaName, LabelJyukyusyaNO, LabelHouKubun, LabelSikyuSichosonID, LabelBirthDay, LabelSex,
                      LabelJidouName, LabelJidouBirthDay, LabelJidouSex, LabelSikyuSupplyDate})
        l->setText(QStringLiteral("--"));
    ComboBoxHistoryNO->setCodeItems({});
    // -1 means that no stored contract is loaded into the entry panel.
    loadedRow_ = -1;
    loadedKisaiNo_ = 0;
}

void TFormKeiyakuEngine::TakeSnapshot() { ctl->takeSnapshot(); }

void TFormKeiyakuEngine::pageChanged()
{
    if (building_) return;
    // Qt counts tabs from 0 and gives -1 when there is none, so t is then 0 and the last page is
    // kept. Tab index 1 with sub-tab index 2 gives curTab_ 2 and curPage_ 3.
    const int t = PageService->currentIndex() + 1;
    if (t < 1 || t > int(subTabs_.size())) return;
    curTab_ = t;
    curPage_ = std::max(1, subTabs_[std::size_t(t - 1)]->currentIndex() + 1);
}

// Asking for a page during an entry does nothing. pageChanged is called directly because Qt sends
// no signal when the index stays the same.
void TFormKeiyakuEngine::showPage(int tab, int page)
{
    if (anyEntering()) return;
    PageService->setCurrentIndex(tab - 1);
    subTabs_[std::size_t(tab - 1)]->setCurrentIndex(page - 1);
    pageChanged();
}

// ---------------------------------------------------------------------------------------------
// Recipients

void TFormKeiyakuEngine::LoadRiyousyaList()
{
    const int keep = GridList->currentDataRow();
    // The grid is cleared only after a successful read, so a failure leaves the list as it was
    // shown.
    if (!read([&](auto& db, auto* tr) { recipients_ = LoadKeiyakuRecipients(db, tr, profile_); })) return;
    GridList->clearRows();
    for (const auto& r : recipients_) {
        QStringList cells = {QString::number(r.id), r.jyukyusyaNo, r.name,
                             r.sex == 1 ? QStringLiteral("男") : r.sex == 2 ? QStringLiteral("女") : QString()};
        // The mark goes in the column of the recipient's law: houKubun 2 marks cell 5. A value
        // outside 1 to categories leaves all of them empty, and BitBtnEditClick then refuses to
        // open the recipient.
        for (int c = 1; c <= profile_.categories; ++c)
            cells << (r.houKubun == c ? QStringLiteral("◎") : QString());
        const int row = GridList->appendRow(cells);
        if (QTableWidgetItem* it = GridList->item(row, 3))
            it->setForeground(r.sex == 1 ? QColor(Qt::blue) : QColor(Qt::red));
    }
    if (keep > 0) GridList->restoreRow(keep);
}

// Opens the recipient selected in the list. The law is taken from the marked column, so a mark in
// column 6 gives law 3; without a mark there is an error message and nothing is opened.
void TFormKeiyakuEngine::BitBtnEditClick()
{
    const int row = GridList->currentDataRow();
    const int id = row < 0 ? -1 : GridList->cellInt(row, 0, -1);
    if (id <= 0) return;
    int law = 0;
    for (int c = 1; c <= profile_.categories; ++c)
        if (!GridList->cell(row, 3 + c).isEmpty()) {
            law = c;
            break;
        }
    if (law == 0) {
        nb::win::showError(QStringLiteral("法区分未設定エラー"));
        return;
    }
    // The hourglass starts after the checks, so the error message above appears with the normal
    // cursor.
    BusyScope busy(this);
    // law_ must be set before OpenRecipient, which chooses the offices by it.
    law_ = law;
    OpenRecipient(id, -1, true);
}

// Loads one history row of a recipient into the form and returns false if that fails. The history
// number kept is the one in the row that was read, since the caller may pass -1 without knowing
// it.
bool TFormKeiyakuEngine::OpenRecipient(int id, int history, bool refillOffices)
{
    std::optional<nb::recipients::TRiyousyaRow> row;
    QString sichoson;
    QStringList historyItems;
    std::vector<QStringList> offices;
    // Everything is read into locals before a widget is touched, so the header and the office
    // lists never mix two recipients. offices gets one list per tab in tab order: list 0 is for
    // tab 1.
    const bool ok = read([&](auto& db, auto* tr) {
        if (refillOffices)
            for (int t = 1; t <= int(profile_.tabs.size()); ++t) offices.push_back(LoadKeiyakuOffices(db, tr, profile_, t, law_));
        row = nb::recipients::LoadRiyousya(db, tr, id, history);
        // Returning without a row still counts as a successful read, which lets the code below
        // tell a missing recipient from a failed read.
        if (!row) return;
        sichoson = LoadSichosonName(db, tr, IntOf(*row, QStringLiteral("SIKYU_SICHOSON_ID")));
        historyItems = LoadKeiyakuHistoryItems(db, tr, id);
    });
    if (!ok || !row) {
        if (ok) box(QStringLiteral("受給者の情報が見つかりませんでした。\n一覧を読み直します。"), MsgKind::Error, MsgButtons::Ok,
                    MsgResult::Ok, false);
        // In both cases the form goes back to choosing, and the list is read again so that a
        // recipient who is gone disappears from it.
        CloseRecipient();
        LoadRiyousyaList();
        return false;
    }
    ClearAllInputs();
    // Changing the history keeps law_, so the office lists already in the combos still fit and are
    // not read again.
    if (refillOffices)
        for (int t = 1; t <= int(profile_.tabs.size()); ++t)
            for (auto& s : slots_[std::size_t(t - 1)]) s.office->setCodeItems(offices[std::size_t(t - 1)]);
    SetFormMode(true);
    riyousyaId_ = id;
    historyNo_ = IntOf(*row, QStringLiteral("HISTORY_NO"));
    FillHeader(*row, sichoson);
    ComboBoxHistoryNO->setCodeItems(historyItems);
    ComboBoxHistoryNO->setCode(historyNo_);
    // This also applies the page states that FillHeader has just set, so it has to come after it.
    LoadKeiyakuLists(-1, -1);
    // Taken last, so that the values just loaded do not count as changes.
    TakeSnapshot();
    return true;
}

void TFormKeiyakuEngine::FillHeader(const nb::recipients::TRiyousyaRow& row, const QString& sichosonName)
{
    LabelRiyousyaName->setText(row.value(QStringLiteral("RIYOUSYA_NAME")).toString());
    LabelSex->setText(SexText(IntOf(row, QStringLiteral("SEX"))));
    LabelBirthDay->setText(BirthText(IntOf(row, QStringLiteral("BIRTH_DAY")), QString()));
    const QString child = row.value(QStringLiteral("JIDOU_NAME")).toString();
    LabelJidouName->setText(child.isEmpty() ? QStringLiteral("----------") : child);
    LabelJidouSex->setText(SexText(IntOf(row, QStringLiteral("JIDOU_SEX"))));
    LabelJidouBirthDay->setText(BirthText(IntOf(row, QStringLiteral("JIDOU_BIRTH_DAY")), QStringLiteral("　")));
    const int hou = IntOf(row, QStringLiteral("HOU_KUBUN"));
    // With a law outside the profile's texts the label keeps the dashes from ClearAllInputs.
    if (hou >= 1 && hou <= profile_.lawTexts.size()) LabelHouKubun->setText(profile_.lawTexts[hou - 1]);
    LabelSikyuSichosonID->setText(QString::number(IntOf(row, QStringLiteral("SIKYU_SICHOSON_ID"))) + QStringLiteral("　")
                                  + sichosonName);
    LabelJyukyusyaNO->setText(row.value(QStringLiteral("JYUKYUSYA_NO")).toString());
    LabelSikyuSupplyDate->setText(QStringLiteral("--"));

    for (int t = 1; t <= int(profile_.tabs.size()); ++t) {
        const TKeiyakuTabDef& def = profile_.tab(t);
        const QString periodText = SupplyPeriodText(IntOf(row, def.supplyStart), IntOf(row, def.supplyEnd));
        int total = 0;
        // The supply amount decides page by page whether contracts can be entered, while the
        // period text is the same for the whole tab.
        for (auto& s : slots_[std::size_t(t - 1)]) {
            s.supplyAmount = IntOf(row, s.def->supplyColumn);
            total += s.supplyAmount;
            s.supply->setText(SupplyText(s.def->unit, s.supplyAmount));
            s.period->setText(periodText);
        }
        // One page with a supply is enough to enable the summary panel. With amounts 0 and 120 the
        // total is 120: the panel is enabled, the first page becomes NoSupply and the second
        // Browse.
        kindPanels_[std::size_t(t - 1)]->setEnabled(total != 0);
        for (auto& s : slots_[std::size_t(t - 1)]) {
            s.state = s.supplyAmount != 0 ? PageState::Browse : PageState::NoSupply;
        }
    }
}

// The rows are emptied before SetFormMode applies the page states, so the buttons are not worked
// out from contracts of the recipient just closed.
void TFormKeiyakuEngine::CloseRecipient()
{
    ClearAllInputs();
    riyousyaId_ = -1;
    historyNo_ = -1;
    SetFormMode(false);
    TakeSnapshot();
}

void TFormKeiyakuEngine::BitBtnCancelClick()
{
    if (ctl->leave() == MasterController::LeaveResult::Stayed) return;
    CloseRecipient();
}

void TFormKeiyakuEngine::ComboBoxHistoryNOClick(int index)
{
    if (riyousyaId_ <= 0) return;
    if (ctl->leave() == MasterController::LeaveResult::Stayed) {
        // The combo already shows the new choice at this point, so it is put back to the history
        // that stays open.
        ComboBoxHistoryNO->setCode(historyNo_);
        return;
    }
    bool ok = false;
    const int chosen = ComboBoxHistoryNO->itemCode(index).toInt(&ok);
    if (!ok || chosen <= 0) return;
    BusyScope busy(this);
    OpenRecipient(riyousyaId_, chosen, false);
}

// ---------------------------------------------------------------------------------------------
// Contract lists

void TFormKeiyakuEngine::LoadKeiyakuLists(int tab, int page)
{
    // A negative tab reloads all pages, otherwise just the given one. The read covers all
    // contracts of the recipient's history in either case, and wanted() picks the pages that are
    // refilled.
    std::vector<TKeiyakuRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = LoadKeiyakuRows(db, tr, riyousyaId_, historyNo_); })) return;
    auto wanted = [&](int t, int p) { return tab < 0 || (t == tab && p == page); };
    for (auto& r : slots_)
        for (auto& s : r)
            if (wanted(s.tab, s.page)) s.rows.clear();
    for (const auto& r : rows) {
        // Contracts are assigned by their stored kind and sub. A pair for which the profile has no
        // page is passed over.
        const auto pg = profile_.pageOf(r.kind, r.sub);
        if (!pg || !wanted(pg->first, pg->second)) continue;
        slot(pg->first, pg->second).rows.push_back(r);
    }
    // Pages that received no rows go through here as well, so that their grid, summary and buttons
    // are reset.
    for (auto& r : slots_)
        for (auto& s : r)
            if (wanted(s.tab, s.page)) {
                // Sorting comes before ShowSlotRows, which takes the front row as the latest
                // contract.
                SortKeiyakuRows(s.rows);
                ShowSlotRows(s);
            }
}

void TFormKeiyakuEngine::ShowSlotRows(TKeiyakuSlot& s)
{
    // The selection is remembered by history number, not by position, since rows may have been
    // added or removed. If the contract is gone, the first row is selected.
    const QString keep = s.grid->currentDataRow() >= 0 ? s.grid->cell(s.grid->currentDataRow(), 0) : QString();
    s.grid->clearRows();
    for (const auto& r : s.rows) s.grid->appendRow(KeiyakuCells(r, s.def->unit));
    if (!s.rows.empty()) {
        const TKeiyakuRow& top = s.rows.front();
        const TAmountFields f = AmountToFields(s.def->unit, top.amount);
        s.latestAmount->setText(f.first);
        if (s.latestMinutes) s.latestMinutes->setText(f.minutes);
        s.latestPeriod->setText(PeriodCellText(top.start, top.end));
        const int again = keep.isEmpty() ? -1 : s.grid->findRow(0, keep);
        s.grid->setCurrentDataRow(again >= 0 ? again : 0);
    } else {
        s.latestAmount->clear();
        if (s.latestMinutes) s.latestMinutes->clear();
        s.latestPeriod->setText(QStringLiteral("--"));
    }
    // Applied after the rows are in place, because the buttons depend on the newest contract.
    ApplyPageState(s);
}

// ---------------------------------------------------------------------------------------------
// Page operations

void TFormKeiyakuEngine::FillRiyuuCombo(TKeiyakuSlot& s, bool ending)
{
    // If the read fails, the list is empty and the combo offers no reason.
    QStringList items;
    read([&](auto& db, auto* tr) { items = LoadKeiyakuReasons(db, tr, ending); });
    s.reason->setCodeItems(items);
}

void TFormKeiyakuEngine::BitBtnKyotakuNew_1Click()
{
    if (riyousyaId_ <= 0) return;
    TKeiyakuSlot& s = cur();
    // Forgets a contract loaded earlier, so that the check does not take the new entry for a
    // change to it.
    loadedRow_ = -1;
    loadedKisaiNo_ = 0;
    SetPageState(s, PageState::New);
    FillRiyuuCombo(s, false);
    s.kisaiNo->setFocus();
}

// Copies a stored contract into the entry panel. With amounts false, the amounts, the reason and
// the submission are left untouched; the start of an ending uses this, and clears the panel
// beforehand.
void TFormKeiyakuEngine::fillRowIntoSlot(TKeiyakuSlot& s, const TKeiyakuRow& r, bool amounts)
{
    s.kisaiNo->setText(QString::number(r.kisaiNo));
    s.yobi->setChecked(r.yobi == 1);
    s.office->setCode(r.jigyosyaId);
    s.start->setYmd(r.start);
    s.end->setYmd(r.end);
    if (!amounts) return;
    const TAmountFields a = AmountToFields(s.def->unit, r.amount);
    s.amount->setText(a.first);
    if (s.amountMinutes) s.amountMinutes->setText(a.minutes);
    const TAmountFields u = AmountToFields(s.def->unit, r.used);
    s.used->setText(u.first);
    if (s.usedMinutes) s.usedMinutes->setText(u.minutes);
    s.reason->setCode(r.reason);
    s.output->setCode(r.outputFlag);
}

// Reads the contract again by its full key instead of using the row in the list, which may be out
// of date. An empty result means that it is gone or the read failed, and the callers then stop
// before changing the page state.
std::optional<TKeiyakuRow> TFormKeiyakuEngine::LoadSelectedRow(TKeiyakuSlot& s, int hno)
{
    const auto pair = profile_.storedPair(s.tab, s.page);
    std::optional<TKeiyakuRow> r;
    if (!read([&](auto& db, auto* tr) { r = LoadKeiyakuRow(db, tr, riyousyaId_, historyNo_, pair.first, pair.second, hno); }))
        return std::nullopt;
    if (!r) {
        // Gone since the list was read (another PC): say so and show the list as it is.
        box(QStringLiteral("選択された契約が見つかりませんでした。"), MsgKind::Information);
        LoadKeiyakuLists(s.tab, s.page);
    }
    return r;
}

void TFormKeiyakuEngine::BitBtnKyotakuEdit_1Click()
{
    if (riyousyaId_ <= 0) return;
    TKeiyakuSlot& s = cur();
    const int row = s.grid->currentDataRow();
    // Without a selected row this is -1, and the handler ends on the next line.
    const int hno = row < 0 ? -1 : s.grid->cellInt(row, 0, -1);
    if (hno <= 0) return;
    const std::optional<TKeiyakuRow> r = LoadSelectedRow(s, hno);
    if (!r) return;
    // These two tie the entry to its stored row: SaveKeiyaku updates and the delete button removes
    // the contract numbered loadedRow_, and the check receives both.
    loadedRow_ = r->historyNo;
    loadedKisaiNo_ = r->kisaiNo;
    SetPageState(s, PageState::Edit);
    const bool ending = IsEndingReason(r->reason);
    // The reasons are loaded before the row is filled in, so that the stored reason is in the list
    // when its code is set.
    FillRiyuuCombo(s, ending);
    fillRowIntoSlot(s, *r, true);
    // A row that ends a contract opens with its number, office and amount closed, just as when the
    // ending was first entered.
    if (ending) DisableEndingFields(s);
    TakeSnapshot();
    (ending ? static_cast<QWidget*>(s.end) : s.kisaiNo)->setFocus();
}

// Starts the ending of a running contract. The entry begins with the contract's number, office and
// dates, and since the state is End and not Edit, SaveKeiyaku stores it as a row of its own with a
// new history number.
void TFormKeiyakuEngine::BitBtnKyotakuUp_1Click()
{
    if (riyousyaId_ <= 0) return;
    TKeiyakuSlot& s = cur();
    const int row = s.grid->currentDataRow();
    const int hno = row < 0 ? -1 : s.grid->cellInt(row, 0, -1);
    if (hno <= 0) return;
    // The size of the list stands for a number that is not found.
    std::size_t index = s.rows.size();
    for (std::size_t i = 0; i < s.rows.size(); ++i)
        if (s.rows[i].historyNo == hno) index = i;
    if (!IsRunningRow(s.rows, index)) {
        box(QStringLiteral("選択された契約は既に終了しています。\n終了させる契約（契約中の行）を選択してください。"),
            MsgKind::Information);
        return;
    }
    const std::optional<TKeiyakuRow> r = LoadSelectedRow(s, hno);
    if (!r) return;
    loadedRow_ = r->historyNo;
    loadedKisaiNo_ = r->kisaiNo;
    SetPageState(s, PageState::End);
    // Must come before the fill, which does not write the amounts, reason or submission here, so
    // anything left in those fields would remain.
    ClearPanel(s);
    fillRowIntoSlot(s, *r, false);
    FillRiyuuCombo(s, true);
    DisableEndingFields(s);
    TakeSnapshot();
    s.end->setFocus();
}

// Hands over the texts as typed, not converted numbers, so that the check can tell an empty field
// from a 0. A page without minutes gives an empty text for them.
TKeiyakuEntry TFormKeiyakuEngine::entryOf(const TKeiyakuSlot& s) const
{
    TKeiyakuEntry e;
    e.reason = s.reason->code();
    e.kisaiNo = s.kisaiNo->text();
    e.office = s.office->code();
    e.amount = s.amount->text();
    e.amountMinutes = s.amountMinutes ? s.amountMinutes->text() : QString();
    e.start = s.start->text();
    e.end = s.end->text();
    e.output = s.output->code();
    return e;
}

// The result is null for None, and for the minutes on a page that has no minute box.
QWidget* TFormKeiyakuEngine::fieldOf(TKeiyakuSlot& s, KField f) const
{
    switch (f) {
    case KField::Reason: return s.reason;
    case KField::KisaiNo: return s.kisaiNo;
    case KField::Office: return s.office;
    case KField::Amount: return s.amount;
    case KField::AmountMinutes: return s.amountMinutes;
    case KField::Start: return s.start;
    case KField::End: return s.end;
    case KField::Output: return s.output;
    case KField::None: break;
    }
    return nullptr;
}

bool TFormKeiyakuEngine::CheckKeiyaku()
{
    TKeiyakuSlot& s = cur();
    // The dates are put into their normal form first, since entryOf takes their text.
    s.start->normalize();
    s.end->normalize();
    TKeiyakuCheckContext ctx;
    ctx.state = s.state;
    ctx.unit = s.def->unit;
    ctx.loadedRow = loadedRow_;
    ctx.loadedKisaiNo = loadedKisaiNo_;
    // The start field's reader serves for both dates.
    ctx.parseDate = [&s](const QString& t) { return s.start->read(t); };
    std::vector<TKeiyakuRow> rows;
    const auto pair = profile_.storedPair(s.tab, s.page);
    if (!read([&](auto& db, auto* tr) { rows = LoadKeiyakuRows(db, tr, riyousyaId_, historyNo_); })) return false;
    // Just the contracts stored under this page's kind and sub are handed over. They are read
    // again here, so numbers entered on another PC since the list was loaded take part in the
    // check.
    for (const auto& r : rows)
        if (r.kind == pair.first && r.sub == pair.second) ctx.numbers.emplace_back(r.historyNo, r.kisaiNo);
    // The namespace has to be written out: inside the class the plain name finds the member
    // function, which takes no arguments.
    const auto f = nb::contracts::CheckKeiyaku(entryOf(s), ctx);
    if (!f) return true;
    QWidget* w = fieldOf(s, f->field);
    // If the message has no field to point at, it is reported with an empty name.
    return ctl->report(nb::widgets::CheckFailure{f->message, w ? w->objectName() : QString(), -1});
}

// Returns false in both cases, so that SaveKeiyaku can pass the result straight on.
bool TFormKeiyakuEngine::reportSaveError(const std::exception& e)
{
    if (profile_.ownSaveMessage)
        nb::win::showMessage({QStringLiteral("契約情報の登録に失敗しました。\n\r") + DbErrorText(e), QString(),
                              MsgKind::Error, MsgButtons::Ok, MsgResult::Ok});
    else
        nb::win::showGeneralError(DbErrorText(e));
    return false;
}

bool TFormKeiyakuEngine::SaveKeiyaku()
{
    TKeiyakuSlot& s = cur();
    const auto pair = profile_.storedPair(s.tab, s.page);
    TKeiyakuRow r;
    r.riyousyaId = riyousyaId_;
    r.riyousyaHistoryNo = historyNo_;
    r.kind = pair.first;
    r.sub = pair.second;
    r.entryDate = Today();
    r.jigyosyaId = s.office->codeOr(0);
    // An amount that cannot be read from the fields is stored as 0, as are missing dates and codes
    // below.
    r.amount = AmountFromFields(s.def->unit, s.amount->text(), s.amountMinutes ? s.amountMinutes->text() : QString()).value_or(0);
    r.used = AmountFromFields(s.def->unit, s.used->text(), s.usedMinutes ? s.usedMinutes->text() : QString()).value_or(0);
    r.start = s.start->ymd().value_or(0);
    r.end = s.end->ymd().value_or(0);
    r.reason = s.reason->codeOr(0);
    r.kisaiNo = s.kisaiNo->text().trimmed().toInt();
    r.yobi = s.yobi->isChecked() ? 1 : 0;
    r.outputFlag = s.output->codeOr(0);
    try {
        TDM1::Work w(*DM1);
        if (s.state == PageState::Edit) {
            r.historyNo = loadedRow_;
            // No row updated means that the contract is gone. Throwing leaves the block before the
            // commit and takes the same way to the message as a database error.
            if (UpdateKeiyaku(w.db(), &w.tr(), r) == 0)
                throw std::runtime_error("編集中の契約が見つかりません。他の画面で削除された可能性があります。");
        } else {
            // The number is worked out per recipient, history, kind and sub, in the same
            // transaction as the insert that uses it. New contracts and endings both come this
            // way.
            r.historyNo = NextKeiyakuHistoryNo(w.db(), &w.tr(), r.riyousyaId, r.riyousyaHistoryNo, r.kind, r.sub);
            InsertKeiyaku(w.db(), &w.tr(), r);
        }
        w.commit();
    } catch (const std::exception& e) {
        return reportSaveError(e);
    }
    return true;
}

// Empties the panel and ends the entry, which also lifts the navigation lock. The callers reload
// the list and take a new snapshot afterwards, because clearing the fields would otherwise look
// like a change.
void TFormKeiyakuEngine::ToBrowse(TKeiyakuSlot& s)
{
    ClearPanel(s);
    loadedRow_ = -1;
    loadedKisaiNo_ = 0;
    SetPageState(s, PageState::Browse);
}

void TFormKeiyakuEngine::BitBtnKyotakuSave_1Click()
{
    TKeiyakuSlot& s = cur();
    if (!IsEntering(s.state)) return;
    if (!CheckKeiyaku()) return;
    // A contract that begins before its certificate row's decision period is saved only when
    // the clerk agrees; No keeps the entry as typed.
    if (const int start = s.start->ymd().value_or(0); start > 0) {
        // A start on the first day of the period or later is not asked about, and neither is one
        // for which SupplyPeriodQuestion has no text. If the period cannot be read, nothing is
        // saved and the entry stays open.
        TSupplyPeriod period;
        if (!read([&](auto& db, auto* tr) {
                period = ReadSupplyPeriod(db, tr ? *tr : db.defaultTransaction(), riyousyaId_, historyNo_,
                                          profile_.storedPair(s.tab, s.page).first);
            }))
            return;
        if (start < period.Start)
            if (const std::optional<QString> q = SupplyPeriodQuestion(start, period))
                if (!nb::win::askYesNo(*q, MsgResult::No))
                    return;
    }
    if (!SaveKeiyaku()) return;   // the entry stays as typed
    ToBrowse(s);
    LoadKeiyakuLists(s.tab, s.page);
    TakeSnapshot();
}

// Leaving may have saved the entry through the save action, so the list is read again whether the
// changes were kept or dropped.
void TFormKeiyakuEngine::BitBtnKyotakuCancel_1Click()
{
    TKeiyakuSlot& s = cur();
    const auto r = ctl->leave();
    if (r == MasterController::LeaveResult::Stayed) return;
    ToBrowse(s);
    LoadKeiyakuLists(s.tab, s.page);
    TakeSnapshot();
}

void TFormKeiyakuEngine::BitBtnKyotakuDelete_1Click()
{
    TKeiyakuSlot& s = cur();
    // Deleting needs a stored contract open for editing; new entries and endings have no row of
    // their own yet.
    if (s.state != PageState::Edit || loadedRow_ <= 0) return;
    if (box(QStringLiteral("現在の契約情報を削除しますか？"), MsgKind::Information, MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    BusyScope busy(this);
    const auto pair = profile_.storedPair(s.tab, s.page);
    // Taken before ToBrowse resets loadedRow_.
    const int hno = loadedRow_;
    // If the delete fails, the page stays in editing with its contents.
    if (!act([&](TDM1::Work& w) { DeleteKeiyaku(w.db(), &w.tr(), riyousyaId_, historyNo_, pair.first, pair.second, hno); }))
        return;
    ToBrowse(s);
    LoadKeiyakuLists(s.tab, s.page);
    TakeSnapshot();
}

// Opens the contract that was double-clicked for editing, even out of another entry on the same
// page, once that has been left.
void TFormKeiyakuEngine::GridListKyotakuDblClick(int tab, int page, int row)
{
    if (riyousyaId_ <= 0 || tab != curTab_ || page != curPage_) return;
    TKeiyakuSlot& s = cur();
    // The key is noted before the list can be reloaded, because afterwards the same contract may
    // stand in another row.
    const QString key = s.grid->cell(row, 0);
    if (s.grid->cellInt(row, 0, -1) <= 0) return;
    if (IsEntering(s.state)) {
        // Leaving the entry goes through the change question.
        if (ctl->leave() == MasterController::LeaveResult::Stayed) return;
        ToBrowse(s);
        LoadKeiyakuLists(s.tab, s.page);
        TakeSnapshot();
        const int again = s.grid->findRow(0, key);
        // The contract may be missing after the reload; the page then stays in browsing.
        if (again < 0) return;
        s.grid->setCurrentDataRow(again);
    }
    BitBtnKyotakuEdit_1Click();
}

void TFormKeiyakuEngine::btnKeiyakuEndClick()
{
    if (anyEntering()) return;
    if (!FormRiyousyaKeiyaku_AllEnd) FormRiyousyaKeiyaku_AllEnd = new TFormRiyousyaKeiyaku_AllEnd(this);
    TFormRiyousyaKeiyaku_AllEnd* d = FormRiyousyaKeiyaku_AllEnd;
    d->exec();
    // The result has to be fetched before the dialog is deleted.
    const bool ran = d->ran();
    delete d;
    // The rows ended by the run are shown as they now are.
    if (ran && riyousyaId_ > 0) {
        // All pages are reloaded, because the run is not tied to the page in view.
        LoadKeiyakuLists(-1, -1);
        TakeSnapshot();
    }
}
