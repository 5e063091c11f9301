#include "upgrader/DBChangeList.h"

#include <QStringList>

namespace nb::upgrader {

QString SchemaStep::label() const
{
    return sub ? QString::number(no) + QLatin1Char(sub) : QString::number(no);
}

namespace {

class Builder {
public:
    std::vector<SchemaStep> steps;

    SchemaStep& add(int no, int group, StepKind kind, const QString& table, const QString& sql, char sub = 0)
    {
        SchemaStep s;
        s.no = no;
        s.sub = sub;
        s.group = group;
        s.kind = kind;
        s.table = table;
        s.sql = sql;
        steps.push_back(s);
        return steps.back();
    }

    // "ALTER TABLE t ADD c1 type1, ADD c2 type2": the server takes all columns or none.
    SchemaStep& addColumns(int no, int group, const QString& table, const QStringList& columns)
    {
        QStringList parts;
        for (const QString& c : columns)
            parts << QStringLiteral("  ADD ") + c;
        return add(no, group, StepKind::AddColumns, table,
                   QStringLiteral("ALTER TABLE %1\n").arg(table) + parts.join(QStringLiteral(",\n")));
    }

    SchemaStep& createTable(int no, int group, const QString& table, const QStringList& columns)
    {
        return add(no, group, StepKind::CreateTable, table,
                   QStringLiteral("CREATE TABLE %1 (\n  ").arg(table) + columns.join(QStringLiteral(",\n  "))
                       + QStringLiteral(")"));
    }

    SchemaStep& generator(int no, int group, const QString& name)
    {
        return add(no, group, StepKind::CreateGenerator, QString(), QStringLiteral("CREATE GENERATOR %1").arg(name));
    }

