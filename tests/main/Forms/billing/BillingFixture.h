#pragma once
// Rows for the billing document tests, written straight into a working database: two offices
// (home care and mobility support), the issuer, a municipality, recipients with history rows,
// month totals, visit lines and non-benefit lines for a billing month of each revision.
#include "tests/support/InsertRow.h"
#include "tests/support/WorkingDatabase.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace billing_test {

// INSERT with bound parameters in a committed transaction of its own.
using Row = nb::test::RowValues;
inline void insert(nb::db::Connection& db, const char* table, Row row) { nb::test::insertRow(db, table, row); }

inline QVariant u(const char* s) { return QString::fromUtf8(s); }

struct Fixture {
    nb::db::Connection& db;
    int nextMeisaiId = 1;

    explicit Fixture(nb::db::Connection& c) : db(c) {}

    void office(int id, const char* name, int sien, int service)
    {
        insert(db, "M_JIGYOSYA", {{"JIGYOSYA_ID", id}, {"JIGYOSYA_NAME", u(name)}, {"SIEN_KUBUN_ID", sien},
                                  {"JIGYO_SERVICE_ID", service}, {"POST_NUMBER", u("100-0005")},
                                  {"ADDRESS1", u("東京都千代田区丸の内１－１")}, {"ADDRESS2", u("丸の内ビル３階")},
                                  {"NOT_USE", 0}, {"TAJIGYOUSYO", 0}});
    }
    void issuer()
    {
        insert(db, "M_JIGYOUSYA_SEIKYU", {{"JIGYOUSYA_ID", 1}, {"JIGYOUSYA_NAME", u("株式会社ひまわり福祉")},
                                          {"JIGYOUSYA_ADDR1", u("東京都千代田区丸の内１－１")}, {"JIGYOUSYA_ADDR2", u("丸の内ビル３階")},
                                          {"JIGYOUSYA_POST_NO", u("100-0005")}, {"JIGYOUSYA_TEL_NO", u("03-1234-5678")},
                                          {"JIGYOUSYA_FAX_NO", u("03-1234-5679")}});
    }
    void recipient(int id, int history, int used, const char* name, const char* kana, const char* address,
                   int hou = 1, const char* jidou = "", const char* huyo = "")
    {
        insert(db, "M_RIYOUSYA", {{"RIYOUSYA_ID", id}, {"HISTORY_NO", history}, {"USED_FLAG", used},
                                  {"RIYOUSYA_NAME", u(name)}, {"KANA", u(kana)}, {"HOU_KUBUN", hou},
                                  {"POST_NUMBER", u("101-0001")}, {"ADDRESS1", u(address)}, {"ADDRESS2", u("")},
                                  {"JIDOU_NAME", u(jidou)}, {"HUYO_NAME", u(huyo)}, {"HUYO_POST_NUMBER", u("102-0002")},
                                  {"HUYO_ADDRESS1", u("東京都千代田区麹町２－２")}, {"HUYO_ADDRESS2", u("")},
                                  {"SIKYU_SICHOSON_ID", 131016}});
    }
    struct Total {
        int office, service, id, history, month;
        qint64 cost, honnin, huyo = 0;
        int kekka = 0;
        QVariant gaku = QVariant();
        int josei = 0;
        QVariant joseiFutan = QVariant();
        qint64 joseiSeikyu = 0;
        int used = 1;
        // The month's co-payment before management as a record form stores it: a tenth of the
        // cost and the recipient's ceiling.
        QVariant hutanDefault = QVariant();
        QVariant ceiling = QVariant();
    };
    void total(const Total& t)
    {
        insert(db, "R_SERVICE_TOTAL", {{"JIGYOSYA_ID", t.office}, {"JIGYO_SERVICE_ID", t.service}, {"RIYOUSYA_ID", t.id},
                                       {"RIYOUSYA_HISTORY_NO", t.history}, {"SERVICE_YMONTH", t.month},
                                       {"JISSEKI_USED_SU", t.used}, {"SIENHI_TOTAL_YEN", t.cost},
                                       {"HONNIN_RIYOUSYA_HUTAN", t.honnin}, {"HUYO_RIYOUSYA_HUTAN", t.huyo},
                                       {"JOGEN_KANRI_KEKKA", t.kekka}, {"JOGEN_KANRI_GAKU", t.gaku},
                                       {"JOSEI_JITITAI", t.josei}, {"JOSEI_RIYOUSYA_FUTAN", t.joseiFutan},
                                       {"JOSEI_SEIKYU", t.joseiSeikyu}, {"RIYOUSYA_HUTAN_DEFAULT", t.hutanDefault},
                                       {"RIYOUSYA_JOUGEN_GAKU", t.ceiling}});
    }
    // One stored visit row; returns its line id.
    int visit(int office, int id, int date, const char* start, const char* end, int naiyo, int code, int units,
              int helper = 1, qint64 hutan = 0, qint64 huyou = 0)
    {
        const int meisai = nextMeisaiId++;
        insert(db, "R_SERVICE_MEISAI", {{"SERVICE_MEISAI_ID", meisai}, {"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", 1},
                                        {"RIYOUSYA_ID", id}, {"SERVICE_DATE", date}, {"SERVICE_NAIYO_ID", naiyo},
                                        {"SERVICE_CODE", code}, {"START_JIKAN", u(start)}, {"END_JIKAN", u(end)},
                                        {"SERVICE_JIKAN_TANI", units}, {"HELPER_NUMBER", helper},
                                        {"HONNIN_HUTAN", hutan}, {"HUYOU_HUTAN", huyou}});
        return meisai;
    }
    void gai(int office, int id, int meisai, int date, const char* start, const char* end, qint64 yen, bool carFare)
    {
        insert(db, "R_SERVICE_GAI_MEISAI", {{"SERVICE_MEISAI_ID", meisai}, {"JIGYOSYA_ID", office}, {"JIGYO_SERVICE_ID", 1},
                                            {"RIYOUSYA_ID", id}, {"SERVICE_GAI_ID", carFare ? 999 : 1},
                                            {"SERVICE_DATE", date}, {"START_JIKAN", u(start)}, {"END_JIKAN", u(end)},
                                            {"SERVICE_SU", 1}, {"SERVICE_TANKA", yen}, {"SERVICE_YEN", yen},
                                            {"CAR_FARE", carFare ? QVariant(1) : QVariant()}});
    }

