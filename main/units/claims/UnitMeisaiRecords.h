#pragma once
// The statement records of one recipient for the claim file of service months from 2007-09
// (J121; L121 for a mobility-support office from 2008-09): basic "01", days "02", detail and
// addition "03", totals "04", contract "05" and grant "06" records, built from the rows of
// UnitSeikyuData and written by the shared transmission-record library (nb_densou) as the
// claim writer writes them.
//
// One engine for the whole family; what changes with the service month is a row of the
// period table in the .cpp (unit price, benefit rate, detail layout of 2018-04, grants) and
// the first month of each addition record. Pure: no database, no widgets, no commit.
//
// A recipient's records are built apart and handed out whole: a recipient that cannot be
// written (an identifier longer than its field, a NULL amount, a text the file cannot hold)
// throws EStatementError and contributes nothing.

#include "claims/UnitSeikyuData.h"
#include "densou/UnitTypeDensou_H2110.h"

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace nb::claims {

using nb::densou::TKeiyaku_H1910;
using nb::densou::TMeisaiKihonRec;
using nb::densou::TMeisaiMeisaiRec;
using nb::densou::TMeisaiNisuRec;
using nb::densou::TMeisaiSyoguRec;
using nb::densou::TMeisaiSyukeiRec;

// Why a recipient (or, for the office, the whole run) cannot be written. The text names the
// column and the value; it is shown after the recipient's name.
class EStatementError : public std::runtime_error {
public:
    explicit EStatementError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }
private:
    QString text_;
};

// Sets identifier cell `cell` of `r` (a month, municipality, office or recipient number, a
// code) to `bytes`, the CP932 bytes of `value`, the stored text of `column`: refused with
// EStatementError, never cut nor written so that it splits its line, where the bytes hold a
// comma or a double quote or are longer than the field. Every claim data record writer sets
// its identifiers through it, so that no file the form writes holds another office's,
// municipality's or recipient's number cut from a longer one.
void SetIdBytes(nb::densou::TRecord& r, int cell, const std::string& bytes, const QString& value, const QString& column);

// The layouts of the claim file, by service month and the office's support kind.
enum class TSeikyuLayout {
    S002,        // before 2006-10, unframed
    J121_H1810,  // 2006-10 to 2007-03, unframed
    J121_H1904,  // 2007-04 to 2007-08 (support kind 2: to 2008-08), unframed
    J121,        // from 2007-09, framed with J111 claim summaries
    L121,        // support kind 2 from 2008-09, framed with L111 claim summaries
};
TSeikyuLayout SelectSeikyuLayout(int serviceMonth, int sienKubunId);

// The item a stored month or detail column holds, as the statement and the record form name
// it (SIENHI_TOTAL_YEN 「総費用額」); the column's own name for one without an item name.
QString ClaimItemName(const QString& column);
// The claim's reason for a row whose columns are empty: 「総費用額が空です。」.
QString EmptyColumnsReason(const QStringList& columns);

// What the statement records of a service month depend on.
struct TSeikyuContext {
    int ServiceMonth = 0;
    TSeikyuOffice Office;
    int ClaimDate = 0;  // YYYYMMDD (the layout before 2006-10 writes it)
};

// The amounts the older claim data form folds into its claim records: the basic record's 17
// amounts a1-a17 and each totals record's 27 values t1-t27 (index 0 is a1 or t1).
struct TOldStatementSums {
    std::vector<int> Kihon;
    std::vector<std::vector<int>> Totals;
    std::string Municipality;  // the statement's municipality number
};

// One recipient's records, in the order they are written, and their lines.
struct TStatementRecords {
    TMeisaiKihonRec Kihon;
    std::vector<TMeisaiNisuRec> Nisu;
    std::vector<TMeisaiMeisaiRec> Meisai;  // detail records, then the addition records
    std::vector<TMeisaiSyukeiRec> Syukei;
    std::vector<TKeiyaku_H1910> Keiyaku;
    std::vector<TMeisaiSyoguRec> Syogu;
    std::vector<int> TotalIds;  // the R_SERVICE_TOTAL rows the statement was built from
    // The lines of an unframed layout (built by its own builders; the records above stay empty).
    std::vector<std::string> UnframedLines;
    TOldStatementSums OldSums;  // the older form's statement set only
    // The payloads of the data lines (cells from the exchange identifier on), in file order.
    std::vector<std::string> Lines() const;
};

