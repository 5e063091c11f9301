#pragma once
// The main menu: the main window, a multiple-document frame covered by the button sheet.

#include "FormHost.h"

#include <QList>
#include <QMap>
#include <QPointer>

class QDialog;
class QFrame;
class QLabel;
class QMdiArea;
class QPushButton;
class QStackedWidget;
class QWidget;

class TFormMenu : public TFormHost {
    Q_OBJECT
public:
    explicit TFormMenu(QWidget* parent = nullptr);
    ~TFormMenu() override;

    // Reads the data list, runs the login and the provision month, lays out the menu.
    void FormCreate();
    void FormShow();
    // Shows the menu as the program's main window: maximised, with its full size already at
    // its first show, which opens the office master when the login asked for it.
    void ShowMainWindow();

    QMdiArea* MdiArea = nullptr;
    QWidget* Panel1 = nullptr;
    QFrame* Panel10 = nullptr;
    QLabel* LabelVersion = nullptr;
    QFrame* PanelMenu = nullptr;
    QLabel* PanelMonth1 = nullptr;
    QLabel* PanelMonth2 = nullptr;
    QFrame* pnlDataName = nullptr;
    QLabel* lblDataName = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheetMaster = nullptr;
    QWidget* TabSheetJukyusya = nullptr;
    QWidget* TabSheetHosyu = nullptr;
    QWidget* TabSheetJisseki = nullptr;
    QWidget* TabSheetSeikyu = nullptr;
    QPushButton* MainButtonJukyusya = nullptr;
    QPushButton* MainButtonJisseki = nullptr;
    QPushButton* CuteButton2 = nullptr;
    QPushButton* MainButtonMaster = nullptr;
    QPushButton* CuteButtonHosyu = nullptr;
    QFrame* sbSelect = nullptr;
    QLabel* ImageSelect = nullptr;
    QPushButton* plBtnSyori = nullptr;
    QPushButton* btnDataSelect = nullptr;
    QPushButton* BitBtnSystemEnd = nullptr;

    // A page button by its name (BitBtnJigyosyo, btnBackUp, ...).
    QPushButton* pageButton(const QString& name) const;

    void SelectMainButton(QPushButton* button);
    void plBtnSyoriClick();
    void btnDataSelectClick();
    void BitBtnSystemEndClick();
    void BitBtnSichosonReceiptClick();
    void WMSeikyuSelect();
    // Leads the user to the office master: shows the page マスタ管理 and presses its
    // 事業所マスタ button (which opens the form, or says it is not available yet). Run after a
    // login whose seed copy asked the user to set the offices' region class.
    void OpenOfficeMaster();

    // Shows the button sheet again (every form the menu opened calls it when it closes; the
    // menu also shows it by itself once the last form it opened is gone). Report previews
    // still open in the frame are closed: the sheet would hide them.
    void ShowSheet() override;
    void HideSheet();

    // The three ways the menu opens a form. Every opener registered below uses one of them,
    // so each form gets the same placement and ownership:
    // ShowChild: a child window of the frame, with the sheet hidden; placed at the frame's
    //   top left unless told otherwise (the form's own show handler may move it again).
    void ShowChild(QWidget* form, nb::win::Placement placement = nb::win::Placement::FrameTopLeft) override;
    // ShowWindow: an ordinary window owned by the menu, with the sheet hidden. It stays above
    // the menu, and a click on the menu's empty area brings it back to the front and makes
    // it the active window again. Centred on the menu unless told otherwise.
    void ShowWindow(QWidget* form, nb::win::Placement placement = nb::win::Placement::CentreOnOwner) override;
    // ShowModalForm: a modal dialog owned by the menu, the sheet untouched; returns its
    // result (QDialog::Accepted or Rejected).
    int ShowModalForm(QDialog* dialog, nb::win::Placement placement = nb::win::Placement::CentreOnOwner) override;

    // Forms register how the menu opens them through the host (TFormHost::RegisterFormOpener).
    // The form class a page button opens for the current provision month.
    QString FormClassFor(const QString& buttonName) const;
    // What the last press of a page button did: the class it opened, or "" for a notice.
    const QString& lastOpened() const { return lastOpened_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildSheet();
    void layoutSheet();
    QPushButton* addPageButton(QWidget* page, int index, const QString& name, const QString& caption,
                               bool hidden = false, bool disabled = false);
    void pageButtonClick(const QString& name);
    void openForm(const QString& formClass, const QString& caption);
    void updateMonth(const QString& separator);
    // Remembers a form the menu opened; the sheet comes back when the last one is gone.
    void trackForm(QWidget* form, bool ownedWindow);
    // Brings the newest open window form to the front and activates it (false: none open).
    bool BringWindowFormForward();
    // With the sheet hidden and every open form minimised, brings the newest one back to the
    // front (false: something is shown, or no form is open).
    bool RestoreMinimisedForm();
    // The program's close runs every open form's own close first: newest first, each brought
    // to the front before it is asked, stopping at the first that stays open (it refused,
    // its question was cancelled, its save failed). True when no form is left open.
    bool CloseOpenForms();
    // The newest form the menu opened that is still open, minimised or not; nullptr when
    // none is.
    QWidget* NewestOpenForm() const;
    // Shows `form` in front: the sheet hidden, its frame window (or its own window) restored,
    // raised and activated.
    void BringFormForward(QWidget* form);
    friend class SheetWidget;

    QList<QPointer<QWidget>> openForms_;
    QList<QPointer<QWidget>> windowForms_;

    QMap<QString, QPushButton*> pageButtons_;
    QString lastOpened_;
    bool shown_ = false;
    bool officeMasterPending_ = false;
    bool closingForms_ = false;
};

// The menu itself, for the program's start-up and the menu's own tests: FormMenu as a
// TFormMenu (nullptr while there is none). The forms see it only as their host, FormMenu.
TFormMenu* MainMenu();
