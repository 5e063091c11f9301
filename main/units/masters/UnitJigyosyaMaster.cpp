/*
 * Turns a typed office entry into a row of M_JIGYOSYA and back, with the table's columns chosen by
 * a profile. The profile's column list drives the SQL text of SaveOffice, while its rate list
 * drives both the checks and the binding of the rates. An entry is meant to pass CheckOfficeEntry
 * before SaveOffice, which checks nothing and stores missing choices as 0. In the same way
 * OfficeUsage comes before DeleteOffice. The database functions run in the transaction they are
 * handed and leave the commit to the caller.
 */
#include "UnitJigyosyaMaster.h"

#include <QRegularExpression>

namespace nb::masters {

using nb::db::Query;

namespace {
// Columns common to both profiles. SaveOffice makes a parameter of every name here and binds it by
// hand, so a name added here needs its own bind there.
const QStringList& baseColumns()
{
    static const QStringList c = {
        QStringLiteral("JIGYOSYA_ID"), QStringLiteral("START_YEAR_MONTH"), QStringLiteral("SICHOSON_ID"),
        QStringLiteral("JIGYOSYA_NO1"), QStringLiteral("JIGYOSYA_NO2"), QStringLiteral("JIGYOSYA_NAME"),
        QStringLiteral("SIEN_KUBUN_ID"), QStringLiteral("JIGYO_SERVICE_ID"), QStringLiteral("TEIIN_KIBO_ID"),
        QStringLiteral("TIIKI_KUBUN_ID"), QStringLiteral("POST_NUMBER"), QStringLiteral("ADDRESS1"),
        QStringLiteral("ADDRESS2"), QStringLiteral("DAIHYOUSYA_NAME"), QStringLiteral("TEL"), QStringLiteral("FAX"),
        QStringLiteral("SITEI_KIJYUN_KUBUN_ID"), QStringLiteral("PAY_TYPE_ID"), QStringLiteral("SYOKUJI_KASAN"),
        QStringLiteral("SOUGEI_KASAN"), QStringLiteral("NYUYOKU_KASAN"), QStringLiteral("SYAFUKU_KEIGEN"),
        QStringLiteral("TAJIGYOUSYO"), QStringLiteral("SOUDAN_SIEN_JIGYOUSYO"), QStringLiteral("FUTAN_JOUGEN_JIGYOUSYO"),
        QStringLiteral("NOT_USE"), QStringLiteral("TOKUTEI_KASAN"), QStringLiteral("SYOGU_KAIZEN"),
        QStringLiteral("SYOGU_KAIZEN_START_MONTH"), QStringLiteral("SYOGU_KAIZEN_CAREER"),
        QStringLiteral("SYOGU_KAIZEN_KOUFURITU")};
    return c;
}
// Joined to the list only when the profile has reductions set; SaveOffice tests the same flag
// before it binds these four.
const QStringList& reductionColumns()
{
    static const QStringList c = {QStringLiteral("SINTAI_KOUSOKU_GENSAN"), QStringLiteral("GYAKUTAI_BOUSI_GENSAN"),
                                  QStringLiteral("JOUHOU_KOHYO_GENSAN"), QStringLiteral("GYOUMU_KEIZOKU_KEIKAKU_GENSAN")};
    return c;
}
// Column and field names are plain ASCII, so Latin-1 is enough for them; the label holds Japanese
// and has to be read as UTF-8. The prefix tells several rates apart in the messages: "②" puts that
// mark in front of both texts.
TOfficeRateField rate(const char* col, const char* field, const char* label, const QString& prefix)
{
    return {QLatin1String(col), QLatin1String(field), QString::fromUtf8(label),
            prefix + QStringLiteral("地域区分割合を入力してください。"), prefix + QStringLiteral("地域区分割合を確認してください。")};
}
} // namespace

// Shared columns first, then the profile's rates, the SYONINSYA column and, where used, the
// reductions. The 202404 profile gives 31 + 2 + 1 + 4 = 38 names, the first one 31 + 4 + 1 = 36.
QStringList TOfficeProfile::columns() const
{
    QStringList c = baseColumns();
    for (const auto& r : rates) c << r.column;
    c << QStringLiteral("SYONINSYA");
    if (reductions) c << reductionColumns();
    return c;
}

// The last three values are positional: reductions, kasanVisible, width. Swapping the two flags
// would compile and quietly change which columns are written.
const TOfficeProfile& OfficeProfile_202404()
{
    static const TOfficeProfile p{QStringLiteral("TFormMasJigyosya_202404"),
                                  {rate("TIIKI_KUBUN_WARIAI_4", "EditTiikiWariai_4", "令和6年3月まで", QString()),
                                   rate("TIIKI_KUBUN_WARIAI_5", "EditTiikiWariai_5", "令和6年4月以降", QString())},
                                  true, false, 1060};
    return p;
}

// Shares TIIKI_KUBUN_WARIAI_4 with the 202404 profile, so a save through either one overwrites
// that rate; the other rate columns belong to one profile alone.
const TOfficeProfile& OfficeProfile_First()
{
    static const TOfficeProfile p{QStringLiteral("TFormMasJigyosya"),
                                  {rate("TIIKI_KUBUN_WARIAI", "EditTiikiWariai", "①", QStringLiteral("①")),
                                   rate("TIIKI_KUBUN_WARIAI_2", "EditTiikiWariai_2", "②", QStringLiteral("②")),
                                   rate("TIIKI_KUBUN_WARIAI_3", "EditTiikiWariai_3", "③", QStringLiteral("③")),
                                   rate("TIIKI_KUBUN_WARIAI_4", "EditTiikiWariai_4", "④", QStringLiteral("④"))},
                                  false, true, 1016};
    return p;
}

// Works on the digits as text, so no binary fraction comes in. "10.6" splits into "10" and "6",
// the "6" is padded to "60", and the result is 10 * 100 + 60 = 1060. "10." passes as 1000, while
// ".5", a sign or a third decimal gives nullopt. The limit of six whole digits keeps the greatest
// result, 99999999, within an int.
std::optional<int> ParseRate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,6})(?:\\.(\\d{0,2}))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QString frac = m.captured(2);
    while (frac.size() < 2) frac += QLatin1Char('0');
    return m.captured(1).toInt() * 100 + frac.toInt();
}

