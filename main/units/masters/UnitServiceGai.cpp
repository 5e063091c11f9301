/*
 * Reads and writes M_SERVICE_GAI through parameterised queries on the caller's connection and
 * transaction. The steps are separate: SaveServiceGai does not run CheckServiceGaiEntry, and
 * DeleteServiceGai does not ask ServiceGaiUsage, so the caller must run those tests first and act
 * on their answers.
 */
#include "UnitServiceGai.h"

namespace nb::masters {

using nb::db::Query;

std::vector<TServiceGaiRow> LoadServiceGaiList(nb::db::Connection& db, nb::db::Transaction* tr)
{
    std::vector<TServiceGaiRow> out;
    Query q(db, tr);
    // The columns are read by position, so their order here must match the member order of
    // TServiceGaiRow.
    q.setSql(QStringLiteral("SELECT SERVICE_GAI_ID, SERVICE_GAI_NAME, TANI, TANKA FROM M_SERVICE_GAI ORDER BY SERVICE_GAI_ID"));
    q.open();
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asInteger()});
    q.close();
    return out;
}

std::optional<TServiceGaiRow> LoadServiceGai(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT SERVICE_GAI_ID, SERVICE_GAI_NAME, TANI, TANKA FROM M_SERVICE_GAI WHERE SERVICE_GAI_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.open();
    if (q.eof()) return std::nullopt;
    TServiceGaiRow r{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asInteger()};
    q.close();
    return r;
}

CheckResult CheckServiceGaiEntry(const TServiceGaiEntry& e)
{
    // Trimming serves the test only: a name of blanks is refused, but SaveServiceGai stores an
    // accepted name with its outer blanks.
    if (e.Name.trimmed().isEmpty())
        return EntryFailure{QStringLiteral("項目名が入力されていません。"), QStringLiteral("EditName")};
    return std::nullopt;
}

// Any mode other than 0 inserts. An insert ignores `id` and does not hand back the new one; an
// update that returns 0 matched no row.
int SaveServiceGai(nb::db::Connection& db, nb::db::Transaction* tr, const TServiceGaiEntry& e, int id, int mode)
{
    Query q(db, tr);
    if (mode == 0) {
        q.setSql(QStringLiteral("UPDATE M_SERVICE_GAI SET SERVICE_GAI_NAME = :SERVICE_GAI_NAME, TANI = :TANI, "
                                "TANKA = :TANKA WHERE SERVICE_GAI_ID = :ID"));
        q.paramByName(QStringLiteral("ID")).setInteger(id);
    } else {
        q.setSql(QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_NAME, TANI, TANKA) VALUES "
                                "(:SERVICE_GAI_NAME, :TANI, :TANKA)"));
    }
    q.paramByName(QStringLiteral("SERVICE_GAI_NAME")).setString(e.Name);
    q.paramByName(QStringLiteral("TANI")).setString(e.Tani);
    q.paramByName(QStringLiteral("TANKA")).setInteger(IntOr(e.TankaText, 0));
    q.execute();
    return int(q.rowsAffected());
}

std::optional<QString> ServiceGaiUsage(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    // An empty result of FirstUsage is the go-ahead for a delete, so another table that stores
    // this id needs an entry here.
    static const std::vector<UsageRef> refs = {
        {QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("SERVICE_GAI_ID"), QStringLiteral("サービス実績（給付外）")},
    };
    return FirstUsage(db, tr, refs, id);
}

void DeleteServiceGai(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("DELETE FROM M_SERVICE_GAI WHERE SERVICE_GAI_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.execute();
}

} // namespace nb::masters
