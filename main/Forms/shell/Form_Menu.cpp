/*
 * Runs the main window: a sheet of page buttons laid over an MDI area, and the bookkeeping of the
 * forms opened from it. A button name is turned into a form class name, partly by the service
 * month, and the opener registered for that class is called with the menu as host. Child and
 * window forms hide the sheet and are tracked in lists of guarded pointers, which decide when the
 * sheet returns, which form comes forward and in what order forms close at exit. FormCreate, with
 * data reading and login, belongs before the first show, which fills in month and data name.
 */
#include "Form_Menu.h"
#include "MasterOpeners.h"

#include "DataModule1.h"
#include "Form_Backup.h"
#include "Form_Login.h"
#include "Form_Mas_Update.h"
#include "Form_Restore.h"
#include "Form_SeikyuMonth.h"
#include "Form_StayOn_Message.h"
#include "ShellGlobals.h"
#include "ShellLogin.h"
#include "ShellPlatform.h"
#include "UnitShellRules.h"
#include "UnitVersion.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>

#include "main/base/BaseLRepU.h"
#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

TFormMenu* MainMenu()
{
    // The cast yields null when FormMenu is null or is a host of another type, so callers have to
    // test the result.
    return dynamic_cast<TFormMenu*>(FormMenu);
}

namespace {

const QString kAppTitle = QStringLiteral("Nobelsaシステム");

// The frame window of a child form, or nullptr for a form in a window of its own.
QMdiSubWindow* frameWindowOf(const QWidget* form)
{
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

// Whether a form the menu opened is still open: on screen, or in a frame window that is
// minimised (the frame window hides its form then and shows only its title bar).
bool isOpenForm(const QWidget* form)
{
    // Callers pass entries of guarded pointer lists, which turn null once a form is deleted; such
    // an entry counts as closed.
    if (!form)
        return false;
    if (form->isVisible())
        return true;
    const QMdiSubWindow* sub = frameWindowOf(form);
    return sub && sub->isVisible() && sub->isMinimized();
}

// The side buttons with the page each selects.
std::array<std::pair<QPushButton*, QWidget*>, 5> sidePages(const TFormMenu* m)
{
    // The pointers are read at the time of the call, so this works once buildSheet has created the
    // buttons and pages. The same pairs wire the clicks there and find the button of the shown
    // page in closeEvent.
    return {{{m->MainButtonJukyusya, m->TabSheetJukyusya}, {m->MainButtonJisseki, m->TabSheetJisseki},
             {m->CuteButton2, m->TabSheetSeikyu}, {m->MainButtonMaster, m->TabSheetMaster},
             {m->CuteButtonHosyu, m->TabSheetHosyu}}};
}

} // namespace

// The button sheet: lays its panels out as the form resource placed them.
class SheetWidget : public QWidget {
public:
    SheetWidget(TFormMenu* menu, QWidget* parent) : QWidget(parent), menu_(menu) {}
protected:
    // Qt holds back the resize event of a hidden widget until it is shown. By then buildSheet has
    // created the panels that layoutSheet moves.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        menu_->layoutSheet();
    }
private:
    TFormMenu* menu_;
};

