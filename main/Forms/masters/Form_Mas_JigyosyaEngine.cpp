/*
 * Runs the office master screen for whichever profile a derived form passes in; the profile sets
 * the width, the rate fields and whether the reduction ticks and the home-care addition group
 * show. The form moves between edit (0), new (1) and idle (2), and JigyosyaId holds the stored
 * office in the panel or -1. A grid row goes through LoadRecord into the fields, then the mode is
 * set and a snapshot taken as the baseline for changes. Saving runs the other way: toEntry gathers
 * the fields, CheckInput judges them and SaveRecord writes them. Support class, service and
 * capacity form a chain of lists, so they must be filled in that order.
 */
#include "Form_Mas_JigyosyaEngine.h"

#include "Form_Sub_CareerPath.h"
#include "UniKokuhoCode_H2404.h"
#include "UnitCareerPathCover.h"
#include "UnitJigyo.h"
#include "UnitShare.h"
#include "platform/widgets/TSaLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace nb::masters;
using nb::widgets::MasterController;
using nb::widgets::MasterMode;
using nb::win::MsgButtons;
using nb::win::MsgKind;
using nb::win::MsgResult;

namespace {
// LoadList builds its cells in this same order, so a column added or moved here needs the same
// change there.
const TGridType JigyosyaGridColumns[4] = {
    {QStringLiteral("No."), 35, 0, 1, 0, {}, {}},
    {QStringLiteral("ID"), -1, 0, 0, 0, {}, {}},
    {QStringLiteral("事業者番号"), 120, 0, 0, 0, {}, {}},
    {QStringLiteral("事業者名"), 220, 0, 0, 0, {}, {}},
};
// Joins code and name with a tab, the form in which the code combos receive their items: code 3
// with name X becomes "3", a tab, then "X".
QString item(int code, const QString& name) { return QString::number(code) + QLatin1Char('\t') + name; }
} // namespace

