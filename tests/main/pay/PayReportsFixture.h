#pragma once
// Rows for the pay document tests, written straight into a working database: four care
// workers (two with the same kana reading), recipients with two histories, activity rows of
// each activity-record revision's month (38 rows of one worker, two equal rows, a row with
// amounts in two categories, a quarter-hour row), pay rows of a year, price rows with their
// pay days and the footer. Item names are left empty (the built-in captions print).
#include "tests/support/InsertRow.h"

#include <QString>
#include <QVariant>

namespace pay_test {

inline QVariant u(const char* s) { return QString::fromUtf8(s); }

struct Fixture {
    nb::db::Connection& db;
    explicit Fixture(nb::db::Connection& c) : db(c) {}

    void helper(int id, const char* name, const char* kana)
    {
        nb::test::insertRow(db, "M_HELPER", {{"HELPER_ID", id}, {"HELPER_NUMBER", QString::number(id)}, {"HELPER_NAME", u(name)},
                                             {"HELPER_KANA", u(kana)}, {"SIKAKU_ID1", 1}, {"NON_DISPLAY", 0}});
    }
    void recipient(int id, int history, const char* name)
    {
        nb::test::insertRow(db, "M_RIYOUSYA", {{"RIYOUSYA_ID", id}, {"HISTORY_NO", history}, {"USED_FLAG", 1},
                                               {"RIYOUSYA_NAME", u(name)}, {"KANA", u("ｱ")}});
    }
    struct Row {
        int helper, month, dd, riyousya;
        const char* start;
        const char* end;
        double jikan;
        int k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0, k7 = 0;
        int manu = 0;
    };
    void jisseki(const Row& r)
    {
        nb::test::insertRow(db, "R_HELPER_JISSEKI",
                            {{"HELPER_ID", r.helper}, {"YYYYMM", r.month}, {"DD", r.dd}, {"RIYOUSYA_ID", r.riyousya},
                             {"START_JIKAN", u(r.start)}, {"END_JIKAN", u(r.end)}, {"SERVICE_JIKAN", r.jikan},
                             {"KINGAKU_1", r.k1}, {"KINGAKU_2", r.k2}, {"KINGAKU_3", r.k3}, {"KINGAKU_4", r.k4},
                             {"KINGAKU_5", r.k5}, {"KINGAKU_6", r.k6}, {"KINGAKU_7", r.k7}, {"KINGAKU_8", 0},
                             {"KINGAKU_9", 0}, {"KINGAKU_10", 0}, {"SERVICE_JIKANTAI", u("1")},
                             {"MANU", r.manu ? QVariant(1) : QVariant()}});
    }
    // A pay row: pay items 1, 2, 11 and deduction 3 as given, the totals as the pay tab
    // computes them; `emptyRest` leaves every other column empty instead of 0.
    void salary(int helper, int month, int s1, int s2, int s11, int k3, bool emptyRest = false)
    {
        const int s10 = s1 + s2, s15 = s10 + s11, k9 = k3, k10 = s15 - k9;
        QVariant z = emptyRest ? QVariant() : QVariant(0);
        nb::test::insertRow(db, "R_HELPER_SALARY",
                            {{"HELPER_ID", helper}, {"YYYYMM", month}, {"SIKYU_1", s1}, {"SIKYU_2", s2}, {"SIKYU_3", z},
                             {"SIKYU_4", z}, {"SIKYU_5", z}, {"SIKYU_6", z}, {"SIKYU_7", z}, {"SIKYU_8", z}, {"SIKYU_9", z},
                             {"SIKYU_10", s10}, {"SIKYU_11", s11}, {"SIKYU_12", z}, {"SIKYU_13", z}, {"SIKYU_14", z},
                             {"SIKYU_15", s15}, {"KOUJO_1", z}, {"KOUJO_2", z}, {"KOUJO_3", k3}, {"KOUJO_4", s10},
                             {"KOUJO_5", z}, {"KOUJO_6", z}, {"KOUJO_7", z}, {"KOUJO_8", z}, {"KOUJO_9", k9},
                             {"KOUJO_10", k10}, {"KOUJO_11", z}, {"KOUJO_12", z}, {"KOUJO_13", z}, {"KOUJO_14", z},
                             {"KOUJO_15", k10}, {"MODE", 0}});
    }
    void tanka(int start, int day)
    {
        nb::test::insertRow(db, "M_HELPER_TANKA", {{"START_DATE", start}, {"END_DATE", 999999}, {"SIKYU_DAY", day},
                                                   {"SINTAI_TANKA", 2000}, {"KAJI_TANKA", 1500}, {"IDOU_TANKA", 1000},
                                                   {"IDOU_KAIGO_TANKA", 1800}, {"JIKANGAI", 0}});
    }