TFormMenu::TFormMenu(QWidget* parent) : TFormHost(parent)
{
    setObjectName(QStringLiteral("FormMenu"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(kAppTitle);
    resize(1024, 700);
    buildSheet();
    LabelVersion->setText(QStringLiteral("%1.%2.%3")
                              .arg(ProgramVersion.Major).arg(ProgramVersion.Minor)
                              .arg(ProgramVersion.Release));

    // Openers are registered once per process, not once per menu. Those below receive the host as
    // an argument and capture nothing, so they do not hold on to the menu that registered them.
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterFormOpener(QStringLiteral("TFormBackup"), [](TFormHost* m, int) {
            // An existing form is shown again instead of building a second one, so the global
            // pointer has to turn null when its form is deleted, as TFormMasUpdate does in its
            // destructor.
            if (!FormBackup) FormBackup = new TFormBackup(m);
            m->ShowWindow(FormBackup, nb::win::Placement::CentreOnDesktop);
        });
        RegisterFormOpener(QStringLiteral("TFormRestore"), [](TFormHost* m, int) {
            if (!FormRestore) FormRestore = new TFormRestore(m);
            m->ShowWindow(FormRestore, nb::win::Placement::CentreOnDesktop);
        });
        RegisterFormOpener(QStringLiteral("TFormMasUpdate"), [](TFormHost* m, int) {
            if (!FormMasUpdate) FormMasUpdate = new TFormMasUpdate(m);
            m->ShowWindow(FormMasUpdate);
        });
        RegisterMasterOpeners();
    }
}

TFormMenu::~TFormMenu()
{
    // The forms still open go with the menu; they must not call back into it meanwhile.
    for (const QPointer<QWidget>& f : openForms_)
        if (f)
            disconnect(f, nullptr, this, nullptr);
    // The viewport outlives this destructor body: child widgets are deleted later, by the base
    // class, when the filter object is no longer a TFormMenu.
    if (MdiArea)
        MdiArea->viewport()->removeEventFilter(this);
    if (FormMenu == this)
        FormMenu = nullptr;
}

// Creates a button, files it under its name and routes its click to pageButtonClick by that name.
// The name is therefore the key for pageButton and FormClassFor, and a second button of the same
// name would replace the first in the map. The page must carry the QGridLayout that buildSheet
// gives it, as the cast below is unchecked.
QPushButton* TFormMenu::addPageButton(QWidget* page, int index, const QString& name,
                                      const QString& caption, bool hidden, bool disabled)
{
    auto* b = new QPushButton(caption, page);
    b->setObjectName(name);
    b->setMinimumSize(250, 52);
    b->setStyleSheet(QStringLiteral("QPushButton{font-size:16px;}"));
    if (!hidden) {
        // Two columns are filled row by row: index 3 goes to row 1, column 1, and index 4 to row
        // 2, column 0. Hidden buttons are passed with index -1 and stay out of the grid, so they
        // leave no gap.
        auto* grid = static_cast<QGridLayout*>(page->layout());
        grid->addWidget(b, index / 2, index % 2);
    } else {
        b->hide();
    }
    b->setEnabled(!disabled);
    connect(b, &QPushButton::clicked, this, [this, name] { pageButtonClick(name); });
    pageButtons_.insert(name, b);
    return b;
}

void TFormMenu::buildSheet()
{
    auto* central = new QWidget(this);
    auto* stack = new QStackedLayout(central);
    // StackAll keeps the MDI area visible under the sheet, so hiding the sheet is enough to
    // uncover the forms. The sheet needs a background of its own, since otherwise the frame would
    // show through.
    stack->setStackingMode(QStackedLayout::StackAll);
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    // A child window larger than the frame's area (a form designed for a wider screen) keeps
    // its size and is scrolled inside the frame. Without the scroll bars the frame would take
    // its children's size as its own minimum and grow past a small screen.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on the frame's empty area brings an open window form back to the front.
    MdiArea->viewport()->installEventFilter(this);
    // Report previews open as child windows of this frame.
    TBaseLRep::setFrame(MdiArea);
    PanelSheet = new SheetWidget(this, central);
    PanelSheet->setObjectName(QStringLiteral("PanelSheet"));
    PanelSheet->setAutoFillBackground(true);
    PanelSheet->setStyleSheet(QStringLiteral("QWidget#PanelSheet{background:#dfe6ee;}"));
    stack->addWidget(MdiArea);
    stack->addWidget(PanelSheet);
    stack->setCurrentWidget(PanelSheet);
    setCentralWidget(central);

    Panel1 = new QWidget(PanelSheet);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    // Banner.
    Panel10 = new QFrame(Panel1);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setStyleSheet(QStringLiteral(
        "QFrame#Panel10{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #1f3f7a,stop:1 #0b2250);}"
        "QLabel{color:white;background:transparent;}"));
    auto* title = new QLabel(QStringLiteral("Nobelsaシステム　　　　"), Panel10);
    title->setObjectName(QStringLiteral("LabelTitle"));
    title->setStyleSheet(QStringLiteral("font-size:28px;font-weight:bold;"));
    auto* year = new QLabel(QStringLiteral("２０１２"), Panel10);
    year->setStyleSheet(QStringLiteral("font-size:22px;color:#ffd966;"));
    auto* ver = new QLabel(QStringLiteral("Version"), Panel10);
    LabelVersion = new QLabel(Panel10);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    auto* bl = new QHBoxLayout(Panel10);
    bl->setContentsMargins(16, 4, 16, 4);
    bl->addStretch(1);
    bl->addWidget(title);
    bl->addWidget(year);
    bl->addStretch(1);
    bl->addWidget(ver);
    bl->addWidget(LabelVersion);

    auto monthPanel = [this](const char* name) {
        auto* l = new QLabel(Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedSize(161, 25);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setStyleSheet(QStringLiteral("background:white;font-size:13px;"));
        return l;
    };
    PanelMonth1 = monthPanel("PanelMonth1");
    PanelMonth2 = monthPanel("PanelMonth2");

    pnlDataName = new QFrame(Panel1);
    pnlDataName->setObjectName(QStringLiteral("pnlDataName"));
    pnlDataName->setFixedSize(793, 28);
    pnlDataName->setStyleSheet(QStringLiteral("QFrame#pnlDataName{background:#f6f6e8;border:1px solid #9aa;}"));
    lblDataName = new QLabel(pnlDataName);
    lblDataName->setObjectName(QStringLiteral("lblDataName"));
    lblDataName->setAlignment(Qt::AlignCenter);
    lblDataName->setStyleSheet(QStringLiteral("font-size:15px;font-weight:bold;"));
    (new QVBoxLayout(pnlDataName))->addWidget(lblDataName);
    pnlDataName->layout()->setContentsMargins(2, 0, 2, 0);

    PanelMenu = new QFrame(Panel1);
    PanelMenu->setObjectName(QStringLiteral("PanelMenu"));
    PanelMenu->setFixedSize(793, 361);
    PanelMenu->setStyleSheet(QStringLiteral("QFrame#PanelMenu{background:#f0f0f0;border:1px solid #8899aa;}"));

    // Side buttons with the highlight bar and the marker.
    sbSelect = new QFrame(PanelMenu);
    sbSelect->setObjectName(QStringLiteral("sbSelect"));
    sbSelect->setStyleSheet(QStringLiteral("background:#3a6ea5;"));
    sbSelect->setGeometry(4, 0, 208, 81);
    ImageSelect = new QLabel(QStringLiteral("▶"), PanelMenu);
    ImageSelect->setObjectName(QStringLiteral("ImageSelect"));
    ImageSelect->setAlignment(Qt::AlignCenter);
    ImageSelect->setStyleSheet(QStringLiteral("color:#ffd966;font-size:18px;background:transparent;"));
    auto side = [this](const char* name, const QString& caption, int i) {
        auto* b = new QPushButton(caption, PanelMenu);
        b->setObjectName(QString::fromLatin1(name));
        // Side buttons stand 68 pixels apart: the third one, i = 2, sits at y = 146.
        // SelectMainButton takes the positions of bar and marker from this geometry.
        b->setGeometry(38, 10 + i * 68, 169, 65);
        // SelectMainButton finds the side buttons by this property; a button without it gets no
        // highlight.
        b->setProperty("cuteButton", true);
        b->setAutoFillBackground(true);
        return b;
    };
    MainButtonJukyusya = side("MainButtonJukyusya", QStringLiteral("受給者管理"), 0);
    MainButtonJisseki = side("MainButtonJisseki", QStringLiteral("通常業務"), 1);
    CuteButton2 = side("CuteButton2", QStringLiteral("請求管理"), 2);
    MainButtonMaster = side("MainButtonMaster", QStringLiteral("マスタ管理"), 3);
    CuteButtonHosyu = side("CuteButtonHosyu", QStringLiteral("保守管理"), 4);

    PageControl1 = new QStackedWidget(PanelMenu);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(222, 10, 562, 290);
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        w->setWindowTitle(caption);
        auto* g = new QGridLayout(w);
        g->setContentsMargins(12, 12, 12, 12);
        g->setSpacing(10);
        g->setAlignment(Qt::AlignTop);
        PageControl1->addWidget(w);
        return w;
    };
    TabSheetMaster = page("TabSheetMaster", QStringLiteral("マスタ管理"));
    TabSheetJukyusya = page("TabSheetJukyusya", QStringLiteral("受給者管理"));
    TabSheetHosyu = page("TabSheetHosyu", QStringLiteral("保守管理"));
    TabSheetJisseki = page("TabSheetJisseki", QStringLiteral("通常業務"));
    TabSheetSeikyu = page("TabSheetSeikyu", QStringLiteral("請求管理"));

    addPageButton(TabSheetMaster, 0, QStringLiteral("BitBtnJigyosyo"), QStringLiteral("事業所マスタ"));
    addPageButton(TabSheetMaster, 1, QStringLiteral("BitBtnSichoson"), QStringLiteral("市町村マスタ"));
    addPageButton(TabSheetMaster, 2, QStringLiteral("BitBtnSyokuin"), QStringLiteral("ヘルパーマスタ"));
    addPageButton(TabSheetMaster, -1, QStringLiteral("BitBtnKyufuGai"), QStringLiteral("給付外項目マスタ"), true);
    addPageButton(TabSheetMaster, 3, QStringLiteral("plButton1"), QStringLiteral("請求・領収書情報"));

    addPageButton(TabSheetJukyusya, 0, QStringLiteral("BitBtnJukyuDaicho"), QStringLiteral("受給者台帳登録"));
    addPageButton(TabSheetJukyusya, 1, QStringLiteral("BitBtnJukyuPrint"), QStringLiteral("受給者台帳印刷"));

    addPageButton(TabSheetHosyu, -1, QStringLiteral("BitBtnItakusya"), QStringLiteral("委託者情報（自動振替）"), true, true);
    addPageButton(TabSheetHosyu, 0, QStringLiteral("btnBackUp"), QStringLiteral("バックアップ"));
    addPageButton(TabSheetHosyu, 1, QStringLiteral("btnRestore"), QStringLiteral("リストア"));
    addPageButton(TabSheetHosyu, 2, QStringLiteral("btnMaster"), QStringLiteral("マスター更新状況"));

    addPageButton(TabSheetJisseki, 0, QStringLiteral("BitBtnService"), QStringLiteral("サービス実績入力"));
    addPageButton(TabSheetJisseki, 1, QStringLiteral("BitBtnServicePrint"), QStringLiteral("サービス計画・実績印刷"));
    addPageButton(TabSheetJisseki, 2, QStringLiteral("BitBtnKyotakuKeiyaku"), QStringLiteral("居宅契約情報登録"));
    addPageButton(TabSheetJisseki, 3, QStringLiteral("btnHelperService"), QStringLiteral("ヘルパー実績管理"));
    addPageButton(TabSheetJisseki, 4, QStringLiteral("btnJougenKanri"), QStringLiteral("上限管理結果入力"));
    addPageButton(TabSheetJisseki, 5, QStringLiteral("btnJougenPrint"), QStringLiteral("上限管理結果印刷"));

    addPageButton(TabSheetSeikyu, -1, QStringLiteral("BitBtnSichosonReceiptMoney"), QStringLiteral("市町村入金登録"), true, true);
    addPageButton(TabSheetSeikyu, -1, QStringLiteral("BitBtnFutansyaReceiptMoney"), QStringLiteral("負担者入金登録"), true, true);
    addPageButton(TabSheetSeikyu, 0, QStringLiteral("BitBtnSichosonReceipt"), QStringLiteral("国保連請求データ作成"));
    addPageButton(TabSheetSeikyu, 1, QStringLiteral("BitBtnSichosonReceiptPrint"), QStringLiteral("市町村請求書印刷"));
    addPageButton(TabSheetSeikyu, -1, QStringLiteral("BitBtnFutansyaReceiptPrint"), QStringLiteral("負担者請求一覧表"), true);
    addPageButton(TabSheetSeikyu, 2, QStringLiteral("BitBtnServiceKeiyakuPrint"), QStringLiteral("サービス契約報告書提出"));
    addPageButton(TabSheetSeikyu, 3, QStringLiteral("BitBtnSienMeisaiPrint"), QStringLiteral("支援費明細書印刷"));
    addPageButton(TabSheetSeikyu, 4, QStringLiteral("BitBtnSeikyuPrint"), QStringLiteral("請求書・領収書印刷"));

    auto bottom = [this](const char* name, const QString& caption, int x) {
        auto* b = new QPushButton(caption, PanelMenu);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 308, 176, 42);
        b->setStyleSheet(QStringLiteral("QPushButton{font-size:15px;}"));
        return b;
    };
    plBtnSyori = bottom("plBtnSyori", QStringLiteral("提供年月の設定"), 222);
    btnDataSelect = bottom("btnDataSelect", QStringLiteral("データの選択"), 415);
    BitBtnSystemEnd = bottom("BitBtnSystemEnd", QStringLiteral("システム終了"), 608);

    for (const auto& [button, pageWidget] : sidePages(this)) {
        QWidget* p = pageWidget;
        QPushButton* b = button;
        connect(b, &QPushButton::clicked, this, [this, b, p] {
            SelectMainButton(b);
            PageControl1->setCurrentWidget(p);
        });
    }
    MainButtonJukyusya->installEventFilter(this);
    connect(plBtnSyori, &QPushButton::clicked, this, [this] { plBtnSyoriClick(); });
    connect(btnDataSelect, &QPushButton::clicked, this, [this] { btnDataSelectClick(); });
    connect(BitBtnSystemEnd, &QPushButton::clicked, this, [this] { BitBtnSystemEndClick(); });
}