// The order matters: widgets first, then their layout, then registration with the controller, then
// the signals, and the lists and first mode last, because those steps use everything before them.
TFormMasJigyosyaEngine::TFormMasJigyosyaEngine(QWidget* owner, const TOfficeProfile& profile, const QString& objectName)
    : TMasterForm(owner, objectName, QStringLiteral("事業者マスタ保守")), Profile(profile)
{
    resize(profile.width, 650);
    auto edit = [this](const char* name, int maxLen, int width) {
        auto* e = new TSaLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLen);
        e->setFixedWidth(width);
        return e;
    };
    auto combo = [this](const char* name, int width) {
        auto* c = new TCodeCombo(this);
        c->setObjectName(QLatin1String(name));
        c->setFixedWidth(width);
        return c;
    };
    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    GridList = new TStringGridEx(this);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setFixedWidth(401);
    cmbSelJigyousyo = new QComboBox(this);
    cmbSelJigyousyo->setObjectName(QStringLiteral("cmbSelJigyousyo"));
    // The position of an entry is the filter number handed to LoadList: 0 for every office, 1 for
    // own offices, 2 for other offices. Reordering the texts would change what each one lists.
    cmbSelJigyousyo->addItems({QStringLiteral("全ての事業所一覧の表示"), QStringLiteral("自事業所一覧の表示"), QStringLiteral("他事業所一覧の表示")});
    EditStartYearMonth = new TEraDateEdit(this);
    EditStartYearMonth->setObjectName(QStringLiteral("EditStartYearMonth"));
    EditStartYearMonth->setCaption(QStringLiteral("事業開始年月日"));
    EditStartYearMonth->setFixedWidth(110);
    chkNotUse = check("chkNotUse", QStringLiteral("未使用"));
    ComboSichosonKubun = combo("ComboSichosonKubun", 240);
    EditJigyosyaNo1 = edit("EditJigyosyaNo1", 10, 110);
    // The input method is switched off so that an office number is typed directly, without
    // Japanese conversion.
    EditJigyosyaNo1->setAttribute(Qt::WA_InputMethodEnabled, false);
    EditJigyosyaNo2 = edit("EditJigyosyaNo2", 2, 30);
    // Hidden, yet still registered, loaded and gathered, so the stored suffix travels from
    // LoadRecord to toEntry unchanged.
    EditJigyosyaNo2->hide();
    JigyosyaName = edit("JigyosyaName", 40, 380);
    ComboSienKubun = combo("ComboSienKubun", 160);
    ComboServiceNaiyo = combo("ComboServiceNaiyo", 160);
    ComboTeiinKibo = combo("ComboTeiinKibo", 240);
    ComboTiikiKubun = combo("ComboTiikiKubun", 100);
    // One edit per rate of the profile, kept under its database column name. LoadRecord and
    // toEntry find the edits by that name, so a rate added to the profile needs no further code
    // here.
    for (const auto& r : profile.rates) {
        auto* e = new TSaNumEdit(this);
        e->setObjectName(r.field);
        e->setDigits(2);
        e->setDecimals(2);
        e->setFixedWidth(56);
        RateEdits[r.column] = e;
    }
    EditPostNumber = edit("EditPostNumber", 8, 90);
    EditAddress1 = edit("EditAddress1", 50, 380);
    EditAddress2 = edit("EditAddress2", 50, 380);
    EditDaihyosyaName = edit("EditDaihyosyaName", 20, 200);
    EditTEL = edit("EditTEL", 20, 140);
    EditFAX = edit("EditFAX", 20, 140);
    ComboSiteiKijyunKubun = combo("ComboSiteiKijyunKubun", 150);
    ComboPayType = combo("ComboPayType", 120);
    chkSyafukuKeigen = check("chkSyafukuKeigen", QStringLiteral("有"));
    rbJiJigyosyo = new QRadioButton(QStringLiteral("自事業所"), this);
    rbJiJigyosyo->setObjectName(QStringLiteral("rbJiJigyosyo"));
    rbTaJigyosyo = new QRadioButton(QStringLiteral("他事業所"), this);
    rbTaJigyosyo->setObjectName(QStringLiteral("rbTaJigyosyo"));
    chkSoudan = check("chkSoudan", QStringLiteral("相談支援"));
    chkJougen = check("chkJougen", QStringLiteral("上限管理"));
    chkSyoninsya = check("chkSyoninsya", QStringLiteral("サービス管理者が初任者課程修了者【減算】"));
    chkSyoninsya->setStyleSheet(QStringLiteral("color:red;"));
    chkSyogu = check("chkSyogu", QStringLiteral("処遇改善加算"));
    chkSyoguTokubetu = check("chkSyoguTokubetu", QStringLiteral("処遇改善特別加算"));
    EditSyoguMonth = new TEraMonthEdit(this);
    EditSyoguMonth->setObjectName(QStringLiteral("EditSyoguMonth"));
    EditSyoguMonth->setMaxLength(10);
    EditSyoguMonth->setFixedWidth(90);
    EditSyoguMonth->setDigitKeysOnly(true);
    EditSyoguMonth->setFunctions({}, nb::widgets::formatYearMonthKanji);
    btnCarriaPath = makeButton(QStringLiteral("btnCarriaPath"), QStringLiteral("キャリアパス・履歴"), 140, 26);
    const char* const grades[5] = {"無", "Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ"};
    // The index is also the stored grade: button 0 is "無" and button 3 is "Ⅲ". LoadRecord and
    // toEntry rely on this match with TOKUTEI_KASAN.
    for (int i = 0; i < 5; ++i) {
        rbTokuteiKasan[i] = new QRadioButton(QString::fromUtf8(grades[i]), this);
        rbTokuteiKasan[i]->setObjectName(QStringLiteral("rbTokuteiKasan_%1").arg(i));
    }
    CheckBoxKousokuGensan = check("CheckBoxKousokuGensan", QStringLiteral("居介身体拘束未実施減算"));
    CheckBoxGyakutaiGensan = check("CheckBoxGyakutaiGensan", QStringLiteral("居介虐待防止措置未実施減算"));
    CheckBoxJouhouGensan = check("CheckBoxJouhouGensan", QStringLiteral("居介情報公表未報告減算"));
    CheckBoxGyoumuGensan = check("CheckBoxGyoumuGensan", QStringLiteral("居介業務継続計画未策定減算"));
    CheckSyokujiKasan = check("CheckSyokujiKasan", QStringLiteral("食事加算"));
    CheckSougeiKasan = check("CheckSougeiKasan", QStringLiteral("送迎加算"));
    CheckNyuyokuKasan = check("CheckNyuyokuKasan", QStringLiteral("入浴加算"));

    // The entry panel.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    QGridLayout* g = entryGrid(panel);
    g->setVerticalSpacing(4);
    addEntryRow(g, QStringLiteral("事業開始年月日"), EditStartYearMonth, 120, chkNotUse);
    addEntryRow(g, QStringLiteral("市町村区分"), ComboSichosonKubun);
    addEntryRow(g, QStringLiteral("事業者番号"), EditJigyosyaNo1, 120, EditJigyosyaNo2);
    addEntryRow(g, QStringLiteral("事業者名"), JigyosyaName);
    addEntryRow(g, QStringLiteral("支援区分"), ComboSienKubun);
    addEntryRow(g, QStringLiteral("事業サービス内容"), ComboServiceNaiyo);
    addEntryRow(g, QStringLiteral("定員規模"), ComboTeiinKibo);
    {
        auto* w = new QWidget(panel);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(ComboTiikiKubun);
        h->addWidget(new QLabel(QStringLiteral("割合"), w));
        for (const auto& r : profile.rates) {
            h->addWidget(new QLabel(r.label, w));
            h->addWidget(RateEdits[r.column]);
        }
        h->addStretch(1);
        addEntryRow(g, QStringLiteral("地域区分"), w);
    }
    addEntryRow(g, QStringLiteral("郵便番号"), EditPostNumber);
    addEntryRow(g, QStringLiteral("住　　所"), EditAddress1);
    addEntryRow(g, QString(), EditAddress2);
    addEntryRow(g, QStringLiteral("代表者名"), EditDaihyosyaName);
    {
        auto* w = new QWidget(panel);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(EditTEL);
        h->addWidget(new TTitlePanel(QStringLiteral("FAX"), w));
        h->addWidget(EditFAX);
        h->addStretch(1);
        addEntryRow(g, QStringLiteral("電話番号"), w);
    }
    {
        auto* w = new QWidget(panel);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(ComboSiteiKijyunKubun);
        h->addWidget(new TTitlePanel(QStringLiteral("支払方法"), w));
        h->addWidget(ComboPayType);
        h->addWidget(new TTitlePanel(QStringLiteral("社福軽減措置"), w));
        h->addWidget(chkSyafukuKeigen);
        h->addStretch(1);
        addEntryRow(g, QStringLiteral("指定・基準区分"), w);
    }
    {
        auto* w = new QWidget(panel);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        // Qt radio buttons exclude one another among children of one parent. The layout moves this
        // pair into its own widget, apart from the grade buttons, so choosing own or other office
        // does not clear the grade.
        for (QWidget* x : std::initializer_list<QWidget*>{rbJiJigyosyo, rbTaJigyosyo, chkSoudan, chkJougen}) h->addWidget(x);
        h->addStretch(1);
        addEntryRow(g, QStringLiteral("事業所区分"), w);
    }
    // rowCount() is the row after the last one, so each full-width piece lands below everything
    // added so far; the order of these calls is the order on the screen.
    g->addWidget(chkSyoninsya, g->rowCount(), 0, 1, 2);
    auto* syogu = new QGroupBox(QStringLiteral("処遇改善・処遇改善特別加算"), panel);
    {
        auto* h = new QHBoxLayout(syogu);
        h->addWidget(chkSyogu);
        h->addWidget(chkSyoguTokubetu);
        h->addWidget(new QLabel(QStringLiteral("適用開始年月"), syogu));
        h->addWidget(EditSyoguMonth);
        h->addWidget(btnCarriaPath);
        h->addStretch(1);
    }
    g->addWidget(syogu, g->rowCount(), 0, 1, 2);
    auto* tokutei = new QGroupBox(QStringLiteral("特定事業所加算"), panel);
    {
        auto* v = new QVBoxLayout(tokutei);
        auto* h = new QHBoxLayout;
        for (QRadioButton* r : rbTokuteiKasan) h->addWidget(r);
        h->addStretch(1);
        // The row has no parent widget until it joins this layout; at this point the grade buttons
        // become children of the group box and form an exclusive set of their own.
        v->addLayout(h);
        if (profile.reductions) {
            auto* g2 = new QGridLayout;
            g2->addWidget(CheckBoxKousokuGensan, 0, 0);
            g2->addWidget(CheckBoxGyakutaiGensan, 0, 1);
            g2->addWidget(CheckBoxJouhouGensan, 1, 0);
            g2->addWidget(CheckBoxGyoumuGensan, 1, 1);
            v->addLayout(g2);
        }
    }
    g->addWidget(tokutei, g->rowCount(), 0, 1, 2);
    GroupKasan = new QGroupBox(QStringLiteral("居宅加算"), panel);
    {
        auto* h = new QHBoxLayout(GroupKasan);
        h->addWidget(CheckSyokujiKasan);
        h->addWidget(CheckSougeiKasan);
        h->addWidget(CheckNyuyokuKasan);
        h->addStretch(1);
    }
    g->addWidget(GroupKasan, g->rowCount(), 0, 1, 2);
    // Hiding the group hides its three ticks but does not take them out of the entry: they are
    // still loaded and gathered, so stored values are carried along.
    GroupKasan->setVisible(profile.kasanVisible);
    // Without the reductions these ticks were put in no layout and remain direct children of the
    // form, where they would appear loose over the other widgets unless hidden.
    for (QCheckBox* c : {CheckBoxKousokuGensan, CheckBoxGyakutaiGensan, CheckBoxJouhouGensan, CheckBoxGyoumuGensan})
        c->setVisible(profile.reductions);
    // An empty last row takes up the spare height, so the entry rows stay together at the top when
    // the window grows.
    g->setRowStretch(g->rowCount(), 1);

    // The delete acts on the office of the entry panel, so it is enabled in edit mode only.
    const MasterButtons buttons = makeMasterButtons(QStringLiteral("BitBtnDel"));
    BitBtnEdit = buttons.Edit;
    BitBtnCancel = buttons.Cancel;
    BitBtnDel = buttons.Delete;
    BitBtnSave = buttons.Save;
    BitBtnNew = buttons.New;
    BitBtnClose = buttons.Close;
    BitBtnDel->setText(QStringLiteral("削　除"));
    BitBtnSave->setText(QStringLiteral("登　録"));
    QWidget* bar = buttons.bar;
    auto* top = new QHBoxLayout;
    top->addWidget(GridList);
    top->addWidget(panel, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("事業所一覧の選択"), this));
    bottom->addWidget(cmbSelJigyousyo);
    bottom->addSpacing(12);
    bottom->addWidget(bar);
    bottom->addStretch(1);
    bottom->addWidget(BitBtnClose);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top, 1);
    v->addLayout(bottom);

    // Every field of the entry panel, hidden ones included (the suffix, the rates and ticks
    // a revision keeps hidden).
    ctl->addFields({EditStartYearMonth, chkNotUse, ComboSichosonKubun, EditJigyosyaNo1, EditJigyosyaNo2, JigyosyaName,
                    ComboSienKubun, ComboServiceNaiyo, ComboTeiinKibo, ComboTiikiKubun});
    for (const auto& r : profile.rates) ctl->addField(RateEdits[r.column]);
    ctl->addFields({EditPostNumber, EditAddress1, EditAddress2, EditDaihyosyaName, EditTEL, EditFAX, ComboSiteiKijyunKubun,
                    ComboPayType, chkSyafukuKeigen, rbJiJigyosyo, rbTaJigyosyo, chkSoudan, chkJougen, chkSyoninsya, chkSyogu,
                    chkSyoguTokubetu, EditSyoguMonth});
    for (QRadioButton* r : rbTokuteiKasan) ctl->addField(r);
    ctl->addFields({CheckBoxKousokuGensan, CheckBoxGyakutaiGensan, CheckBoxJouhouGensan, CheckBoxGyoumuGensan,
                    CheckSyokujiKasan, CheckSougeiKasan, CheckNyuyokuKasan});
    // The career-path button depends on the mode as well as on the ticks, so it is worked out
    // again whenever the controller reports a mode.
    ctl->setModeHook([this](MasterMode) { updateCareerButton(); });
    ctl->setLeaveQuestion({QStringLiteral("登録内容を変更しています。登録しますか？")});
    // Same check and save as the save button, but without returning to idle or reloading the list.
    // A failed check stops before anything is written, and the controller gets false.
    ctl->setSaveAction([this] { return CheckInput() && SaveRecord(JigyosyaId, EditMode); });

    connect(BitBtnNew, &QPushButton::clicked, this, &TFormMasJigyosyaEngine::BitBtnNewClick);
    connect(BitBtnEdit, &QPushButton::clicked, this, &TFormMasJigyosyaEngine::BitBtnEditClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormMasJigyosyaEngine::BitBtnCancelClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TFormMasJigyosyaEngine::BitBtnSaveClick);
    connect(BitBtnDel, &QPushButton::clicked, this, &TFormMasJigyosyaEngine::BitBtnDelClick);
    connect(btnCarriaPath, &QPushButton::clicked, this, &TFormMasJigyosyaEngine::btnCarriaPathClick);
    connect(GridList, &TStringGridEx::rowDoubleClicked, this, &TFormMasJigyosyaEngine::GridListDblClick);
    connect(cmbSelJigyousyo, &QComboBox::activated, this, [this](int i) { LoadList(i); });
    // activated fires for a choice by the user, not for an index set by code. Loading a record
    // therefore has to refill the dependent lists itself, and does so in LoadRecord.
    connect(ComboSienKubun, &QComboBox::activated, this, [this] { ComboSienKubunClick(); });
    connect(ComboServiceNaiyo, &QComboBox::activated, this, [this] { ComboServiceNaiyoClick(); });
    // The two ticks exclude each other, though both may be off. toggled also fires for changes
    // made by code: ticking this one clears the other, whose handler then runs with false and
    // clears nothing, so the pair settles without a loop.
    connect(chkSyogu, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkSyoguTokubetu->setChecked(false);
        updateCareerButton();
    });
    connect(chkSyoguTokubetu, &QCheckBox::toggled, this, [this](bool on) {
        if (on) chkSyogu->setChecked(false);
        updateCareerButton();
    });

    // FormCreate
    GridList->setMinimumRows(29);
    GridList->setColumns(TStringGridEx::columnsFrom(JigyosyaGridColumns));
    // -1 stands for no stored office; the code tests for an id above 0 before it deletes or opens
    // the career path.
    JigyosyaId = -1;
    setCodeItems(ComboSichosonKubun, QStringLiteral("M_SICHOSON"), QStringLiteral("SICHOSON_NAME"), QStringLiteral("SICHOSON_ID"));
    QStringList items;
    for (const auto& k : UnitJigyo::ServiceJigyouKubunTable) items << item(k.Id, k.Name);
    ComboSienKubun->setCodeItems(items);
    items.clear();
    for (const auto& t : UniKokuhoCode_H2404::TiikiKubunCodes) items << item(t.Code, t.Name);
    ComboTiikiKubun->setCodeItems(items);
    setCodeItems(ComboSiteiKijyunKubun, QStringLiteral("M_SITEI_KIJYUN_KUBUN"), QStringLiteral("SITEI_KIJYUN_KUBUN_NAME"),
                 QStringLiteral("SITEI_KIJYUN_KUBUN_ID"));
    setCodeItems(ComboPayType, QStringLiteral("M_PAY_TYPE"), QStringLiteral("PAY_TYPE_NAME"), QStringLiteral("PAY_TYPE_ID"));
    cmbSelJigyousyo->setCurrentIndex(0);
    ClearInput();
    // Setting the combo index above does not fire activated, so the first list is loaded by an
    // explicit call with the matching filter 0.
    LoadList(0);
    SetEditMode(2);
    // Taken last, after the lists are filled, the fields cleared and the mode set, so the baseline
    // is the blank panel and not some state on the way to it.
    ctl->takeSnapshot();
}

