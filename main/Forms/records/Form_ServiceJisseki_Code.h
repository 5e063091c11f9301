#pragma once
// The per-day service code list: for one day, recipient and office, the delivered visits
// (one row per visit, driving lines left out) and the code lines they were recorded as.
// Display only. Shared by the current record form and the 2006-10, 2007-04 and 2007-10 forms.

#include "UnitShare.h"
#include "records/UnitVisitEntry.h"

#include <QDialog>

class QLabel;
class TStringGridEx;
class TStyledButton;

class TFormServiceJisseki_Code : public QDialog {
    Q_OBJECT
public:
    explicit TFormServiceJisseki_Code(QWidget* owner = nullptr);
    ~TFormServiceJisseki_Code() override;
    // Fills both grids for the day (YYYYMMDD) and shows the form modally.
    void ShowServiceCode(int day, const TRiyousyaInfo& riyousya, const TKeiyakuInfo& keiyaku);
    // The same without showing (tests, screenshots).
    void Fill(int day, int riyousyaId, int jigyosyaId);
public slots:
    void BitBtnCloseClick();
public:
    QLabel* PanelDate = nullptr;
    TStringGridEx* GridJisseki = nullptr;
    TStringGridEx* GridServiceMeisai = nullptr;
    TStyledButton* BitBtnClose = nullptr;
};

extern TFormServiceJisseki_Code* FormServiceJisseki_Code;
