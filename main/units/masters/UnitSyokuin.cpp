/*
 * Moves care workers between M_HELPER and the entry, list and print structures. A save expects
 * CheckSyokuinEntry to have passed, and a delete expects an empty answer from SyokuinUsage; the
 * writing functions repeat neither test. The list of referring columns is shared by the usage test
 * and by the choice of a new id, so both depend on it being complete.
 */
#include "UnitSyokuin.h"

#include "UnitStrConv.h"

#include <QRegularExpression>

namespace nb::masters {

using nb::db::Query;

// The visit and plan tables appear twice because each has two worker columns, and a worker named
// only in the second one is still in use. A new table that stores a worker id belongs here too.
const std::vector<UsageRef>& SyokuinRefs()
{
    static const std::vector<UsageRef> refs = {
        {QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("HELPER_ID1"), QStringLiteral("サービス実績")},
        {QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("HELPER_ID2"), QStringLiteral("サービス実績")},
        {QStringLiteral("R_KEIKAKU_MEISAI"), QStringLiteral("HELPER_ID1"), QStringLiteral("サービス計画")},
        {QStringLiteral("R_KEIKAKU_MEISAI"), QStringLiteral("HELPER_ID2"), QStringLiteral("サービス計画")},
        {QStringLiteral("R_HELPER_JISSEKI"), QStringLiteral("HELPER_ID"), QStringLiteral("ヘルパー実績")},
        {QStringLiteral("R_HELPER_SALARY"), QStringLiteral("HELPER_ID"), QStringLiteral("ヘルパー給与")},
        {QStringLiteral("P_TINGIN"), QStringLiteral("HELPER_ID"), QStringLiteral("賃金台帳")},
    };
    return refs;
}

std::vector<TSyokuinListRow> LoadSyokuinList(nb::db::Connection& db, nb::db::Transaction* tr, bool showHidden)
{
    std::vector<TSyokuinListRow> out;
    Query q(db, tr);
    // COALESCE makes a null NON_DISPLAY count as visible; a plain comparison with 0 is not true
    // for null and would drop the worker from the list. HELPER_ID settles the order of workers
    // with equal kana.
    q.setSql(QStringLiteral("SELECT HELPER_ID, HELPER_NUMBER, HELPER_NAME, NON_DISPLAY FROM M_HELPER %1 "
                            "ORDER BY HELPER_KANA, HELPER_ID")
                 .arg(showHidden ? QString() : QStringLiteral("WHERE COALESCE(NON_DISPLAY, 0) = 0")));
    q.open();
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asInteger() == 1});
    q.close();
    return out;
}

std::optional<TSyokuinEntry> LoadSyokuin(nb::db::Connection& db, nb::db::Transaction* tr, int helperId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT * FROM M_HELPER WHERE HELPER_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(helperId);
    q.open();
    if (q.eof()) return std::nullopt;
    // SELECT * leaves the column order to the table, so the fields are fetched by name through
    // these two helpers.
    auto s = [&](const char* c) { return q.fieldByName(QLatin1String(c)).asString(); };
    auto i = [&](const char* c) { return q.fieldByName(QLatin1String(c)).asInteger(); };
    TSyokuinEntry e;
    e.HelperNumber = s("HELPER_NUMBER");
    e.HelperName = s("HELPER_NAME");
    // SaveSyokuin writes HelperKana as it stands, so saving a loaded entry also stores the
    // converted form.
    e.HelperKana = StrConv(s("HELPER_KANA"), SC_NARROW | SC_KATAKANA);
    e.SexText = q.fieldByName(QStringLiteral("SEX")).isNull() ? QString() : QString::number(i("SEX"));
    const int entry = i("ENTRY_DATE");
    // SaveSyokuin stores 0 for a missing date. The threshold keeps that 0 out of EntryDate, while
    // a value such as 20240401 passes. EntryDateText is not filled here.
    if (entry > 19000000) e.EntryDate = entry;
    e.PostNumber = s("POST_NUMBER");
    e.Address1 = s("ADDRESS1");
    e.Address2 = s("ADDRESS2");
    e.Tel1 = s("TEL1");
    e.Tel2 = s("TEL2");
    e.EMail = s("E_MAIL");
    e.SikakuId1 = i("SIKAKU_ID1");
    e.HelperNote = s("HELPER_NOTE");
    e.KyuyoKubunId = i("KYUYO_KUBUN_ID");
    e.NonDisplay = i("NON_DISPLAY") == 1;
    q.close();
    return e;
}

CheckResult CheckSyokuinEntry(const TSyokuinEntry& e)
{
    // The hyphen is required: "123-4567" matches, "1234567" does not.
    static const QRegularExpression post(QStringLiteral("^[0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]$"));
    static const QRegularExpression mail(QStringLiteral("^[-_\\.a-zA-Z0-9]+@[-_\\.a-zA-Z0-9]+$"));
    if (e.HelperNumber.isEmpty())
        return EntryFailure{QStringLiteral("ヘルパー番号が入力されていません。"), QStringLiteral("EditHelperNumber")};
    if (e.HelperName.isEmpty())
        return EntryFailure{QStringLiteral("ヘルパー氏名が入力されていません。"), QStringLiteral("EditHelperName")};
    // No date at all is allowed. Text without a value in EntryDate means that the text could not
    // be read as a date, and that is refused.
    if (!e.EntryDateText.trimmed().isEmpty() && !e.EntryDate)
        return EntryFailure{QStringLiteral("採用年月日の値が不正です。"), QStringLiteral("EditEntryDate")};
    if (!e.PostNumber.isEmpty() && !post.match(e.PostNumber).hasMatch())
        return EntryFailure{QStringLiteral("不正な郵便番号が入力されました"), QStringLiteral("EditPostNumber")};
    if (!e.EMail.isEmpty() && !mail.match(e.EMail).hasMatch())
        return EntryFailure{QStringLiteral("メールアドレスの値が不正です"), QStringLiteral("EditE_Mail")};
    return std::nullopt;
}