TFormMasJigyosyaEngine::~TFormMasJigyosyaEngine() = default;

// When the form sits in a frame, the parent widget is what moves to the corner, not the form
// itself. This happens at each show, so a position set in between is not kept.
void TFormMasJigyosyaEngine::showEvent(QShowEvent* e)
{
    TMasterForm::showEvent(e);
    if (childOfFrame() && parentWidget()) parentWidget()->move(0, 0);
}

// Fills a combo from a master table in id order. Table and column names cannot be bound as
// parameters, so they go into the SQL text and must be fixed names from the code, never typed
// input. With M_SICHOSON the text becomes "SELECT SICHOSON_ID, SICHOSON_NAME FROM M_SICHOSON ORDER
// BY SICHOSON_ID".
void TFormMasJigyosyaEngine::setCodeItems(TCodeCombo* box, const QString& table, const QString& nameCol, const QString& idCol)
{
    QStringList items;
    read([&](auto& db, auto* tr) {
        nb::db::Query q(db, tr);
        q.setSql(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(idCol, nameCol, table));
        q.open();
        for (; !q.eof(); q.next()) items << item(q.field(0).asInteger(), q.field(1).asString());
    });
    box->setCodeItems(items);
}

// Offers only the capacities of one law class. A class of 0 or less skips the query and empties
// the list, so capacities of an earlier service cannot be picked. Any selection has to be set
// after this call, as LoadRecord does.
void TFormMasJigyosyaEngine::SetTeiinKiboItems(int lawClass)
{
    QStringList items;
    if (lawClass > 0)
        read([&](auto& db, auto* tr) {
            nb::db::Query q(db, tr);
            q.setSql(QStringLiteral("SELECT TEIIN_KIBO_ID, TEIIN_KIBO_NAME FROM M_TEIIN_KIBO WHERE HOU_KUBUN = :H ORDER BY TEIIN_KIBO_ID"));
            q.paramByName(QStringLiteral("H")).setInteger(lawClass);
            q.open();
            for (; !q.eof(); q.next()) items << item(q.field(0).asInteger(), q.field(1).asString());
        });
    ComboTeiinKibo->setCodeItems(items);
}