// The remainder is padded to two digits: 1005 gives 10 and 5, shown as "10.05" and not "10.5",
// which ParseRate would read back as 1050.
QString FormatRate(const QVariant& stored)
{
    if (stored.isNull()) return {};
    const int v = stored.toInt();
    if (v < 1) return {};
    return QStringLiteral("%1.%2").arg(v / 100).arg(v % 100, 2, 10, QLatin1Char('0'));
}

// CheckOfficeEntry refuses an entry without a municipality, so with an empty list no office could
// pass it; this text says how to get out of that.
QString NoMunicipalityMessage()
{
    return QStringLiteral("市町村が登録されていないため、市町村区分を選べません。\n"
                          "先に市町村マスタ（マスタ管理の「市町村マスタ」）で市町村を登録してください。");
}

// Stops at the first failure, so the order of the tests decides which message the user sees;
// nullopt means the entry passed. A failure with an empty field name points at no control.
CheckResult CheckOfficeEntry(const TOfficeEntry& e, const TOfficeProfile& profile)
{
    static const QRegularExpression no14(QStringLiteral("^[0-9]{14}$"));
    static const QRegularExpression no10(QStringLiteral("^[0-9]{10}$"));
    static const QRegularExpression no2(QStringLiteral("^[0-9][0-9]$"));
    const QString bad = QStringLiteral("不正な事業者番号が入力されました");
    // The start date may be left empty; refused is a text that did not read as a date.
    if (!e.StartDateText.trimmed().isEmpty() && !e.StartDate)
        return EntryFailure{QStringLiteral("「事業開始年月日」の日付が正しくありません。"), QStringLiteral("EditStartYearMonth")};
    if (!e.SichosonId)
        return EntryFailure{QStringLiteral("市町村区分が選択されていません。"), QStringLiteral("ComboSichosonKubun")};
    // Exactly 14 or exactly 10 digits, untrimmed, so a blank at either end fails.
    if (!no14.match(e.No1).hasMatch() && !no10.match(e.No1).hasMatch())
        return EntryFailure{bad, QStringLiteral("EditJigyosyaNo1")};
    if (!e.No2.isEmpty() && !no2.match(e.No2).hasMatch()) return EntryFailure{bad, {}};
    if (e.Name.isEmpty()) return EntryFailure{QStringLiteral("事業者名が入力されていません"), QStringLiteral("JigyosyaName")};
    if (!e.SienKubunId)
        return EntryFailure{QStringLiteral("支援区分が選択されていません。"), QStringLiteral("ComboSienKubun")};
    if (!e.JigyoServiceId)
        return EntryFailure{QStringLiteral("サービス内容が選択されていません。"), QStringLiteral("ComboServiceNaiyo")};
    // With one item or none in the capacity list there is nothing to choose between, so a missing
    // choice passes.
    if (e.TeiinItems > 1 && !e.TeiinKiboId)
        return EntryFailure{QStringLiteral("定員規模が選択されていません。"), QStringLiteral("ComboTeiinKibo")};
    // Another office (1) needs no region. The unchosen state (-1) also passes here and is caught
    // by the next test.
    if (e.Tajigyousyo == 0 && !e.TiikiKubunId)
        return EntryFailure{QStringLiteral("地域区分が選択されていません。"), QStringLiteral("ComboTiikiKubun")};
    if (e.Tajigyousyo < 0) return EntryFailure{QStringLiteral("自事業所または他事業所にチェックを行ってください。"), {}};
    if ((e.Syogu || e.SyoguTokubetu) && !e.SyoguMonth)
        return EntryFailure{QStringLiteral("適用開始年月を『2012/4』の形式で入力してください。"), {}};
    for (const auto& r : profile.rates) {
        const auto it = e.RateTexts.find(r.column);
        // A rate without an entry in RateTexts counts as empty text and so gets the "missing"
        // message.
        const auto v = ParseRate(it == e.RateTexts.end() ? QString() : it->second);
        if (!v) return EntryFailure{r.missing, {}};
        // 1000 stands for 10.00: "9.99" reads as 999 and is refused, "10" reads as 1000 and
        // passes.
        if (*v < 1000) return EntryFailure{r.low, {}};
    }
    return std::nullopt;
}

