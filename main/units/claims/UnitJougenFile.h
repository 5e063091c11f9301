#pragma once
// The upper-limit management result file (J411): per checked recipient with office lines one
// basic record "01" and one office line "02" per line of its result, framed as a transmission
// file. Pure: the reader (UnitSeikyuReader) supplies the results of the month that the chosen
// office manages; nothing is written back.
//
// The run stops before any file is chosen when nothing is checked, when the month has no
// results, when a checked recipient's managing office has no number, and when no checked
// recipient has office lines (no file of control and end record only). A recipient whose
// number is longer than its field or holds a character the file cannot carry, or who has a
// line whose office number is not ten ASCII digits, is left out, named with the reason.

#include "claims/UnitSeikyuFile.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace nb::claims {

// One office line (record "02") of the result file: its line number, the office number and
// the three amounts as the file carries them.
struct TJougenFileLine {
    int LineNo = 0;
    QString JigyousyoNo;
    int Souhiyou = 0;
    int Futan = 0;
    int KekkaFutan = 0;
};

// One row of R_JOUGEN_KANRI_MONTH with its recipient and managing office.
struct TJougenResult {
    int RiyousyaId = 0;
    int Sakusei = 0;
    int KanriKekka = 0;
    int Souhiyou = 0;
    int Futan = 0;
    int KekkaFutan = 0;
    QString JyukyusyaNo;
    QString RiyousyaName;
    QString Kana;
    QString JidouKana;
    int SikyuSichosonId = 0;
    int HonninGendoYen = 0;
    QString ManagingOfficeNo;  // JIGYOSYA_NO1 of the managing office; empty when it has none
    std::vector<TJougenFileLine> Lines;
    // Set when the result is left out of the file on purpose: the message the clerk is shown.
    QString LeftOutMessage;
};

struct TJougenRunInput {
    int Month = 0;      // YYYYMM
    int ClaimDate = 0;  // YYYYMMDD; the control record holds its month
    std::optional<TSeikyuOffice> Office;  // the chosen office, whose results these are
    std::vector<TJougenResult> Results;   // in kana order
    QStringList Checked;
};

TSeikyuRunResult CreateJougenFile(const TJougenRunInput& in);

// What an office line's office number field holds: ten ASCII digits, nothing else. The
// results entry takes no other number, and the run leaves out a recipient whose stored line
// holds one.
bool IsJougenOfficeNo(const QString& number);

// "<name>さんの上限管理事業者に異常があります。" LF CR "上限管理データの作成を中止します。"
QString JougenOfficeMessage(const QString& name);

} // namespace nb::claims