// Rebuilds the service list for the chosen support class: 1 and 2 each have a table, and any other
// class, or none, gives an empty list. LoadRecord calls it too, so it must work without a user
// click.
void TFormMasJigyosyaEngine::ComboSienKubunClick()
{
    QStringList items;
    const int k = ComboSienKubun->codeOr(-1);
    if (k == 1)
        for (const auto& s : UnitJigyo::ServiceJigyouTable) items << item(s.Id, s.Name);
    else if (k == 2)
        for (const auto& s : UnitJigyo::IdouServiceJigyouTable) items << item(s.Id, s.Name);
    ComboServiceNaiyo->setCodeItems(items);
    // A single service leaves nothing to choose, so it is selected at once, and the capacity list
    // below already follows it.
    if (items.size() == 1) ComboServiceNaiyo->setCurrentIndex(0);
    // The capacity list follows the new service list, so no capacity of another service stays.
    SetTeiinKiboItems(TeiinLawClass(ComboServiceNaiyo->codeOr(0)));
}

// A new service brings its own capacities. With no service selected the method returns early and
// the capacity list stays as it is.
void TFormMasJigyosyaEngine::ComboServiceNaiyoClick()
{
    const int s = ComboServiceNaiyo->codeOr(-1);
    if (s < 1) return;
    SetTeiinKiboItems(TeiinLawClass(s));
}

