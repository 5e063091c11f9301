#pragma once
// The recipient ledger's selection form "受給者台帳印刷": the used history of every recipient
// of the chosen law class with a print mark, the count of each class, and 印　刷, which stores
// the marked recipients in P_RIYOUSYA and opens the ledger of the provision month's revision.
// The menu opens it as an ordinary window.

#include "MasterFormBase.h"
#include "Rep_MasRiyousya_H1804.h"
#include "UnitRiyousyaLedger.h"
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/StringGridEx.h"

#include <QPointer>

class QLabel;

class TFormMasRiyousyaPrint : public TMasterForm {
    Q_OBJECT
public:
    explicit TFormMasRiyousyaPrint(QWidget* owner = nullptr);
    ~TFormMasRiyousyaPrint() override;

    TCodeCombo* cmbHoukubun = nullptr;
    TMOStringGrid* GridList = nullptr;
    std::vector<QLabel*> CountLabels;   // lblSintaiCount, lblTitekiCount, (lblSeisinCount,) lblJidouCount
    TStyledButton* btnAllSelect = nullptr;
    TStyledButton* btnAllDeselect = nullptr;
    TStyledButton* BitBtnPrint = nullptr;
    TStyledButton* BitBtnClose = nullptr;

    QPointer<TRepMasRiyousya> RepMasRiyousya;
    QPointer<TRepMasRiyousya_H1804> RepMasRiyousya_H1804;
    // The report the last print opened.
    TRepMasRiyousya* lastReport() const { return last_; }

    void LoadList();
    void btnAllSelectClick() { setMarks(QStringLiteral("1")); }
    void btnAllDeselectClick() { setMarks(QStringLiteral("0")); }
    void BitBtnPrintClick();

private:
    void setMarks(const QString& mark);
    std::vector<nb::recipients::TLedgerClass> classes_;
    QPointer<TRepMasRiyousya> last_;
};

extern TFormMasRiyousyaPrint* FormMasRiyousyaPrint;