// A column the row does not have reads as 0, just like a null one, so a misspelt name goes
// unnoticed. Where 0 and null differ, as in TOKUTEI_KASAN, ask isNull first.
int TOfficeRow::i(const char* c) const
{
    const auto it = cols.find(QLatin1String(c));
    return it == cols.end() ? 0 : it->second.toInt();
}

bool TOfficeRow::isNull(const char* c) const
{
    const auto it = cols.find(QLatin1String(c));
    return it == cols.end() || it->second.isNull();
}

QString TOfficeRow::s(const char* c) const
{
    const auto it = cols.find(QLatin1String(c));
    return it == cols.end() ? QString() : it->second.toString();
}

// The filter text ends in a blank because ORDER BY follows it directly in the statement.
std::vector<TOfficeListRow> LoadOfficeList(nb::db::Connection& db, nb::db::Transaction* tr, int filter)
{
    std::vector<TOfficeListRow> out;
    Query q(db, tr);
    QString where;
    if (filter == 1) where = QStringLiteral("WHERE TAJIGYOUSYO = 0 ");
    else if (filter == 2) where = QStringLiteral("WHERE TAJIGYOUSYO = 1 ");
    q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NO2, JIGYOSYA_NAME FROM M_JIGYOSYA %1"
                            "ORDER BY JIGYOSYA_NO1, JIGYOSYA_NO2").arg(where));
    q.open();
    for (; !q.eof(); q.next()) {
        QString no = q.field(1).asString();
        // Trimmed before the test, so a suffix of blanks adds no dash; "01" turns the number into
        // "...-01".
        const QString suffix = q.field(2).asString().trimmed();
        if (!suffix.isEmpty()) no += QLatin1Char('-') + suffix;
        out.push_back({q.field(0).asInteger(), no, q.field(3).asString()});
    }
    q.close();
    return out;
}