// Fills the grid with the offices the filter lets through. A failed read returns before the grid
// is touched, so the rows already shown remain. The first cell only counts rows from 1; the office
// id is the second.
void TFormMasJigyosyaEngine::LoadList(int filter)
{
    std::vector<TOfficeListRow> rows;
    if (!read([&](auto& db, auto* tr) { rows = LoadOfficeList(db, tr, filter); })) return;
    std::vector<QStringList> cells;
    int i = 0;
    for (const auto& r : rows) cells.push_back({QString::number(++i), QString::number(r.JigyosyaId), r.Number, r.Name});
    fillList(GridList, cells, true);
}

// The service and capacity lists depend on selections that are now gone, so they are emptied as
// well. The lists read from masters and fixed tables keep their items.
void TFormMasJigyosyaEngine::ClearInput()
{
    TMasterForm::ClearInput();
    ComboServiceNaiyo->setCodeItems({});
    ComboTeiinKibo->setCodeItems({});
}

// All three conditions must hold: not idle, the treatment tick on, and a stored id. It reads the
// present state, so it has to run again after any of them changes; while a record loads, the tick
// changes before the mode does, and the call in SetEditMode gives the final answer.
void TFormMasJigyosyaEngine::updateCareerButton()
{
    // The history belongs to a stored office: a new one has none yet.
    btnCarriaPath->setEnabled(EditMode != 2 && chkSyogu->isChecked() && JigyosyaId > 0);
}

