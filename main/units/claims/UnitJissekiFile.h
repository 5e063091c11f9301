#pragma once
// The service provision record file (J611): per checked recipient one basic record "01" with
// the month's time totals and one line record "02" per visit, framed as a transmission file.
// The record forms keep a visit as several visit rows (one per time band or code piece, one
// per worker when two go together); the run rebuilds the visits from them. Pure: the reader
// supplies the rows; nothing is written back.
//
// Three layouts by service month: the first (before 2018-04), 2018-04 and 2019-10. Each
// month total carries only the visit lines of its own business, so a recipient with two
// businesses at the office gets each visit once. The run stops with a message, before any
// file is chosen, when nothing is checked, when the office has no number, when the month has
// no totals and when no checked recipient has visits (no file of control and end record only).

#include "claims/UnitSeikyuFile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace nb::claims {

enum class TJissekiLayout { First, H3004, R0110 };
TJissekiLayout SelectJissekiLayout(int serviceMonth);

// One R_SERVICE_MEISAI row of the recipient at the office, in date, start, worker and time
// band order.
struct TJissekiVisit {
    int ServiceDate = 0;  // YYYYMMDD
    int JigyoServiceId = 0;
    int ServiceNaiyoId = 0;
    std::optional<int> Start;  // hour * 100 + minute; empty when the time cannot be read
    std::optional<int> End;
    int HelperNumber = 1;
    int Unten = 0;
    int JikanTani = 0;  // SERVICE_JIKAN_TANI
    QString Tekiyou;
    std::optional<int> Sikaku;  // SERVICE_SIKAKU of the service code; empty when the code is unknown
    int SyokaiKasan = 0;
    int KinkyuTaiou = 0;
    int FukusiSenmon = 0;
};

// One month total of the office with its recipient, in kana order.
struct TJissekiTotal {
    int RiyousyaId = 0;
    QString JyukyusyaNo;
    QString RiyousyaName;
    int JigyoServiceId = 0;
    int SikyuSichosonId = 0;        // the recipient's SIKYU_SICHOSON_ID
    std::optional<int> SichosonId;  // SICHOSON_ID of that municipality; empty when it is not in M_SICHOSON
    std::vector<TJissekiVisit> Visits;  // all the recipient's rows at the office
    // Set when the recipient is left out of the file on purpose: the message the clerk is
    // shown (once per recipient).
    QString LeftOutMessage;
};

struct TJissekiRunInput {
    int Month = 0;      // YYYYMM
    int ClaimDate = 0;  // YYYYMMDD; the control record holds its month
    std::optional<TSeikyuOffice> Office;
    std::vector<TJissekiTotal> Totals;
    QStringList Checked;
};

// The data records (without record type and number) of one month total: the basic record,
// then its lines. Throws std::runtime_error with a Japanese reason for a text the file cannot
// carry, or an identifier (municipality, office, recipient) longer than its field.
std::vector<std::string> BuildJissekiRecords(int month, const QString& officeNo, const TJissekiTotal& total);

TSeikyuRunResult CreateJissekiFile(const TJissekiRunInput& in);

} // namespace nb::claims