// Takes all columns of the table, also those the current profile does not write, keyed by the name
// the query reports; lookups in TOfficeRow must match that spelling, case included.
std::optional<TOfficeRow> LoadOffice(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("SELECT * FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(id);
    q.open();
    if (q.eof()) return std::nullopt;
    TOfficeRow r;
    for (int i = 0; i < q.fieldCount(); ++i) r.cols[q.field(i).name()] = q.field(i).value();
    q.close();
    return r;
}

// Builds the statement from the profile's columns, then binds by name. An update leaves columns
// outside the profile as they are. In mode 1 *id is set before the insert runs, so it holds the
// new id even if the insert fails.
int SaveOffice(nb::db::Connection& db, nb::db::Transaction* tr, const TOfficeEntry& e, const TOfficeProfile& profile,
               int* id, int mode)
{
    const QStringList cols = profile.columns();
    if (mode == 1) *id = NextFreeId(db, tr, QStringLiteral("M_JIGYOSYA"), QStringLiteral("JIGYOSYA_ID"), OfficeRefs());
    QStringList params, sets;
    for (const QString& c : cols) {
        // The "f" keeps column parameters apart from :KEY, which carries the id of the WHERE
        // clause.
        params << QStringLiteral(":f") + c;
        sets << c + QStringLiteral(" = :f") + c;
    }
    Query q(db, tr);
    if (mode == 0) {
        q.setSql(QStringLiteral("UPDATE M_JIGYOSYA SET %1 WHERE JIGYOSYA_ID = :KEY").arg(sets.join(QStringLiteral(", "))));
        q.paramByName(QStringLiteral("KEY")).setInteger(*id);
    } else {
        q.setSql(QStringLiteral("INSERT INTO M_JIGYOSYA (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    }
    auto p = [&](const QString& c) -> nb::db::Param& { return q.paramByName(QStringLiteral("f") + c); };
    auto pi = [&](const char* c, int v) { p(QLatin1String(c)).setInteger(v); };
    auto ps = [&](const char* c, const QString& v) { p(QLatin1String(c)).setString(v); };
    pi("JIGYOSYA_ID", *id);
    // Choices not made are stored as 0, not null, here and in the id columns below.
    pi("START_YEAR_MONTH", e.StartDate.value_or(0));
    pi("SICHOSON_ID", e.SichosonId.value_or(0));
    ps("JIGYOSYA_NO1", e.No1);
    ps("JIGYOSYA_NO2", e.No2);
    ps("JIGYOSYA_NAME", e.Name);
    pi("SIEN_KUBUN_ID", e.SienKubunId.value_or(0));
    pi("JIGYO_SERVICE_ID", e.JigyoServiceId.value_or(0));
    pi("TEIIN_KIBO_ID", e.TeiinKiboId.value_or(0));
    pi("TIIKI_KUBUN_ID", e.TiikiKubunId.value_or(0));
    ps("POST_NUMBER", e.PostNumber);
    ps("ADDRESS1", e.Address1);
    ps("ADDRESS2", e.Address2);
    ps("DAIHYOUSYA_NAME", e.Daihyousya);
    ps("TEL", e.Tel);
    ps("FAX", e.Fax);
    pi("SITEI_KIJYUN_KUBUN_ID", e.SiteiKijyunKubunId.value_or(0));
    pi("PAY_TYPE_ID", e.PayTypeId.value_or(0));
    pi("SYOKUJI_KASAN", e.Syokuji);
    pi("SOUGEI_KASAN", e.Sougei);
    pi("NYUYOKU_KASAN", e.Nyuyoku);
    // Stored as 2 for yes and 1 for no, so testing this column for non-zero would be true for
    // both.
    pi("SYAFUKU_KEIGEN", e.Syafuku ? 2 : 1);
    pi("TAJIGYOUSYO", e.Tajigyousyo == 1 ? 1 : 0);
    pi("SOUDAN_SIEN_JIGYOUSYO", e.Soudan);
    pi("FUTAN_JOUGEN_JIGYOUSYO", e.Jougen);
    pi("NOT_USE", e.NotUse);
    // Null means nothing was chosen, which has to stay distinct from the valid choice 0.
    if (e.Tokutei) pi("TOKUTEI_KASAN", *e.Tokutei);
    else p(QStringLiteral("TOKUTEI_KASAN")).setNull();
    // If both flags are set, Syogu wins and 1 is stored. With neither, the month and career
    // columns go to 0 even when a month was typed.
    const int syogu = e.Syogu ? 1 : e.SyoguTokubetu ? 2 : 0;
    pi("SYOGU_KAIZEN", syogu);
    pi("SYOGU_KAIZEN_START_MONTH", syogu ? e.SyoguMonth.value_or(0) : 0);
    pi("SYOGU_KAIZEN_CAREER", syogu ? 1 : 0);
    pi("SYOGU_KAIZEN_KOUFURITU", 0);
    // Text that does not parse would be stored as 0 without a word, and FormatRate shows that as
    // empty; CheckOfficeEntry is what keeps it out.
    for (const auto& r : profile.rates) {
        const auto it = e.RateTexts.find(r.column);
        p(r.column).setInteger(ParseRate(it == e.RateTexts.end() ? QString() : it->second).value_or(0));
    }
    pi("SYONINSYA", e.Syoninsya);
    // The parameters exist in the statement only under this flag, so the test must stay in step
    // with columns().
    if (profile.reductions) {
        pi("SINTAI_KOUSOKU_GENSAN", e.Kousoku);
        pi("GYAKUTAI_BOUSI_GENSAN", e.Gyakutai);
        pi("JOUHOU_KOHYO_GENSAN", e.Jouhou);
        pi("GYOUMU_KEIZOKU_KEIKAKU_GENSAN", e.Gyoumu);
    }
    q.execute();
    return int(q.rowsAffected());
}

// Serves two purposes: OfficeUsage searches these columns before a delete, and SaveOffice passes
// them to NextFreeId for a new id. M_RIYOUSYA appears twice because two of its columns can name an
// office. R_CAREER_PATH is left out since DeleteOffice removes those rows itself; listed here,
// they would block the delete.
const std::vector<UsageRef>& OfficeRefs()
{
    static const std::vector<UsageRef> refs = {
        {QStringLiteral("M_KEIYAKU"), QStringLiteral("JIGYOSYA_ID"), QStringLiteral("契約情報")},
        {QStringLiteral("M_RIYOUSYA"), QStringLiteral("RIYOUSYA_FUTAN_JIGYOUSYO"), QStringLiteral("受給者台帳（上限管理事業所）")},
        {QStringLiteral("M_RIYOUSYA"), QStringLiteral("SERVICE_KEIKAKU_JIGYOUSYA"), QStringLiteral("受給者台帳（相談支援事業所）")},
        {QStringLiteral("R_KEIKAKU_MEISAI"), QStringLiteral("JIGYOSYA_ID"), QStringLiteral("サービス計画")},
        {QStringLiteral("R_SERVICE_MEISAI"), QStringLiteral("JIGYOSYA_ID"), QStringLiteral("サービス実績")},
        {QStringLiteral("R_SERVICE_TOTAL"), QStringLiteral("JIGYOSYA_ID"), QStringLiteral("月の集計")},
        {QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("JIGYOSYA_ID"), QStringLiteral("サービス実績（給付外）")},
    };
    return refs;
}

std::optional<QString> OfficeUsage(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    return FirstUsage(db, tr, OfficeRefs(), id);
}

// Does not test for usage; call OfficeUsage first. The career-path rows go first, so none is left
// naming an office already gone.
void DeleteOffice(nb::db::Connection& db, nb::db::Transaction* tr, int id)
{
    for (const char* sql : {"DELETE FROM R_CAREER_PATH WHERE JIGYOSYA_ID = :ID", "DELETE FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :ID"}) {
        Query q(db, tr);
        q.setSql(QLatin1String(sql));
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.execute();
    }
}

// Offices that have a row are skipped, so a second run adds nothing for those already seeded.
int SeedCareerPath(nb::db::Connection& db, nb::db::Transaction* tr)
{
    // The offices are collected before the first insert, because the select tests the very table
    // the loop below writes to.
    std::vector<std::pair<int, int>> offices;
    {
        Query q(db, tr);
        q.setSql(QStringLiteral("SELECT J.JIGYOSYA_ID, J.SYOGU_KAIZEN_START_MONTH FROM M_JIGYOSYA J WHERE J.SYOGU_KAIZEN = 1 "
                                "AND NOT EXISTS (SELECT 1 FROM R_CAREER_PATH C WHERE C.JIGYOSYA_ID = J.JIGYOSYA_ID) "
                                "ORDER BY J.JIGYOSYA_ID"));
        q.open();
        for (; !q.eof(); q.next()) offices.emplace_back(q.field(0).asInteger(), q.field(1).asInteger());
    }
    int inserted = 0;
    for (const auto& [office, start] : offices) {
        // Asked again for each office, so the id counts in the row inserted just before. MAX
        // returns one row even on an empty table, hence no eof test.
        Query top(db, tr);
        top.setSql(QStringLiteral("SELECT MAX(CAREER_ID) FROM R_CAREER_PATH"));
        top.open();
        const int id = top.field(0).asInteger() + 1;
        top.close();
        Query q(db, tr);
        q.setSql(QStringLiteral("INSERT INTO R_CAREER_PATH (CAREER_ID, JIGYOSYA_ID, KOUFU, START_YMONTH, END_YMONTH, "
                                "CAREER_PASS_KBN) VALUES (:CAREER_ID, :JIGYOSYA_ID, :KOUFU, :START_YMONTH, :END_YMONTH, "
                                ":CAREER_PASS_KBN)"));
        q.paramByName(QStringLiteral("CAREER_ID")).setInteger(id);
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(office);
        q.paramByName(QStringLiteral("KOUFU")).setInteger(1);
        q.paramByName(QStringLiteral("START_YMONTH")).setInteger(start);
        // A start of 201009 or later stays open (999999, the same value as kCareerOpenEnd); a
        // start of 201008 ends in 201009.
        q.paramByName(QStringLiteral("END_YMONTH")).setInteger(start >= 201009 ? 999999 : 201009);
        q.paramByName(QStringLiteral("CAREER_PASS_KBN")).setInteger(0);
        q.execute();
        ++inserted;
    }
    return inserted;
}

// Matches exact codes and no ranges: 4 gives 0 although it lies between 2 and 6.
int TeiinLawClass(int serviceCode)
{
    switch (serviceCode) {
    case 2: return 1;
    case 6: return 2;
    case 10: return 3;
    default: return 0;
    }
}

} // namespace nb::masters
