/*
 * Turns one recipient's claim for one service month at one office into the CSV lines of the claim
 * data. BuildStatement picks a layout from the service month and the office's support kind, and
 * the Make functions fill records cell by cell. The L121 and J121 layouts keep typed records that
 * TStatementRecords::Lines formats later, while the older layouts format at once and hand over
 * finished text in UnframedLines. Totals records have to be filled before the basic record is
 * completed, since its sum cells are added up from them. Input that cannot be written, such as an
 * overlong identifier, throws EStatementError and no statement is returned.
 */
#include "claims/UnitMeisaiRecords.h"

#include "claims/UnitKeiyakuEntry.h"
#include "densou/UnitDensouCsv.h"
#include "platform/text/Cp932.h"
#include "UniKokuhoCode_H1810.h"
#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitShare.h"
#include "UnitStrConv.h"
#include "UnitTypeDensou_H1810.h"
#include "UnitTypeDensou_H1904.h"

#include <cstdio>

namespace nb::claims {

using nb::densou::TCellType;
using nb::densou::TRecord;
using nb::densou::TWriter;

namespace {

// --- periods -------------------------------------------------------------------------------

// What changes within the J121 family from one service month to the next.
struct TJ121Period {
    // Service month as yyyymm. A row holds from this month until the next row's first month.
    int FirstMonth;
    bool MonthWariai;    // unit price from the office's ratio column of the month
    int BenefitRate;     // totals cell 13
    int RateNum, RateDen; // totals cell 15 = total cost x RateNum / RateDen, rounded down
    bool DetailH3004;    // detail code from the code master's text for codes below 1
    bool Syogu;          // grant records
    bool SyoguSummary;   // grant claim summaries
};

// Finds the period by keeping the last row that has begun: 201203 gives the 200910 row, 201204 the
// next one. The rows must stay in ascending order, or an older row would overwrite the right one.
const TJ121Period& j121Period(int m) {
    static const TJ121Period rows[] = {
        {200709, false, 90, 9, 10, false, false, false},
        {200910, false, 90, 9, 10, false, true, true},
        {201204, true, 0, 1, 10, false, true, false},
        {201804, true, 0, 1, 10, true, true, false},
    };
    // A month before 200709 matches no row and gets this first one, so callers that may see such
    // months check the month themselves.
    const TJ121Period* found = &rows[0];
    for (const auto& r : rows)
        if (m >= r.FirstMonth) found = &r;
    return *found;
}

// The addition records and the first month each is written in, in file order.
enum class TAddition { Tatemono, Corona, KyotakuTokutei, SyoguKaizen, TokuteiSyoguKaizen, Baseup };
struct TAdditionRow {
    TAddition Kind;
    // 0 means the addition is written in any month.
    int FirstMonth;
};
constexpr TAdditionRow kAdditions[] = {
    {TAddition::Tatemono, 202104},    {TAddition::Corona, 202104},
    {TAddition::KyotakuTokutei, 0},   {TAddition::SyoguKaizen, 201204},
    {TAddition::TokuteiSyoguKaizen, 201910}, {TAddition::Baseup, 202210},
};

// One row of the layout choice: a span of service months, both ends included, and the support kind
// it holds for.
struct TLayoutPeriod {
    int FirstMonth;
    int LastMonth;   // inclusive; 999999 open
    int SienKubun;   // 2: support kind 2 only; -2: any other; 0: every office
    TSeikyuLayout Layout;
};
// The first matching row wins. For 200805 an office of support kind 2 gets J121_H1904 and another
// office J121; from 200809 kind 2 moves to L121. A new row must leave no gap between months for
// either group of offices, or the month falls through to the default.
constexpr TLayoutPeriod kLayouts[] = {
    {0, 200609, 0, TSeikyuLayout::S002},
    {200610, 200703, 0, TSeikyuLayout::J121_H1810},
    {200704, 200708, 0, TSeikyuLayout::J121_H1904},
    {200709, 200808, 2, TSeikyuLayout::J121_H1904},
    {200809, 999999, 2, TSeikyuLayout::L121},
    {200709, 999999, -2, TSeikyuLayout::J121},
};

// --- cells ---------------------------------------------------------------------------------


[[noreturn]] void refuse(const QString& column, const QString& value, const QString& why) {
    // The three parts run together into one sentence, so `why` starts with the particle that
    // follows the quoted value. The three-argument arg() replaces in a single pass, so a percent
    // sign inside the value is not taken for a placeholder.
    throw EStatementError(QStringLiteral("%1「%2」%3").arg(column, value, why));
}

// Refuses the CP932 bytes of a cell holding a comma or a double quote (the file has no
// escaping).
void refuseUnwritable(const std::string& bytes, const QString& value, const QString& column) {
    // Scanning single bytes is enough: the second byte of a double-byte CP932 character is 0x40 or
    // higher, while the comma is 0x2C and the quote 0x22, so half of a character cannot be
    // mistaken for either.
    for (char c : bytes)
        if (c == ',' || c == '"')
            refuse(column, value, QStringLiteral("に請求データに使えない文字「%1」があります。").arg(QChar::fromLatin1(c)));
}

// A text as CP932 bytes for a cell: a character CP932 lacks, a comma or a double quote
// (the file has no escaping) is refused.
std::string cellBytes(const QString& value, const QString& column) {
    QByteArray b;
    try {
        b = nb::text::toCp932(value);
    } catch (const nb::text::CodecError& e) {
        // refuse does not return, so past this block the converted bytes are set.
        refuse(column, value, QStringLiteral("に請求データに使えない文字「%1」があります。").arg(e.character()));
    }
    std::string bytes(b.constData(), static_cast<std::size_t>(b.size()));
    refuseUnwritable(bytes, value, column);
    return bytes;
}

// A text cell cut to its width at whole characters (names, remarks).
void setCut(TRecord& r, int cell, const QString& value, const QString& column) {
    // There is no width check on this path, unlike setId; use it only where losing the end of the
    // text is acceptable.
    r.SetText(cell, cellBytes(value, column));
}

// An identifier cell: refused, never cut, when longer than its field.
void setId(TRecord& r, int cell, const QString& value, const QString& column) {
    SetIdBytes(r, cell, cellBytes(value, column), value, column);
}

// Pads with zeros and does not shorten: padded(3, 2) is "03", but padded(123, 2) stays "123".
// Where the result goes through setId, such an overlong number is refused there.
QString padded(int v, int digits) { return QStringLiteral("%1").arg(v, digits, 10, QLatin1Char('0')); }

} // namespace

// Entry for bytes that are already CP932. The comma and quote check runs here too, because a
// caller outside this unit need not have come through cellBytes; `value` serves only the message.
// The width is compared in bytes, so a double-byte character counts as two.
void SetIdBytes(TRecord& r, int cell, const std::string& bytes, const QString& value, const QString& column) {
    refuseUnwritable(bytes, value, column);
    if (bytes.size() > r.Layout().Cell(cell).width)
        refuse(column, value, QStringLiteral("が %1 桁を超えています。").arg(r.Layout().Cell(cell).width));
    r.SetText(cell, bytes);
}

// The item a stored column holds, as the statement and the record form name it: the clerk
// reads these names in the left-out message, never the column's.
QString ClaimItemName(const QString& column) {
    static const std::pair<const char*, const char*> names[] = {
        {"JISSEKI_USED_SU", "サービス実日数"},
        {"SERVICE_TOTAL_YEN", "給付単位数"},
        {"SIENHI_TOTAL_YEN", "総費用額"},
        {"SIENHI_SEIKYU_YEN", "請求額"},
        {"HONNIN_RIYOUSYA_HUTAN", "決定利用者負担額"},
        {"RIYOUSYA_HUTAN_DEFAULT", "利用者負担額"},
        {"RIYOUSYA_JOUGEN_GAKU", "利用者負担上限月額"},
        {"SERVICE_POINT", "単位数"},
        {"SERVICE_COUNT", "回数"},
    };
    // Exact, case-sensitive match. A column missing from the table falls through and is shown
    // under its own name, so a new nullable column needs an entry above.
    for (const auto& [c, n] : names)
        if (column == QLatin1String(c))
            return QString::fromUtf8(n);
    return column;
}

// SERVICE_TOTAL_YEN and SERVICE_COUNT together give 「給付単位数、回数が空です。」.
QString EmptyColumnsReason(const QStringList& columns) {
    QStringList items;
    for (const QString& c : columns)
        items << ClaimItemName(c);
    return QStringLiteral("%1が空です。").arg(items.join(QStringLiteral("、")));
}

namespace {

// Called before a row's amounts are read, so a column listed as empty stops the whole statement
// instead of going into the claim as a number.
void checkNulls(const QStringList& columns) {
    if (columns.isEmpty())
        return;
    throw EStatementError(EmptyColumnsReason(columns));
}

// An office of support kind 2 claims under the recipient's separate GaisyutuJyukyusyaNo. The grant
// record and the S002 layout do not come through here and take JyukyusyaNo directly.
QString recipientNo(const TSeikyuContext& ctx, const TStatementInput& in) {
    return ctx.Office.SienKubunId == 2 ? in.Recipient.GaisyutuJyukyusyaNo : in.Recipient.JyukyusyaNo;
}

// The message names SikyuSichosonId, the key that was looked up, because the number itself is what
// is missing.
QString municipalityNo(const TStatementInput& in) {
    if (!in.SichosonId)
        refuse(QStringLiteral("支給市町村"), QString::number(in.Recipient.SikyuSichosonId),
               QStringLiteral("が市町村マスタにありません。"));
    return QString::number(*in.SichosonId);
}

// Cells 2 to 7: exchange identifier, kind, service month, municipality, office, recipient.
void head(TRecord& r, const char* id, const char* kind, const TSeikyuContext& ctx, const TStatementInput& in,
          const QString& number) {
    r.SetText(2, id);
    r.SetText(3, kind);
    // These four go through setId, so an overlong number stops the statement rather than being cut
    // into a different, valid-looking one.
    setId(r, 4, QString::number(ctx.ServiceMonth), QStringLiteral("サービス提供年月"));
    setId(r, 5, municipalityNo(in), QStringLiteral("市町村番号"));
    setId(r, 6, ctx.Office.JigyosyaNo1, QStringLiteral("事業所番号"));
    setId(r, 7, number, QStringLiteral("受給者番号"));
}

// Lets MakeMeisaiData serve both families. It repeats the layout choice of BuildStatement, so the
// identifier on a detail record agrees with the records around it.
const char* statementId(const TSeikyuContext& ctx) {
    return SelectSeikyuLayout(ctx.ServiceMonth, ctx.Office.SienKubunId) == TSeikyuLayout::L121 ? "L121" : "J121";
}

// The unit price cell of a totals record (yen × 1000): the price the line's amounts are
// computed with, StatedUnitPrice's. Outside mobility support the region's price, or with
// `monthWariai` the office's ratio of the month.
int unitPriceTimes10(const TSeikyuContext& ctx, bool monthWariai) {
    // The price source is handed over as a callable, so the missing-ratio error can arise only
    // when StatedUnitPrice asks for it. The factor 10 lifts a result in yen × 100 to the cell's
    // yen × 1000: 1000 becomes 10000 for a price of 10 yen.
    return UniKokuhoCode_H1810::StatedUnitPrice(ctx.Office.SienKubunId == 2, [&] {
        if (!monthWariai)
            return UniKokuhoCode_H1810::GetTiikiTanka(ctx.Office.TiikiKubunId, ctx.Office.TiikiKubunWariai);
        if (!ctx.Office.MonthWariai)
            throw EStatementError(QStringLiteral("事業所「%1」のサービス提供年月 %2 の地域区分割合が設定されていません。")
                                      .arg(ctx.Office.JigyosyaName)
                                      .arg(ctx.ServiceMonth));
        return *ctx.Office.MonthWariai;
    }) * 10;
}

// For 12345 × 9 / 10 the product is 111105 and the result 11110. The product is formed in 64 bits
// because, at a factor of 9, a 32-bit one would overflow above 238,609,294.
int32_t mulDiv(int v, int num, int den) {
    // Rounded down for the non-negative amounts of a claim; exact in 64 bits.
    const long long p = static_cast<long long>(v) * num;
    long long q = p / den;
    // C++ division drops the fraction toward zero, so a negative product with a remainder goes one
    // lower: -15 / 10 gives -1 and becomes -2.
    if (p % den != 0 && p < 0) --q;
    return static_cast<int32_t>(q);
}

// Fills unit, count and total (cells 9 to 11) by one of two ways. With a unit from the code table,
// the count is derived: 1200 points at 400 give 3. Without one, the unit is derived from the
// group's own count: 1200 points over 3 times give 400. Cell 11 takes the group's points unchanged
// in both cases.
void fillDetailUnits(const TSeikyuContext& ctx, int code, const TSeikyuMeisaiGroup& g, TRecord& rec) {
    int u = 0;
    // The lookup fills u before u is tested. A unit of 0 counts as not found, since it would be
    // the divisor below.
    if (UnitGaisyutuServiceCode_H1810::FindGaisyutuServiceUnit(ctx.ServiceMonth, code, u) && u != 0) {
        rec.SetInt(9, u);
        rec.SetInt(10, g.ServicePoint / u);
    } else {
        // This branch divides by the count, so a zero has to be refused first.
        if (g.ServiceCount == 0) refuse(ClaimItemName(QStringLiteral("SERVICE_COUNT")), QStringLiteral("0"), QStringLiteral("です。"));
        rec.SetInt(9, g.ServicePoint / g.ServiceCount);
        rec.SetInt(10, g.ServiceCount);
    }
    rec.SetInt(11, g.ServicePoint);
}

// Writes an addition as a detail record of its own, with a count of 1 so that unit and total are
// the same number. `column` is used only to name the code if it cannot be written.
void additionRecord(const TSeikyuContext& ctx, const TStatementInput& in, const QString& code, int point,
                    const QString& column, std::vector<TMeisaiMeisaiRec>& out) {
    TMeisaiMeisaiRec rec;
    head(rec, "J121", "03", ctx, in, recipientNo(ctx, in));
    setCut(rec, 8, code, column);
    rec.SetInt(9, point);
    rec.SetInt(10, 1);
    rec.SetInt(11, point);
    out.push_back(std::move(rec));
}

// `result` is passed on only for the totals lines built in Lines(). `blank` lists cells printed
// empty although the record holds a number, which the older layouts use.
std::string format(const TRecord& r, std::string_view result = {}, const std::vector<int>* blank = nullptr) {
    std::string out;
    nb::densou::RecordToCsv(r, TWriter::Claim, out, result, blank);
    return out;
}

} // namespace

TSeikyuLayout SelectSeikyuLayout(int m, int k) {
    for (const auto& p : kLayouts) {
        if (m < p.FirstMonth || m > p.LastMonth) continue;
        if (p.SienKubun == 2 && k != 2) continue;
        if (p.SienKubun == -2 && k == 2) continue;
        return p.Layout;
    }
    // The table covers months 0 to 999999 for both groups of offices, so only a month outside that
    // range arrives here.
    return TSeikyuLayout::J121;
}


// j121Period answers earlier months with its first row, so the month test keeps the answer false
// there whatever that row says.
bool BuildsSyoguRecords(int m) { return m >= 200709 && j121Period(m).Syogu; }
// True for 200910 to 201203 only, while the grant records themselves go on after that.
bool BuildsSyoguSummary(int m) { return m >= 200709 && j121Period(m).SyoguSummary; }

// Writes hours in at least three digits followed by hundredths of an hour in two. When
// SplitMinutes yields 1 hour and 20 minutes, 20 × 100 / 60 = 33 gives "00133"; the fraction of a
// hundredth is dropped.
std::string KeiyakuSupplyAmount(int minutes) {
    int h = 0, r = 0;
    SplitMinutes(minutes, h, r);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3d%.2d", h, r * 100 / 60);
    return buf;
}

// Fills the cells known before the totals records exist; CompleteMeisaiKihon adds the sums
// afterwards. Amounts that belong to the month rather than to a service come from the first totals
// row, so Totals must not be empty, which BuildStatement checks.
void MakeMeisaiKihon(const TSeikyuContext& ctx, const TStatementInput& in, TMeisaiKihonRec& rec) {
    // The sum cells are later added to, so a reused record has to start fresh.
    rec = TMeisaiKihonRec();
    const TSeikyuTotalRow& t = in.Totals.front();
    const bool mobility = ctx.Office.SienKubunId == 2;
    head(rec, "J121", "01", ctx, in, recipientNo(ctx, in));
    if (t.JoseiJititai >= 1 && !mobility)
        setId(rec, 8, QString::number(in.Recipient.SikyuSichosonId), QStringLiteral("助成自治体番号"));
    setCut(rec, 9, in.Recipient.Kana, QStringLiteral("フリガナ"));
    setCut(rec, 10, in.Recipient.JidouKana, QStringLiteral("児童フリガナ"));
    // The two-digit form keeps the leading zero: region 5 is written "05".
    setId(rec, 11, padded(ctx.Office.TiikiKubunId, 2), QStringLiteral("地域区分"));
    rec.SetText(12, "1");
    rec.SetInt(13, t.RiyousyaJougenGaku);
    rec.SetText(14, "1");
    setId(rec, 15, padded(in.Recipient.SyougaiTeidoKubun, 2), QStringLiteral("障害程度区分"));
    // For support kind 2 the three cells of the upper limit management, 16 to 18, stay unset.
    if (!mobility) {
        setId(rec, 16, in.ManagingOfficeNo, QStringLiteral("上限額管理事業所番号"));
        // Only results 1 to 3 are written, and the managed amount goes with them. Lines() later
        // passes cell 17 on to each totals line, so leaving it unset affects those lines too.
        if (t.JogenKanriKekka >= 1 && t.JogenKanriKekka <= 3) {
            rec.SetText(17, QByteArray::number(t.JogenKanriKekka).toStdString());
            rec.SetInt(18, t.JogenKanriGaku);
        }
    }
}

// The L121 form has constant zeros where the J121 record carries region, limit and management
// data, and reads nothing from the totals. Cells 13, 15 and 18 stay unset. The "0" in cell 17 is
// what Lines() hands to the totals lines.
void MakeMeisaiKihon_L(const TSeikyuContext& ctx, const TStatementInput& in, TMeisaiKihonRec& rec) {
    rec = TMeisaiKihonRec();
    head(rec, "L121", "01", ctx, in, recipientNo(ctx, in));
    rec.SetText(8, "0");
    setCut(rec, 9, in.Recipient.Kana, QStringLiteral("フリガナ"));
    setCut(rec, 10, in.Recipient.JidouKana, QStringLiteral("児童フリガナ"));
    rec.SetText(11, "0");
    rec.SetText(12, "0");
    rec.SetText(14, "0");
    rec.SetText(16, "0");
    rec.SetText(17, "0");
    rec.SetText(19, "0");
}

// No null check here: MakeMeisaiSyukei checks the same totals row later in the build, and its
// exception discards this record with the rest of the statement.
void MakeMeisaiNisu(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                    TMeisaiNisuRec& rec) {
    rec = TMeisaiNisuRec();
    head(rec, "J121", "02", ctx, in, recipientNo(ctx, in));
    rec.SetInt(8, UnitTypeDensou_H1904::GetServiceSyuruiCode_H1904(t.JigyoServiceId));
    rec.SetInt(9, in.Recipient.KyotakuSupplyStartDate);
    rec.SetInt(11, t.JissekiUsedSu);
}

void MakeMeisaiData(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                    TMeisaiMeisaiRec& rec) {
    rec = TMeisaiMeisaiRec();
    // Has to come before fillDetailUnits, which divides the points and the count.
    checkNulls(g.NullColumns);
    head(rec, statementId(ctx), "03", ctx, in, recipientNo(ctx, in));
    // A five-digit code gets its leading zero back: 11111 is written "011111".
    rec.SetText(8, padded(g.ServiceCode, 6).toStdString());
    fillDetailUnits(ctx, g.ServiceCode, g, rec);
    setCut(rec, 12, g.Tekiyou, QStringLiteral("摘要"));
}

// The L121 detail differs from J121 only in its identifier, and statementId already chooses that
// inside the shared function.
void MakeMeisaiData_L(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                      TMeisaiMeisaiRec& rec) {
    MakeMeisaiData(ctx, in, g, rec);
}

void MakeMeisaiData_H3004(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                          TMeisaiMeisaiRec& rec) {
    rec = TMeisaiMeisaiRec();
    checkNulls(g.NullColumns);
    head(rec, "J121", "03", ctx, in, recipientNo(ctx, in));
    // A code of 1 or more is written as six digits; below that, the code master's text stands in
    // for it.
    const QString code = g.ServiceCode >= 1 ? padded(g.ServiceCode, 6) : g.CharServiceCode;
    // A padded number is not empty, so this catches a code below 1 whose text is missing.
    if (code.isEmpty())
        refuse(QStringLiteral("サービスコード"), QString::number(g.ServiceCode),
               QStringLiteral("の文字コード（CHAR_SERVICE_CODE）がサービスコードマスタにありません。"));
    setId(rec, 8, code, QStringLiteral("サービスコード"));
    bool ok = false;
    // The unit lookup takes a number. A text code made of digits is looked up by its value; one
    // with letters fails to convert and is passed as -1. The cell itself keeps the text in either
    // case.
    int n = code.toInt(&ok);
    fillDetailUnits(ctx, ok ? n : -1, g, rec);
    setCut(rec, 12, g.Tekiyou, QStringLiteral("摘要"));
}

// Appends up to one detail record per kind for a single totals row. BuildStatement calls it after
// the service details, so the additions follow them in the file. Building reduction and Corona
// addition depend on their points and bring a text code; the others depend on a nonzero numeric
// code, which is padded to six digits.
void MakeAdditionData(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                      std::vector<TMeisaiMeisaiRec>& out) {
    const int m = ctx.ServiceMonth;
    for (const TAdditionRow& a : kAdditions) {
        // The rows stand in file order, not by month, so a row that has not begun must not end the
        // loop. For 201905 the first two are skipped, and the next two can still be written.
        if (m < a.FirstMonth) continue;
        switch (a.Kind) {
        case TAddition::Tatemono:
            if (t.TatemonoGensanPoint != 0)
                additionRecord(ctx, in, t.TatemonoGensanCode, t.TatemonoGensanPoint, QStringLiteral("同一建物減算コード"), out);
            break;
        case TAddition::Corona:
            if (t.CoronaPoint != 0)
                additionRecord(ctx, in, t.CoronaCode, t.CoronaPoint, QStringLiteral("新型コロナ加算コード"), out);
            break;
        case TAddition::KyotakuTokutei:
            if (t.KyotakuTokuteiCode != 0)
                additionRecord(ctx, in, padded(t.KyotakuTokuteiCode, 6), t.KyotakuTokuteiPoint,
                               QStringLiteral("特定事業所加算コード"), out);
            break;
        case TAddition::SyoguKaizen:
            if (t.SyoguKaizenCode != 0)
                additionRecord(ctx, in, padded(t.SyoguKaizenCode, 6), t.SyoguKaizenPoint,
                               QStringLiteral("処遇改善加算コード"), out);
            break;
        case TAddition::TokuteiSyoguKaizen:
            if (t.TokuteiSyoguKaizenCode != 0)
                additionRecord(ctx, in, padded(t.TokuteiSyoguKaizenCode, 6), t.TokuteiSyoguKaizenPoint,
                               QStringLiteral("特定処遇改善加算コード"), out);
            break;
        case TAddition::Baseup:
            if (t.BaseupKasanCode != 0)
                additionRecord(ctx, in, padded(t.BaseupKasanCode, 6), t.BaseupKasanPoint,
                               QStringLiteral("ベースアップ等支援加算コード"), out);
            break;
        }
    }
}

// Fills the totals record of one service row. The period row decides the price source, the benefit
// rate and the share in cell 15; the rest comes from the totals row.
void MakeMeisaiSyukei(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                      TMeisaiSyukeiRec& rec) {
    rec = TMeisaiSyukeiRec();
    checkNulls(t.NullColumns);
    const TJ121Period& p = j121Period(ctx.ServiceMonth);
    head(rec, "J121", "04", ctx, in, recipientNo(ctx, in));
    rec.SetInt(8, UnitTypeDensou_H1904::GetServiceSyuruiCode_H1904(t.JigyoServiceId));
    rec.SetInt(9, 1);
    rec.SetInt(10, t.JissekiUsedSu);
    // Despite its name ServiceTotalYen counts units here, and the addition points are put on top:
    // 5000 + 500 with a grant code and 400 grant points gives 5900. The sum is formed in 64 bits
    // and narrowed when written.
    long long units = static_cast<long long>(t.ServiceTotalYen) + t.KyotakuTokuteiPoint;
    if (t.SyoguKaizenCode > 0) units += t.SyoguKaizenPoint;
    if (t.TokuteiSyoguKaizenCode > 0) units += t.TokuteiSyoguKaizenPoint;
    if (t.BaseupKasanCode != 0) units += t.BaseupKasanPoint;
    rec.SetInt(11, static_cast<int32_t>(units));
    rec.SetInt(12, unitPriceTimes10(ctx, p.MonthWariai));
    rec.SetInt(13, p.BenefitRate);
    rec.SetInt(14, t.SienhiTotalYen);
    // For a total cost of 50,000 this gives 45,000 up to 201203 and 5,000 from 201204, when the
    // period's fraction changes from 9/10 to 1/10 and cell 13 from 90 to 0.
    rec.SetInt(15, mulDiv(t.SienhiTotalYen, p.RateNum, p.RateDen));
    rec.SetInt(16, t.RiyousyaHutanDefault);
    // The co-payment is held to the monthly limit: 5,000 against a limit of 4,600 writes 4,600.
    rec.SetInt(17, std::min(t.RiyousyaHutanDefault, t.RiyousyaJougenGaku));
    const bool mobility = ctx.Office.SienKubunId == 2;
    // For support kind 2 without a managed amount the cell is 0, while cell 22 still carries the
    // decided co-payment. In other cases both cells hold the same amount.
    rec.SetInt(21, mobility && t.JogenKanriGaku <= 0 ? 0 : t.HonninRiyousyaHutan);
    rec.SetInt(22, t.HonninRiyousyaHutan);
    rec.SetInt(23, t.SienhiSeikyuYen);
    // The subsidy claim counts only when a subsidising municipality is set on the row.
    rec.SetInt(26, t.JoseiJititai > 0 ? t.JoseiSeikyu : 0);
}

// Unlike the J121 version this one does not depend on the period: the rate stays 90, the share
// 9/10, the price is not the office's monthly ratio, and no addition points are put on the units.
// Cells 17 and 21 stay unset.
void MakeMeisaiSyukei_L(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                        TMeisaiSyukeiRec& rec) {
    rec = TMeisaiSyukeiRec();
    checkNulls(t.NullColumns);
    head(rec, "L121", "04", ctx, in, recipientNo(ctx, in));
    rec.SetInt(8, UnitTypeDensou_H1904::GetServiceSyuruiCode2_H1904(t.JigyoServiceId));
    rec.SetInt(9, 1);
    rec.SetInt(10, t.JissekiUsedSu);
    rec.SetInt(11, t.ServiceTotalYen);
    rec.SetInt(12, unitPriceTimes10(ctx, false));
    rec.SetInt(13, 90);
    rec.SetInt(14, t.SienhiTotalYen);
    rec.SetInt(15, mulDiv(t.SienhiTotalYen, 9, 10));
    rec.SetInt(16, t.RiyousyaHutanDefault);
    rec.SetInt(22, t.HonninRiyousyaHutan);
    rec.SetInt(23, t.SienhiSeikyuYen);
    rec.SetInt(26, t.JoseiJititai > 0 ? t.JoseiSeikyu : 0);
}

// Adds each totals record into the basic record, so two rows with 3000 and 1200 in cell 11 give
// 4200 in cell 21. Because it adds to what is there, it must run once, on a fresh basic record and
// after the totals records are filled; a second call would double the sums.
void CompleteMeisaiKihon(TMeisaiKihonRec& rec, const std::vector<TMeisaiSyukeiRec>& totals) {
    // The two lists are read in step and must keep equal length and order. Totals cell 11 goes to
    // basic cell 21, 14 to 22, and from 17 upward the target is the source plus 6.
    static constexpr int from[] = {11, 14, 17, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30};
    static constexpr int to[] = {21, 22, 23, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36};
    for (const auto& t : totals)
        for (std::size_t i = 0; i < std::size(from); ++i) rec.SetInt(to[i], rec.Int(to[i]) + t.Int(from[i]));
}

void MakeMeisaiKeiyaku(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuKeiyakuRow& k,
                       int keiyakuCode, TKeiyaku_H1910& rec) {
    rec = TKeiyaku_H1910();
    head(rec, "J121", "05", ctx, in, recipientNo(ctx, in));
    rec.SetInt(8, keiyakuCode);
    // For change reasons 2 and 4 the record states the minutes already used, otherwise the
    // contracted minutes.
    const int minutes = (k.HenkouRiyuuId == 2 || k.HenkouRiyuuId == 4) ? k.UsedServiceSu : k.KeiyakuServiceSu;
    rec.SetText(9, KeiyakuSupplyAmount(minutes));
    rec.SetInt(10, k.StartDate);
    rec.SetInt(11, k.EndDate);
    rec.SetInt(12, k.KisaiNo);
}

// Grant record of one totals row, written under JyukyusyaNo. BuildStatement calls it only in
// periods with grant records and for rows whose SyoguKaizen is 1.
void MakeMeisaiSyogu(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuTotalRow& t,
                     TMeisaiSyoguRec& rec) {
    rec = TMeisaiSyoguRec();
    head(rec, "J121", "06", ctx, in, in.Recipient.JyukyusyaNo);
    rec.SetInt(8, UnitTypeDensou_H1904::GetServiceSyuruiCode_H1904(t.JigyoServiceId));
    // head has already refused a missing municipality, so the optional holds a value here; keep
    // this line after that call. The division and multiplication clear the last four digits:
    // 123456 becomes 120000.
    rec.SetInt(9, *in.SichosonId / 10000 * 10000);
    rec.SetInt(10, t.SyoguKaizenSeikyuGaku);
}

// Entry point for one statement. A refusal in any record leaves by exception, so the caller gets
// either the full set of records or nothing.
TStatementRecords BuildStatement(const TSeikyuContext& ctx, const TStatementInput& in) {
    // Must stay first: the builders called below read Totals.front() without checking again.
    if (in.Totals.empty()) throw EStatementError(QStringLiteral("月の実績集計がありません。"));
    const TSeikyuLayout layout = SelectSeikyuLayout(ctx.ServiceMonth, ctx.Office.SienKubunId);
    TStatementRecords out;
    for (const auto& t : in.Totals) out.TotalIds.push_back(t.RServiceTotalId);
    // An L121 statement has basic, detail and totals records only. The sums are completed last,
    // once the totals records are filled.
    if (layout == TSeikyuLayout::L121) {
        MakeMeisaiKihon_L(ctx, in, out.Kihon);
        for (const auto& g : in.Meisai) MakeMeisaiData_L(ctx, in, g, out.Meisai.emplace_back());
        for (const auto& t : in.Totals) MakeMeisaiSyukei_L(ctx, in, t, out.Syukei.emplace_back());
        CompleteMeisaiKihon(out.Kihon, out.Syukei);
        return out;
    }
    // These builders return a result of their own, total ids included, so the ids collected in
    // `out` above are dropped on these paths.
    if (layout == TSeikyuLayout::J121_H1904) return BuildStatement_H1904(ctx, in);
    if (layout == TSeikyuLayout::J121_H1810) return BuildStatement_H1810(ctx, in);
    if (layout == TSeikyuLayout::S002) return BuildStatement_S002(ctx, in);
    if (layout != TSeikyuLayout::J121)
        throw EStatementError(QStringLiteral("サービス提供年月 %1 の請求データは作成できません。").arg(ctx.ServiceMonth));
    const TJ121Period& p = j121Period(ctx.ServiceMonth);
    MakeMeisaiKihon(ctx, in, out.Kihon);
    for (const auto& t : in.Totals) MakeMeisaiNisu(ctx, in, t, out.Nisu.emplace_back());
    for (const auto& g : in.Meisai) {
        if (p.DetailH3004) MakeMeisaiData_H3004(ctx, in, g, out.Meisai.emplace_back());
        else MakeMeisaiData(ctx, in, g, out.Meisai.emplace_back());
    }
    // A separate loop, so that the additions of every totals row come after the last service
    // detail instead of being mixed in between.
    for (const auto& t : in.Totals) MakeAdditionData(ctx, in, t, out.Meisai);
    for (const auto& t : in.Totals) {
        MakeMeisaiSyukei(ctx, in, t, out.Syukei.emplace_back());
        if (p.Syogu && t.SyoguKaizen == 1) MakeMeisaiSyogu(ctx, in, t, out.Syogu.emplace_back());
    }
    CompleteMeisaiKihon(out.Kihon, out.Syukei);
    for (const TKeiyakuEntry& e : FindKeiyakuEntry_H1910(ctx.ServiceMonth, in))
        MakeMeisaiKeiyaku(ctx, in, e.Row, e.Code, out.Keiyaku.emplace_back());
    return out;
}

// Returns the record lines in file order: basic, days, detail with additions, totals, contracts,
// grant. Statements of the older layouts already hold finished text, which is returned as it is.
std::vector<std::string> TStatementRecords::Lines() const {
    if (!UnframedLines.empty()) return UnframedLines;
    std::vector<std::string> lines;
    lines.push_back(format(Kihon));
    for (const auto& r : Nisu) lines.push_back(format(r));
    for (const auto& r : Meisai) lines.push_back(format(r));
    // Cell 17 of the basic record, the upper limit management result, is handed to the writer with
    // each totals line because the totals record does not hold it.
    for (const auto& r : Syukei) lines.push_back(format(r, Kihon.Text(17)));
    for (const auto& r : Keiyaku) lines.push_back(format(r));
    for (const auto& r : Syogu) lines.push_back(format(r));
    return lines;
}

// --- the 2007-04 records: the claim form's unframed layout and the older form's set ----------

namespace {

// What differs between the writers of the 2007-04 records.
struct TH1904Profile {
    // The layouts are held as functions and called when a record is made, so the constants below
    // need no layout built during static initialization. Those constants fill this struct by
    // position: a changed field order has to be mirrored there, and two neighbouring flags would
    // swap without a compile error.
    const nb::densou::TRecordLayout& (*Kihon)();
    const nb::densou::TRecordLayout& (*Nisu)();
    const nb::densou::TRecordLayout& (*Meisai)();
    const nb::densou::TRecordLayout& (*Syukei)();
    const nb::densou::TRecordLayout& (*Keiyaku)();
    bool NisuFromSupplyStart;  // days record: the recipient's supply start, not the latest contract's
    bool Code711800;           // contract code 711100 written as 711800 from 2008-07
    TKeiyakuPath Contracts;
    bool KeepsSums;            // fills OldSums
};

// The claim form: days records start from the latest contract, code 711800 applies, and no sums
// are kept.
const TH1904Profile kClaimH1904{
    &nb::densou::MeisaiKihonLayout_H1904, &nb::densou::MeisaiNisuLayout_H1904,
    &nb::densou::MeisaiMeisaiLayout_H1904, &nb::densou::MeisaiSyukeiLayout_H1904,
    &nb::densou::KeiyakuLayout_H1904, false, true, TKeiyakuPath::H1904, false};
// The older form shares the basic and contract layouts with the claim form and has its own for
// days, detail and totals.
const TH1904Profile kOldH1904{
    &nb::densou::MeisaiKihonLayout_H1904, &nb::densou::MeisaiNisuLayout_Old1904,
    &nb::densou::MeisaiMeisaiLayout_Old1904, &nb::densou::MeisaiSyukeiLayout_Old1904,
    &nb::densou::KeiyakuLayout_H1904, true, false, TKeiyakuPath::Older, true};
// Behaves like kOldH1904; only the five layouts differ.
const TH1904Profile kOldH1910{
    &nb::densou::MeisaiKihonLayout_Old1910, &nb::densou::MeisaiNisuLayout_Old1910,
    &nb::densou::MeisaiMeisaiLayout_Old1910, &nb::densou::MeisaiSyukeiLayout_Old1910,
    &nb::densou::KeiyakuLayout_Old1910, true, false, TKeiyakuPath::Older, true};

// Builds the 2007-04 set for whichever profile is given. Days, detail, totals and contract records
// become text as soon as they are filled. The basic record stays open through the totals loop,
// because its sums grow there, and is formatted near the end.
TStatementRecords buildH1904(const TSeikyuContext& ctx, const TStatementInput& in, const TH1904Profile& p) {
    using namespace nb::densou;
    const int m = ctx.ServiceMonth;
    const bool mobility = ctx.Office.SienKubunId == 2;
    const TSeikyuTotalRow& month = in.Totals.front();
    // True when an upper limit management result of 1 to 3 applies, which support kind 2 does not
    // have. It decides both whether cells 17 and 18 are filled and which cells are printed blank.
    const bool resultSet = !mobility && month.JogenKanriKekka >= 1 && month.JogenKanriKekka <= 3;
    const QString number = recipientNo(ctx, in);
    TStatementRecords out;
    for (const auto& t : in.Totals) out.TotalIds.push_back(t.RServiceTotalId);

    TRecord kihon(p.Kihon());
    head(kihon, "J121", "01", ctx, in, number);
    if (in.Recipient.RiyousyaFutanJosei != 0 && !mobility)
        setId(kihon, 8, QString::number(in.Recipient.SikyuSichosonId), QStringLiteral("助成自治体番号"));
    setCut(kihon, 9, in.Recipient.Kana, QStringLiteral("フリガナ"));
    setCut(kihon, 10, in.Recipient.JidouKana, QStringLiteral("児童フリガナ"));
    setId(kihon, 11, padded(ctx.Office.TiikiKubunId, 2), QStringLiteral("地域区分"));
    kihon.SetText(12, "1");
    kihon.SetInt(13, month.RiyousyaJougenGaku);
    kihon.SetText(14, "1");
    setId(kihon, 15, padded(in.Recipient.SyougaiTeidoKubun, 2), QStringLiteral("障害程度区分"));
    if (!mobility) setId(kihon, 16, in.ManagingOfficeNo, QStringLiteral("上限額管理事業所番号"));
    if (resultSet) {
        kihon.SetText(17, QByteArray::number(month.JogenKanriKekka).toStdString());
        kihon.SetInt(18, month.JogenKanriGaku);
    }

    // One list per record kind, so the basic line can be put in front although it is finished
    // last.
    std::vector<std::string> nisu, meisai, syukei, keiyaku;
    for (const auto& t : in.Totals) {
        TRecord r(p.Nisu());
        head(r, "J121", "02", ctx, in, number);
        r.SetInt(8, UnitTypeDensou_H1904::GetServiceSyuruiCode_H1904(t.JigyoServiceId));
        // Stays 0 if no contract qualifies. Dates are yyyymmdd, so 20070415 / 100 = 200704 passes
        // for service month 200704, while a contract starting the month after does not.
        int start = 0;
        if (p.NisuFromSupplyStart) {
            start = in.Recipient.KyotakuSupplyStartDate;
        } else {
            // The latest start (or restart) of a contract of the row's service business.
            for (const auto& k : in.Keiyaku)
                if (k.JigyoServiceNaiyouId == t.JigyoServiceId && (k.HenkouRiyuuId == 1 || k.HenkouRiyuuId == 3) &&
                    k.StartDate / 100 <= m && k.StartDate > start)
                    start = k.StartDate;
        }
        r.SetInt(9, start);
        r.SetInt(11, t.JissekiUsedSu);
        nisu.push_back(format(r));
    }
    for (const auto& g : in.Meisai) {
        checkNulls(g.NullColumns);
        TRecord r(p.Meisai());
        head(r, "J121", "03", ctx, in, number);
        r.SetInt(8, g.ServiceCode);
        fillDetailUnits(ctx, g.ServiceCode, g, r);
        setCut(r, 12, g.Tekiyou, QStringLiteral("摘要"));
        meisai.push_back(format(r));
    }
    // Named after the field number, which is one below the cell number used here.
    static const std::vector<int> blank20{21};
    for (const auto& t : in.Totals) {
        checkNulls(t.NullColumns);
        TRecord r(p.Syukei());
        head(r, "J121", "04", ctx, in, number);
        r.SetInt(8, UnitTypeDensou_H1904::GetServiceSyuruiCode_H1904(t.JigyoServiceId));
        r.SetInt(9, 1);
        r.SetInt(10, t.JissekiUsedSu);
        r.SetInt(11, t.ServiceTotalYen);
        r.SetInt(12, unitPriceTimes10(ctx, false));
        r.SetInt(13, 90);
        r.SetInt(14, t.SienhiTotalYen);
        r.SetInt(15, mulDiv(t.SienhiTotalYen, 90, 100));
        r.SetInt(16, t.RiyousyaHutanDefault);
        const int capped = std::min(t.RiyousyaHutanDefault, t.RiyousyaJougenGaku);
        r.SetInt(17, capped);
        // Results 1 and 3 write the limited co-payment; result 2, no result or support kind 2
        // writes 0.
        r.SetInt(20, !mobility && (t.JogenKanriKekka == 1 || t.JogenKanriKekka == 3) ? capped : 0);
        const int after = mobility && t.JogenKanriGaku <= 0 ? 0 : t.HonninRiyousyaHutan;
        r.SetInt(21, after);
        r.SetInt(22, t.HonninRiyousyaHutan);
        r.SetInt(23, t.SienhiSeikyuYen);
        // Blanking touches only the printed line. The record keeps its number in cell 21, which is
        // still added to the basic record below.
        const bool blank = mobility ? after < 1 : !resultSet;
        syukei.push_back(format(r, {}, blank ? &blank20 : nullptr));
        // The basic record's sums.
        static constexpr int from[] = {11, 14, 17, 20, 21, 22, 23, 24};
        static constexpr int to[] = {21, 22, 23, 26, 27, 28, 29, 30};
        // Pairs the cells as CompleteMeisaiKihon does for its first eight entries.
        for (std::size_t i = 0; i < std::size(from); ++i) kihon.SetInt(to[i], kihon.Int(to[i]) + r.Int(from[i]));
        if (p.KeepsSums) {
            // Keeps cells 8 to 34 of each totals row as 27 numbers, so cell c is found at index c
            // - 8.
            auto& v = out.OldSums.Totals.emplace_back();
            for (int c = 8; c <= 34; ++c) v.push_back(r.Int(c));
        }
    }
    for (const TKeiyakuEntry& e : FindKeiyakuEntry(p.Contracts, m, in.Keiyaku, in.ServicePairs)) {
        TRecord r(p.Keiyaku());
        head(r, "J121", "05", ctx, in, number);
        r.SetInt(8, p.Code711800 && e.Code == 711100 && m > 200806 ? 711800 : e.Code);
        // Used minutes for reasons 2 and 4, contracted minutes otherwise, as in MakeMeisaiKeiyaku.
        const int minutes =
            (e.Row.HenkouRiyuuId == 2 || e.Row.HenkouRiyuuId == 4) ? e.Row.UsedServiceSu : e.Row.KeiyakuServiceSu;
        r.SetText(9, KeiyakuSupplyAmount(minutes));
        r.SetInt(10, e.Row.StartDate);
        r.SetInt(11, e.Row.EndDate);
        r.SetInt(12, e.Row.KisaiNo);
        keiyaku.push_back(format(r));
    }
    std::vector<int> blankKihon;
    if (!resultSet) blankKihon.push_back(18);
    // Cell 27 is the sum of totals cell 21. For support kind 2 it is blanked when that sum is
    // below 1, for other offices when there is no management result, matching the rule on the
    // totals lines.
    if (mobility ? kihon.Int(27) < 1 : !resultSet) blankKihon.push_back(27);
    out.UnframedLines.push_back(format(kihon, {}, &blankKihon));
    for (auto* list : {&nisu, &meisai, &syukei, &keiyaku})
        out.UnframedLines.insert(out.UnframedLines.end(), list->begin(), list->end());
    if (p.KeepsSums) {
        // Runs after the totals loop, so the kept cells 20 to 36 hold the finished sums.
        for (int c = 20; c <= 36; ++c) out.OldSums.Kihon.push_back(kihon.Int(c));
        out.OldSums.Municipality = std::string(kihon.Text(5));
    }
    return out;
}

} // namespace

TStatementRecords BuildStatement_H1904(const TSeikyuContext& ctx, const TStatementInput& in) {
    return buildH1904(ctx, in, kClaimH1904);
}

// Reads the first totals row without the check BuildStatement makes, so a direct caller must bring
// at least one.
TStatementRecords BuildStatement_Old(const TSeikyuContext& ctx, const TStatementInput& in, TOldLineStyle style) {
    return buildH1904(ctx, in, style == TOldLineStyle::H1904 ? kOldH1904 : kOldH1910);
}

// --- the layout before 2006-10 (S002) -------------------------------------------------------

namespace {

using nb::densou::TS002Kihon;
using nb::densou::TS002Meisai;

// An S002 number field: its decimal text, refused (never cut) when longer than the field.
void setS002Number(TRecord& r, int field, long long value, const QString& column) {
    // Takes the field number, which is one below the cell number. setId and SetText take cells, so
    // the same number means different places: setId(r, 7) is field 6, and setS002Number(r, 7) is
    // cell 8.
    setId(r, field + 1, QString::number(value), column);
}

// Fields 1 to 12, shared by the basic and the detail record.
void s002Head(TRecord& r, const char* kind, const TSeikyuContext& ctx, const TStatementInput& in) {
    r.SetText(2, "S002");
    r.SetText(3, kind);
    r.SetText(4, "1001");
    setS002Number(r, 4, ctx.ClaimDate, QStringLiteral("請求日"));
    // Drops the day: claim date 20060510 gives 200605.
    setS002Number(r, 5, ctx.ClaimDate / 100, QStringLiteral("請求年月"));
    setId(r, 7, in.Recipient.HouKubun, QStringLiteral("法区分"));
    setS002Number(r, 7, ctx.ServiceMonth, QStringLiteral("サービス提供年月"));
    setId(r, 9, ctx.Office.JigyosyaNo1, QStringLiteral("事業所番号"));
    setId(r, 10, ctx.Office.JigyosyaNo2, QStringLiteral("事業所番号（枝番）"));
    setId(r, 11, municipalityNo(in), QStringLiteral("市町村番号"));
    setId(r, 12, in.HukusiJimusyoCode, QStringLiteral("福祉事務所コード"));
    setId(r, 13, in.Recipient.JyukyusyaNo, QStringLiteral("受給者番号"));
}

std::string s002Text(const TRecord& r) {
    std::string out;
    nb::densou::RecordToCsv(r, TWriter::Claim, out);
    return out;
}

} // namespace

// Builds the basic record from the input rows alone and does not depend on the detail records.
// Totals must not be empty, since the unit co-payments come from its first row.
void MakeS002Kihon(const TSeikyuContext& ctx, const TStatementInput& in, TS002Kihon& rec) {
    const int m = ctx.ServiceMonth;
    const bool before200604 = m < 200604;
    // The statement is built once per office: the amounts of every month-total row of the
    // recipient there are added up, the unit co-payments are the first row's.
    long long honnin = 0, huyo = 0, total = 0;
    bool honninSet = false, huyoSet = false;
    for (const auto& t : in.Totals) {
        // Only the total cost is required here. The one-item list keeps other empty columns of the
        // row out of the message.
        if (t.NullColumns.contains(QStringLiteral("SIENHI_TOTAL_YEN")))
            checkNulls({QStringLiteral("SIENHI_TOTAL_YEN")});
        total += t.SienhiTotalYen;
        // An empty co-payment is passed over. If it is empty in every row, field 26 stays unset
        // instead of showing 0.
        if (!t.NullColumns.contains(QStringLiteral("HONNIN_RIYOUSYA_HUTAN"))) {
            honnin += t.HonninRiyousyaHutan;
            honninSet = true;
        }
        if (t.HuyoRiyousyaHutan) {
            huyo += *t.HuyoRiyousyaHutan;
            huyoSet = true;
        }
    }
    const TSeikyuTotalRow& month = in.Totals.front();
    s002Head(rec, "1", ctx, in);
    setCut(rec, TS002Kihon::Cell(13), StrConv(in.Recipient.Kana, SC_NARROW), QStringLiteral("フリガナ"));
    setCut(rec, TS002Kihon::Cell(14), StrConv(in.Recipient.JidouKana, SC_NARROW), QStringLiteral("児童フリガナ"));
    if (before200604) {
        rec.SetText(TS002Kihon::Cell(21), "0000");
        if (month.HonninRiyousyaHutanTanka)
            setS002Number(rec, 22, *month.HonninRiyousyaHutanTanka, QStringLiteral("本人負担単価"));
    }
    if (honninSet) setS002Number(rec, 26, honnin, QStringLiteral("本人負担額"));
    if (before200604) {
        rec.SetText(TS002Kihon::Cell(28), "0000");
        if (month.HuyoRiyousyaHutanTanka)
            setS002Number(rec, 29, *month.HuyoRiyousyaHutanTanka, QStringLiteral("扶養義務者負担単価"));
        if (huyoSet) setS002Number(rec, 33, huyo, QStringLiteral("扶養義務者負担額"));
    } else {
        // From 200604 the supporter's share is not written, so it must not enter the co-payment
        // sum below either.
        huyo = 0;
    }
    rec.SetText(TS002Kihon::Cell(35), "0");
    setS002Number(rec, 36, total, QStringLiteral("支援費総額"));
    const long long copay = honnin + huyo;
    setS002Number(rec, 37, copay, QStringLiteral("利用者負担額"));
    long long adjust = 0;
    for (const auto& g : in.Meisai) adjust += g.ServiceChouseiYen.value_or(0);
    // Total cost plus the adjustments of the detail groups, less the co-payment: 50,000 + 200 -
    // 3,000 claims 47,200. A group without an adjustment adds 0.
    setS002Number(rec, 38, total + adjust - copay, QStringLiteral("請求額"));
    setId(rec, TS002Kihon::Cell(40), ctx.Office.PayTypeId, QStringLiteral("支払方法"));
    rec.SetText(TS002Kihon::Cell(43), "0");
    // BuildStatement_S002 writes one detail line per group, so this count has to follow any change
    // to that loop.
    setS002Number(rec, 50, static_cast<long long>(in.Meisai.size()), QStringLiteral("明細件数"));
}

void MakeS002Meisai(const TSeikyuContext& ctx, const TStatementInput& in, const TSeikyuMeisaiGroup& g,
                    TS002Meisai& rec) {
    checkNulls(g.NullColumns);
    // The count is the divisor for field 15, so zero and negative counts stop here.
    if (g.ServiceCount <= 0) refuse(QStringLiteral("SERVICE_COUNT"), QString::number(g.ServiceCount), QStringLiteral("です。"));
    s002Head(rec, "2", ctx, in);
    // Keeps the last six digits of the code: 1234567 is written as 234567.
    setS002Number(rec, 13, g.ServiceCode % 1000000, QStringLiteral("サービスコード"));
    // Units per service and the count; field 18 is the group's units (units x count).
    setS002Number(rec, 15, g.ServicePoint / g.ServiceCount, QStringLiteral("単位数"));
    setS002Number(rec, 16, g.ServiceCount, QStringLiteral("回数"));
    // The third code of the transmission code table: home care.
    if (g.JigyoServiceId == 1) rec.SetText(TS002Meisai::Cell(17), "03");
    setS002Number(rec, 18, g.ServicePoint, QStringLiteral("サービス単位数"));
    // Without an adjustment the field stays unset rather than 0.
    if (g.ServiceChouseiYen) setS002Number(rec, 19, *g.ServiceChouseiYen, QStringLiteral("調整額"));
    setCut(rec, TS002Meisai::Cell(20), g.Tekiyou, QStringLiteral("摘要"));
}

std::string S002KihonToText(const TS002Kihon& rec) { return s002Text(rec); }
std::string S002MeisaiToText(const TS002Meisai& rec) { return s002Text(rec); }

// An S002 statement is one basic line followed by the detail lines. There are no days, totals or
// contract records, so the totals rows count only through the basic record.
TStatementRecords BuildStatement_S002(const TSeikyuContext& ctx, const TStatementInput& in) {
    TStatementRecords out;
    for (const auto& t : in.Totals) out.TotalIds.push_back(t.RServiceTotalId);
    TS002Kihon kihon;
    MakeS002Kihon(ctx, in, kihon);
    out.UnframedLines.push_back(S002KihonToText(kihon));
    for (const auto& g : in.Meisai) {
        TS002Meisai r;
        MakeS002Meisai(ctx, in, g, r);
        out.UnframedLines.push_back(S002MeisaiToText(r));
    }
    return out;
}

// --- the unframed layout of 2006-10 ---------------------------------------------------------

TStatementRecords BuildStatement_H1810(const TSeikyuContext& ctx, const TStatementInput& in) {
    using namespace nb::densou;
    const int m = ctx.ServiceMonth;
    const bool mobility = ctx.Office.SienKubunId == 2;
    const TSeikyuTotalRow& month = in.Totals.front();
    const TSeikyuRecipient& rp = in.Recipient;
    const bool resultSet = !mobility && month.JogenKanriKekka >= 1 && month.JogenKanriKekka <= 3;
    // Tells whether the recipient's reduction splits the co-payment into cells 18 and 19 below.
    const bool keigen = rp.RiyousyaFutanSyafukuKeigen > 0;
    const QString number = recipientNo(ctx, in);
    TStatementRecords out;
    for (const auto& t : in.Totals) out.TotalIds.push_back(t.RServiceTotalId);

    // Kept open until after the totals loop, which adds its sums.
    TJ121Kihon_H1810 kihon;
    head(kihon, "J121", "01", ctx, in, number);
    if (!mobility && rp.RiyousyaFutanJosei != 0)
        setId(kihon, 8, QString::number(rp.SikyuSichosonId), QStringLiteral("助成自治体番号"));
    setCut(kihon, 9, rp.Kana, QStringLiteral("フリガナ"));
    setCut(kihon, 10, rp.JidouKana, QStringLiteral("児童フリガナ"));
    setId(kihon, 11, padded(ctx.Office.TiikiKubunId, 2), QStringLiteral("地域区分"));
    kihon.SetText(12, ctx.Office.SyafukuKeigen == 2 ? "2" : "1");
    kihon.SetInt(13, month.RiyousyaJougenGaku);
    kihon.SetText(14, !mobility && rp.RiyousyaFutanSyafukuKeigen != 0 ? "2" : "1");
    setId(kihon, 15, padded(rp.SyougaiTeidoKubun, 2), QStringLiteral("障害程度区分"));
    if (!mobility) setId(kihon, 16, in.ManagingOfficeNo, QStringLiteral("上限額管理事業所番号"));
    if (resultSet) {
        kihon.SetText(17, QByteArray::number(month.JogenKanriKekka).toStdString());
        kihon.SetInt(18, month.JogenKanriGaku);
    }

    std::vector<std::string> nisu, meisai, syukei, keiyaku;
    for (const auto& t : in.Totals) {
        TJ121Nissu_H1810 r;
        head(r, "J121", "02", ctx, in, number);
        r.SetInt(8, UnitTypeDensou_H1810::GetServiceSyuruiCode_H1810(t.JigyoServiceId));
        r.SetInt(9, rp.KyotakuSupplyStartDate);
        r.SetInt(11, t.JissekiUsedSu);
        nisu.push_back(format(r));
    }
    for (const auto& g : in.Meisai) {
        checkNulls(g.NullColumns);
        TJ121Meisai_H1810 r;
        head(r, "J121", "03", ctx, in, number);
        r.SetInt(8, g.ServiceCode);
        fillDetailUnits(ctx, g.ServiceCode, g, r);
        setCut(r, 12, g.Tekiyou, QStringLiteral("摘要"));
        meisai.push_back(format(r));
    }
    static const std::vector<int> blank22{23};
    // The limit belongs to the recipient's income class and is the same for each totals row, so it
    // is read once. The split below works with half of it, rounded down.
    const int cap = UniKokuhoCode_H1810::GetFutanJougenYen(rp.RiyosyaKaisouId);
    const int half = cap / 2;
    for (const auto& t : in.Totals) {
        checkNulls(t.NullColumns);
        TJ121Syukei_H1810 r;
        head(r, "J121", "04", ctx, in, number);
        r.SetInt(8, UnitTypeDensou_H1810::GetServiceSyuruiCode_H1810(t.JigyoServiceId));
        r.SetInt(9, 1);
        r.SetInt(10, t.JissekiUsedSu);
        r.SetInt(11, t.ServiceTotalYen);
        r.SetInt(12, unitPriceTimes10(ctx, false));
        r.SetInt(13, 90);
        r.SetInt(14, t.SienhiTotalYen);
        r.SetInt(15, mulDiv(t.SienhiTotalYen, 90, 100));
        r.SetInt(16, t.RiyousyaHutanDefault);
        const int capped = t.RiyousyaHutanDefault < t.RiyousyaJougenGaku ? t.RiyousyaHutanDefault : t.RiyousyaJougenGaku;
        r.SetInt(17, capped);
        int a = 0, b = 0;
        // Splits the co-payment in two. With a limit of 15,000, half is 7,500: a co-payment of
        // 10,000 gives a = 7,500 and b = 2,500, and 20,000, held to a monthly limit of 15,000,
        // gives 7,500 each. A co-payment of 5,000 does not exceed the half, b would be negative,
        // and both become 0.
        if (keigen) {
            a = capped <= half ? capped : half;
            b = t.RiyousyaHutanDefault >= cap ? half : t.RiyousyaHutanDefault - half;
            if (b <= 0) a = b = 0;
        }
        r.SetInt(18, a);
        r.SetInt(19, b);
        // Same rule as in the later layouts, but the result goes to cell 23 here and the decided
        // co-payment to cell 27.
        const int after = mobility && t.JogenKanriGaku <= 0 ? 0 : t.HonninRiyousyaHutan;
        r.SetInt(23, after);
        r.SetInt(24, t.SienhiSeikyuYen);
        r.SetInt(27, t.HonninRiyousyaHutan);
        r.SetInt(28, !mobility && keigen ? b : 0);
        // Only the printed cell 23 goes blank; its number still enters the sum in basic cell 29.
        const bool blank = mobility ? after <= 0 : !resultSet;
        syukei.push_back(format(r, {}, blank ? &blank22 : nullptr));
        // Totals fields 10, 13 and 16 to 32 add into basic fields 20, 21 and 22 to 38.
        kihon.SetInt(21, kihon.Int(21) + r.Int(11));
        kihon.SetInt(22, kihon.Int(22) + r.Int(14));
        // Cell 17 adds into 23 and so on up to 33 into 39. Cell 23 therefore lands in 29, the cell
        // tested for blanking after the loops.
        for (int c = 17; c <= 33; ++c) kihon.SetInt(c + 6, kihon.Int(c + 6) + r.Int(c));
    }
    for (const TKeiyakuEntry& e : FindKeiyakuEntry_H1810(m, in)) {
        TKeiyaku_H1810 r;
        head(r, "J121", "05", ctx, in, number);
        r.SetInt(8, e.Code);
        // The choice between used and contracted minutes follows the same change reasons as in the
        // other layouts.
        const int minutes =
            (e.Row.HenkouRiyuuId == 2 || e.Row.HenkouRiyuuId == 4) ? e.Row.UsedServiceSu : e.Row.KeiyakuServiceSu;
        r.SetText(9, KeiyakuSupplyAmount(minutes));
        r.SetInt(10, e.Row.StartDate);
        r.SetInt(11, e.Row.EndDate);
        r.SetInt(12, e.Row.KisaiNo);
        keiyaku.push_back(format(r));
    }
    std::vector<int> blankKihon;
    if (!resultSet) blankKihon.push_back(18);
    // Needs the finished sum, so it has to stay after the totals loop.
    if (mobility ? kihon.Int(29) <= 0 : !resultSet) blankKihon.push_back(29);
    out.UnframedLines.push_back(format(kihon, {}, &blankKihon));
    // Days, detail, totals and contract lines follow the basic line in this order, whatever order
    // they were built in.
    for (auto* list : {&nisu, &meisai, &syukei, &keiyaku})
        out.UnframedLines.insert(out.UnframedLines.end(), list->begin(), list->end());
    return out;
}

} // namespace nb::claims
