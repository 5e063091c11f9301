#pragma once
// The form "サービス契約報告書印刷": a submission date, an office, a municipality and which
// contracts to include; it lists the recipients concerned, prints the contract report of the
// revision of the date and, for submission dates before 2006-10-01, writes the contract data
// file and records on exactly the written contracts that they were reported. The marking is
// one unit of work committed only once the file is in place; a failure writes and marks
// nothing.
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QRadioButton;
class TCodeCombo;
class TMOStringGrid;
class TStyledButton;

class TFormServiceKeiyakuPrint : public QWidget {
    Q_OBJECT
public:
    explicit TFormServiceKeiyakuPrint(QWidget* parent = nullptr);
    ~TFormServiceKeiyakuPrint() override;

    QDateEdit* DateTimePicker1 = nullptr;
    TCodeCombo* ComboBoxJigyosya = nullptr;
    TCodeCombo* ComboBoxSikyuSichosonID = nullptr;
    QGroupBox* RadioGroupKeiyakuView = nullptr;
    QRadioButton* RadioView0 = nullptr;
    QRadioButton* RadioView1 = nullptr;
    QCheckBox* CheckOutputOK = nullptr;
    TMOStringGrid* GridList = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* btnKeiyakuData = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    // Replaces the save dialog (tests): returns the chosen path, empty for cancel.
    static std::function<QString(QWidget*)> SaveDialogHook;

    void FormCreate();
    void LoadJigyosyaList();
    void LoadComboItems(TCodeCombo* combo, const QString& table, const QString& nameColumn, const QString& idColumn);
    void SetupGrid();
    void ClearGrid();
    void ShowKeiyakuList(int submissionDate);
    // Writes the contract data file and marks its contracts; true when both were done.
    bool CreateKeiyakuData(int submissionDate);

    int SubmissionDate() const;
    int JigyosyaId() const;
    int SichosonId() const;
    int View() const;

    void BitBtnPrintClick();
    void btnKeiyakuDataClick();
    void BitBtnCloseClick();
    void DateTimePicker1Change();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void updateDataButton();
    void refresh();
    QString chooseFile();
};

extern TFormServiceKeiyakuPrint* FormServiceKeiyakuPrint;

void RegisterServiceKeiyakuOpener();