void TFormMenu::layoutSheet()
{
    // Positions follow from the sheet's current size. On a sheet of 1024 by 700 the menu panel
    // goes to (115, 169) and the data name bar to y = 169 - 28 - 4 = 137. Panel1 is sized first
    // because the right month label is placed from its width: 161 pixels of label plus a margin of
    // 7 make the 168.
    const QSize s = PanelSheet->size();
    Panel1->setGeometry(0, 0, s.width(), s.height());
    Panel10->setGeometry(0, 0, s.width(), 65);
    PanelMenu->move((s.width() - PanelMenu->width()) / 2, (s.height() - PanelMenu->height()) / 2);
    PanelMonth1->move(8, 72);
    PanelMonth2->move(Panel1->width() - 168, 72);
    pnlDataName->move(PanelMenu->x(), PanelMenu->y() - pnlDataName->height() - 4);
}

QPushButton* TFormMenu::pageButton(const QString& name) const
{
    return pageButtons_.value(name, nullptr);
}

void TFormMenu::FormCreate()
{
    nb::shell::ReadDataFiles();
    if (!FormLogin)
        FormLogin = new TFormLogin(this);
    // The callback leaves just a flag: at startup the menu has not been shown yet, so opening the
    // office master waits for the first showEvent.
    FormLogin->OnOfficeRegionReset = [this] { officeMasterPending_ = true; };
    ShowModalForm(FormLogin);

    ServiceYMonth = 0;
    QString monthWriteError;
    ServiceYMonth = nb::shell::LoadServiceYMonth(&monthWriteError);
    if (!monthWriteError.isEmpty())
        nb::shell::showGeneralError(monthWriteError);
    // The labels stay empty until FormShow fills them on the first show.
    PanelMonth1->clear();
    PanelMonth2->clear();
    setWindowTitle(kAppTitle);
    layoutSheet();
    LabelVersion->setText(QStringLiteral("%1.%2.%3")
                              .arg(ProgramVersion.Major).arg(ProgramVersion.Minor)
                              .arg(ProgramVersion.Release));
    // click() runs the handler connected in buildSheet, so the page, the highlight and the marker
    // are set together.
    MainButtonJukyusya->click();
}