// Both statements are built from one column list, so a new column needs an entry in `cols` and a
// value set below. On an insert `id` is an output, on an update an input; it is dereferenced in
// both cases and must not be null.
int SaveSyokuin(nb::db::Connection& db, nb::db::Transaction* tr, const TSyokuinEntry& e, int* id, int mode)
{
    static const char* const cols[] = {"HELPER_ID", "HELPER_NUMBER", "HELPER_NAME", "HELPER_KANA", "SEX", "ENTRY_DATE",
                                       "POST_NUMBER", "ADDRESS1", "ADDRESS2", "TEL1", "TEL2", "E_MAIL", "SIKAKU_ID1",
                                       "SIKAKU_ID2", "SIKAKU_ID3", "SIKAKU_ID4", "HELPER_NOTE", "KYUYO_KUBUN_ID", "NON_DISPLAY"};
    QStringList names, params, sets;
    for (const char* c : cols) {
        // For TEL1 the three lists receive "TEL1", ":fTEL1" and "TEL1 = :fTEL1".
        names << QLatin1String(c);
        params << QStringLiteral(":f") + QLatin1String(c);
        sets << QLatin1String(c) + QStringLiteral(" = :f") + QLatin1String(c);
    }
    // This runs before the INSERT, which needs the id as a value. If the insert then fails, *id
    // already holds a number that has no row.
    if (mode == 1) *id = NextFreeId(db, tr, QStringLiteral("M_HELPER"), QStringLiteral("HELPER_ID"), SyokuinRefs());
    Query q(db, tr);
    if (mode == 0) {
        q.setSql(QStringLiteral("UPDATE M_HELPER SET %1 WHERE HELPER_ID = :KEY").arg(sets.join(QStringLiteral(", "))));
        // KEY and fHELPER_ID carry the same value, so an update leaves the id as it was.
        q.paramByName(QStringLiteral("KEY")).setInteger(*id);
    } else {
        q.setSql(QStringLiteral("INSERT INTO M_HELPER (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    }
    // The reference return type matters: without it the lambda would return a copy, and the values
    // would never reach the query.
    auto p = [&](const char* c) -> nb::db::Param& { return q.paramByName(QStringLiteral("f") + QLatin1String(c)); };
    p("HELPER_ID").setInteger(*id);
    p("HELPER_NUMBER").setString(e.HelperNumber);
    p("HELPER_NAME").setString(e.HelperName);
    p("HELPER_KANA").setString(e.HelperKana);
    p("SEX").setInteger(IntOr(e.SexText, 0));
    // 0 stands for no date and is read back as none by LoadSyokuin.
    p("ENTRY_DATE").setInteger(e.EntryDate.value_or(0));
    p("POST_NUMBER").setString(e.PostNumber);
    p("ADDRESS1").setString(e.Address1);
    p("ADDRESS2").setString(e.Address2);
    p("TEL1").setString(e.Tel1);
    p("TEL2").setString(e.Tel2);
    p("E_MAIL").setString(e.EMail);
    p("SIKAKU_ID1").setInteger(e.SikakuId1);
    // The entry carries one SIKAKU id; the other three are written as 0, on an update as well.
    p("SIKAKU_ID2").setInteger(0);
    p("SIKAKU_ID3").setInteger(0);
    p("SIKAKU_ID4").setInteger(0);
    p("HELPER_NOTE").setString(e.HelperNote);
    p("KYUYO_KUBUN_ID").setInteger(e.KyuyoKubunId);
    p("NON_DISPLAY").setInteger(e.NonDisplay ? 1 : 0);
    q.execute();
    return int(q.rowsAffected());
}

std::optional<QString> SyokuinUsage(nb::db::Connection& db, nb::db::Transaction* tr, int helperId)
{
    return FirstUsage(db, tr, SyokuinRefs(), helperId);
}

// Removes the row without a usage test, so SyokuinUsage has to be asked before.
void DeleteSyokuin(nb::db::Connection& db, nb::db::Transaction* tr, int helperId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("DELETE FROM M_HELPER WHERE HELPER_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(helperId);
    q.execute();
}

std::vector<THelperListRow> LoadHelperPrintRows(nb::db::Connection& db, nb::db::Transaction* tr)
{
    std::vector<THelperListRow> out;
    Query q(db, tr);
    // There is no filter on NON_DISPLAY, unlike LoadSyokuinList. The eight columns must stay in
    // the member order of THelperListRow.
    q.setSql(QStringLiteral("SELECT HELPER_NUMBER, HELPER_NAME, SEX, POST_NUMBER, ADDRESS1, ADDRESS2, TEL1, TEL2 "
                            "FROM M_HELPER ORDER BY HELPER_ID"));
    q.open();
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asInteger(), q.field(3).asString(),
                       q.field(4).asString(), q.field(5).asString(), q.field(6).asString(), q.field(7).asString()});
    q.close();
    return out;
}

QString SexName(int sex)
{
    // Other values, including the 0 that SaveSyokuin stores for an unreadable or empty text, print
    // as blank.
    return sex == 1 ? QStringLiteral("男") : sex == 2 ? QStringLiteral("女") : QString();
}

} // namespace nb::masters
