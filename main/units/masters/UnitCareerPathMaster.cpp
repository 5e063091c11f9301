/*
 * Checks, stores and names an office's career-path periods, which are kept as year-month numbers
 * such as 201204 with a special value for an open end. Entry text is turned into such numbers and
 * CheckCareerEntry compares the period with the office's other rows, returning the first failure.
 * The database functions run in the transaction they are given and do not commit. The naming
 * functions look a row's ids up in the lists valid for its start month.
 */
#include "UnitCareerPathMaster.h"

#include "UnitCareerPathCover.h"
#include "UnitJigyo.h"

#include <QRegularExpression>

namespace nb::masters {

using nb::db::Query;

// "2012.4" and "2012/04" both give 201204. The open end is accepted only when openEnd is set;
// otherwise 9999/99 fits the pattern but fails on month 99.
std::optional<int> ReadCareerMonth(const QString& text, bool openEnd)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    if (openEnd && t == QLatin1String("9999/99")) return kCareerOpenEnd;
    static const QRegularExpression re(QStringLiteral("^(\\d{4})/(\\d{1,2})$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt();
    if (y < 1900 || mo < 1 || mo > 12) return std::nullopt;
    return y * 100 + mo;
}

// Pads the month, so 201204 gives "2012/04", a form ReadCareerMonth reads back. Zero or a negative
// number gives an empty text.
QString FormatCareerMonth(int ym)
{
    if (ym == kCareerOpenEnd) return QStringLiteral("9999/99");
    if (ym <= 0) return {};
    return QStringLiteral("%1/%2").arg(ym / 100, 4, 10, QLatin1Char('0')).arg(ym % 100, 2, 10, QLatin1Char('0'));
}

// Both ends of a period belong to it, so one row ending in 201203 and the next starting in 201204
// do not overlap, while sharing a single month does. The order of the checks decides which message
// the user sees first.
CheckResult CheckCareerEntry(const std::vector<TCareerRow>& rows, const TCareerEntry& e)
{
    const QString start = QStringLiteral("EdtStartYMonth");
    const QString end = QStringLiteral("EdtEndYMonth");
    const QString overlap = QStringLiteral("期間が重複しています。");
    const QString tooEarly = QStringLiteral("2009年10月以前の年月は入力できません。");
    if (e.StartText.trimmed().isEmpty()) return EntryFailure{QStringLiteral("開始年月が入力されていません。"), start};
    const auto S = ReadCareerMonth(e.StartText);
    if (!S) return EntryFailure{QStringLiteral("開始年月が正しくありません。"), start};
    if (*S < kCareerFirstMonth) return EntryFailure{tooEarly, start};
    // Leaves out the stored version of the row being edited, which would otherwise overlap itself.
    auto others = [&](auto pred) {
        for (const TCareerRow& r : rows)
            if (r.CareerId != e.CareerId && pred(r)) return true;
        return false;
    };
    // Runs before the end is read, so a start inside another period is reported even when the end
    // is unreadable.
    if (others([&](const TCareerRow& r) { return r.StartYMonth <= *S && r.EndYMonth >= *S; })) return EntryFailure{overlap, start};
    const auto E = ReadCareerMonth(e.EndText, true);
    bool open = E && *E == kCareerOpenEnd;
    if (open) {
        // An open period runs over everything later, so a row ending in or after the start month
        // collides even if it begins later.
        if (others([&](const TCareerRow& r) { return r.EndYMonth >= *S; })) return EntryFailure{overlap, start};
    } else {
        if (!E) return EntryFailure{QStringLiteral("終了年月が正しくありません。"), end};
        if (*S > *E) return EntryFailure{QStringLiteral("開始年月が終了年月より大きいです。"), start};
        if (*E < kCareerFirstMonth) return EntryFailure{tooEarly, start};
        if (others([&](const TCareerRow& r) { return r.StartYMonth <= *E && r.EndYMonth >= *E; }))
            return EntryFailure{overlap, start};
        // Catches a row lying wholly inside the entry, which neither end test sees: 201206-201208
        // within 201204-201303. Strict comparison is enough, since a row sharing the start or end
        // month was refused above.
        if (others([&](const TCareerRow& r) { return r.StartYMonth > *S && r.EndYMonth < *E; })) return EntryFailure{overlap, start};
    }
    // The class may be left out for a period closed by 201009, or an open one starting from 200910
    // to 201009. So 200910-201009 passes without a class, but 200910-201010 needs one.
    const bool classFree = (!open && *E <= 201009) || (open && *S >= 200910 && *S <= 201009);
    if (!classFree && !e.CareerPassKbn)
        return EntryFailure{QStringLiteral("キャリアパス区分が選択されていません。"), QStringLiteral("CmbCareerPathName")};
    return std::nullopt;
}

// Gives a message when the class ends before the row does and refuses nothing itself. No class, no
// known end, or an end at or after the row's last month gives nullopt.
std::optional<QString> CareerEntryClassNotice(const TCareerRow& row)
{
    if (row.CareerPassKbn <= 0)
        return std::nullopt;
    const std::optional<int> until = UnitJigyo::CareerClassValidUntil(row.CareerPassKbn, row.StartYMonth);
    if (!until || *until >= row.EndYMonth)
        return std::nullopt;
    const int last = *until;
    // The month after December is January of the next year: 202412 gives 202501, while 202405
    // gives 202406.
    const int after = last % 100 == 12 ? (last / 100 + 1) * 100 + 1 : last + 1;
    QString name;
    // Looks the name up as of the class's last valid month, not the row's start; it stays empty
    // when the list has no such id.
    for (const auto& c : UnitJigyo::GetCareerPathArray(last))
        if (c.Id == row.CareerPassKbn)
            name = c.Name;
    return UnitCareerPathCover::CareerClassEndedMessage(name, last, after);
}

namespace {
TCareerRow readRow(Query& q)
{
    TCareerRow r;
    r.CareerId = q.fieldByName(QStringLiteral("CAREER_ID")).asInteger();
    r.Koufu = q.fieldByName(QStringLiteral("KOUFU")).asInteger();
    r.StartYMonth = q.fieldByName(QStringLiteral("START_YMONTH")).asInteger();
    r.EndYMonth = q.fieldByName(QStringLiteral("END_YMONTH")).asInteger();
    r.CareerPassKbn = q.fieldByName(QStringLiteral("CAREER_PASS_KBN")).asInteger();
    // NULL leaves the field unset and so distinct from a stored 0. SaveCareerRow writes unset as
    // 0, so saving such a row again loses the difference.
    const auto& t = q.fieldByName(QStringLiteral("SYOGU_TOKUTEI_KASAN"));
    if (!t.isNull()) r.TokuteiKasan = t.asInteger();
    const auto& b = q.fieldByName(QStringLiteral("BASEUP_KASAN"));
    if (!b.isNull()) r.BaseupKasan = b.asInteger();
    return r;
}
// Shared by both loads; it has to contain every column readRow asks for by name.
const QString kColumns = QStringLiteral("CAREER_ID, KOUFU, START_YMONTH, END_YMONTH, CAREER_PASS_KBN, SYOGU_TOKUTEI_KASAN, BASEUP_KASAN");
} // namespace

// Newest period first.
std::vector<TCareerRow> LoadCareerRows(nb::db::Connection& db, nb::db::Transaction* tr, int officeId)
{
    std::vector<TCareerRow> out;
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT %1 FROM R_CAREER_PATH WHERE JIGYOSYA_ID = :ID ORDER BY START_YMONTH DESC").arg(kColumns));
    q.paramByName(QStringLiteral("ID")).setInteger(officeId);
    q.open();
    for (; !q.eof(); q.next()) out.push_back(readRow(q));
    q.close();
    return out;
}

// nullopt means the row no longer exists, for instance after a delete in another window.
std::optional<TCareerRow> LoadCareerRow(nb::db::Connection& db, nb::db::Transaction* tr, int careerId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT %1 FROM R_CAREER_PATH WHERE CAREER_ID = :ID").arg(kColumns));
    q.paramByName(QStringLiteral("ID")).setInteger(careerId);
    q.open();
    if (q.eof()) return std::nullopt;
    return readRow(q);
}

// Id 0 means a new row, which gets the table's greatest id plus 1; any other id updates that row.
// The id used is returned so the caller can find the row again.
int SaveCareerRow(nb::db::Connection& db, nb::db::Transaction* tr, int officeId, const TCareerRow& row)
{
    int id = row.CareerId;
    Query q(db, tr);
    if (id == 0) {
        Query top(db, tr);
        top.setSql(QStringLiteral("SELECT MAX(CAREER_ID) AS GetID FROM R_CAREER_PATH"));
        top.open();
        id = top.field(0).asInteger() + 1;
        top.close();
        q.setSql(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                "CAREER_PASS_KBN, SYOGU_TOKUTEI_KASAN, BASEUP_KASAN) VALUES (:CAREER_ID, :JIGYOSYA_ID, "
                                ":KOUFU, :START_YMONTH, :END_YMONTH, :CAREER_PASS_KBN, :SYOGU_TOKUTEI_KASAN, :BASEUP_KASAN)"));
    } else {
        q.setSql(QStringLiteral("UPDATE R_CAREER_PATH SET KOUFU = :KOUFU, START_YMONTH = :START_YMONTH, END_YMONTH = :END_YMONTH, "
                                "CAREER_PASS_KBN = :CAREER_PASS_KBN, SYOGU_TOKUTEI_KASAN = :SYOGU_TOKUTEI_KASAN, "
                                "BASEUP_KASAN = :BASEUP_KASAN WHERE CAREER_ID = :CAREER_ID AND JIGYOSYA_ID = :JIGYOSYA_ID"));
    }
    // Both statements use the same parameter names, so one block binds either; a column added to
    // one must be added to the other.
    q.paramByName(QStringLiteral("CAREER_ID")).setInteger(id);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
    // KOUFU is stored as 1 whatever the row carries.
    q.paramByName(QStringLiteral("KOUFU")).setInteger(1);
    q.paramByName(QStringLiteral("START_YMONTH")).setInteger(row.StartYMonth);
    q.paramByName(QStringLiteral("END_YMONTH")).setInteger(row.EndYMonth);
    q.paramByName(QStringLiteral("CAREER_PASS_KBN")).setInteger(row.CareerPassKbn);
    q.paramByName(QStringLiteral("SYOGU_TOKUTEI_KASAN")).setInteger(row.TokuteiKasan.value_or(0));
    q.paramByName(QStringLiteral("BASEUP_KASAN")).setInteger(row.BaseupKasan.value_or(0));
    q.execute();
    // An update touches nothing when the row is gone or belongs to another office; the exception
    // keeps that from passing as a save.
    if (q.rowsAffected() == 0) throw nb::db::DbError(kNothingUpdated);
    return id;
}

// Tells whether the office has a month total inside the period, both end months included. It takes
// the stored row because an edited period could miss totals that the saved one covers.
bool CareerRowUsed(nb::db::Connection& db, nb::db::Transaction* tr, int officeId, const TCareerRow& stored)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT FIRST 1 R_SERVICE_TOTAL_ID FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = :ID "
                            "AND SERVICE_YMONTH >= :S AND SERVICE_YMONTH <= :E"));
    q.paramByName(QStringLiteral("ID")).setInteger(officeId);
    q.paramByName(QStringLiteral("S")).setInteger(stored.StartYMonth);
    q.paramByName(QStringLiteral("E")).setInteger(stored.EndYMonth);
    q.open();
    return !q.eof();
}