    SchemaStep& primaryKey(int no, int group, const QString& table, const QString& name, const QString& columns)
    {
        return add(no, group, StepKind::PrimaryKey, table,
                   QStringLiteral("ALTER TABLE %1\n  ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(table, name, columns));
    }

    SchemaStep& index(int no, int group, const QString& table, const QString& name, const QString& columns)
    {
        return add(no, group, StepKind::CreateIndex, table,
                   QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, columns));
    }

    SchemaStep& keyTrigger(int no, int group, const QString& table, const QString& name, const QString& column,
                           const QString& gen)
    {
        return add(no, group, StepKind::CreateTrigger, table,
                   QStringLiteral("CREATE TRIGGER %1 FOR %2\n"
                                  "ACTIVE BEFORE INSERT POSITION 0\n"
                                  "AS\n"
                                  "BEGIN\n"
                                  "  IF (NEW.%3 IS NULL) THEN\n"
                                  "    NEW.%3 = GEN_ID(%4,1);\n"
                                  "END")
                       .arg(name, table, column, gen));
    }

    // The column description lives in RDB$RELATION_FIELDS.RDB$DESCRIPTION; Firebird 3 lets no
    // statement update system tables, COMMENT ON COLUMN sets the same field.
    SchemaStep& description(int no, int group, const QString& table, const QString& column, const QString& text)
    {
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return add(no, group, StepKind::ColumnDescription, table,
                   QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'").arg(table, column, quoted));
    }

    SchemaStep& typeSource(int no, int group, const QString& table, const QString& column, const QString& domain)
    {
        SchemaStep& s = add(no, group, StepKind::TypeSource, table, QString());
        s.column = column;
        s.domain = domain;
        return s;
    }
};

// Helper step 'a' of step `no`: the rows that have no value in `column` yet take 0. Passed
// over where the column is not there (its step could not add it).
void zeroWhereNull(Builder& b, int no, int group, const QString& table, const QString& column)
{
    b.add(no, group, StepKind::Helper, table,
          QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL").arg(table, column), 'a');
    b.steps.back().needsColumns = QStringList{table + QLatin1Char('.') + column};
}

QStringList ints(const QString& prefix, int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("%1%2 INTEGER").arg(prefix).arg(i);
    return out;
}

std::vector<SchemaStep> build()
{
    Builder b;
    // Group 1-2: the child's name and reading take the type of the shipped domain RDB$363
    // (Firebird 3 refuses the update of RDB$RELATION_FIELDS.RDB$FIELD_SOURCE; the run alters
    // the column to the domain's type instead, see DBChangeRun).
    b.typeSource(1, 1, QStringLiteral("M_RIYOUSYA"), QStringLiteral("JIDOU_KANA"), QStringLiteral("RDB$363"));
    b.typeSource(2, 2, QStringLiteral("M_RIYOUSYA"), QStringLiteral("JIDOU_NAME"), QStringLiteral("RDB$363"));

    b.addColumns(3, 3, QStringLiteral("R_SERVICE_GAI_MEISAI"), {QStringLiteral("CAR_FARE INTEGER")});
    b.addColumns(4, 3, QStringLiteral("R_KEIKAKU_MEISAI"), {QStringLiteral("MANUAL_JIKANTAI SMALLINT")});
    b.addColumns(5, 3, QStringLiteral("R_SERVICE_MEISAI"), {QStringLiteral("MANUAL_JIKANTAI SMALLINT")});

    b.addColumns(6, 4, QStringLiteral("M_JIGYOSYA"), {QStringLiteral("FAX VARCHAR(20)")});

    b.generator(7, 5, QStringLiteral("GEN_R_SERVICE_GAI_MEISAI_ID"));
    b.createTable(8, 5, QStringLiteral("R_SERVICE_GAI_MEISAI"),
                  {QStringLiteral("SERVICE_GAI_MEISAI_ID INTEGER NOT NULL"), QStringLiteral("SERVICE_MEISAI_ID INTEGER"),
                   QStringLiteral("JIGYOSYA_ID INTEGER"), QStringLiteral("JIGYO_SERVICE_ID INTEGER"),
                   QStringLiteral("SERVICE_NAIYO_ID INTEGER"), QStringLiteral("SERVICE_GAI_ID INTEGER"),
                   QStringLiteral("SERVICE_DATE INTEGER"), QStringLiteral("RIYOUSYA_ID INTEGER NOT NULL"),
                   QStringLiteral("SERVICE_MONTH INTEGER"), QStringLiteral("SERVICE_NAME VARCHAR(100)"),
                   QStringLiteral("SERVICE_SU INTEGER"), QStringLiteral("SERVICE_TANI VARCHAR(10)"),
                   QStringLiteral("SERVICE_TANKA INTEGER"), QStringLiteral("SERVICE_YEN INTEGER"),
                   QStringLiteral("BIKOU VARCHAR(100)"), QStringLiteral("CAR_FARE INTEGER")});
    b.primaryKey(9, 5, QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("PK_R_SERVICE_GAI_MEISAI"),
                 QStringLiteral("SERVICE_GAI_MEISAI_ID"));
    b.keyTrigger(10, 5, QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("R_SERVICE_GAI_MEISAI_BI"),
                 QStringLiteral("SERVICE_GAI_MEISAI_ID"), QStringLiteral("GEN_R_SERVICE_GAI_MEISAI_ID"));
    b.createTable(11, 5, QStringLiteral("M_SERVICE_GAI"),
                  {QStringLiteral("SERVICE_GAI_ID INTEGER NOT NULL"), QStringLiteral("SERVICE_GAI_NAME VARCHAR(100)"),
                   QStringLiteral("TANI VARCHAR(10)"), QStringLiteral("TANKA INTEGER")});
    b.primaryKey(12, 5, QStringLiteral("M_SERVICE_GAI"), QStringLiteral("PK_M_SERVICE_GAI"),
                 QStringLiteral("SERVICE_GAI_ID"));
    // The trigger of step 13 needs the generator GEN_M_SERVICE_GAI_ID, which the shipped
    // database holds; a database without it would refuse every new non-benefit item (the key
    // is NOT NULL and nobody fills it). 13a creates it where it is missing, 13b lifts it above
    // the keys already in use so the trigger never hands out a taken number.
    b.add(13, 5, StepKind::Helper, QStringLiteral("M_SERVICE_GAI"),
          QStringLiteral("CREATE GENERATOR GEN_M_SERVICE_GAI_ID"), 'a');
    b.add(13, 5, StepKind::Helper, QStringLiteral("M_SERVICE_GAI"),
          QStringLiteral("EXECUTE BLOCK AS\n"
                         "  DECLARE VARIABLE M INTEGER;\n"
                         "BEGIN\n"
                         "  SELECT COALESCE(MAX(SERVICE_GAI_ID), 0) FROM M_SERVICE_GAI INTO :M;\n"
                         "  IF (M > GEN_ID(GEN_M_SERVICE_GAI_ID, 0)) THEN\n"
                         "    M = GEN_ID(GEN_M_SERVICE_GAI_ID, M - GEN_ID(GEN_M_SERVICE_GAI_ID, 0));\n"
                         "END"),
          'b');
    b.steps.back().pendingCheck = QStringLiteral(
        "SELECT FIRST 1 1 FROM M_SERVICE_GAI WHERE SERVICE_GAI_ID > GEN_ID(GEN_M_SERVICE_GAI_ID, 0)");
    b.keyTrigger(13, 5, QStringLiteral("M_SERVICE_GAI"), QStringLiteral("M_SERVICE_GAI_BI"),
                 QStringLiteral("SERVICE_GAI_ID"), QStringLiteral("GEN_M_SERVICE_GAI_ID"));
    b.addColumns(14, 5, QStringLiteral("R_SERVICE_TOTAL"), {QStringLiteral("OUTPUT_FLAG SMALLINT")});

    b.generator(15, 6, QStringLiteral("GEN_R_SERVICE_GAI_MEISAI_ID"));
    b.keyTrigger(16, 6, QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("R_SERVICE_GAI_MEISAI_BI"),
                 QStringLiteral("SERVICE_GAI_MEISAI_ID"), QStringLiteral("GEN_R_SERVICE_GAI_MEISAI_ID"));

    b.createTable(17, 7, QStringLiteral("P_RIYOUSYA"), {QStringLiteral("RIYOUSYA_ID INTEGER NOT NULL")});
    b.primaryKey(18, 7, QStringLiteral("P_RIYOUSYA"), QStringLiteral("PK_P_RIYOUSYA"), QStringLiteral("RIYOUSYA_ID"));

    b.addColumns(19, 8, QStringLiteral("M_KEIYAKU"), {QStringLiteral("OUTPUT_DATE INTEGER")});

    b.generator(20, 9, QStringLiteral("GEN_R_HELPER_JISSEKI_ID"));
    {
        QStringList cols = {QStringLiteral("JISSEKI_ID INTEGER NOT NULL"), QStringLiteral("HELPER_ID INTEGER NOT NULL"),
                            QStringLiteral("YYYYMM INTEGER NOT NULL"),     QStringLiteral("DD SMALLINT NOT NULL"),
                            QStringLiteral("RIYOUSYA_ID INTEGER NOT NULL"), QStringLiteral("START_JIKAN VARCHAR(10) NOT NULL"),
                            QStringLiteral("END_JIKAN VARCHAR(10) NOT NULL"), QStringLiteral("SERVICE_JIKAN FLOAT NOT NULL")};
        cols << ints(QStringLiteral("KINGAKU_"), 1, 10);
        b.createTable(21, 9, QStringLiteral("R_HELPER_JISSEKI"), cols);
    }
    b.primaryKey(22, 9, QStringLiteral("R_HELPER_JISSEKI"), QStringLiteral("PK_R_HELPER_JISSEKI"),
                 QStringLiteral("JISSEKI_ID"));
    b.index(23, 9, QStringLiteral("R_HELPER_JISSEKI"), QStringLiteral("R_HELPER_JISSEKI_IDX1"),
            QStringLiteral("HELPER_ID, YYYYMM, DD, RIYOUSYA_ID"));
    b.keyTrigger(24, 9, QStringLiteral("R_HELPER_JISSEKI"), QStringLiteral("R_HELPER_JISSEKI_BI0"),
                 QStringLiteral("JISSEKI_ID"), QStringLiteral("GEN_R_HELPER_JISSEKI_ID"));

    {
        QStringList cols = {QStringLiteral("HELPER_ID INTEGER NOT NULL"), QStringLiteral("YYYYMM INTEGER NOT NULL")};
        cols << ints(QStringLiteral("SIKYU_"), 1, 15) << ints(QStringLiteral("KOUJO_"), 1, 15);
        cols << QStringLiteral("MODE SMALLINT") << QStringLiteral("CONFERENCE VARCHAR(50)")
             << QStringLiteral("VISIT VARCHAR(50)");
        b.createTable(25, 10, QStringLiteral("R_HELPER_SALARY"), cols);
    }
    b.index(26, 10, QStringLiteral("R_HELPER_SALARY"), QStringLiteral("R_HELPER_SALARY_IDX1"), QStringLiteral("HELPER_ID"));
    b.addColumns(27, 10, QStringLiteral("R_HELPER_JISSEKI"), {QStringLiteral("SERVICE_JIKANTAI CHAR(10)")});

    b.createTable(28, 11, QStringLiteral("T_SIKYU_MEISAI"),
                  {QStringLiteral("ITEM_NO INTEGER NOT NULL"), QStringLiteral("SIKYU_KOUJO INTEGER"),
                   QStringLiteral("ITEM_NAME VARCHAR(20)")});
    b.index(29, 11, QStringLiteral("T_SIKYU_MEISAI"), QStringLiteral("T_SIKYU_MEISAI_IDX1"), QStringLiteral("ITEM_NO"));

    b.addColumns(30, 12, QStringLiteral("M_HELPER"),
                 {QStringLiteral("HELPER_KANA VARCHAR(100) CHARACTER SET SJIS_0208 COLLATE SJIS_0208")});

    {
        QStringList cols = {QStringLiteral("HELPER_ID INTEGER NOT NULL"), QStringLiteral("ITEM INTEGER")};
        cols << ints(QStringLiteral("KINGAKU_"), 1, 12);
        b.createTable(31, 13, QStringLiteral("P_TINGIN"), cols);
    }
    b.index(32, 13, QStringLiteral("P_TINGIN"), QStringLiteral("P_TINGIN_IDX1"), QStringLiteral("HELPER_ID, ITEM"));

    b.addColumns(33, 14, QStringLiteral("R_HELPER_JISSEKI"), {QStringLiteral("MANU INTEGER")});

    b.createTable(34, 15, QStringLiteral("P_HELPER_FOOTER"),
                  {QStringLiteral("FOOTER_ID INTEGER NOT NULL"), QStringLiteral("FOOTER_NAME VARCHAR(40)")});
    b.primaryKey(35, 15, QStringLiteral("P_HELPER_FOOTER"), QStringLiteral("PK_P_HELPER_FOOTER"),
                 QStringLiteral("FOOTER_ID"));

    // A primary key column must be NOT NULL (Firebird refuses the key of step 37 otherwise):
    // START_DATE is declared so; 37a makes an older table's column NOT NULL before the key.
    b.createTable(36, 16, QStringLiteral("M_HELPER_TANKA"),
                  {QStringLiteral("SINTAI_TANKA INTEGER"), QStringLiteral("KAJI_TANKA INTEGER"),
                   QStringLiteral("IDOU_TANKA INTEGER"), QStringLiteral("IDOU_KAIGO_TANKA INTEGER"),
                   QStringLiteral("JIKANGAI INTEGER"), QStringLiteral("START_DATE INTEGER NOT NULL"),
                   QStringLiteral("END_DATE INTEGER")});
    b.add(37, 16, StepKind::Helper, QStringLiteral("M_HELPER_TANKA"),
          QStringLiteral("ALTER TABLE M_HELPER_TANKA ALTER START_DATE SET NOT NULL"), 'a');
    b.primaryKey(37, 16, QStringLiteral("M_HELPER_TANKA"), QStringLiteral("PK_M_HELPER_START_DATE"),
                 QStringLiteral("START_DATE"));

    b.createTable(38, 17, QStringLiteral("M_JIGYOUSYA_SEIKYU"),
                  {QStringLiteral("JIGYOUSYA_ID INTEGER NOT NULL"), QStringLiteral("JIGYOUSYA_NAME VARCHAR(40)"),
                   QStringLiteral("JIGYOUSYA_POST_NO VARCHAR(10)"), QStringLiteral("JIGYOUSYA_ADDR1 VARCHAR(40)"),
                   QStringLiteral("JIGYOUSYA_ADDR2 VARCHAR(40)"), QStringLiteral("JIGYOUSYA_TEL_NO VARCHAR(15)"),
                   QStringLiteral("JIGYOUSYA_FAX_NO VARCHAR(15)")});
    // The listed name PK_M_JIGYOUSYA_SEIKYU_JIGYOUSYA_ID has 34 characters; Firebird 3 names
    // hold at most 31.
    b.primaryKey(39, 17, QStringLiteral("M_JIGYOUSYA_SEIKYU"), QStringLiteral("PK_M_JIGYOUSYA_SEIKYU"),
                 QStringLiteral("JIGYOUSYA_ID"));

    b.addColumns(40, 18, QStringLiteral("M_HELPER_TANKA"), {QStringLiteral("SIKYU_DAY INTEGER")});
    b.addColumns(41, 19, QStringLiteral("R_SERVICE_MEISAI"), {QStringLiteral("KYUFU_IKOUGAKU INTEGER")});
    b.addColumns(42, 20, QStringLiteral("R_KEIKAKU_MEISAI"), {QStringLiteral("KYUFU_IKOUGAKU INTEGER")});
    b.addColumns(43, 21, QStringLiteral("M_RIYOUSYA"),
                 {QStringLiteral("SYOUGAI_TEIDO_START_DATE INTEGER"), QStringLiteral("SYOUGAI_TEIDO_END_DATE INTEGER"),
                  QStringLiteral("SYOUGAI_TEIDO_KUBUN INTEGER"), QStringLiteral("KYUUHOU_NYUUSYO INTEGER"),
                  QStringLiteral("KYUUHOU_TUUSYO INTEGER"), QStringLiteral("KYUUHOU_SISETU_START_DATE INTEGER"),
                  QStringLiteral("KYUUHOU_SISETU_END_DATE INTEGER"), QStringLiteral("KYUUHOU_SISETU_MEMO VARCHAR(200)"),
                  QStringLiteral("KYUUHOU_SISETU_TEIDO_KUBUN INTEGER"), QStringLiteral("SERVICE_KEIKAKU_START_DATE INTEGER"),
                  QStringLiteral("SERVICE_KEIKAKU_END_DATE INTEGER"), QStringLiteral("SERVICE_KEIKAKU_JIGYOUSYA INTEGER"),
                  QStringLiteral("SERVICE_KEIKAKU_YOBI VARCHAR(200)"), QStringLiteral("RIYOUSYA_FUTAN_YEN INTEGER"),
                  QStringLiteral("RIYOUSYA_FUTAN_START_DATE INTEGER"), QStringLiteral("RIYOUSYA_FUTAN_END_DATE INTEGER"),
                  QStringLiteral("RIYOUSYA_FUTAN_SYAFUKU_KEIGEN INTEGER"), QStringLiteral("RIYOUSYA_KEIGEN_START_DATE INTEGER"),
                  QStringLiteral("RIYOUSYA_KEIGEN_END_DATE INTEGER"), QStringLiteral("RIYOUSYA_FUTAN_JIGYOUSYO INTEGER"),
                  QStringLiteral("RIYOUSYA_FUTAN_TOKKI VARCHAR(200)"), QStringLiteral("RIYOUSYA_FUTAN_YOBI VARCHAR(200)")});
    b.addColumns(44, 22, QStringLiteral("M_JIGYOSYA"),
                 {QStringLiteral("TAJIGYOUSYO INTEGER"), QStringLiteral("SYAFUKU_KEIGEN INTEGER"),
                  QStringLiteral("SOUDAN_SIEN_JIGYOUSYO INTEGER"), QStringLiteral("FUTAN_JOUGEN_JIGYOUSYO INTEGER")});
    // The office's own offices are listed by TAJIGYOUSYO = 0 and NOT_USE = 0, the values the
    // office master saves for an own office in use: the offices that existed before these
    // columns take them (44a, 46a), at every run, so that a database whose columns an earlier
    // run left empty is mended too. An office saved since keeps what the clerk chose.
    zeroWhereNull(b, 44, 22, QStringLiteral("M_JIGYOSYA"), QStringLiteral("TAJIGYOUSYO"));
    b.addColumns(45, 23, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
                 {QStringLiteral("KYOTAKU_SERVICE_JIKAN_SOUCHOU INTEGER"), QStringLiteral("KYOTAKU_SERVICE_JIKAN_NICCHUU INTEGER"),
                  QStringLiteral("KYOTAKU_SERVICE_JIKAN_YAKAN INTEGER"), QStringLiteral("KYOTAKU_SERVICE_JIKAN_SINYA INTEGER"),
                  QStringLiteral("SERVICE_MATAGI INTEGER"), QStringLiteral("SERVICE_ZOUBUN INTEGER"),
                  QStringLiteral("SERVICE_SIKAKU INTEGER")});
    b.addColumns(46, 24, QStringLiteral("M_JIGYOSYA"), {QStringLiteral("NOT_USE INTEGER")});
    zeroWhereNull(b, 46, 24, QStringLiteral("M_JIGYOSYA"), QStringLiteral("NOT_USE"));
    b.addColumns(47, 25, QStringLiteral("M_RIYOUSYA"),
                 {QStringLiteral("GAISYUTU_SUPPLY_START_DATE INTEGER"), QStringLiteral("GAISYUTU_SUPPLY_END_DATE INTEGER"),
                  QStringLiteral("GAISYUTU_SINTAI_MINUTE INTEGER"), QStringLiteral("GAISYUTU_MINUTE INTEGER")});
    b.addColumns(48, 26, QStringLiteral("M_RIYOUSYA"),
                 {QStringLiteral("RIYOUSYA_FUTAN_JOSEI INTEGER"), QStringLiteral("GAISYUTU_JYUKYUSYA_NO VARCHAR(10)"),
                  QStringLiteral("GAISYUTU_TUUGAKU_NIMUTE INTEGER"), QStringLiteral("GAISYUTU_HONNIN_GENDO_YEN INTEGER"),
                  QStringLiteral("GAISYUTU_HUTAN_START_DATE INTEGER"), QStringLiteral("GAISYUTU_HUTAN_END_DATE INTEGER"),
                  QStringLiteral("GAISYUTU_TOKKI VARCHAR(200)")});
    b.addColumns(49, 27, QStringLiteral("M_JIGYOSYA"), {QStringLiteral("TIIKI_KUBUN_WARIAI INTEGER")});
    b.addColumns(50, 28, QStringLiteral("R_SERVICE_GAI_MEISAI"),
                 {QStringLiteral("START_JIKAN Char(10)"), QStringLiteral("END_JIKAN Char(10)")});
    b.addColumns(51, 29, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("JOGEN_KANRI_KEKKA INTEGER"), QStringLiteral("JOGEN_KANRI_CHOSEI_GAKU INTEGER"),
                  QStringLiteral("JOGEN_KANRI_GAKU INTEGER")});
    b.addColumns(52, 30, QStringLiteral("R_SERVICE_MEISAI"), {QStringLiteral("GAISYUTU_TUGAKU INTEGER")});
    b.addColumns(53, 31, QStringLiteral("R_HELPER_JISSEKI"), {QStringLiteral("RIYOUSYA_HISTORY_NO INTEGER")});
    b.addColumns(54, 32, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("RIYOUSYA_HUTAN_DEFAULT INTEGER"), QStringLiteral("RIYOUSYA_JOUGEN_GAKU INTEGER")});
    b.addColumns(55, 33, QStringLiteral("R_SERVICE_MEISAI"), {QStringLiteral("UNTEN INTEGER")});

    b.createTable(56, 34, QStringLiteral("R_JOUGEN_KANRI_MONTH"),
                  {QStringLiteral("RIYOUSYA_ID INTEGER NOT NULL"), QStringLiteral("HISTORY_NO INTEGER NOT NULL"),
                   QStringLiteral("JOUGEN_MONTH INTEGER NOT NULL"), QStringLiteral("SAKUSEI INTEGER NOT NULL"),
                   QStringLiteral("KANRI_KEKKA INTEGER NOT NULL"), QStringLiteral("SOUHIYOU INTEGER NOT NULL"),
                   QStringLiteral("FUTAN INTEGER NOT NULL"), QStringLiteral("KEKKA_FUTAN INTEGER NOT NULL")});
    b.index(57, 34, QStringLiteral("R_JOUGEN_KANRI_MONTH"), QStringLiteral("R_JOUGEN_KANRI_IDX1"),
            QStringLiteral("RIYOUSYA_ID, JOUGEN_MONTH"));
    b.createTable(58, 34, QStringLiteral("R_JOUGEN_KANRI_MEISAI"),
                  {QStringLiteral("RIYOUSYA_ID INTEGER NOT NULL"), QStringLiteral("JOUGEN_MONTH INTEGER NOT NULL"),
                   QStringLiteral("LINE_NO INTEGER NOT NULL"), QStringLiteral("JIGYOUSYO_NO VARCHAR(20)"),
                   QStringLiteral("JIGYOUSYO_NAME VARCHAR(80)"), QStringLiteral("SOUHIYOU INTEGER NOT NULL"),
                   QStringLiteral("FUTAN INTEGER NOT NULL"), QStringLiteral("KEKKA_FUTAN INTEGER NOT NULL")});
    b.index(59, 34, QStringLiteral("R_JOUGEN_KANRI_MEISAI"), QStringLiteral("R_JOUGEN_KANRI_MEISAI_IDX1"),
            QStringLiteral("RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO"));

    b.addColumns(60, 35, QStringLiteral("M_RIYOUSYA"), {QStringLiteral("RIYOUSYA_FUTAN_JOSEI_GAKU INTEGER")});
    b.addColumns(61, 36, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("JOSEI_JITITAI INTEGER"), QStringLiteral("JOSEI_SEIKYU INTEGER"),
                  QStringLiteral("JOSEI_RIYOUSYA_FUTAN INTEGER")});
    b.addColumns(62, 37, QStringLiteral("M_RIYOUSYA"), {QStringLiteral("GAISYUTU_1B_MINUTE INTEGER")});
    b.addColumns(63, 38, QStringLiteral("M_JIGYOSYA"), {QStringLiteral("TOKUTEI_KASAN INTEGER")});
    b.addColumns(64, 38, QStringLiteral("R_SERVICE_MEISAI"), {QStringLiteral("KASAN_CODE INTEGER")});
    b.addColumns(65, 38, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("KYOTAKU_TOKUTEI_CODE INTEGER"), QStringLiteral("KYOTAKU_TOKUTEI_POINT INTEGER")});
    b.addColumns(66, 39, QStringLiteral("M_JIGYOSYA"),
                 {QStringLiteral("SYOGU_KAIZEN INTEGER"), QStringLiteral("SYOGU_KAIZEN_START_MONTH INTEGER"),
                  QStringLiteral("SYOGU_KAIZEN_CAREER INTEGER"), QStringLiteral("SYOGU_KAIZEN_KOUFURITU INTEGER")});
    b.addColumns(67, 39, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("SYOGU_KAIZEN INTEGER"), QStringLiteral("SYOGU_KAIZEN_KOUFURITU INTEGER"),
                  QStringLiteral("SYOGU_KAIZEN_SEIKYU_GAKU INTEGER")});