// The base goes first because the button's state depends on the new mode; the other way round it
// would be judged by the old one.
void TFormMasJigyosyaEngine::SetEditMode(int mode)
{
    TMasterForm::SetEditMode(mode);
    updateCareerButton();
}

void TFormMasJigyosyaEngine::BitBtnNewClick()
{
    // An office names its municipality from the municipality master; on a new install that
    // list is empty, and the clerk is told so before typing a whole office for nothing.
    const std::optional<int> chosen = ComboSichosonKubun->code();
    // Reading the table again brings in municipalities registered since the form was opened. The
    // refill replaces the items, so the code noted beforehand is selected again afterwards.
    setCodeItems(ComboSichosonKubun, QStringLiteral("M_SICHOSON"), QStringLiteral("SICHOSON_NAME"), QStringLiteral("SICHOSON_ID"));
    if (chosen)
        ComboSichosonKubun->setCode(*chosen);
    if (ComboSichosonKubun->count() == 0) {
        box(NoMunicipalityMessage(), MsgKind::Information, MsgButtons::Ok, MsgResult::Ok, false);
        return;
    }
    // Reset before the mode changes, so the career-path button sees no stored office and a later
    // save does not carry the id of the office edited before.
    JigyosyaId = -1;
    SetEditMode(1);
    EditStartYearMonth->setFocus();
}

// Puts one stored office into the panel and returns false when the read fails or the row no longer
// exists. The id is dropped first and set again only once the row is in hand, so after a failure
// no office counts as loaded. The caller sets the mode and takes the snapshot.
bool TFormMasJigyosyaEngine::LoadRecord(int id)
{
    JigyosyaId = -1;
    std::optional<TOfficeRow> row;
    if (!read([&](auto& db, auto* tr) { row = LoadOffice(db, tr, id); })) return false;
    if (!row) return rowGone();
    const TOfficeRow& r = *row;
    JigyosyaId = id;
    EditStartYearMonth->setYmd(r.i("START_YEAR_MONTH"));
    // A stored code the list lacks shows no selection, never a first item the row does not hold.
    ComboSichosonKubun->setCode(r.i("SICHOSON_ID"));
    ComboSienKubun->setCode(r.i("SIEN_KUBUN_ID"));
    // Must stand between the two selections: the service code can be found only in the list of its
    // own support class, which this call fills.
    ComboSienKubunClick();
    ComboServiceNaiyo->setCode(r.i("JIGYO_SERVICE_ID"));
    ComboTiikiKubun->setCode(r.i("TIIKI_KUBUN_ID"));
    EditJigyosyaNo1->setText(r.s("JIGYOSYA_NO1"));
    EditJigyosyaNo2->setText(r.s("JIGYOSYA_NO2"));
    JigyosyaName->setText(r.s("JIGYOSYA_NAME"));
    EditPostNumber->setText(r.s("POST_NUMBER"));
    EditAddress1->setText(r.s("ADDRESS1"));
    EditAddress2->setText(r.s("ADDRESS2"));
    EditDaihyosyaName->setText(r.s("DAIHYOUSYA_NAME"));
    EditTEL->setText(r.s("TEL"));
    EditFAX->setText(r.s("FAX"));
    ComboSiteiKijyunKubun->setCode(r.i("SITEI_KIJYUN_KUBUN_ID"));
    ComboPayType->setCode(r.i("PAY_TYPE_ID"));
    CheckSyokujiKasan->setChecked(r.i("SYOKUJI_KASAN") == 1);
    CheckSougeiKasan->setChecked(r.i("SOUGEI_KASAN") == 1);
    CheckNyuyokuKasan->setChecked(r.i("NYUYOKU_KASAN") == 1);
    // This column marks the reduction with 2, unlike the neighbouring flags, which use 1.
    chkSyafukuKeigen->setChecked(r.i("SYAFUKU_KEIGEN") == 2);
    (r.i("TAJIGYOUSYO") != 0 ? rbTaJigyosyo : rbJiJigyosyo)->setChecked(true);
    chkSoudan->setChecked(r.i("SOUDAN_SIEN_JIGYOUSYO") == 1);
    chkJougen->setChecked(r.i("FUTAN_JOUGEN_JIGYOUSYO") == 1);
    chkNotUse->setChecked(r.i("NOT_USE") == 1);
    const int t = r.i("TOKUTEI_KASAN");
    // Grades 1 to 4 pick the button of the same number; anything else falls back to "無". A stored
    // 3 checks "Ⅲ", a stored 7 checks button 0, and the index never leaves the array.
    rbTokuteiKasan[t >= 1 && t <= 4 ? t : 0]->setChecked(true);
    // One column holds both ticks: 1 is the treatment addition, 2 the special one, any other value
    // neither. The start month is shown only when one of them is on.
    chkSyogu->setChecked(r.i("SYOGU_KAIZEN") == 1);
    chkSyoguTokubetu->setChecked(r.i("SYOGU_KAIZEN") == 2);
    if (chkSyogu->isChecked() || chkSyoguTokubetu->isChecked()) EditSyoguMonth->setYm(r.i("SYOGU_KAIZEN_START_MONTH"));
    else EditSyoguMonth->clear();
    // A rate column the row does not hold is formatted from a null value, so its edit is still
    // overwritten and keeps no rate of the office shown before.
    for (const auto& rf : Profile.rates) {
        const auto it = r.cols.find(rf.column);
        RateEdits[rf.column]->setText(FormatRate(it == r.cols.end() ? QVariant() : it->second));
    }
    chkSyoninsya->setChecked(r.i("SYONINSYA") != 0);
    CheckBoxKousokuGensan->setChecked(r.i("SINTAI_KOUSOKU_GENSAN") != 0);
    CheckBoxGyakutaiGensan->setChecked(r.i("GYAKUTAI_BOUSI_GENSAN") != 0);
    CheckBoxJouhouGensan->setChecked(r.i("JOUHOU_KOHYO_GENSAN") != 0);
    CheckBoxGyoumuGensan->setChecked(r.i("GYOUMU_KEIZOKU_KEIKAKU_GENSAN") != 0);
    // The list is filled again from the stored service id rather than from the combo. If the
    // service list lacks that id, the capacities still follow the stored row, and the stored
    // capacity can then be selected.
    SetTeiinKiboItems(TeiinLawClass(r.i("JIGYO_SERVICE_ID")));
    ComboTeiinKibo->setCode(r.i("TEIIN_KIBO_ID"));
    return true;
}