// Builds the recipient's statement. Throws EStatementError.
TStatementRecords BuildStatement(const TSeikyuContext& ctx, const TStatementInput& in);

// --- the builders, one record each (BuildStatement calls them in the file's order) --------

void MakeMeisaiKihon(const TSeikyuContext& ctx, const TStatementInput& in, TMeisaiKihonRec& rec);
void MakeMeisaiKihon_L(const TSeikyuContext& ctx, const TStatementInput& in, TMeisaiKihonRec& rec);
void MakeMeisaiNisu(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                    TMeisaiNisuRec& rec);
// Detail records: before 2018-04, from 2018-04, and of the L path.
void MakeMeisaiData(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                    TMeisaiMeisaiRec& rec);
void MakeMeisaiData_H3004(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                          TMeisaiMeisaiRec& rec);
void MakeMeisaiData_L(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                      TMeisaiMeisaiRec& rec);
// The addition records of one total row that its month and codes call for, in file order
// (building reduction, corona, special office, treatment improvement, specific treatment
// improvement, base-up).
void MakeAdditionData(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                      std::vector<TMeisaiMeisaiRec>& out);
void MakeMeisaiSyukei(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                      TMeisaiSyukeiRec& rec);
void MakeMeisaiSyukei_L(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                        TMeisaiSyukeiRec& rec);
// Adds the totals records into basic cells 21 to 36.
void CompleteMeisaiKihon(TMeisaiKihonRec& rec, const std::vector<TMeisaiSyukeiRec>& totals);
void MakeMeisaiKeiyaku(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuKeiyakuRow& k,
                       int keiyakuCode, TKeiyaku_H1910& rec);
void MakeMeisaiSyogu(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                     TMeisaiSyoguRec& rec);

// The statement of the unframed layout of 2007-04 (every cell quoted). Throws EStatementError.
TStatementRecords BuildStatement_H1904(const TSeikyuContext& ctx, const TStatementInput& in);
// The statement of the unframed layout of 2006-10 (every cell quoted). Throws EStatementError.
TStatementRecords BuildStatement_H1810(const TSeikyuContext& ctx, const TStatementInput& in);

// The claim records of service months before 2006-10 (S002, unquoted): one basic line, then
// a detail line per line group. Throws EStatementError.
TStatementRecords BuildStatement_S002(const TSeikyuContext& ctx, const TStatementInput& in);
void MakeS002Kihon(const TSeikyuContext& ctx, const TStatementInput& in, nb::densou::TS002Kihon& rec);
void MakeS002Meisai(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                    nb::densou::TS002Meisai& rec);
std::string S002KihonToText(const nb::densou::TS002Kihon& rec);
std::string S002MeisaiToText(const nb::densou::TS002Meisai& rec);

// The older claim data form's statement set of service months from 2007-04: the 2007-04
// records (its days record starting at the recipient's supply start, every contract row
// taken, codes of the 2007-04 table), no addition or grant records, written in the 2007-04
// style (to 2007-09, every cell quoted) or the 2007-10 style (from 2007-10). Zeros are
// written as empty cells where the older form leaves them out. Fills OldSums for the older
// form's claim records. Throws EStatementError.
enum class TOldLineStyle { H1904, H1910 };
TStatementRecords BuildStatement_Old(const TSeikyuContext& ctx, const TStatementInput& in, TOldLineStyle style);

// The supply amount of a contract: whole hours in three digits (more when needed), then the
// hundredths of an hour of the remaining minutes, (minutes x 100) div 60, in two digits.
// 630 -> "01050", 45 -> "00075"; a negative count counts as 0.
std::string KeiyakuSupplyAmount(int minutes);

// Whether the month's claim file builds grant records, and grant claim summaries.
bool BuildsSyoguRecords(int serviceMonth);
bool BuildsSyoguSummary(int serviceMonth);

} // namespace nb::claims