    void fill()
    {
        helper(1, "山田太郎", "ﾔﾏﾀﾞ ﾀﾛｳ");
        helper(2, "佐藤花子", "ｻﾄｳ ﾊﾅｺ");
        helper(3, "鈴木一郎", "ｽｽﾞｷ ｲﾁﾛｳ");
        helper(4, "佐藤花代", "ｻﾄｳ ﾊﾅｺ");   // the same reading as worker 2
        recipient(501, 1, "旧姓花子");
        recipient(501, 2, "新姓花子");      // the latest history's name prints
        recipient(502, 1, "田中次郎");

        // 2019-05: worker 1 with 38 rows (two pages), worker 2 with 3.
        for (int dd = 1; dd <= 17; ++dd) {
            jisseki({1, 201905, dd, 502, "09:00", "10:00", 2, 2000});
            jisseki({1, 201905, dd, 501, "14:00", "15:30", 3, 0, 2250, 0, 0, 0, dd == 1 ? 300 : 0});
        }
        jisseki({1, 201905, 20, 0, "10:00", "11:00", 0, 0, 0, 0, 0, 0, 0, 500, 1});   // two equal manual rows
        jisseki({1, 201905, 20, 0, "10:00", "11:00", 0, 0, 0, 0, 0, 0, 0, 500, 1});
        jisseki({1, 201905, 21, 502, "09:00", "10:00", 2, 1200, 0, 300});            // two categories
        jisseki({1, 201905, 22, 502, "09:00", "09:45", 1.5, 750});                    // quarter hours
        jisseki({2, 201905, 3, 501, "13:00", "14:00", 2, 0, 500});
        jisseki({2, 201905, 8, 501, "13:00", "15:00", 4, 0, 0, 0, 0, 8000, 300});
        jisseki({2, 201905, 15, 502, "18:00", "19:00", 2, 0, 0, 1000});

        // 2006-04 (five categories) and 2006-03 (four; a row with only KINGAKU_5).
        jisseki({2, 200604, 5, 502, "10:00", "11:00", 2, 0, 0, 0, 0, 3000});
        jisseki({1, 200603, 6, 502, "10:00", "12:00", 4, 4000, 0, 0, 0, 0, 200});
        jisseki({1, 200603, 7, 502, "10:00", "11:00", 2, 0, 0, 0, 0, 1500, 100, 50});

        // Pay rows: three workers in 2019-05; worker 1 also in April and June, worker 4 in
        // December; a worker missing from the master in 2019-07.
        salary(1, 201905, 41200, 38250, 800, 5000);
        salary(2, 201905, 0, 500, 300, 0);
        salary(3, 201905, 12000, 0, 0, 1000, true);
        salary(1, 201904, 30000, 0, 0, 3000);
        salary(1, 201906, 20000, 1000, 0, 2000);
        salary(4, 201912, 5000, 0, 0, 0);
        salary(9, 201907, 1000, 0, 0, 0);

        tanka(200604, 25);
        tanka(201901, 29);
        nb::test::insertRow(db, "P_HELPER_FOOTER", {{"FOOTER_ID", 1}, {"FOOTER_NAME", u("株式会社ひまわり福祉　東京都千代田区丸の内１－１")}});
    }
};

} // namespace pay_test
