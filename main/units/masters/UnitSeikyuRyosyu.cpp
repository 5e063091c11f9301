/*
 * Keeps one set of name, address and contact data in M_JIGYOUSYA_SEIKYU, in a single row with the
 * fixed id 1. Saving first loads that row to learn whether to insert or update, so the caller
 * needs no mode. Both functions work in the caller's transaction and do not commit.
 */
#include "UnitSeikyuRyosyu.h"

namespace nb::masters {

using nb::db::Query;

// Gives nullopt as long as nothing was saved, which differs from a saved row with empty texts.
std::optional<TSeikyuRyosyu> LoadSeikyuRyosyu(nb::db::Connection& db, nb::db::Transaction* tr)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT JIGYOUSYA_ID, JIGYOUSYA_NAME, JIGYOUSYA_ADDR1, JIGYOUSYA_ADDR2, JIGYOUSYA_POST_NO, "
                            "JIGYOUSYA_TEL_NO, JIGYOUSYA_FAX_NO FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = 1"));
    q.open();
    if (q.eof()) return std::nullopt;
    TSeikyuRyosyu r;
    r.Name = q.fieldByName(QStringLiteral("JIGYOUSYA_NAME")).asString();
    r.Addr1 = q.fieldByName(QStringLiteral("JIGYOUSYA_ADDR1")).asString();
    r.Addr2 = q.fieldByName(QStringLiteral("JIGYOUSYA_ADDR2")).asString();
    r.PostNo = q.fieldByName(QStringLiteral("JIGYOUSYA_POST_NO")).asString();
    r.Tel = q.fieldByName(QStringLiteral("JIGYOUSYA_TEL_NO")).asString();
    r.Fax = q.fieldByName(QStringLiteral("JIGYOUSYA_FAX_NO")).asString();
    q.close();
    return r;
}

// Replaces all six texts at once: a field left empty in r overwrites the stored one, so start from
// the loaded record when changing a single value.
void SaveSeikyuRyosyu(nb::db::Connection& db, nb::db::Transaction* tr, const TSeikyuRyosyu& r)
{
    const bool exists = LoadSeikyuRyosyu(db, tr).has_value();
    Query q(db, tr);
    if (!exists)
        q.setSql(QStringLiteral(
            "INSERT INTO M_JIGYOUSYA_SEIKYU (JIGYOUSYA_ID, JIGYOUSYA_NAME, JIGYOUSYA_ADDR1, JIGYOUSYA_ADDR2, "
            "JIGYOUSYA_POST_NO, JIGYOUSYA_TEL_NO, JIGYOUSYA_FAX_NO) VALUES (:JIGYOUSYA_ID, :JIGYOUSYA_NAME, "
            ":JIGYOUSYA_ADDR1, :JIGYOUSYA_ADDR2, :JIGYOUSYA_POST_NO, :JIGYOUSYA_TEL_NO, :JIGYOUSYA_FAX_NO)"));
    else
        q.setSql(QStringLiteral(
            "UPDATE M_JIGYOUSYA_SEIKYU SET JIGYOUSYA_NAME = :JIGYOUSYA_NAME, JIGYOUSYA_ADDR1 = :JIGYOUSYA_ADDR1, "
            "JIGYOUSYA_ADDR2 = :JIGYOUSYA_ADDR2, JIGYOUSYA_POST_NO = :JIGYOUSYA_POST_NO, "
            "JIGYOUSYA_TEL_NO = :JIGYOUSYA_TEL_NO, JIGYOUSYA_FAX_NO = :JIGYOUSYA_FAX_NO WHERE JIGYOUSYA_ID = :JIGYOUSYA_ID"));
    // Both statements use the same seven parameter names, so one block of binds serves either; a
    // column added to one must be added to the other too.
    q.paramByName(QStringLiteral("JIGYOUSYA_ID")).setInteger(1);
    q.paramByName(QStringLiteral("JIGYOUSYA_NAME")).setString(r.Name);
    q.paramByName(QStringLiteral("JIGYOUSYA_ADDR1")).setString(r.Addr1);
    q.paramByName(QStringLiteral("JIGYOUSYA_ADDR2")).setString(r.Addr2);
    q.paramByName(QStringLiteral("JIGYOUSYA_POST_NO")).setString(r.PostNo);
    q.paramByName(QStringLiteral("JIGYOUSYA_TEL_NO")).setString(r.Tel);
    q.paramByName(QStringLiteral("JIGYOUSYA_FAX_NO")).setString(r.Fax);
    q.execute();
}

} // namespace nb::masters