// Does nothing without a usable key in the grid, and leaves the mode alone when loading fails.
void TFormMasJigyosyaEngine::BitBtnEditClick()
{
    const int id = currentKey(GridList);
    if (id <= 0) return;
    if (!LoadRecord(id)) return;
    SetEditMode(0);
    // Taken after loading and the mode change, so only what the clerk alters from here on counts
    // as a change.
    ctl->takeSnapshot();
}

// If the guard refuses the move, the panel keeps its entry. Otherwise this goes the way of the
// edit button, which takes the office from the grid's current key, not from the row number passed
// in.
void TFormMasJigyosyaEngine::GridListDblClick(int row)
{
    if (!guardRowChange(GridList, row)) return;
    BitBtnEditClick();
}

// Copies the panel into a plain entry without changing a widget, so the check and the save read
// the fields in the same way. A combo without a selection yields an empty optional, and the dates
// travel both as typed text and as parsed values.
TOfficeEntry TFormMasJigyosyaEngine::toEntry() const
{
    TOfficeEntry e;
    e.StartDateText = EditStartYearMonth->text();
    e.StartDate = EditStartYearMonth->ymd();
    e.SichosonId = ComboSichosonKubun->code();
    e.SienKubunId = ComboSienKubun->code();
    e.JigyoServiceId = ComboServiceNaiyo->code();
    e.TeiinKiboId = ComboTeiinKibo->code();
    // The number of capacities on offer goes along, so the check can tell an empty list from a
    // capacity left unchosen.
    e.TeiinItems = ComboTeiinKibo->count();
    e.TiikiKubunId = ComboTiikiKubun->code();
    e.SiteiKijyunKubunId = ComboSiteiKijyunKubun->code();
    e.PayTypeId = ComboPayType->code();
    e.No1 = EditJigyosyaNo1->text();
    e.No2 = EditJigyosyaNo2->text();
    e.Name = JigyosyaName->text();
    e.PostNumber = EditPostNumber->text();
    e.Address1 = EditAddress1->text();
    e.Address2 = EditAddress2->text();
    e.Daihyousya = EditDaihyosyaName->text();
    e.Tel = EditTEL->text();
    e.Fax = EditFAX->text();
    e.Syokuji = CheckSyokujiKasan->isChecked();
    e.Sougei = CheckSougeiKasan->isChecked();
    e.Nyuyoku = CheckNyuyokuKasan->isChecked();
    e.Syafuku = chkSyafukuKeigen->isChecked();
    // 0 is an own office, 1 another office, and -1 says that neither button is checked.
    e.Tajigyousyo = rbJiJigyosyo->isChecked() ? 0 : rbTaJigyosyo->isChecked() ? 1 : -1;
    e.Soudan = chkSoudan->isChecked();
    e.Jougen = chkJougen->isChecked();
    e.NotUse = chkNotUse->isChecked();
    for (int i = 0; i < 5; ++i)
        if (rbTokuteiKasan[i]->isChecked()) e.Tokutei = i;
    e.Syogu = chkSyogu->isChecked();
    e.SyoguTokubetu = chkSyoguTokubetu->isChecked();
    e.SyoguMonthText = EditSyoguMonth->text();
    e.SyoguMonth = EditSyoguMonth->ym();
    // Only the rates of this form's profile have edits, so only their columns reach the entry.
    for (const auto& [col, edit] : RateEdits) e.RateTexts[col] = edit->text();
    e.Syoninsya = chkSyoninsya->isChecked();
    e.Kousoku = CheckBoxKousokuGensan->isChecked();
    e.Gyakutai = CheckBoxGyakutaiGensan->isChecked();
    e.Jouhou = CheckBoxJouhouGensan->isChecked();
    e.Gyoumu = CheckBoxGyoumuGensan->isChecked();
    return e;
}

