/*
 * Moves municipality rows between M_SICHOSON and the text fields of an entry. A save is meant to
 * pass CheckSichosonEntry first, then CheckSichosonKeys, then SaveSichoson, because the later
 * steps turn the number text into an integer without testing it again. The municipality number is
 * both the key and an editable field, so the number as loaded travels beside the entry through the
 * key check and the update.
 */
#include "UnitSichoson.h"

#include <QRegularExpression>

namespace nb::masters {

using nb::db::Query;

// One list serves both the change of a number and the delete. A further table that stores a
// municipality number must be added here, or neither test will notice its rows.
const std::vector<UsageRef>& SichosonRefs()
{
    static const std::vector<UsageRef> refs = {
        {QStringLiteral("M_JIGYOSYA"), QStringLiteral("SICHOSON_ID"), QStringLiteral("事業所マスタ")},
        {QStringLiteral("M_RIYOUSYA"), QStringLiteral("SIKYU_SICHOSON_ID"), QStringLiteral("受給者台帳（支給市町村）")},
    };
    return refs;
}

std::vector<TSichosonListRow> LoadSichosonList(nb::db::Connection& db, nb::db::Transaction* tr)
{
    std::vector<TSichosonListRow> out;
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT SICHOSON_ID, SICHOSON_NAME FROM M_SICHOSON ORDER BY SICHOSON_ID"));
    q.open();
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asInteger(), q.field(1).asString()});
    q.close();
    return out;
}

