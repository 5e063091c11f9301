// The recipient register's writes on a working database: a stored row saved unchanged
// stays as it was, new ids skip ids that kept rows still name, history numbering and the
// used mark, and the delete cascade removing exactly the recipient's (or the history's)
// rows, or none when a statement fails midway.

#include "main/units/recipients/UnitRiyousyaStore.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::recipients;

// A fixed current day passed to each save, so the expected ENTRY_DATE does not depend on when the
// test runs.
const int kToday = 20261215;

// Shares the database, its transaction and small SQL helpers among the register tests. wdb is
// declared first because db and tr are taken from it. TearDown drops whatever a test has not
// committed.
class RiyousyaStore : public ::testing::Test {
protected:
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();

    void TearDown() override { tr.rollback(); }

    // Inserts a register row directly, past the store's own checks and numbering. Callers choose
    // the used mark themselves and must give it to one history per recipient at most.
    void row(int id, int history, int used, const QString& name = QStringLiteral("受給者"))
    {
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, HOU_KUBUN, USED_FLAG) "
                                "VALUES (%1, %2, '%3', 1, %4)")
                     .arg(id).arg(history).arg(name).arg(used));
    }
    qlonglong count(const QString& table, const QString& where)
    {
        return wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toLongLong();
    }
    // Returns the history number that carries the used mark, not the mark itself. It relies on a
    // recipient having a single marked row.
    int used(int id)
    {
        return wdb.scalar(QStringLiteral("SELECT HISTORY_NO FROM M_RIYOUSYA WHERE RIYOUSYA_ID = %1 AND USED_FLAG = 1").arg(id))
            .toInt();
    }
};

// Every column the register writes, set to a value of its kind, stored; loaded, shown and
// saved unchanged by each revision it is identical but for ENTRY_DATE.
TEST_F(RiyousyaStore, ASavedUnchangedRowStaysAsStored)
{
    for (const TRiyousyaProfile* p : {&ProfileH1810(), &ProfileH1804(), &ProfileFirst()}) {
        SCOPED_TRACE(p->formName.toStdString());
        TRiyousyaRow r;
        int n = 0;
        // The columns of H1810 are filled for all three revisions, so an older form also meets
        // stored values in columns it may not handle itself.
        for (const TColumn& c : ProfileH1810().columns) {
            ++n;
            switch (c.kind) {
            // n % 28 keeps the day between 1 and 28, so each value is a real date.
            case ColKind::Date: r.values[c.name] = qlonglong(20060101 + n % 28); break;
            case ColKind::Text: r.values[c.name] = QStringLiteral("値%1").arg(n); break;
            // n % 90 + 10 always has two digits, so the text is ten digits long for each column: n
            // = 95 gives 1234567815.
            case ColKind::Digits: case ColKind::DigitsOptional: r.values[c.name] = QStringLiteral("12345678%1").arg(n % 90 + 10); break;
            default: r.values[c.name] = qlonglong(n); break;
            }
        }
        // From here on, fixed values replace the running numbers. The key must be known for the
        // loads below, and the columns that follow need particular values.
        r.values["RIYOUSYA_ID"] = qlonglong(5);
        r.values["HISTORY_NO"] = qlonglong(1);
        // The older revisions write the child's columns empty unless the category is 3.
        r.values["HOU_KUBUN"] = qlonglong(p->revision == Revision::H1810 ? 2 : 3);
        r.values["KYOTAKU_NITIJYO_MINUTE"] = qlonglong(150);
        r.values["KYUUHOU_SISETU_TEIDO_KUBUN"] = qlonglong(7);
        r.values["HURIKAE_START_MONTH"] = qlonglong(200604);
        r.values["HURIKAE_END_MONTH"] = qlonglong(200703);
        r.values["HURIKAE_KUBN_ID"] = qlonglong(2);
        r.values["KOUZA_TYPE"] = qlonglong(1);
        // An invalid QVariant stands for NULL, so the round trip also covers a column without a
        // value.
        r.values["TATEMONO"] = QVariant();
        ASSERT_EQ(WriteRiyousyaRow(db, &tr, r, true), 1);
        const TRiyousyaRow before = *LoadRiyousya(db, &tr, 5, 1);
        const TFieldTexts shown = RowToFields(*p, before);
        // The same texts are passed as the edited fields and as those first shown, so the save
        // sees no edit. The id returned is the one passed in.
        EXPECT_EQ(SaveRecipient(db, &tr, *p, shown, before, shown, 5, 1, kToday), 5);
        const TRiyousyaRow after = *LoadRiyousya(db, &tr, 5, 1);
        // Walks the columns as loaded before the save. A column the profile does not know gives a
        // null pointer and falls through to the equality check, so values outside an older form
        // must survive its save.
        for (const auto& [name, v] : before.values) {
            if (name == "ENTRY_DATE")
                EXPECT_EQ(after.value(name).toLongLong(), kToday);
            else if (const TColumn* c = p->column(name);
                     c && p->revision != Revision::H1810 && (c->kind == ColKind::FixedZero || c->kind == ColKind::FixedNull))
                continue;  // the older revisions' fixed values
            else
                EXPECT_EQ(after.value(name), v) << name.toStdString();
        }
        // Takes the row away again, so the next revision can insert recipient 5, history 1 once
        // more.
        tr.rollback();
    }
}