// Does not ask CareerRowUsed itself, and a row already gone raises no error here.
void DeleteCareerRow(nb::db::Connection& db, nb::db::Transaction* tr, int officeId, int careerId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("DELETE FROM R_CAREER_PATH WHERE CAREER_ID = :C AND JIGYOSYA_ID = :J"));
    q.paramByName(QStringLiteral("C")).setInteger(careerId);
    q.paramByName(QStringLiteral("J")).setInteger(officeId);
    q.execute();
}

bool HasOpenCareerRow(const std::vector<TCareerRow>& rows)
{
    for (const auto& r : rows)
        if (r.EndYMonth >= kCareerOpenEnd) return true;
    return false;
}

QString CareerClassShortName(const TCareerRow& r)
{
    // Class 0 has a fixed name and is not looked up; an id missing from the month's list gives an
    // empty text.
    if (r.CareerPassKbn == 0) return QStringLiteral("処遇改善");
    for (const auto& c : UnitJigyo::GetCareerPathArray(r.StartYMonth))
        if (c.Id == r.CareerPassKbn) return c.ShortName;
    return {};
}

// A month without a list gives the fixed text for none. Otherwise an unset value is looked up as
// id 0, and an id not listed gives an empty text.
QString CareerTokuteiShortName(const TCareerRow& r)
{
    const auto list = UnitJigyo::GetTokuteiCareerPathArray(r.StartYMonth);
    if (list.empty()) return QStringLiteral("無し");
    for (const auto& c : list)
        if (c.Id == r.TokuteiKasan.value_or(0)) return c.ShortName;
    return {};
}

QString CareerBaseupShortName(const TCareerRow& r)
{
    // The start month alone decides, so a row that begins earlier stays blank even when it runs
    // past the first base-up month.
    if (r.StartYMonth < UnitJigyo::BaseUpFirstYMonth) return {};
    for (const auto& c : UnitJigyo::GetBaseUpArray(r.StartYMonth))
        if (c.Id == r.BaseupKasan.value_or(0)) return c.ShortName;
    return {};
}

} // namespace nb::masters