std::optional<TSichosonEntry> LoadSichoson(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral(
        "SELECT SICHOSON_ID, SICHOSON_NAME, POST_NUMBER, ADDRESS1, ADDRESS2, TANTO_KA, TEL, HUKUSI_JIMUSYO_CODE "
        "FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(sichosonId);
    q.open();
    if (q.eof()) return std::nullopt;
    TSichosonEntry e;
    // Padding to six digits restores the leading zeros that the integer column drops: 11002
    // becomes "011002". Without it CheckSichosonEntry would refuse such a row when it is saved
    // unchanged.
    e.SichosonIdText = QStringLiteral("%1").arg(q.fieldByName(QStringLiteral("SICHOSON_ID")).asInteger(), 6, 10, QLatin1Char('0'));
    e.SichosonName = q.fieldByName(QStringLiteral("SICHOSON_NAME")).asString();
    e.PostNumber = q.fieldByName(QStringLiteral("POST_NUMBER")).asString();
    e.Address1 = q.fieldByName(QStringLiteral("ADDRESS1")).asString();
    e.Address2 = q.fieldByName(QStringLiteral("ADDRESS2")).asString();
    e.TantoKa = q.fieldByName(QStringLiteral("TANTO_KA")).asString();
    e.Tel = q.fieldByName(QStringLiteral("TEL")).asString();
    const auto& code = q.fieldByName(QStringLiteral("HUKUSI_JIMUSYO_CODE"));
    // A null code becomes empty text, not "0". CheckSichosonEntry wants exactly one digit, so such
    // a row cannot pass until a code is entered.
    e.HukusiJimusyoText = code.isNull() ? QString() : QString::number(code.asInteger());
    q.close();
    return e;
}

// Stops at the first failure, so one message and one field name come back at a time.
CheckResult CheckSichosonEntry(const TSichosonEntry& e)
{
    static const QRegularExpression six(QStringLiteral("^[0-9][0-9][0-9][0-9][0-9][0-9]$"));
    static const QRegularExpression one(QStringLiteral("^[0-9]$"));
    if (!six.match(e.SichosonIdText).hasMatch())
        return EntryFailure{QStringLiteral("不正な市町村番号が入力されました"), QStringLiteral("EditSichosonID")};
    if (e.SichosonName.isEmpty())
        return EntryFailure{QStringLiteral("市町村名が入力されていません"), QStringLiteral("EditSichosonName")};
    if (!one.match(e.HukusiJimusyoText).hasMatch())
        return EntryFailure{QStringLiteral("不正な福祉事務所コードが入力されました"), QStringLiteral("EditHukusiJimusyoCode")};
    return std::nullopt;
}

CheckResult CheckSichosonKeys(nb::db::Connection& db, nb::db::Transaction* tr, const TSichosonEntry& e, int loadedId)
{
    // toInt reads base 10, so the leading zero of "011002" does no harm. Text that is not a number
    // would give 0, which is why the entry check has to come first.
    const int id = e.SichosonIdText.toInt();
    // An unchanged number must leave here; the query below would otherwise find the row itself and
    // report its number as taken.
    if (id == loadedId) return std::nullopt;
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT SICHOSON_ID FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.open();
    const bool taken = !q.eof();
    q.close();
    if (taken)
        return EntryFailure{QStringLiteral("この市町村番号は既に登録されています。"), QStringLiteral("EditSichosonID")};
    // A new row comes with -1 and has no earlier number that others could name.
    if (loadedId >= 0) {
        // The search uses the old number, since that is what the referring rows hold.
        if (const auto what = FirstUsage(db, tr, SichosonRefs(), loadedId))
            return EntryFailure{UsedMessage(QStringLiteral("使用中の市町村番号です。　変更できません"), *what),
                                QStringLiteral("EditSichosonID")};
    }
    return std::nullopt;
}

int SaveSichoson(nb::db::Connection& db, nb::db::Transaction* tr, const TSichosonEntry& e, int loadedId, int mode)
{
    Query q(db, tr);
    if (mode == 0) {
        q.setSql(QStringLiteral(
            "UPDATE M_SICHOSON SET SICHOSON_ID = :fSICHOSON_ID, SICHOSON_NAME = :fSICHOSON_NAME, "
            "POST_NUMBER = :fPOST_NUMBER, ADDRESS1 = :fADDRESS1, ADDRESS2 = :fADDRESS2, TANTO_KA = :fTANTO_KA, "
            "TEL = :fTEL, HUKUSI_JIMUSYO_CODE = :fHUKUSI_JIMUSYO_CODE WHERE SICHOSON_ID = :KEY"));
        // The key is the number as loaded, because the same statement may change SICHOSON_ID. When
        // 11002 is changed to 11003, a search for 11003 would match no row.
        q.paramByName(QStringLiteral("KEY")).setInteger(loadedId);
    } else {
        q.setSql(QStringLiteral(
            "INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, POST_NUMBER, ADDRESS1, ADDRESS2, TANTO_KA, TEL, "
            "HUKUSI_JIMUSYO_CODE) VALUES (:fSICHOSON_ID, :fSICHOSON_NAME, :fPOST_NUMBER, :fADDRESS1, :fADDRESS2, "
            ":fTANTO_KA, :fTEL, :fHUKUSI_JIMUSYO_CODE)"));
    }
    q.paramByName(QStringLiteral("fSICHOSON_ID")).setInteger(e.SichosonIdText.toInt());
    q.paramByName(QStringLiteral("fSICHOSON_NAME")).setString(e.SichosonName);
    q.paramByName(QStringLiteral("fPOST_NUMBER")).setString(e.PostNumber);
    q.paramByName(QStringLiteral("fADDRESS1")).setString(e.Address1);
    q.paramByName(QStringLiteral("fADDRESS2")).setString(e.Address2);
    q.paramByName(QStringLiteral("fTANTO_KA")).setString(e.TantoKa);
    q.paramByName(QStringLiteral("fTEL")).setString(e.Tel);
    // Once the entry check has passed, the text is a single digit and the fallback 0 is not used.
    q.paramByName(QStringLiteral("fHUKUSI_JIMUSYO_CODE")).setInteger(IntOr(e.HukusiJimusyoText, 0));
    q.execute();
    return int(q.rowsAffected());
}

std::optional<QString> SichosonUsage(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId)
{
    return FirstUsage(db, tr, SichosonRefs(), sichosonId);
}

// Deletes without asking; the caller has to call SichosonUsage first and stop if it names a user.
void DeleteSichoson(nb::db::Connection& db, nb::db::Transaction* tr, int sichosonId)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("DELETE FROM M_SICHOSON WHERE SICHOSON_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(sichosonId);
    q.execute();
}

} // namespace nb::masters