    b.createTable(68, 40, QStringLiteral("R_CAREER_PATH"),
                  {QStringLiteral("CAREER_ID INTEGER NOT NULL"), QStringLiteral("JIGYOSYA_ID INTEGER NOT NULL"),
                   QStringLiteral("KOUFU INTEGER NOT NULL"), QStringLiteral("START_YMONTH INTEGER NOT NULL"),
                   QStringLiteral("END_YMONTH INTEGER NOT NULL"), QStringLiteral("CAREER_PASS_KBN INTEGER NOT NULL")});
    b.primaryKey(69, 40, QStringLiteral("R_CAREER_PATH"), QStringLiteral("R_CAREER_PATH_KEY"),
                 QStringLiteral("CAREER_ID, JIGYOSYA_ID"));

    b.addColumns(70, 41, QStringLiteral("M_JIGYOSYA"),
                 {QStringLiteral("TIIKI_KUBUN_WARIAI_2 INTEGER"), QStringLiteral("TIIKI_KUBUN_WARIAI_3 INTEGER"),
                  QStringLiteral("TIIKI_KUBUN_WARIAI_4 INTEGER")});
    b.description(71, 41, QStringLiteral("M_JIGYOSYA"), QStringLiteral("TIIKI_KUBUN_WARIAI"),
                  QStringLiteral("地域区分割合1年目（平成24年4月より実施）"));
    b.description(72, 41, QStringLiteral("M_JIGYOSYA"), QStringLiteral("TIIKI_KUBUN_WARIAI_2"),
                  QStringLiteral("地域区分割合2年目（平成24年4月より実施）"));
    b.description(73, 41, QStringLiteral("M_JIGYOSYA"), QStringLiteral("TIIKI_KUBUN_WARIAI_3"),
                  QStringLiteral("地域区分割合3年目（平成24年4月より実施）"));
    b.description(74, 41, QStringLiteral("M_JIGYOSYA"), QStringLiteral("TIIKI_KUBUN_WARIAI_4"),
                  QStringLiteral("地域区分割合4年目（平成24年4月より実施）"));

