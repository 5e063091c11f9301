/*
 * Fills the tables of a test's working database by building one INSERT per call from a text
 * template and running it through the database object that Rows refers to. Offices, helpers,
 * recipients, contracts, visit lines and non-benefit lines are tied together by the ids the caller
 * passes, so a test has to choose matching ids itself. Columns without a parameter get fixed
 * values written into the templates. Nothing here starts or commits a transaction; count reads
 * results back with a SELECT of the caller's.
 */
#pragma once
// Rows the record list and the record form read, written straight into a working database:
// offices, a municipality, recipients with their history rows, contracts, visit lines and
// non-benefit lines. Shared by the unit tests on the database and the form tests.

#include "tests/support/WorkingDatabase.h"

#include <QString>

namespace jissekirows {

// Makes a quoted SQL literal for placeholders that stand bare in a template, such as %3 in
// office(). A placeholder already written as '%2' takes the plain text, since Q would quote it
// twice.
inline QString Q(const QString& s) { return QStringLiteral("'") + s + QStringLiteral("'"); }

// Holds only a reference, so the database must be created before this object and outlive it.
struct Rows {
    nb::test::WorkingDatabase& wdb;

    // An office with its regional ratio columns (ratio 1000 unless given; -1 leaves them null).
    void office(int id, const QString& no1, const QString& name, int ratio = 1000, int syogu = 0, int tokutei = 0,
                int jigyoService = 1)
    {
        // Any negative ratio becomes the bare word NULL, which works because %5 has no quotes
        // around it. The one value fills all five ratio columns.
        const QString r = ratio < 0 ? QStringLiteral("NULL") : QString::number(ratio);
        // arg() replaces the lowest placeholder number left, so the calls follow the template's
        // numbering and not the parameter list: jigyoService is the last parameter but goes in as
        // %4, ahead of the ratio.
        wdb.exec(QStringLiteral(
                     "INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NO2, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                     "  TIIKI_KUBUN_ID, JIGYO_SERVICE_ID, TIIKI_KUBUN_WARIAI, TIIKI_KUBUN_WARIAI_2, TIIKI_KUBUN_WARIAI_3, "
                     "  TIIKI_KUBUN_WARIAI_4, TIIKI_KUBUN_WARIAI_5, SYOGU_KAIZEN, TOKUTEI_KASAN, SYONINSYA) "
                     "VALUES (%1, '%2', '', %3, 1, 3, %4, %5, %5, %5, %5, %5, %6, %7, 0)")
                     .arg(id)
                     .arg(no1, Q(name))
                     .arg(jigyoService)
                     .arg(r)
                     .arg(syogu)
                     .arg(tokutei));
    }
    void sichoson(int id, const QString& name)
    {
        // riyousya() writes municipality 131016 into every recipient row, so a test that reads the
        // municipality's name adds this row under that id.
        wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) VALUES (%1, %2, 11)")
                     .arg(id)
                     .arg(Q(name)));
    }
    // A recipient history row with home-care and mobility supply periods (YYYYMMDD).
    void riyousya(int id, int hist, const QString& name, const QString& kana, int houKubun, int kyoFrom, int kyoTo,
                  int idoFrom = 0, int idoTo = 0, int gendo = 9300, int futanJigyosyo = 0, int gaisyutuGendo = 0)
    {
        // Both recipient numbers are made from the id padded to ten digits: id 9 gives
        // '0000000009' and 'G0000000009'. The supply minutes and the 9300 after them are fixed and
        // do not follow gendo.
        wdb.exec(QStringLiteral(
                     "INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, KANA, HOU_KUBUN, JYUKYUSYA_NO, "
                     "  SIKYU_SICHOSON_ID, SEX, BIRTH_DAY, HONNIN_GENDO_YEN, GIMUSYA_GENDO_YEN, SYOUGAI_TEIDO_KUBUN, "
                     "  KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, GAISYUTU_SUPPLY_START_DATE, "
                     "  GAISYUTU_SUPPLY_END_DATE, KYOTAKU_SINTAI_MINUTE, KYOTAKU_KAJI_MINUTE, KYOTAKU_RIYOSYA_HUTAN_YEN, "
                     "  RIYOUSYA_FUTAN_JIGYOUSYO, GAISYUTU_HONNIN_GENDO_YEN, GAISYUTU_SINTAI_MINUTE, GAISYUTU_JYUKYUSYA_NO) "
                     "VALUES (%1, %2, %3, %4, %5, '%6', 131016, 1, 19600405, %7, 0, 22, %8, %9, %10, %11, 1800, 600, "
                     "  9300, %12, %13, 1200, 'G%6')")
                     .arg(id)
                     .arg(hist)
                     .arg(Q(name), Q(kana))
                     .arg(houKubun)
                     .arg(QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0')))
                     .arg(gendo)
                     .arg(kyoFrom)
                     .arg(kyoTo)
                     .arg(idoFrom)
                     .arg(idoTo)
                     .arg(futanJigyosyo)
                     .arg(gaisyutuGendo));
    }
    void keiyaku(int riyousya, int hist, int kind, int content, int office, int minutes, int start, int reason = 1,
                 int historyNo = 1)
    {
        // hist names the recipient's history row, while historyNo is the contract's own number and
        // goes in as %5, ahead of the office. END_DATE is 0 in every contract.
        wdb.exec(QStringLiteral(
                     "INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, "
                     "  HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, HENKOU_RIYUU_ID) "
                     "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 0, %9)")
                     .arg(riyousya)
                     .arg(hist)
                     .arg(kind)
                     .arg(content)
                     .arg(historyNo)
                     .arg(office)
                     .arg(minutes)
                     .arg(start)
                     .arg(reason));
    }
    // One delivered (or plan) line.
    void line(int id, int office, int kind, int riyousya, int date, int content, const QString& start, const QString& end,
              int helperNumber = 1, int code = 111120, int point = 400, int kasan = 0, int tani = 4,
              const QString& table = QStringLiteral("R_SERVICE_MEISAI"))
    {
        // The burden is stored as 0 and the duration as '1:00' whatever start and end say, so a
        // test that needs a burden sets it with an UPDATE afterwards. Helper 42 and history row 1
        // are fixed as well.
        wdb.exec(QStringLiteral(
                     "INSERT INTO %1 (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                     "  SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, START_JIKAN, END_JIKAN, SERVICE_JIKAN, "
                     "  SERVICE_JIKAN_TANI, HELPER_NUMBER, SERVICE_POINT, HONNIN_HUTAN, HELPER_ID1, KASAN_CODE, UNTEN) "
                     "VALUES (%2, %3, %4, %5, 1, %6, %7, %8, 'x', '%9', '%10', '1:00', %11, %12, %13, 0, 42, %14, 0)")
                     .arg(table)
                     .arg(id)
                     .arg(office)
                     .arg(kind)
                     .arg(riyousya)
                     .arg(date)
                     .arg(content)
                     .arg(code)
                     .arg(start, end)
                     .arg(tani)
                     .arg(helperNumber)
                     .arg(point)
                     .arg(kasan));
    }
    void gai(int id, int meisaiId, int office, int kind, int riyousya, int date, int yen)
    {
        // One unit at the price yen, so %7 fills both the unit price and the amount. The date goes
        // in before the recipient, the reverse of the parameter order.
        wdb.exec(QStringLiteral(
                     "INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID, SERVICE_MEISAI_ID, JIGYOSYA_ID, "
                     "  JIGYO_SERVICE_ID, SERVICE_NAIYO_ID, SERVICE_GAI_ID, SERVICE_DATE, RIYOUSYA_ID, SERVICE_SU, "
                     "  SERVICE_TANKA, SERVICE_YEN) VALUES (%1, %2, %3, %4, 1, 1, %5, %6, 1, %7, %7)")
                     .arg(id)
                     .arg(meisaiId)
                     .arg(office)
                     .arg(kind)
                     .arg(date)
                     .arg(riyousya)
                     .arg(yen));
    }
    void helper(int id, const QString& name)
    {
        // The helper number is the id as text. Tests that read helper names add id 42, the one
        // line() writes.
        wdb.exec(QStringLiteral("INSERT INTO M_HELPER (HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1, NON_DISPLAY) "
                                "VALUES (%1, '%1', %2, 1, 0)")
                     .arg(id)
                     .arg(Q(name)));
    }
    int count(const QString& sql) { return wdb.scalar(sql).toInt(); }
};

} // namespace jissekirows