TEST_F(RiyousyaStore, ANewRecipientGetsAnIdNoKeptRowNamesAndTheUsedMark)
{
    TFieldTexts f{{"HOU_KUBUN", "1"}, {"JYUKYUSYA_NO", "1234567890"}, {"RIYOUSYA_NAME", "新"}, {"TATEMONO", "0"}};
    // Id -1 asks for a new recipient, and both the stored row and the shown texts are empty
    // because nothing was loaded.
    EXPECT_EQ(SaveRecipient(db, &tr, ProfileH1810(), f, {}, {}, -1, 1, kToday), 1);  // empty table
    row(3, 1, 1);
    // This row names recipient 8, who has no register row. Reusing that number would attach the
    // kept row to somebody else.
    wdb.exec("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, SOUHIYOU, "
             "FUTAN, KEKKA_FUTAN) VALUES (8, 1, 200610, 0, 0, 0, 0, 0)");
    const int id = SaveRecipient(db, &tr, ProfileH1810(), f, {}, {}, -1, 1, kToday);
    // The register holds ids 1 and 3, which alone would lead to 4. The kept row raises the highest
    // id to 8, so the new one is 9.
    EXPECT_EQ(id, 9);
    const TRiyousyaRow r = *LoadRiyousya(db, &tr, id, -1);
    EXPECT_EQ(r.value("HISTORY_NO").toInt(), 1);
    EXPECT_EQ(r.value("USED_FLAG").toInt(), 1);
    EXPECT_EQ(r.value("GAISYUTU_JYUKYUSYA_NO").toString(), "");
    // The form texts had no entry for this column, yet the new row is stored with 1.
    EXPECT_EQ(r.value("HURIKAE_KUBN_ID").toInt(), 1);
}

TEST_F(RiyousyaStore, HistoryAddAndDeleteKeepOneUsedRow)
{
    // The histories are 1, 3 and 4, with a gap at 2, and the mark is on the highest.
    row(4, 1, 0);
    row(4, 3, 0);
    row(4, 4, 1);
    const TRiyousyaRow stored = *LoadRiyousya(db, &tr, 4, -1);
    const TFieldTexts shown = RowToFields(ProfileH1810(), stored);
    // The new number is the highest plus one, 5; the gap at 2 is not filled. The mark moves from 4
    // to the new row.
    EXPECT_EQ(AddHistory(db, &tr, ProfileH1810(), shown, stored, shown, 4, kToday), 5);
    tr.commit();
    EXPECT_EQ(used(4), 5);
    // Deleting the marked history hands the mark to the highest one left, 4, so the recipient is
    // not left without a used row.
    DeleteRecipient(db, &tr, 4, 5);
    tr.commit();
    EXPECT_EQ(used(4), 4);
    DeleteRecipient(db, &tr, 4, 1);  // not the used one: the mark stays
    tr.commit();
    EXPECT_EQ(used(4), 4);
    // Numbers come back highest first, and the deleted 1 and 5 are gone.
    EXPECT_EQ(LoadHistoryNos(db, &tr, 4), (std::vector<int>{4, 3}));
}