void TFormMenu::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows leave the month, the data name and the pending office master alone. The zero
    // timer lets the show event finish before a form is opened on top of the menu.
    if (!shown_) {
        shown_ = true;
        FormShow();
        if (officeMasterPending_)
            QTimer::singleShot(0, this, [this] { OpenOfficeMaster(); });
    }
}

void TFormMenu::ShowMainWindow()
{
    nb::win::showMaximised(this);
}

void TFormMenu::updateMonth(const QString& separator)
{
    // The separator goes into the window caption alone; both labels carry the same month text. The
    // month comes from the global ServiceYMonth, which has to be set before the call.
    PanelMonth1->setText(nb::shell::MonthPanelText(ServiceYMonth));
    PanelMonth2->setText(nb::shell::MonthPanelText(ServiceYMonth));
    setWindowTitle(nb::shell::MenuCaption(kAppTitle, ServiceYMonth, separator));
}

void TFormMenu::FormShow()
{
    layoutSheet();
    updateMonth(QStringLiteral("ー"));
    if (DataIndex >= 0 && DataIndex <= 10)
        lblDataName->setText(DataFiles[DataIndex].Name);
}

void TFormMenu::SelectMainButton(QPushButton* button)
{
    // findChildren searches the whole window, including the page buttons and the buttons of open
    // forms owned by the menu, hence the property test that leaves those unstyled.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (!b->property("cuteButton").toBool())
            continue;
        b->setStyleSheet(b == button
            ? QStringLiteral("QPushButton{background:#ffff80;font-size:18px;font-weight:bold;border:1px solid #666;}")
            : QStringLiteral("QPushButton{background:#f0f0f0;font-size:18px;border:1px solid #999;}"));
    }
    // The bar is 81 pixels high and the button 65, so 8 pixels show above and 8 below. For the
    // second button at y = 78 the bar goes to 70 and the marker to 78.
    sbSelect->move(sbSelect->x(), button->y() - 8);
    ImageSelect->setGeometry(8, button->y(), 25, 65);
}

