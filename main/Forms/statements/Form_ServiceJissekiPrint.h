#pragma once
// The print dialog of plans, record sheets and statements "サービス計画・実績印刷": the
// service month with its steps, the office and the paying municipality, the month's
// recipients with their plan and record days, and up to three print buttons. The menu opens
// it in mode 0 (record sheets) or 1 (statements). Each button prints the report class the
// shown month selects (UnitJissekiPrintButtons); the buttons are decided again at every
// month step. The dialog only reads.
//
// Reports are reached by class name through a registry: the statement reports and the
// record sheets register themselves in RegisterStatementForms(); a class nobody registered
// yet gives the shell's "not available" message.
#include "UnitJissekiPrintButtons.h"
#include "UnitShare.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class TCodeCombo;
class TSaNumEdit;
class TStringGridEx;
class TStyledButton;

// What a print button hands its report.
struct TPrintRequest {
    int Month = 0;             // YYYYMM
    QString Office;            // office id as text (field 0 of the office item)
    QString Sichoson;          // paying-municipality id as text ("0" = all)
    int ServiceKind = 1;       // record sheets, support statements, claim form
    UnitJissekiPrintButtons::TEntryKind Entry = UnitJissekiPrintButtons::TEntryKind::RecordSheet;
};

class TFormServiceJissekiPrint : public QWidget {
    Q_OBJECT
public:
    explicit TFormServiceJissekiPrint(QWidget* parent = nullptr);
    ~TFormServiceJissekiPrint() override;

    // The menu's entry: the month, the buttons and the list for the mode, then shows the form.
    void ShowDialog(int mode);

    // Opens a report for a request; the owner is the dialog. Returns the report window.
    using ReportOpener = std::function<QWidget*(const TPrintRequest&, QWidget* owner)>;
    static void RegisterReport(const QString& reportClass, ReportOpener opener);
    static bool HasReport(const QString& reportClass);

    std::uint8_t PrintMode = 0;

    // ---- controls ----
    TSaNumEdit* SaNumEditYear = nullptr;
    TSaNumEdit* SaNumEditMonth = nullptr;
    TStyledButton* BitBtnUp = nullptr;
    TStyledButton* BitBtnDown = nullptr;
    TCodeCombo* ComboBoxJigyosya = nullptr;
    TCodeCombo* ComboBoxSikyuSichosonID = nullptr;
    TStringGridEx* GridList = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* BitBtnIdouPrint = nullptr;
    TStyledButton* BitBtnHelperPrint = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    // ---- handlers ----
    void FormCreate();
    void BitBtnCloseClick();
    void BitBtnUpClick();
    void BitBtnDownClick();
    void ComboBoxJigyosyaClick();
    void ComboBoxSikyuSichosonIDClick();
    void BitBtnPrintClick();
    void BitBtnHelperPrintClick();
    void BitBtnIdouPrintClick();

    void LoadOffices();
    void LoadComboItems(TCodeCombo* combo, const QString& table, const QString& nameColumn, const QString& idColumn);
    void ListRecipients(int month, int office, int sichoson);

    int shownMonth() const;   // year x 100 + month of the two fields
    QString officeIdText() const;
    QString officeSienKubun() const;
    QString sichosonIdText() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setMonth(int month);
    void applyButtons();
    void listShown();
    void print(UnitJissekiPrintButtons::TPrintButton button);
    std::vector<QPointer<QWidget>> reports_;
};

extern TFormServiceJissekiPrint* FormServiceJissekiPrint;

// Registers the dialog with the menu and the statement reports with the dialog.
void RegisterStatementForms();