// The start date is normalised before the entry is gathered, because toEntry copies its text as it
// stands at that moment.
bool TFormMasJigyosyaEngine::CheckInput()
{
    EditStartYearMonth->normalize();
    return report(CheckOfficeEntry(toEntry(), Profile));
}

// Writes the panel and returns true only when something was stored. It does not check the input
// itself, so callers run CheckInput first. JigyosyaId and Saved change only after a successful
// write; after a failure the form still refers to the same office as before.
bool TFormMasJigyosyaEngine::SaveRecord(int id, int mode)
{
    int written = 0;
    int newId = id;
    const TOfficeEntry e = toEntry();
    // newId starts as the id passed in and SaveOffice may replace it, which is how a new office,
    // starting from -1, gets its stored id.
    if (!act([&](TDM1::Work& w) { written = SaveOffice(w.db(), &w.tr(), e, Profile, &newId, mode); })) return false;
    if (!savedSomething(written)) return false;
    JigyosyaId = newId;
    Saved = true;
    // The treatment-improvement addition is priced by the class of the provision month's
    // career-path period: an own office ticked without one would claim no addition unseen.
    // (Without a provision month set there is no month to look at.)
    if (e.Syogu && e.Tajigyousyo == 0 && ServiceYMonth > 0) {
        const int ym = ServiceYMonth;
        std::optional<QString> notice;
        // By now the office is stored, so this read only decides whether a notice appears; if it
        // fails no notice is shown and the save still counts as done.
        read([&](auto& db, auto* tr) {
            notice = UnitCareerPathCover::CareerPathNotice(db, tr, newId, 1, e.SyoguMonth.value_or(0), ym);
        });
        if (notice)
            box(*notice, MsgKind::Information, MsgButtons::Ok, MsgResult::Ok, false);
    }
    return true;
}

// Stops at the first step that fails and leaves the panel and its mode as they are, so the clerk
// can correct the entry. Only a completed save returns to idle and reloads the list.
void TFormMasJigyosyaEngine::BitBtnSaveClick()
{
    if (!CheckInput()) return;
    if (!SaveRecord(JigyosyaId, EditMode)) return;
    toIdle();
    reload();
}

void TFormMasJigyosyaEngine::BitBtnCancelClick()
{
    leaveEntry();
}

void TFormMasJigyosyaEngine::BitBtnDelClick()
{
    // Deleting needs a loaded office in edit mode; in new or idle mode there is no stored row that
    // the panel stands for.
    if (EditMode != 0 || JigyosyaId <= 0) return;
    const QString name = JigyosyaName->text();
    if (box(name + QStringLiteral("を削除してもよろしいですか？"), MsgKind::Question, MsgButtons::YesNo, MsgResult::No, false)
        != MsgResult::Yes)
        return;
    std::optional<QString> used;
    const int id = JigyosyaId;
    // The usage check and the delete share one unit of work and its transaction, and the delete
    // runs only when no use was found. The finding is carried out in used, so the message appears
    // after the work has ended.
    if (!act([&](TDM1::Work& w) {
            used = OfficeUsage(w.db(), &w.tr(), id);
            if (!used) DeleteOffice(w.db(), &w.tr(), id);
        }))
        return;
    // An office in use is no database failure: nothing was deleted, the message names the use, and
    // the panel stays in edit mode with its entry.
    if (used) {
        box(UsedMessage(name + QStringLiteral("は利用されているため削除できません。"), *used), MsgKind::Information, MsgButtons::Ok,
            MsgResult::Ok, false);
        return;
    }
    toIdle();
    reload();
}

// The seeding step runs before the dialog opens, and its result does not hold the dialog back. The
// dialog is created on first use and kept in the global pointer, so the office id is passed anew
// at each opening.
void TFormMasJigyosyaEngine::btnCarriaPathClick()
{
    if (JigyosyaId <= 0) return;
    act([](TDM1::Work& w) { SeedCareerPath(w.db(), &w.tr()); });
    if (!FormSubCareerPath) FormSubCareerPath = new TFormSubCareerPath(this);
    FormSubCareerPath->ShowCareerPath(JigyosyaId);
}