QString TFormMenu::FormClassFor(const QString& name) const
{
    using nb::shell::RegisterRevision;
    // Two buttons have a form per register revision, chosen by the service month. With H1804,
    // BitBtnKyotakuKeiyaku gives TFormRiyousyaKeiyaku_H1804; with First the base name goes out
    // without a suffix.
    if (name == QLatin1String("BitBtnJukyuDaicho") || name == QLatin1String("BitBtnKyotakuKeiyaku")) {
        const QString base = name == QLatin1String("BitBtnJukyuDaicho")
                                 ? QStringLiteral("TFormMasRiyousya") : QStringLiteral("TFormRiyousyaKeiyaku");
        switch (nb::shell::RegisterRevisionFor(ServiceYMonth)) {
        case RegisterRevision::First: return base;
        case RegisterRevision::H1804: return base + QStringLiteral("_H1804");
        case RegisterRevision::H1810: return base + QStringLiteral("_H1810");
        }
    }
    if (name == QLatin1String("BitBtnSichosonReceipt"))
        return nb::shell::UsesClaimSelection(ServiceYMonth) ? QStringLiteral("TfrmSeikyuSelect")
                                                            : QStringLiteral("TFormSeikyuSichosonFD");
    // Names whose form does not depend on the month. BitBtnServicePrint and BitBtnSienMeisaiPrint
    // share a class and differ by the argument that pageButtonClick passes. A name missing from
    // the map gives an empty class name.
    static const QMap<QString, QString> fixed = {
        {QStringLiteral("BitBtnJigyosyo"), QStringLiteral("TFormMasJigyosya_202404")},
        {QStringLiteral("BitBtnSichoson"), QStringLiteral("TFormMasSichoson")},
        {QStringLiteral("BitBtnSyokuin"), QStringLiteral("TFormMasSyokuin")},
        {QStringLiteral("BitBtnKyufuGai"), QStringLiteral("TFormMasServicegai")},
        {QStringLiteral("plButton1"), QStringLiteral("TFormMasSeikyuRyosyu")},
        {QStringLiteral("BitBtnJukyuPrint"), QStringLiteral("TFormMasRiyousyaPrint")},
        {QStringLiteral("BitBtnItakusya"), QStringLiteral("TFormMentItakusya")},
        {QStringLiteral("btnBackUp"), QStringLiteral("TFormBackup")},
        {QStringLiteral("btnRestore"), QStringLiteral("TFormRestore")},
        {QStringLiteral("btnMaster"), QStringLiteral("TFormMasUpdate")},
        {QStringLiteral("BitBtnServicePrint"), QStringLiteral("TFormServiceJissekiPrint")},
        {QStringLiteral("BitBtnService"), QStringLiteral("TFormServiceJissekiList")},
        {QStringLiteral("btnHelperService"), QStringLiteral("TFormHelperJisseki")},
        {QStringLiteral("btnJougenKanri"), QStringLiteral("TFormJougenList")},
        {QStringLiteral("btnJougenPrint"), QStringLiteral("TFormJougenListPrint")},
        {QStringLiteral("BitBtnSichosonReceiptMoney"), QStringLiteral("TFormSeikyuSichosonReceiptMoney")},
        {QStringLiteral("BitBtnFutansyaReceiptMoney"), QStringLiteral("TFormSeikyuFutansyaReceiptMoney")},
        {QStringLiteral("BitBtnSichosonReceiptPrint"), QStringLiteral("TFormSeikyuSichosonPrint")},
        {QStringLiteral("BitBtnFutansyaReceiptPrint"), QStringLiteral("TFormSeikyuFutansyaPrint")},
        {QStringLiteral("BitBtnServiceKeiyakuPrint"), QStringLiteral("TFormServiceKeiyakuPrint")},
        {QStringLiteral("BitBtnSienMeisaiPrint"), QStringLiteral("TFormServiceJissekiPrint")},
        {QStringLiteral("BitBtnSeikyuPrint"), QStringLiteral("TFormSeikyuRyousyuPrint")},
    };
    return fixed.value(name);
}