    // The whole fixture.
    void fill()
    {
        office(1, "ひまわり居宅介護", 1, 1);
        office(2, "ひまわり移動支援", 2, 1);
        issuer();
        insert(db, "M_SICHOSON", {{"SICHOSON_ID", 131016}, {"SICHOSON_NAME", u("千代田区")}});
        // 青木: history 1 (the old address) and 2 in use.
        recipient(1, 1, 0, "青木一郎", "ｱｵｷ ｲﾁﾛｳ", "東京都千代田区旧町１－１");
        recipient(1, 2, 1, "青木一郎", "ｱｵｷ ｲﾁﾛｳ", "東京都千代田区新町２－２");
        // 伊藤: a child (class 4 from 2006-10) billed to the guardian.
        recipient(2, 1, 1, "伊藤花子", "ｲﾄｳ ﾊﾅｺ", "東京都千代田区神田３－３", 4, "伊藤みどり", "伊藤正");
        recipient(3, 1, 1, "上田三郎", "ｳｴﾀﾞ ｻﾌﾞﾛｳ", "東京都千代田区飯田橋４－４");
        recipient(4, 1, 1, "江藤四郎", "ｴﾄｳ ｼﾛｳ", "東京都千代田区九段５－５");

        // 2019-05 (from 2012-04): quarter-hour units.
        total({1, 1, 1, 2, 201905, 12345, 1234});
        int v = visit(1, 1, 20190507, " 9:00", "10:00", 1, 111111, 2);
        visit(1, 1, 20190507, " 9:00", "10:00", 1, 111112, 2);
        gai(1, 1, v, 20190507, " 9:00", "10:00", 300, true);
        gai(1, 1, v, 20190507, " 9:00", "10:00", 500, false);
        visit(1, 1, 20190514, "14:00", "15:30", 2, 112222, 6, 2);
        // Result 2 at the recipient's ceiling of 1,500 (a tenth of the cost is 2,000).
        total({1, 1, 2, 1, 201905, 20000, 1500, 0, 2, 1500, 1, 500, 0, 1, 2000, 1500});
        visit(1, 2, 20190520, "10:00", "10:45", 3, 113333, 3);
        for (int i = 0; i < 21; ++i)
            visit(1, 3, 20190501 + i, "13:00", "14:00", 1, 111111, 4);
        total({1, 1, 3, 1, 201905, 30000, 1000});
        total({1, 2, 3, 1, 201905, 10000, 1000});
        total({1, 1, 4, 5, 201905, 5000, 500}); // names a history row that does not exist
        visit(1, 4, 20190531, "18:00", "19:00", 1, 111111, 4);
        // The mobility-support office in the same month.
        total({2, 2, 1, 2, 201905, 8000, 800});
        visit(2, 1, 20190508, "10:00", "12:00", 1, 161111, 8);
        visit(2, 1, 20190509, "10:00", "11:00", 3, 163333, 4);

        // 2006-10: half-hour units, the tenth rounded up.
        total({1, 1, 1, 2, 200610, 12345, 1235});
        visit(1, 1, 20061002, " 9:00", "10:30", 1, 111111, 3);
        total({1, 1, 2, 1, 200610, 4000, 400});
        visit(1, 2, 20061003, "16:00", "17:00", 5, 115555, 2);

        // 2006-04: three code rows of one visit; the lowest code's row prints.
        total({1, 1, 1, 2, 200604, 9000, 900});
        v = visit(1, 1, 20060403, "10:00", "12:00", 1, 110000, 4, 1, 300);
        visit(1, 1, 20060403, "10:00", "12:00", 1, 110100, 2);
        visit(1, 1, 20060403, "10:00", "12:00", 1, 110200, 2);
        gai(1, 1, v, 20060403, "10:00", "12:00", 200, true);
        total({1, 1, 2, 1, 200604, 3000, 300});
        visit(1, 2, 20060404, "10:00", "11:00", 2, 110300, 2, 2, 150);

        // 2006-03 (the first revision): every row prints; the old history row is named.
        total({1, 1, 1, 1, 200603, 9000, 900, 100});
        v = visit(1, 1, 20060306, "10:00", "12:00", 3, 1100, 4, 1, 300, 300);
        visit(1, 1, 20060306, "10:00", "12:00", 3, 1200, 2);
        visit(1, 1, 20060306, "10:00", "12:00", 3, 1300, 2, 1, 0, 200);
        visit(1, 1, 20060306, "10:00", "12:00", 3, 1000001, 9, 1, 999);
        visit(1, 1, 20060306, "10:00", "12:00", 3, 0, 9, 1, 999);
        gai(1, 1, v, 20060306, "", "", 250, true);
    }
};

} // namespace billing_test
