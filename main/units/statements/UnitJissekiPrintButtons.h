#pragma once
// The print dialog's buttons as a pure function of the mode (0 record sheets, 1 statements),
// the shown service month and, for the statements from 2012-04, the office's support kind:
// which buttons show, their two caption lines, and which report class each button prints
// with which entry arguments. The dialog decides them again at every month step.
#include <QString>

namespace UnitJissekiPrintButtons {

enum class TPrintButton { Print, Idou, Helper };  // BitBtnPrint, BitBtnIdouPrint, BitBtnHelperPrint

struct TButtonFace {
    bool Visible = false;
    QString CaptionA;
    QString CaptionB;
};

struct TDialogButtons {
    TButtonFace Print, Idou, Helper;
    bool IdouAtPrintPosition = false;  // statements: the one button takes the print button's place
    QString Caption;                   // the form caption
};

TDialogButtons DialogButtonsFor(int mode, int month);

// How a report class is entered.
enum class TEntryKind {
    RecordSheet,       // PreviewMonth(month, municipality, service kind)
    BenefitStatement,  // PreviewMonth(month, 0, office, municipality, 1)
    SupportStatement,  // PreviewMonth(month, 0, municipality, service kind); also the claim form
};

struct TPrintCall {
    QString ReportClass;
    TEntryKind Entry = TEntryKind::RecordSheet;
    int ServiceKind = 1;
};

// The report a button prints; `sienKubun` is field 2 of the office item, compared as text with "2".
TPrintCall PrintCallFor(TPrintButton button, int mode, int month, const QString& sienKubun);

// The list column (5 身障, 6 知的, 7 児童, 8 精神) marked for a recipient's HOU_KUBUN in the month,
// -1 for none. From 2006-10 the register's classes 3 and 4 are mental disability and children.
int CategoryColumn(int houKubun, int month);

} // namespace UnitJissekiPrintButtons