void TFormMenu::pageButtonClick(const QString& name)
{
    if (name == QLatin1String("BitBtnSichosonReceipt")) {
        BitBtnSichosonReceiptClick();
        return;
    }
    QPushButton* b = pageButton(name);
    const QString caption = b ? b->text() : name;
    // Entry arguments: statements print mode 1, record sheets 0; masters opened from the
    // menu run as child windows (1).
    int arg = 0;
    if (name == QLatin1String("BitBtnSienMeisaiPrint") || name == QLatin1String("BitBtnSichoson")
        || name == QLatin1String("BitBtnKyufuGai"))
        arg = 1;
    const QString cls = FormClassFor(name);
    // Cleared before the lookup, so lastOpened_ stays empty when no opener exists. It is set ahead
    // of the call because an opener may run a dialog first and return much later.
    lastOpened_.clear();
    const FormOpener* opener = FormOpenerFor(cls);
    if (!opener) {
        nb::shell::showNotAvailable(caption);
        return;
    }
    lastOpened_ = cls;
    (*opener)(this, arg);
}

void TFormMenu::openForm(const QString& formClass, const QString& caption)
{
    lastOpened_.clear();
    const FormOpener* opener = FormOpenerFor(formClass);
    if (!opener) {
        nb::shell::showNotAvailable(caption);
        return;
    }
    lastOpened_ = formClass;
    (*opener)(this, 0);
}

void TFormMenu::BitBtnSichosonReceiptClick()
{
    // From 200709 the claim data form's opener runs the selection dialog first; it hides
    // and shows the sheet itself.
    openForm(FormClassFor(QStringLiteral("BitBtnSichosonReceipt")), QStringLiteral("国保連請求データ作成"));
}

void TFormMenu::WMSeikyuSelect()
{
    // The selection dialog reopened pre-filled with SeikyuCondition (mode 1).
    lastOpened_.clear();
    const FormOpener* opener = FormOpenerFor(QStringLiteral("TfrmSeikyuSelect"));
    // The request can arrive while the sheet is hidden. Without an opener no form would appear, so
    // the sheet is brought back to give the user the buttons again.
    if (!opener) {
        ShowSheet();
        return;
    }
    lastOpened_ = QStringLiteral("TfrmSeikyuSelect");
    (*opener)(this, 1);
}

bool TFormMenu::event(QEvent* e)
{
    // The event type is checked before the cast, which makes the static_cast valid. Window
    // messages with another Msg are consumed here too and do not reach QMainWindow::event.
    if (e->type() == TWindowMessageEvent::eventType()) {
        if (static_cast<TWindowMessageEvent*>(e)->Msg == WM_SEIKYU_SELECT)
            WMSeikyuSelect();
        return true;
    }
    if (e->type() == QEvent::WindowActivate && !PanelSheet->isVisible()
        && !QApplication::activeModalWidget()) {
        // The menu was activated (a click on its title or its empty frame) while a window
        // form is open and nothing else is in the frame, or while every form open is
        // minimised: the form comes back to the front, so the user is never left with a
        // frame without buttons.
        const bool windowFormsOnly = MdiArea->subWindowList().isEmpty();
        // The work is put off until the activation has been processed, and the conditions are
        // tested again because a dialog may have opened or another window become active by then.
        // windowFormsOnly keeps the state at the time of the activation: with child windows in the
        // frame the first step is skipped and RestoreMinimisedForm decides.
        QTimer::singleShot(0, this, [this, windowFormsOnly] {
            if (!isActiveWindow() || QApplication::activeModalWidget())
                return;
            if (!windowFormsOnly || !BringWindowFormForward())
                RestoreMinimisedForm();
        });
    }
    return QMainWindow::event(e);
}

bool TFormMenu::eventFilter(QObject* watched, QEvent* e)
{
    // Focus entering the first side button (Tab, or the window's first focus) selects its page
    // as a click does.
    if (watched == MainButtonJukyusya && e->type() == QEvent::FocusIn) {
        // A mouse click that also brings the focus can run the button's handler twice. That does
        // no harm, as selecting the same page again gives the same result.
        MainButtonJukyusya->click();
        return QMainWindow::eventFilter(watched, e);
    }
    // A window form that is on screen is raised first; a minimised form is restored only when
    // there is none. The press itself is still passed on to the base class.
    if (watched == MdiArea->viewport() && e->type() == QEvent::MouseButtonPress
        && !QApplication::activeModalWidget() && !BringWindowFormForward())
        RestoreMinimisedForm();
    return QMainWindow::eventFilter(watched, e);
}