    b.addColumns(75, 42, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
                 {QStringLiteral("KYOTAKU_SERVICE_JIKAN_SOUCHOU15 INTEGER"),
                  QStringLiteral("KYOTAKU_SERVICE_JIKAN_NICCHUU15 INTEGER"),
                  QStringLiteral("KYOTAKU_SERVICE_JIKAN_YAKAN15 INTEGER"),
                  QStringLiteral("KYOTAKU_SERVICE_JIKAN_SINYA15 INTEGER"), QStringLiteral("SERVICE_MATAGI15 INTEGER")});
    b.addColumns(76, 43, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("SYOGU_KAIZEN_CODE INTEGER"), QStringLiteral("SYOGU_KAIZEN_POINT INTEGER")});

    b.addColumns(77, 44, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
                 {QStringLiteral("SYONINSYA INTEGER"), QStringLiteral("TATEMONO INTEGER"),
                  QStringLiteral("CHAR_SERVICE_CODE VARCHAR(16) NOT NULL")});
    // Firebird 3 refuses a NOT NULL column without default on a table that holds rows (older
    // servers accepted it). Where step 77 could not add the columns for that reason, 77a adds
    // them nullable, 77b gives the existing rows their code as text (six digits, the form of
    // the numeric codes) and 77c declares the column NOT NULL, so the table ends as step 77
    // intends. On a database that has the columns 77a does not run and 77b, 77c change nothing.
    b.addColumns(77, 44, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
                 {QStringLiteral("SYONINSYA INTEGER"), QStringLiteral("TATEMONO INTEGER"),
                  QStringLiteral("CHAR_SERVICE_CODE VARCHAR(16)")});
    b.steps.back().sub = 'a';
    b.steps.back().kind = StepKind::Helper;
    b.steps.back().missingColumn = QStringLiteral("CHAR_SERVICE_CODE");
    b.add(77, 44, StepKind::Helper, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
          QStringLiteral("UPDATE M_KYOTAKU_SERVICE_CODE\n"
                         "  SET CHAR_SERVICE_CODE = LPAD(CAST(SERVICE_CODE AS VARCHAR(16)), 6, '0')\n"
                         "  WHERE CHAR_SERVICE_CODE IS NULL"),
          'b');
    b.add(77, 44, StepKind::Helper, QStringLiteral("M_KYOTAKU_SERVICE_CODE"),
          QStringLiteral("ALTER TABLE M_KYOTAKU_SERVICE_CODE ALTER CHAR_SERVICE_CODE SET NOT NULL"), 'c');
    b.description(78, 44, QStringLiteral("M_KYOTAKU_SERVICE_CODE"), QStringLiteral("SYONINSYA"),
                  QStringLiteral("初任者研修課程修了者の介護計画減算"));
    b.description(79, 44, QStringLiteral("M_KYOTAKU_SERVICE_CODE"), QStringLiteral("TATEMONO"),
                  QStringLiteral("同一建物内の利用者減算"));
    b.description(80, 44, QStringLiteral("M_KYOTAKU_SERVICE_CODE"), QStringLiteral("CHAR_SERVICE_CODE"),
                  QStringLiteral("文字列サービスコード"));

    b.addColumns(81, 45, QStringLiteral("M_RIYOUSYA"), {QStringLiteral("TATEMONO INTEGER")});

    b.addColumns(82, 46, QStringLiteral("M_JIGYOSYA"), {QStringLiteral("SYONINSYA INTEGER")});
    b.addColumns(83, 46, QStringLiteral("R_CAREER_PATH"), {QStringLiteral("SYOGU_TOKUTEI_KASAN INTEGER")});
    b.addColumns(84, 46, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("TOKUTEI_SYOGU_KAIZEN_CODE INTEGER"), QStringLiteral("TOKUTEI_SYOGU_KAIZEN_POINT INTEGER")});
    b.addColumns(85, 46, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("CORONA_CODE VARCHAR(10)"), QStringLiteral("CORONA_POINT INTEGER")});
    b.addColumns(86, 46, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("TATEMONO_GENSAN_NO INTEGER"), QStringLiteral("TATEMONO_GENSAN_CODE VARCHAR(10)"),
                  QStringLiteral("TATEMONO_GENSAN_POINT INTEGER")});
    b.addColumns(87, 46, QStringLiteral("M_RIYOUSYA"), {QStringLiteral("NON_DISPLAY INTEGER")}).missingColumn =
        QStringLiteral("NON_DISPLAY");
    b.addColumns(88, 46, QStringLiteral("M_HELPER"), {QStringLiteral("NON_DISPLAY INTEGER")}).missingColumn =
        QStringLiteral("NON_DISPLAY");
    b.addColumns(89, 46, QStringLiteral("R_CAREER_PATH"), {QStringLiteral("BASEUP_KASAN INTEGER")});
    b.addColumns(90, 46, QStringLiteral("R_SERVICE_TOTAL"),
                 {QStringLiteral("BASEUP_KASAN_CODE INTEGER"), QStringLiteral("BASEUP_KASAN_POINT INTEGER")});
    b.addColumns(91, 46, QStringLiteral("M_JIGYOSYA"),
                 {QStringLiteral("TIIKI_KUBUN_WARIAI_5 INTEGER"), QStringLiteral("SINTAI_KOUSOKU_GENSAN INTEGER"),
                  QStringLiteral("GYAKUTAI_BOUSI_GENSAN INTEGER"), QStringLiteral("JOUHOU_KOHYO_GENSAN INTEGER"),
                  QStringLiteral("GYOUMU_KEIZOKU_KEIKAKU_GENSAN INTEGER")});
    // Only the offices that have no rate from April 2024 yet: right after step 91 that is
    // every office; on later runs a rate the user entered in the office master stays.
    b.add(92, 46, StepKind::Update, QStringLiteral("M_JIGYOSYA"),
          QStringLiteral("UPDATE M_JIGYOSYA SET\n"
                         "  TIIKI_KUBUN_WARIAI_5 = 1060\n"
                         "  WHERE TIIKI_KUBUN_WARIAI_5 IS NULL"));

    // Keys the program takes from generators, so that the PCs of an office sharing one
    // server never take the same key and no key is found by reading a table: 92a creates
    // the generator of the visit lines, 92b-92e set each generator to the largest key in use
    // (the keys are INTEGER columns; GEN_ID of dialect 1 gives the same 32 bits). Each check
    // reads the key's index above the generator's value only.
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_SERVICE_MEISAI"),
          QStringLiteral("CREATE GENERATOR GEN_R_SERVICE_MEISAI_ID"), 'a');
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_SERVICE_TOTAL"),
          QStringLiteral("CREATE GENERATOR GEN_R_SERVICE_TOTAL_ID"), 'b');
    // The visit lines and the plan lines are numbered by the same generator: 92c sets it
    // above the visit lines, 92i above the plan lines.
    const struct {
        const char* generator;
        const char* table;
        const char* column;
        char sub;
    } keyed[] = {
        {"GEN_R_SERVICE_MEISAI_ID", "R_SERVICE_MEISAI", "SERVICE_MEISAI_ID", 'c'},
        {"GEN_R_SERVICE_TOTAL_ID", "R_SERVICE_TOTAL", "R_SERVICE_TOTAL_ID", 'd'},
        {"GEN_R_SERVICE_GAI_MEISAI_ID", "R_SERVICE_GAI_MEISAI", "SERVICE_GAI_MEISAI_ID", 'e'},
        {"GEN_R_HELPER_JISSEKI_ID", "R_HELPER_JISSEKI", "JISSEKI_ID", 'f'},
        {"GEN_R_SERVICE_MEISAI_ID", "R_KEIKAKU_MEISAI", "SERVICE_MEISAI_ID", 'i'},
    };
    std::vector<SchemaStep> seeds;
    for (const auto& k : keyed) {
        const QString gen = QString::fromLatin1(k.generator);
        const QString table = QString::fromLatin1(k.table);
        const QString column = QString::fromLatin1(k.column);
        SchemaStep st;
        st.no = 92;
        st.group = 46;
        st.sub = k.sub;
        st.kind = StepKind::Helper;
        st.table = table;
        st.sql = QStringLiteral("EXECUTE BLOCK AS\n"
                                "  DECLARE VARIABLE M INTEGER;\n"
                                "BEGIN\n"
                                "  SELECT COALESCE(MAX(%1), 0) FROM %2 INTO :M;\n"
                                "  IF (M > GEN_ID(%3, 0)) THEN\n"
                                "    M = GEN_ID(%3, M - GEN_ID(%3, 0));\n"
                                "END")
                     .arg(column, table, gen);
        st.pendingCheck = QStringLiteral("SELECT FIRST 1 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM %1 WHERE %2 > GEN_ID(%3, 0))")
                              .arg(table, column, gen);
        st.needsColumns = QStringList{table + QLatin1Char('.') + column};
        seeds.push_back(st);
    }
    for (const SchemaStep& st : seeds)
        if (st.sub != 'i')
            b.steps.push_back(st);
    char sub = 'g';

    // One month total per office, kind, recipient and month: two PCs writing a month's
    // first total at once cannot both insert. Rows already doubled keep one row of each
    // month: the claimed one where one is, else the latest (the next save of the month
    // writes its figures from the lines again). An empty key column counts as equal to
    // another empty one, as the unique index counts it.
    QStringList monthKey;
    for (const char* c : {"JIGYOSYA_ID", "JIGYO_SERVICE_ID", "RIYOUSYA_ID", "SERVICE_YMONTH", "OUTPUT_FLAG", "R_SERVICE_TOTAL_ID"})
        monthKey << QStringLiteral("R_SERVICE_TOTAL.") + QString::fromLatin1(c);
    const QString noUnique = QStringLiteral(
        "SELECT FIRST 1 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'UQ_R_SERVICE_TOTAL_MONTH')");
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_SERVICE_TOTAL"),
          QStringLiteral("DELETE FROM R_SERVICE_TOTAL T\n"
                         "  WHERE EXISTS (SELECT 1 FROM R_SERVICE_TOTAL O\n"
                         "    WHERE O.RIYOUSYA_ID IS NOT DISTINCT FROM T.RIYOUSYA_ID\n"
                         "      AND O.SERVICE_YMONTH IS NOT DISTINCT FROM T.SERVICE_YMONTH\n"
                         "      AND O.JIGYOSYA_ID IS NOT DISTINCT FROM T.JIGYOSYA_ID\n"
                         "      AND O.JIGYO_SERVICE_ID IS NOT DISTINCT FROM T.JIGYO_SERVICE_ID\n"
                         "      AND (COALESCE(O.OUTPUT_FLAG, 0) > COALESCE(T.OUTPUT_FLAG, 0)\n"
                         "        OR (COALESCE(O.OUTPUT_FLAG, 0) = COALESCE(T.OUTPUT_FLAG, 0)\n"
                         "          AND O.R_SERVICE_TOTAL_ID > T.R_SERVICE_TOTAL_ID)))"),
          sub++);
    b.steps.back().pendingCheck = noUnique;
    b.steps.back().needsColumns = monthKey;
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_SERVICE_TOTAL"),
          QStringLiteral("ALTER TABLE R_SERVICE_TOTAL\n"
                         "  ADD CONSTRAINT UQ_R_SERVICE_TOTAL_MONTH\n"
                         "  UNIQUE (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, SERVICE_YMONTH)"),
          sub++);
    b.steps.back().pendingCheck = noUnique;
    b.steps.back().needsColumns = monthKey;
    for (const SchemaStep& st : seeds)
        if (st.sub == 'i')
            b.steps.push_back(st);
    // The non-benefit lines of one recipient's month through an index led by the recipient
    // (as the visit and plan lines have), not a read of every office's lines.
    b.index(92, 46, QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("R_SERVICE_GAI_MEISAI_IDX1"),
            QStringLiteral("RIYOUSYA_ID, SERVICE_DATE"))
        .sub = 'j';
    b.steps.back().needsColumns = QStringList{QStringLiteral("R_SERVICE_GAI_MEISAI.RIYOUSYA_ID"),
                                              QStringLiteral("R_SERVICE_GAI_MEISAI.SERVICE_DATE")};
    // A visit line's non-benefit line, which the record form's lists join to every line they
    // show, through an index of its own instead of a read of the whole table per line.
    b.index(92, 46, QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("R_SERVICE_GAI_MEISAI_IDX2"),
            QStringLiteral("SERVICE_MEISAI_ID"))
        .sub = 'k';
    b.steps.back().needsColumns = QStringList{QStringLiteral("R_SERVICE_GAI_MEISAI.SERVICE_MEISAI_ID")};

    // One upper-limit result per recipient and month: two PCs saving a month's first result
    // at once cannot both insert a head. A month saved twice keeps one head together with a
    // run of lines whose total cost, co-payment and co-payment after management add up to
    // the head's (the result file writes the head's totals beside its lines), the head stored
    // last among those that have such a run; the other heads and lines go. A run is the
    // lines one transaction wrote (the lines of one save), or, where one transaction wrote a
    // line number twice (every row of a database restored from a backup carries one record
    // version), each stretch of its lines from a line 1 on in the order they are stored: two
    // saves whose inserts interleaved are stored head, head, lines, lines. Of the runs that
    // add up to a head, the one written with it is kept, else the one stored last; a head
    // whose amounts are all 0 that no run adds up to keeps no lines (a save without lines).
    // Where no run adds up to any head, the newest save is kept: the head written last and
    // the lines of its transaction, of those the run stored last.
    QStringList jougenKey;
    for (const char* c : {"R_JOUGEN_KANRI_MONTH.RIYOUSYA_ID", "R_JOUGEN_KANRI_MONTH.JOUGEN_MONTH",
                          "R_JOUGEN_KANRI_MEISAI.RIYOUSYA_ID", "R_JOUGEN_KANRI_MEISAI.JOUGEN_MONTH",
                          "R_JOUGEN_KANRI_MEISAI.LINE_NO"})
        jougenKey << QString::fromLatin1(c);
    const QString noJougenUnique = QStringLiteral(
        "SELECT FIRST 1 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'UQ_R_JOUGEN_KANRI_MONTH')");
    // Per doubled month: each head in the order stored (V its record version, HS1-HS3 its
    // amounts) against every run of the lines (LV the record version of the lines read,
    // SPLIT whether they hold a line number twice, RUN the run's number among them from 0,
    // S1-S3 its sums). MV/MR/MS: the best run of the head (MR -1 for no lines, MS 1 when
    // written with the head). K/BV/BLV/BLR: the head kept, its version and its run. FK and
    // NEWEST: the newest head, kept when no head has a run.
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_JOUGEN_KANRI_MONTH"),
          QStringLiteral("EXECUTE BLOCK AS\n"
                         "  DECLARE VARIABLE RID INTEGER;\n"
                         "  DECLARE VARIABLE YM INTEGER;\n"
                         "  DECLARE VARIABLE K CHAR(8) CHARACTER SET OCTETS;\n"
                         "  DECLARE VARIABLE FK CHAR(8) CHARACTER SET OCTETS;\n"
                         "  DECLARE VARIABLE KK CHAR(8) CHARACTER SET OCTETS;\n"
                         "  DECLARE VARIABLE V DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE NEWEST DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE BV DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE BLV DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE BLR INTEGER;\n"
                         "  DECLARE VARIABLE LV DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE MV DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE MR INTEGER;\n"
                         "  DECLARE VARIABLE MS INTEGER;\n"
                         "  DECLARE VARIABLE SAME INTEGER;\n"
                         "  DECLARE VARIABLE SPLIT INTEGER;\n"
                         "  DECLARE VARIABLE HS1 DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE HS2 DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE HS3 DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE S1 DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE S2 DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE S3 DOUBLE PRECISION;\n"
                         "  DECLARE VARIABLE A1 INTEGER;\n"
                         "  DECLARE VARIABLE A2 INTEGER;\n"
                         "  DECLARE VARIABLE A3 INTEGER;\n"
                         "  DECLARE VARIABLE LN INTEGER;\n"
                         "  DECLARE VARIABLE PREV INTEGER;\n"
                         "  DECLARE VARIABLE RUN INTEGER;\n"
                         "BEGIN\n"
                         "  FOR SELECT RIYOUSYA_ID, JOUGEN_MONTH FROM R_JOUGEN_KANRI_MONTH\n"
                         "      GROUP BY RIYOUSYA_ID, JOUGEN_MONTH HAVING COUNT(*) > 1 INTO :RID, :YM DO\n"
                         "  BEGIN\n"
                         "    K = NULL;\n"
                         "    BV = NULL;\n"
                         "    BLV = NULL;\n"
                         "    BLR = NULL;\n"
                         "    NEWEST = NULL;\n"
                         "    FOR SELECT RDB$DB_KEY, RDB$RECORD_VERSION, SOUHIYOU, FUTAN, KEKKA_FUTAN FROM R_JOUGEN_KANRI_MONTH H\n"
                         "        WHERE H.RIYOUSYA_ID = :RID AND H.JOUGEN_MONTH = :YM PLAN (H NATURAL)\n"
                         "        INTO :KK, :V, :HS1, :HS2, :HS3 DO\n"
                         "    BEGIN\n"
                         "      IF (NEWEST IS NULL OR V >= NEWEST) THEN\n"
                         "      BEGIN\n"
                         "        NEWEST = V;\n"
                         "        FK = KK;\n"
                         "      END\n"
                         "      MV = NULL;\n"
                         "      MR = NULL;\n"
                         "      MS = 0;\n"
                         "      FOR SELECT DISTINCT RDB$RECORD_VERSION FROM R_JOUGEN_KANRI_MEISAI\n"
                         "          WHERE RIYOUSYA_ID = :RID AND JOUGEN_MONTH = :YM INTO :LV DO\n"
                         "      BEGIN\n"
                         "        SPLIT = 0;\n"
                         "        IF (EXISTS (SELECT 1 FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = :RID AND JOUGEN_MONTH = :YM\n"
                         "            AND RDB$RECORD_VERSION = :LV GROUP BY LINE_NO HAVING COUNT(*) > 1)) THEN SPLIT = 1;\n"
                         "        SAME = IIF(LV = V, 1, 0);\n"
                         "        RUN = 0;\n"
                         "        PREV = NULL;\n"
                         "        S1 = 0;\n"
                         "        S2 = 0;\n"
                         "        S3 = 0;\n"
                         "        FOR SELECT LINE_NO, SOUHIYOU, FUTAN, KEKKA_FUTAN FROM R_JOUGEN_KANRI_MEISAI L\n"
                         "            WHERE L.RIYOUSYA_ID = :RID AND L.JOUGEN_MONTH = :YM AND L.RDB$RECORD_VERSION = :LV\n"
                         "            PLAN (L NATURAL) INTO :LN, :A1, :A2, :A3 DO\n"
                         "        BEGIN\n"
                         "          IF (SPLIT = 1 AND PREV IS NOT NULL AND LN <= PREV) THEN\n"
                         "          BEGIN\n"
                         "            IF (S1 = HS1 AND S2 = HS2 AND S3 = HS3\n"
                         "                AND (MR IS NULL OR SAME > MS OR (SAME = MS AND LV >= MV))) THEN\n"
                         "            BEGIN\n"
                         "              MV = LV;\n"
                         "              MR = RUN;\n"
                         "              MS = SAME;\n"
                         "            END\n"
                         "            RUN = RUN + 1;\n"
                         "            S1 = 0;\n"
                         "            S2 = 0;\n"
                         "            S3 = 0;\n"
                         "          END\n"
                         "          S1 = S1 + A1;\n"
                         "          S2 = S2 + A2;\n"
                         "          S3 = S3 + A3;\n"
                         "          PREV = LN;\n"
                         "        END\n"
                         "        IF (PREV IS NOT NULL AND S1 = HS1 AND S2 = HS2 AND S3 = HS3\n"
                         "            AND (MR IS NULL OR SAME > MS OR (SAME = MS AND LV >= MV))) THEN\n"
                         "        BEGIN\n"
                         "          MV = LV;\n"
                         "          MR = RUN;\n"
                         "          MS = SAME;\n"
                         "        END\n"
                         "      END\n"
                         "      IF (MR IS NULL AND HS1 = 0 AND HS2 = 0 AND HS3 = 0) THEN MR = -1;\n"
                         "      IF (MR IS NOT NULL AND (K IS NULL OR V >= BV)) THEN\n"
                         "      BEGIN\n"
                         "        K = KK;\n"
                         "        BV = V;\n"
                         "        BLV = MV;\n"
                         "        BLR = MR;\n"
                         "      END\n"
                         "    END\n"
                         "    IF (K IS NULL) THEN\n"
                         "    BEGIN\n"
                         "      K = FK;\n"
                         "      BLV = NEWEST;\n"
                         "    END\n"
                         "    IF (BLR = -1) THEN\n"
                         "      DELETE FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = :RID AND JOUGEN_MONTH = :YM;\n"
                         "    ELSE\n"
                         "    BEGIN\n"
                         "      DELETE FROM R_JOUGEN_KANRI_MEISAI\n"
                         "        WHERE RIYOUSYA_ID = :RID AND JOUGEN_MONTH = :YM AND RDB$RECORD_VERSION <> :BLV;\n"
                         "      IF (EXISTS (SELECT 1 FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = :RID AND JOUGEN_MONTH = :YM\n"
                         "          GROUP BY LINE_NO HAVING COUNT(*) > 1)) THEN\n"
                         "      BEGIN\n"
                         "        IF (BLR IS NULL) THEN\n"
                         "        BEGIN\n"
                         "          BLR = -1;\n"
                         "          PREV = NULL;\n"
                         "          FOR SELECT LINE_NO FROM R_JOUGEN_KANRI_MEISAI L\n"
                         "              WHERE L.RIYOUSYA_ID = :RID AND L.JOUGEN_MONTH = :YM PLAN (L NATURAL) INTO :LN DO\n"
                         "          BEGIN\n"
                         "            IF (PREV IS NULL OR LN <= PREV) THEN BLR = BLR + 1;\n"
                         "            PREV = LN;\n"
                         "          END\n"
                         "        END\n"
                         "        RUN = -1;\n"
                         "        PREV = NULL;\n"
                         "        FOR SELECT LINE_NO FROM R_JOUGEN_KANRI_MEISAI L\n"
                         "            WHERE L.RIYOUSYA_ID = :RID AND L.JOUGEN_MONTH = :YM PLAN (L NATURAL) INTO :LN AS CURSOR C DO\n"
                         "        BEGIN\n"
                         "          IF (PREV IS NULL OR LN <= PREV) THEN RUN = RUN + 1;\n"
                         "          PREV = LN;\n"
                         "          IF (RUN <> BLR) THEN DELETE FROM R_JOUGEN_KANRI_MEISAI WHERE CURRENT OF C;\n"
                         "        END\n"
                         "      END\n"
                         "    END\n"
                         "    DELETE FROM R_JOUGEN_KANRI_MONTH\n"
                         "      WHERE RIYOUSYA_ID = :RID AND JOUGEN_MONTH = :YM AND RDB$DB_KEY <> :K;\n"
                         "  END\n"
                         "END"),
          'l');
    b.steps.back().pendingCheck = noJougenUnique;
    b.steps.back().needsColumns = jougenKey;
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_JOUGEN_KANRI_MONTH"),
          QStringLiteral("ALTER TABLE R_JOUGEN_KANRI_MONTH\n"
                         "  ADD CONSTRAINT UQ_R_JOUGEN_KANRI_MONTH\n"
                         "  UNIQUE (RIYOUSYA_ID, JOUGEN_MONTH)"),
          'm');
    b.steps.back().pendingCheck = noJougenUnique;
    b.steps.back().needsColumns = jougenKey;

    // One cap-reached row per recipient and month (the base schema declares it; older
    // databases get it here). A month written twice keeps one row holding each payer's day
    // and time from the newest row that has them: two PCs that each recorded another payer's
    // day both keep theirs.
    QStringList overKey;
    for (const char* c : {"SERVICE_YMONTH", "RIYOUSYA_ID", "RIYOUSYA_HISTORY_NO", "HONNIN_HUTAN_OVER",
                          "HONNIN_HUTAN_OVER_YOBI", "HUYOU_HUTAN_OVER", "HUYOU_HUTAN_OVER_YOBI"})
        overKey << QStringLiteral("R_SERVICE_OVER.") + QString::fromLatin1(c);
    const QString noOverUnique = QStringLiteral(
        "SELECT FIRST 1 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'UQ_R_SERVICE_OVER_MONTH')");
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_SERVICE_OVER"),
          QStringLiteral("EXECUTE BLOCK AS\n"
                         "  DECLARE VARIABLE YM INTEGER;\n"
                         "  DECLARE VARIABLE RID INTEGER;\n"
                         "  DECLARE VARIABLE K CHAR(8) CHARACTER SET OCTETS;\n"
                         "  DECLARE VARIABLE KK CHAR(8) CHARACTER SET OCTETS;\n"
                         "  DECLARE VARIABLE D1 INTEGER;\n"
                         "  DECLARE VARIABLE T1 INTEGER;\n"
                         "  DECLARE VARIABLE D2 INTEGER;\n"
                         "  DECLARE VARIABLE T2 INTEGER;\n"
                         "  DECLARE VARIABLE HD1 INTEGER;\n"
                         "  DECLARE VARIABLE HT1 INTEGER;\n"
                         "  DECLARE VARIABLE HD2 INTEGER;\n"
                         "  DECLARE VARIABLE HT2 INTEGER;\n"
                         "  DECLARE VARIABLE GOT1 INTEGER;\n"
                         "  DECLARE VARIABLE GOT2 INTEGER;\n"
                         "BEGIN\n"
                         "  FOR SELECT SERVICE_YMONTH, RIYOUSYA_ID FROM R_SERVICE_OVER\n"
                         "      GROUP BY SERVICE_YMONTH, RIYOUSYA_ID HAVING COUNT(*) > 1 INTO :YM, :RID DO\n"
                         "  BEGIN\n"
                         "    K = NULL;\n"
                         "    GOT1 = 0;\n"
                         "    GOT2 = 0;\n"
                         "    HD1 = NULL;\n"
                         "    HT1 = NULL;\n"
                         "    HD2 = NULL;\n"
                         "    HT2 = NULL;\n"
                         "    FOR SELECT RDB$DB_KEY, HONNIN_HUTAN_OVER, HONNIN_HUTAN_OVER_YOBI,\n"
                         "          HUYOU_HUTAN_OVER, HUYOU_HUTAN_OVER_YOBI FROM R_SERVICE_OVER\n"
                         "        WHERE SERVICE_YMONTH = :YM AND RIYOUSYA_ID = :RID\n"
                         "        ORDER BY RDB$RECORD_VERSION DESC, RDB$DB_KEY DESC INTO :KK, :D1, :T1, :D2, :T2 DO\n"
                         "    BEGIN\n"
                         "      IF (K IS NULL) THEN K = KK;\n"
                         "      IF (GOT1 = 0 AND (D1 IS NOT NULL OR T1 IS NOT NULL)) THEN\n"
                         "      BEGIN\n"
                         "        HD1 = D1;\n"
                         "        HT1 = T1;\n"
                         "        GOT1 = 1;\n"
                         "      END\n"
                         "      IF (GOT2 = 0 AND (D2 IS NOT NULL OR T2 IS NOT NULL)) THEN\n"
                         "      BEGIN\n"
                         "        HD2 = D2;\n"
                         "        HT2 = T2;\n"
                         "        GOT2 = 1;\n"
                         "      END\n"
                         "    END\n"
                         "    UPDATE R_SERVICE_OVER SET HONNIN_HUTAN_OVER = :HD1, HONNIN_HUTAN_OVER_YOBI = :HT1,\n"
                         "        HUYOU_HUTAN_OVER = :HD2, HUYOU_HUTAN_OVER_YOBI = :HT2\n"
                         "      WHERE RDB$DB_KEY = :K;\n"
                         "    DELETE FROM R_SERVICE_OVER\n"
                         "      WHERE SERVICE_YMONTH = :YM AND RIYOUSYA_ID = :RID AND RDB$DB_KEY <> :K;\n"
                         "  END\n"
                         "END"),
          'n');
    b.steps.back().pendingCheck = noOverUnique;
    b.steps.back().needsColumns = overKey;
    b.add(92, 46, StepKind::Helper, QStringLiteral("R_SERVICE_OVER"),
          QStringLiteral("ALTER TABLE R_SERVICE_OVER\n"
                         "  ADD CONSTRAINT UQ_R_SERVICE_OVER_MONTH\n"
                         "  UNIQUE (SERVICE_YMONTH, RIYOUSYA_ID)"),
          'o');
    b.steps.back().pendingCheck = noOverUnique;
    b.steps.back().needsColumns = overKey;
    return b.steps;
}

} // namespace

const std::vector<SchemaStep>& changeList()
{
    static const std::vector<SchemaStep> list = build();
    return list;
}

} // namespace nb::upgrader