// Adds dependent rows in six tables for two histories of recipient 1 and one of recipient 2.
// Recipient 2 is never deleted and shows whether a delete reaches too far.
class RiyousyaCascade : public RiyousyaStore {
protected:
    void SetUp() override
    {
        // Runs on across all histories, giving line ids 1-2, 3-4 and 5-6. After each inner loop
        // its value, 2, 4 or 6, also serves as a unique id for the month total.
        int line = 0;
        for (auto [id, h] : {std::pair{1, 1}, {1, 2}, {2, 1}}) {
            row(id, h, h == 1 ? 1 : 0);
            wdb.exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                                    "KEIYAKU_SERVICE_ID, HISTORY_NO) VALUES (%1, %2, 1, 1, 1)").arg(id).arg(h));
            for (int k = 0; k < 2; ++k) {
                ++line;
                wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO) "
                                        "VALUES (%1, %2, %3)").arg(line).arg(id).arg(h));
                // The non-benefit line is stored with no history number. What ties it to a history
                // is the line id it shares with R_SERVICE_MEISAI, so a history delete has to go by
                // those ids.
                wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID) VALUES (%1, %2)")
                             .arg(line).arg(id));
                wdb.exec(QStringLiteral("INSERT INTO R_KEIKAKU_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO) "
                                        "VALUES (%1, %2, %3)").arg(line).arg(id).arg(h));
            }
            // One cap-reached row per recipient and month: each history its own month.
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO) "
                                    "VALUES (%3, %1, %2)").arg(id).arg(h).arg(200609 + h));
            // One month total per office, kind, recipient and month: each history its own month.
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, "
                                    "SERVICE_YMONTH) VALUES (%1, %2, %3, %4)").arg(line).arg(id).arg(h).arg(200609 + h));
        }
    }
    // Rows of each table for recipient `id` (history h, or all when h < 1).
    std::vector<qlonglong> counts(int id, int h)
    {
        const QString hw = h > 0 ? QStringLiteral(" AND RIYOUSYA_HISTORY_NO = %1").arg(h) : QString();
        const QString w = QStringLiteral("RIYOUSYA_ID = %1").arg(id);
        // The register names its history column HISTORY_NO, the others RIYOUSYA_HISTORY_NO, hence
        // the separate condition. The seventh count ignores h and covers the whole recipient, so
        // it stays above zero while another history has lines.
        return {count("M_RIYOUSYA", w + (h > 0 ? QStringLiteral(" AND HISTORY_NO = %1").arg(h) : QString())),
                count("M_KEIYAKU", w + hw), count("R_SERVICE_MEISAI", w + hw), count("R_KEIKAKU_MEISAI", w + hw),
                count("R_SERVICE_OVER", w + hw), count("R_SERVICE_TOTAL", w + hw),
                count("R_SERVICE_GAI_MEISAI", w)};
    }
};

TEST_F(RiyousyaCascade, AHistoryDeleteRemovesThatHistorysRowsAndItsNonBenefitLines)
{
    DeleteRecipient(db, &tr, 1, 2);
    tr.commit();
    EXPECT_EQ(counts(1, 2), (std::vector<qlonglong>{0, 0, 0, 0, 0, 0, 2}));  // two lines of history 1 stay
    EXPECT_EQ(counts(1, 1), (std::vector<qlonglong>{1, 1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(counts(2, -1), (std::vector<qlonglong>{1, 1, 2, 2, 1, 1, 2}));
    EXPECT_EQ(used(1), 1);
}

TEST_F(RiyousyaCascade, ARecipientDeleteRemovesAllItsRowsAndNothingElse)
{
    DeleteRecipient(db, &tr, 1, -1);
    tr.commit();
    // The round brackets build seven zeros; braces would make a vector of the two values 7 and 0.
    EXPECT_EQ(counts(1, -1), (std::vector<qlonglong>(7, 0)));
    EXPECT_EQ(counts(2, -1), (std::vector<qlonglong>{1, 1, 2, 2, 1, 1, 2}));
}

TEST_F(RiyousyaCascade, AFailureMidwayRemovesNothing)
{
    wdb.exec("CREATE EXCEPTION E_TEST_REFUSE 'refused'");
    // Makes any delete from R_SERVICE_OVER fail inside the database, which stops the cascade at
    // that table. The exception has to exist before the trigger can name it.
    wdb.exec("CREATE TRIGGER R_SERVICE_OVER_BD FOR R_SERVICE_OVER BEFORE DELETE AS BEGIN EXCEPTION E_TEST_REFUSE; END");
    EXPECT_ANY_THROW(DeleteRecipient(db, &tr, 1, -1));
    tr.rollback();  // what the action's Work does when it fails
    // The last count is 4 for both histories, as it covers all of recipient 1's lines: two from
    // each history, each still there.
    EXPECT_EQ(counts(1, 1), (std::vector<qlonglong>{1, 1, 2, 2, 1, 1, 4}));
    EXPECT_EQ(counts(1, 2), (std::vector<qlonglong>{1, 1, 2, 2, 1, 1, 4}));
}

} // namespace