void TFormMenu::plBtnSyoriClick()
{
    if (!frmSeikyuMonth)
        frmSeikyuMonth = new TfrmSeikyuMonth(this);
    if (ShowModalForm(frmSeikyuMonth, nb::win::Placement::CentreOnDesktop) == QDialog::Accepted)
        updateMonth(QStringLiteral("－"));
}

void TFormMenu::btnDataSelectClick()
{
    if (!FormLogin)
        FormLogin = new TFormLogin(this);
    FormLogin->OnOfficeRegionReset = [this] { officeMasterPending_ = true; };
    if (ShowModalForm(FormLogin) == QDialog::Accepted && DataIndex >= 0 && DataIndex <= 10)
        lblDataName->setText(DataFiles[DataIndex].Name);
    if (officeMasterPending_)
        OpenOfficeMaster();
}

void TFormMenu::BitBtnSystemEndClick() { close(); }

void TFormMenu::OpenOfficeMaster()
{
    // The flag goes first, so one region reset opens the office master once. The side button is
    // clicked so that the master page is the one shown when the sheet comes back.
    officeMasterPending_ = false;
    MainButtonMaster->click();
    pageButtonClick(QStringLiteral("BitBtnJigyosyo"));
}

void TFormMenu::ShowSheet()
{
    // The sheet covers the whole frame: a report preview still open in it would stay behind
    // the sheet, out of reach, and come back over the next form the menu opens. The previews
    // go when the menu comes back, as the reports of a form go with it.
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (qobject_cast<TBaseLRep*>(sub->widget()))
            sub->close();
    PanelSheet->show();
    PanelSheet->raise();
}
void TFormMenu::HideSheet() { PanelSheet->hide(); }

void TFormMenu::trackForm(QWidget* form, bool ownedWindow)
{
    // openForms_ holds child and window forms alike in the order they were first opened,
    // windowForms_ the window forms alone. A form shown again keeps its place, as contains() stops
    // a second entry. Entries of deleted forms are null and are dropped first.
    QList<QPointer<QWidget>>& list = ownedWindow ? windowForms_ : openForms_;
    list.removeAll(QPointer<QWidget>());
    if (!list.contains(form))
        list.append(form);
    if (ownedWindow && !openForms_.contains(form))
        openForms_.append(form);
    if (form->property("nbMenuTracked").toBool())
        return;
    // The mark on the form makes the connection below happen once, however often the form is
    // shown; otherwise the handler would run several times when the form is destroyed.
    form->setProperty("nbMenuTracked", true);
    connect(form, &QObject::destroyed, this, [this] {
        // Qt clears guarded pointers before it emits destroyed, so the dying form is already null
        // here and goes out with the other null entries.
        openForms_.removeAll(QPointer<QWidget>());
        windowForms_.removeAll(QPointer<QWidget>());
        // Forms show the sheet themselves when they close; should one not, the sheet still
        // comes back once no form the menu opened is left.
        bool anyOpen = false;
        for (const QPointer<QWidget>& f : openForms_)
            anyOpen = anyOpen || isOpenForm(f);
        if (!anyOpen)
            ShowSheet();
    });
}

bool TFormMenu::BringWindowFormForward()
{
    // Searched from the newest entry backwards, so the window form opened last wins. Hidden and
    // minimised ones are passed over; false tells the caller to look for a minimised form.
    for (int i = windowForms_.size() - 1; i >= 0; --i) {
        QWidget* w = windowForms_[i];
        if (!w || !w->isVisible() || w->isMinimized())
            continue;
        w->raise();
        w->activateWindow();
        return true;
    }
    return false;
}

bool TFormMenu::RestoreMinimisedForm()
{
    if (PanelSheet->isVisible())
        return false;
    // Anything shown in the frame or as a window (a form, a report preview) leaves it be.
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            return false;
    for (const QPointer<QWidget>& f : windowForms_)
        if (f && f->isVisible() && !f->isMinimized())
            return false;
    QWidget* form = NewestOpenForm();
    if (!form)
        return false;
    BringFormForward(form);
    return true;
}

void TFormMenu::ShowChild(QWidget* form, nb::win::Placement placement)
{
    HideSheet();
    trackForm(form, false);
    QMdiSubWindow* sub = nullptr;
    // A form that already has a frame window keeps it, along with the position the user gave it,
    // since placement is done on the first showing alone.
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        if (w->widget() == form) sub = w;
    const bool first = !sub;
    // The frame window takes its form at the form's own size: a form sized by its designer
    // keeps that size (the frame window would otherwise size it to its layout's hint).
    const QSize designed = first && form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
    if (!sub) {
        sub = MdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A form that closes itself takes its frame window with it.
        connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
    }
    form->show();
    // The size is given back after show(), since entering the frame window may have changed it by
    // then. An invalid size means there is nothing to restore: the form was in the frame already
    // or had no size set explicitly.
    if (designed.isValid())
        form->resize(designed);
    if (first)
        nb::win::placeInFrame(sub, MdiArea, placement);
    sub->show();
    MdiArea->setActiveSubWindow(sub);
}

void TFormMenu::ShowWindow(QWidget* form, nb::win::Placement placement)
{
    HideSheet();
    // Owned by the menu: the window system keeps it above the menu.
    if (form->parentWidget() != this)
        form->setParent(this, form->windowFlags() | Qt::Window);
    else if (!form->isWindow())
        form->setWindowFlag(Qt::Window, true);
    // Worked out before trackForm puts the form into windowForms_; afterwards the test would fail
    // for a new form as well, and it would not be placed. A form hidden and shown again is still
    // in the list and keeps its position.
    const bool first = !form->isVisible() && !windowForms_.contains(form);
    trackForm(form, true);
    if (first)
        nb::win::placeWindow(form, placement, this);
    // setParent hides a widget, so show() is needed even if the form was visible before.
    form->show();
    form->raise();
    form->activateWindow();
}

int TFormMenu::ShowModalForm(QDialog* dialog, nb::win::Placement placement)
{
    // Reparenting puts the dialog above the menu and hands its ownership to it. exec() runs an
    // event loop of its own, so the call returns when the dialog has been closed, with the
    // dialog's result code.
    if (dialog->parentWidget() != this)
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    nb::win::placeWindow(dialog, placement, this);
    return dialog->exec();
}

QWidget* TFormMenu::NewestOpenForm() const
{
    // Searched from the end, so the form opened last is found first. Null and hidden entries are
    // skipped; a form minimised in the frame counts as open.
    for (int i = openForms_.size() - 1; i >= 0; --i) {
        QWidget* f = openForms_[i];
        if (isOpenForm(f))
            return f;
    }
    return nullptr;
}

void TFormMenu::BringFormForward(QWidget* form)
{
    HideSheet();
    for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
        if (sub->widget() != form)
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        MdiArea->setActiveSubWindow(sub);
        sub->raise();
    }
    // For a child form window() is the menu itself, which is just activated; for a window form it
    // is the form, which is restored and raised as well.
    QWidget* w = form->window();
    if (w != this) {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
    }
    w->activateWindow();
}

bool TFormMenu::CloseOpenForms()
{
    // A form already asked that is on screen again (its close showed it anew) is not asked a
    // second time: the program stays, with that form in front. A form that shows another one
    // when it closes (the record form its list) hands that one on to be closed in its turn.
    QList<QWidget*> asked;
    // Each round looks up the newest open form again, since closing one may open or delete others.
    // The form is restored before it is closed: a form in a minimised frame window is hidden, and
    // the visibility test after close() would take its refusal for a closed form.
    while (QWidget* form = NewestOpenForm()) {
        BringFormForward(form);
        if (asked.contains(form))
            return false;
        asked.append(form);
        // close() may delete the form, so it is reached through a guarded pointer afterwards. A
        // form still visible has refused the close or come back, which ends the whole run with
        // false.
        const QPointer<QWidget> alive(form);
        form->close();
        if (alive && alive->isVisible()) {
            BringFormForward(alive);
            return false;
        }
    }
    return true;
}

void TFormMenu::closeEvent(QCloseEvent* event)
{
    // Closing forms can show questions that let another close request through; it is turned down
    // while the first is still working.
    if (closingForms_) {
        event->ignore();
        return;
    }
    closingForms_ = true;
    const bool formsClosed = CloseOpenForms();
    closingForms_ = false;
    if (!formsClosed) {
        event->ignore();
        return;
    }
    ShowSheet();
    // When the question goes, the focus comes back to the sheet's control that had it, or,
    // when none had it (it was in a form now closed), to the window's first control: the
    // first side button, whose focus selects its page. The side button of the page shown
    // takes it instead, so a No leaves the sheet on that page.
    QWidget* focus = focusWidget();
    if (!focus || !focus->isVisible() || !PanelSheet->isAncestorOf(focus)
        || (focus == MainButtonJukyusya && PageControl1->currentWidget() != TabSheetJukyusya)) {
        // With TabSheetSeikyu shown and the focus in a form now gone, CuteButton2 gets the focus.
        // Left to itself, the focus could land on MainButtonJukyusya, whose event filter would
        // click it and switch the sheet to TabSheetJukyusya.
        for (const auto& [button, page] : sidePages(this))
            if (page == PageControl1->currentWidget())
                button->setFocus(Qt::OtherFocusReason);
    }
    // The forms are already closed at this point; a No keeps the program running with the sheet on
    // view.
    if (!nb::shell::askYesNo(QStringLiteral("アプリケーションを終了します．．．\n\rよろしいですか？"), true)) {
        event->ignore();
        return;
    }
    if (!FormStayOnMessage)
        FormStayOnMessage = new TFormStayOnMessage(nullptr);
    FormStayOnMessage->ShowText(QStringLiteral("アプリケーション終了処理中です．．．\n\rしばらくお待ちください。"));
    // Gives the message a chance to paint before Disconnect holds up the event loop.
    QCoreApplication::processEvents();
    if (DM1) {
        // A failed disconnect must not keep the program from ending, nor may an exception leave
        // the event handler.
        try { DM1->Disconnect(); } catch (...) {}
    }
    event->accept();
    if (FormStayOnMessage)
        FormStayOnMessage->close();
}
