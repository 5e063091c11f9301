/*
 * Checks, stores and reads the monthly upper-limit results and lays them out for the result sheet.
 * ValidateLineInput judges one line as typed, CheckSave the whole result, and SaveJougenResult
 * writes it as a head row plus numbered lines. The proposal functions share proposalTotal to
 * derive a line from a month total, or the reason why none is offered. The store functions run in
 * the caller's transaction and do not commit it. For the sheet, ReadJougenSheetInputs gathers the
 * month's results and BuildJougenSheets splits their lines over pages.
 */
#include "claims/UnitJougenKanri.h"

#include "claims/UnitJougenSouhiyou.h"
#include "UnitShare.h"
#include "UnitStrConv.h"
#include "records/UnitJissekiMonth.h"
#include "platform/db/EngineMessages.h"

#include <algorithm>
#include <climits>

namespace nb::claims {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. CheckSave tests the same codes as the range 1 to 3; a new code here needs that test
// widened.
const std::vector<TJougenSakusei>& JougenSakusei()
{
    static const std::vector<TJougenSakusei> table{
        {1, QStringLiteral("新規")}, {2, QStringLiteral("修正")}, {3, QStringLiteral("取消")}};
    return table;
}

namespace {

// What an amount box holds: a whole number (an optional minus, then digits), with its value
// when a long long holds it.
struct TAmountText {
    bool whole = false;
    // Empty while whole is true means that the number is too large for a long long; it then gets
    // the range message, not the one asking for input.
    std::optional<long long> value;
};

// Blanks around the text are dropped. "-5" gives whole with the value -5, "1,000" and a lone minus
// give not whole, and a row of twenty nines gives whole without a value.
TAmountText amountText(const QString& text)
{
    const QString t = text.trimmed();
    TAmountText a;
    if (t.isEmpty())
        return a;
    // isDigit also accepts full-width digits, hence the ASCII test; a minus is accepted only in
    // the first place.
    for (int i = 0; i < t.size(); ++i)
        if (!(t[i].isDigit() && t[i].unicode() < 128) && !(i == 0 && t[i] == QLatin1Char('-')))
            return a;
    if (t == QLatin1String("-"))
        return a;
    a.whole = true;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    if (ok)
        a.value = v;
    return a;
}

QString rangeMessage(const QString& caption)
{
    return caption + QStringLiteral("は 0 から 2,147,483,647 までの金額を入力してください。");
}

QString sumMessage()
{
    return QStringLiteral("合計が 2,147,483,647 円を超えるため登録できません。");
}

// Both ends are allowed: 0 and kJougenMaxYen pass, -1 does not.
bool fits(long long v) { return v >= 0 && v <= kJougenMaxYen; }

// The captions of a line's three amount boxes, in the line's order.
constexpr const char* kAmountCaptions[] = {"総費用額", "利用者負担額", "結果後利用者負担額"};

QString officeNoMessage()
{
    return QStringLiteral("事業所番号は１０桁で入力して下さい。");
}

} // namespace

// Gives no value both for text that is not a whole number and for a number too large; amountText
// tells the two apart. A negative number is returned as it is, so the caller has to test the
// range.
std::optional<long long> JougenAmount(const QString& text)
{
    return amountText(text).value;
}

// Collects the problems of the line instead of stopping at the first, so the caller gets them
// together. An empty list means that the line may be taken.
std::vector<TJougenProblem> ValidateLineInput(const TJougenLineInput& in, int gendoYen)
{
    std::vector<TJougenProblem> out;
    // The result file's office number is a number field: ten ASCII digits, nothing else.
    if (!IsJougenOfficeNo(in.JigyousyoNo))
        out.push_back({officeNoMessage(), TJougenField::JigyousyoNo});
    // One message per box, naming it: a box that holds no whole number, or one outside what
    // a result can hold (a negative amount, or one above kJougenMaxYen, which would be stored
    // as another value).
    struct Box {
        // Refers to the caller's text and is used only during this call.
        const QString& text;
        const char* caption;
        TJougenField field;
    };
    const Box boxes[] = {{in.Souhiyou, kAmountCaptions[0], TJougenField::Souhiyou},
                         {in.Futan, kAmountCaptions[1], TJougenField::Futan},
                         {in.KekkaFutan, kAmountCaptions[2], TJougenField::KekkaFutan}};
    long long counted[3] = {0, 0, 0};  // the amounts the cap check sees: 0 for a refused box
    for (int i = 0; i < 3; ++i) {
        const TAmountText a = amountText(boxes[i].text);
        const QString caption = QString::fromUtf8(boxes[i].caption);
        // The order matters: text that is no whole number gets its own message first, and the
        // value is read only once it is known to exist.
        if (!a.whole)
            out.push_back({caption + QStringLiteral("を入力してください。"), boxes[i].field});
        else if (!a.value || !fits(*a.value))
            out.push_back({rangeMessage(caption), boxes[i].field});
        else
            counted[i] = *a.value;
    }
    // The total cost, counted[0], is not held to the cap. With a cap of 9300, a charge of 9301 in
    // either of the other boxes is refused; one message covers both, so it names no box.
    if (counted[1] > gendoYen || counted[2] > gendoYen)
        out.push_back({QStringLiteral("利用者負担上限月額を超えての登録はできません。"), std::nullopt});
    return out;
}

// The sums may exceed what a column holds; CheckSave and SaveJougenResult each refuse that
// themselves.
TJougenSums SumLines(const std::vector<TJougenOfficeLine>& lines)
{
    TJougenSums s;
    for (const TJougenOfficeLine& l : lines) {
        s.Souhiyou += l.Souhiyou;
        s.Futan += l.Futan;
        s.KekkaFutan += l.KekkaFutan;
    }
    return s;
}

// Returns the first message that applies, or nothing when the amounts agree with the result code.
// The sum after management may not exceed the cap for any code; the switch adds the rule of the
// code.
std::optional<QString> ValidateResult(int kekka, const std::vector<TJougenOfficeLine>& lines, int gendoYen)
{
    const TJougenSums s = SumLines(lines);
    const QString notEqual = QStringLiteral("管理結果後利用者負担額と利用者負担上限月額が一致していません。");
    if (s.KekkaFutan > gendoYen)
        return QStringLiteral("管理結果後利用者負担額は利用者負担上限月額を超えて登録はできません。");
    switch (kekka) {
    case 1:
        // For code 1 the first line alone may carry a charge after management, and it must equal
        // the cap. With a cap of 9300, lines of 9300 and 0 pass; 5000 and 4300 fail at the second
        // line although they add up.
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (lines[i].KekkaFutan > 0)
                return lines[i].JigyousyoName + QStringLiteral("の管理結果後利用者負担額がエラーです。");
        if (s.KekkaFutan != gendoYen)
            return notEqual;
        break;
    case 2:
        // For code 2 the charges before management must already stay within the cap: with 9300,
        // charges of 4000 and 5000 pass, 5000 and 5000 do not.
        if (s.Futan > gendoYen)
            return QStringLiteral("利用者負担額の合算額は利用者負担上限月額を超えて登録はできません。");
        break;
    case 3:
        // Code 3 lets the lines share the cap in any split, as long as it is used up: for 9300,
        // 5000 and 4300 pass, 5000 and 4000 do not.
        if (s.KekkaFutan != gendoYen)
            return notEqual;
        break;
    // CheckSave refuses other codes before it calls this, so they have no rule of their own here.
    default:
        break;
    }
    return std::nullopt;
}

// Stops at the first problem, since the later checks rely on the earlier ones. The third member of
// a problem, where set, is the index of the line it concerns.
std::optional<TJougenProblem> CheckSave(bool lineEdited, int sakusei, const QString& kekkaText,
                                        const std::vector<TJougenOfficeLine>& lines, int gendoYen)
{
    if (lineEdited)
        return TJougenProblem{QStringLiteral("実績情報は修正されています。\n\r『追加』または『編集』ボタンをクリックしてください。"),
                              std::nullopt};
    if (sakusei < 1 || sakusei > 3)
        return TJougenProblem{QStringLiteral("作成区分が設定されていません。"), TJougenField::Sakusei};
    // A box that is empty or holds no whole number counts as 0 and is refused by the range.
    const int kekka = static_cast<int>(JougenAmount(kekkaText).value_or(0));
    if (kekka < 1 || kekka > 3)
        return TJougenProblem{QStringLiteral("上限額管理結果は１～３までの数字を入力して下さい。"), TJougenField::Kekka};
    // A line stored before the line check refused such a number comes back with the result;
    // the result file cannot carry it.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!IsJougenOfficeNo(lines[i].JigyousyoNo))
            return TJougenProblem{officeNoMessage(), std::nullopt, static_cast<int>(i)};
    // A figure below 0 stored before the boxes refused one: the box's own message.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Same order as kAmountCaptions, so that index a finds the caption.
        const long long amounts[] = {lines[i].Souhiyou, lines[i].Futan, lines[i].KekkaFutan};
        for (std::size_t a = 0; a < std::size(amounts); ++a)
            if (!fits(amounts[a]))
                return TJougenProblem{rangeMessage(QString::fromUtf8(kAmountCaptions[a])), std::nullopt, static_cast<int>(i)};
    }
    // Each line fits on its own; their sums, the head's amounts, must fit as well.
    const TJougenSums s = SumLines(lines);
    // Two lines of 1,500,000,000 pass one by one, but their sum of 3,000,000,000 does not fit the
    // head.
    if (s.Souhiyou > kJougenMaxYen || s.Futan > kJougenMaxYen || s.KekkaFutan > kJougenMaxYen)
        return TJougenProblem{sumMessage(), std::nullopt};
    // Comes last because its rules assume a code from 1 to 3 and amounts in range.
    if (auto m = ValidateResult(kekka, lines, gendoYen))
        return TJougenProblem{*m, std::nullopt};
    return std::nullopt;
}

namespace {

// The month total the proposal is taken from: the home-care total at the managing office, when
// that office is home care of support kind 1.
const TJougenMonthTotal* proposalTotal(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId)
{
    // The first total of the managing office with service 1 decides: if the office itself does not
    // qualify, the search ends without a result. An office id of 0 or less matches nothing. The
    // pointer refers into totals, so it lasts only while that vector is unchanged.
    for (const TJougenMonthTotal& t : totals) {
        if (t.JigyosyaId != managingOfficeId || managingOfficeId <= 0 || t.TotalJigyoServiceId != 1)
            continue;
        if (t.OfficeJigyoServiceId != 1 || t.OfficeSienKubunId != 1)
            return nullptr;
        return &t;
    }
    return nullptr;
}

} // namespace

// An empty text has two meanings: there is no total to propose from, or there is one with nothing
// against it. ProposeFromMonthTotal therefore looks up the total itself as well.
QString ProposalRefusal(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId)
{
    const TJougenMonthTotal* t = proposalTotal(totals, managingOfficeId);
    if (!t)
        return {};
    // The reasons for the two figures are joined, and they take precedence over the reason for the
    // month row.
    const QString figures = JougenMonthFigureRefusal(QStringLiteral("SIENHI_TOTAL_YEN"), t->SienhiTotalYen) +
                            JougenMonthFigureRefusal(QStringLiteral("HONNIN_RIYOUSYA_HUTAN"), t->HonninHutan);
    return figures.isEmpty() ? t->MonthRowLeftOut : figures;
}

QString ProposalRefusalText(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId, const QString& riyousyaName)
{
    const QString reasons = ProposalRefusal(totals, managingOfficeId);
    if (reasons.isEmpty())
        return {};
    // Not null here: reasons can be filled only when the same lookup has found a total.
    const TJougenMonthTotal* t = proposalTotal(totals, managingOfficeId);
    return JougenMonthRefusalSentence(riyousyaName, t->JigyosyaName, t->JigyosyaNo1, reasons) +
           QStringLiteral("\n\r（この事業所の行は入れていません。）");
}

std::optional<TJougenOfficeLine> ProposeFromMonthTotal(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId)
{
    const TJougenMonthTotal* t = proposalTotal(totals, managingOfficeId);
    // The dereferences below depend on this test, so JougenMonthFigureRefusal has to refuse a
    // missing figure.
    if (!t || !ProposalRefusal(totals, managingOfficeId).isEmpty())
        return std::nullopt;
    TJougenOfficeLine l;
    l.JigyousyoNo = t->JigyosyaNo1;
    l.JigyousyoName = t->JigyosyaName;
    l.Souhiyou = *t->SienhiTotalYen;
    l.Futan = *t->HonninHutan;
    // The charge after management starts out equal to the charge before it.
    l.KekkaFutan = *t->HonninHutan;
    return l;
}

// Asks about the first line that differs and leaves the decision to the user; unlike CheckSave it
// does not refuse the save. Without such a line there is no question.
std::optional<TJougenProblem> ResultTwoSaveQuestion(const QString& kekkaText, const std::vector<TJougenOfficeLine>& lines)
{
    const int kekka = static_cast<int>(JougenAmount(kekkaText).value_or(0));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TJougenOfficeLine& l = lines[i];
        if (!JougenResultTwoKekkaDiffers(kekka, l.Futan, l.KekkaFutan))
            continue;
        // Names the line by its office, or by the office number when the name is empty.
        const QString line = l.JigyousyoName.isEmpty() ? QStringLiteral("事業所番号『%1』の行").arg(l.JigyousyoNo)
                                                       : QStringLiteral("事業所『%1』の行").arg(l.JigyousyoName);
        return TJougenProblem{JougenResultTwoSentence(line, l.Futan, l.KekkaFutan) + QStringLiteral("\n\rこのまま登録しますか？"),
                              std::nullopt, static_cast<int>(i)};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- store

namespace {

// Binds the key that the queries by recipient and month share; their SQL has to use exactly these
// two parameter names.
void bindKey(nb::db::Query& q, int riyousyaId, int month)
{
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("JOUGEN_MONTH")).setInteger(month);
}

} // namespace

// When nothing is saved for the month, the result is an empty optional rather than a head of
// zeros. The field numbers follow the column order of the SELECT, so both must change together.
std::optional<TJougenHead> ReadJougenHead(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int month)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT HISTORY_NO, SAKUSEI, KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN FROM R_JOUGEN_KANRI_MONTH "
                            "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JOUGEN_MONTH = :JOUGEN_MONTH"));
    bindKey(q, riyousyaId, month);
    q.open();
    if (q.eof())
        return std::nullopt;
    TJougenHead h;
    h.RiyousyaId = riyousyaId;
    h.JougenMonth = month;
    h.HistoryNo = q.field(0).asInteger();
    h.Sakusei = q.field(1).asInteger();
    h.KanriKekka = q.field(2).asInteger();
    h.Sums.Souhiyou = q.field(3).asInteger();
    h.Sums.Futan = q.field(4).asInteger();
    h.Sums.KekkaFutan = q.field(5).asInteger();
    return h;
}

// The order by LINE_NO matters beyond display: ValidateResult treats the first line differently
// for code 1.
std::vector<TJougenOfficeLine> ReadJougenLines(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int month)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT JIGYOUSYO_NO, JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN FROM R_JOUGEN_KANRI_MEISAI "
                            "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JOUGEN_MONTH = :JOUGEN_MONTH ORDER BY LINE_NO"));
    bindKey(q, riyousyaId, month);
    std::vector<TJougenOfficeLine> out;
    for (q.open(); !q.eof(); q.next())
        out.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asInteger(), q.field(3).asInteger(),
                       q.field(4).asInteger()});
    return out;
}

// Reads the recipient's totals of the month at all offices, each with the office's own service and
// support kind, which proposalTotal tests. The left join keeps a total whose office is not in
// M_JIGYOSYA.
std::vector<TJougenMonthTotal> ReadJougenMonthTotals(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId,
                                                     int month)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT T.JIGYOSYA_ID, T.JIGYO_SERVICE_ID, J.JIGYO_SERVICE_ID, J.SIEN_KUBUN_ID, J.JIGYOSYA_NO1, J.JIGYOSYA_NAME, "
        "  T.SIENHI_TOTAL_YEN, T.HONNIN_RIYOUSYA_HUTAN, T.JOGEN_KANRI_KEKKA, T.JOGEN_KANRI_GAKU, "
        "  T.RIYOUSYA_HUTAN_DEFAULT, T.RIYOUSYA_JOUGEN_GAKU "
        "FROM R_SERVICE_TOTAL T LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = T.JIGYOSYA_ID "
        "WHERE T.RIYOUSYA_ID = :RIYOUSYA_ID AND T.SERVICE_YMONTH = :JOUGEN_MONTH "
        "ORDER BY T.JIGYOSYA_ID, T.JIGYO_SERVICE_ID"));
    bindKey(q, riyousyaId, month);
    std::vector<TJougenMonthTotal> out;
    for (q.open(); !q.eof(); q.next()) {
        TJougenMonthTotal t;
        t.JigyosyaId = q.field(0).asInteger();
        t.TotalJigyoServiceId = q.field(1).asInteger();
        t.OfficeJigyoServiceId = q.field(2).asInteger();
        t.OfficeSienKubunId = q.field(3).asInteger();
        t.JigyosyaNo1 = q.field(4).asString();
        t.JigyosyaName = q.field(5).asString();
        // NULL stays an empty optional, so a missing figure can be told from a stored 0.
        if (!q.field(6).isNull()) t.SienhiTotalYen = q.field(6).asInt64();
        if (!q.field(7).isNull()) t.HonninHutan = q.field(7).asInt64();
        // The row as the claim judges it: the proposal takes no charge the claim leaves out.
        if (t.SienhiTotalYen && t.HonninHutan) {
            // Passes NULL on as an empty optional instead of a number.
            const auto figure = [&](int i) {
                return q.field(i).isNull() ? std::optional<int>() : std::optional<int>(q.field(i).asInteger());
            };
            nb::records::TStoredMonthRow row;
            row.Kind = t.TotalJigyoServiceId;
            // NULL becomes -1, which keeps it apart from a stored 0.
            row.JogenKanriKekka = q.field(8).isNull() ? -1 : q.field(8).asInteger();
            row.JogenKanriGaku = figure(9);
            row.RiyousyaHutanDefault = figure(10);
            row.RiyousyaJougenGaku = figure(11);
            row.HonninRiyousyaHutan = q.field(7).asInteger();
            row.SienhiTotalYen = figure(6);
            // Set only when both figures are present; otherwise the text stays empty and
            // ProposalRefusal goes by the figures themselves.
            t.MonthRowLeftOut = nb::records::MonthRowLeaveOutReason(row);
        }
        out.push_back(t);
    }
    return out;
}

// Used when another PC got its save in first. It asks the user to select the recipient again, so
// that the stored result is seen before it is overwritten.
QString JougenSaveClashMessage()
{
    return QStringLiteral("他のパソコンで同じ利用者・同じ月の上限管理結果が先に保存されたため、保存できませんでした。"
                          "利用者を選択し直して保存された内容を確かめてから、もう一度登録してください。");
}

namespace {

// An amount as its INTEGER column holds it; one the column cannot hold is refused, never
// narrowed into another value.
int storedAmount(long long v, const QString& refusal)
{
    // Tests the range of the column, so a negative amount passes here; CheckSave is what refuses
    // it.
    if (v < INT_MIN || v > INT_MAX)
        throw nb::db::DbError(refusal);
    return static_cast<int>(v);
}

} // namespace

// Replaces the month's result as a whole: checks, head, removal of the old lines, new lines. An
// exception can come after the head has been written, so the caller has to roll the transaction
// back.
void SaveJougenResult(nb::db::Connection& db, nb::db::Transaction& tr, const TJougenHead& head,
                      const std::vector<TJougenOfficeLine>& lines)
{
    const TJougenSums s = SumLines(lines);
    const QString lineRefusal = QStringLiteral("金額が 2,147,483,647 円を超える行があるため登録できません。");
    // Called for the exception alone, before the first statement, so an amount that does not fit
    // is refused with nothing written yet.
    for (const TJougenOfficeLine& l : lines)
        for (long long v : {l.Souhiyou, l.Futan, l.KekkaFutan})
            storedAmount(v, lineRefusal);
    const int souhiyou = storedAmount(s.Souhiyou, sumMessage());
    const int futan = storedAmount(s.Futan, sumMessage());
    const int kekkaFutan = storedAmount(s.KekkaFutan, sumMessage());
    // The head first, in one statement that updates the month's head or inserts it: the
    // month's one head (its unique key) admits a single first save, and a second PC saving
    // the same month at once fails here, before any line is written.
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("UPDATE OR INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                            "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (:RIYOUSYA_ID, :HISTORY_NO, "
                            ":JOUGEN_MONTH, :SAKUSEI, :KANRI_KEKKA, :SOUHIYOU, :FUTAN, :KEKKA_FUTAN) "
                            "MATCHING (RIYOUSYA_ID, JOUGEN_MONTH)"));
    bindKey(q, head.RiyousyaId, head.JougenMonth);
    q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(head.HistoryNo);
    q.paramByName(QStringLiteral("SAKUSEI")).setInteger(head.Sakusei);
    q.paramByName(QStringLiteral("KANRI_KEKKA")).setInteger(head.KanriKekka);
    q.paramByName(QStringLiteral("SOUHIYOU")).setInteger(souhiyou);
    q.paramByName(QStringLiteral("FUTAN")).setInteger(futan);
    q.paramByName(QStringLiteral("KEKKA_FUTAN")).setInteger(kekkaFutan);
    try {
        q.execute();
    } catch (const nb::db::DbError& e) {
        // Either form of the clash gets the message for the user: a lock held by another
        // transaction, or the unique key named in the error text. If that key is renamed, this
        // test must follow. Other errors go on unchanged.
        if (nb::db::IsLockClash(e) || e.message().contains(QLatin1String("UQ_R_JOUGEN_KANRI_MONTH"), Qt::CaseInsensitive))
            throw nb::db::DbError(JougenSaveClashMessage());
        throw;
    }

    nb::db::Query del(db, &tr);
    // The old lines go first, so a line the user removed does not survive and the new line numbers
    // cannot meet old ones.
    del.setSql(QStringLiteral("DELETE FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JOUGEN_MONTH = :JOUGEN_MONTH"));
    bindKey(del, head.RiyousyaId, head.JougenMonth);
    del.execute();

    nb::db::Query ins(db, &tr);
    ins.setSql(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                              "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (:RIYOUSYA_ID, :JOUGEN_MONTH, :LINE_NO, "
                              ":JIGYOUSYO_NO, :JIGYOUSYO_NAME, :SOUHIYOU, :FUTAN, :KEKKA_FUTAN)"));
    int no = 0;
    // The same query runs once per line with all its parameters set anew. Numbers run from 1 in
    // list order, which ReadJougenLines restores.
    for (const TJougenOfficeLine& l : lines) {
        bindKey(ins, head.RiyousyaId, head.JougenMonth);
        ins.paramByName(QStringLiteral("LINE_NO")).setInteger(++no);
        ins.paramByName(QStringLiteral("JIGYOUSYO_NO")).setString(l.JigyousyoNo);
        ins.paramByName(QStringLiteral("JIGYOUSYO_NAME")).setString(l.JigyousyoName);
        ins.paramByName(QStringLiteral("SOUHIYOU")).setInteger(storedAmount(l.Souhiyou, lineRefusal));
        ins.paramByName(QStringLiteral("FUTAN")).setInteger(storedAmount(l.Futan, lineRefusal));
        ins.paramByName(QStringLiteral("KEKKA_FUTAN")).setInteger(storedAmount(l.KekkaFutan, lineRefusal));
        ins.execute();
    }
}

void DeleteJougenResult(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int month)
{
    // A table name cannot be a bound parameter, so it is put into the text from this fixed list.
    // For a month without a result both deletes simply remove nothing.
    for (const char* table : {"R_JOUGEN_KANRI_MONTH", "R_JOUGEN_KANRI_MEISAI"}) {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral("DELETE FROM %1 WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JOUGEN_MONTH = :JOUGEN_MONTH")
                     .arg(QLatin1String(table)));
        bindKey(q, riyousyaId, month);
        q.execute();
    }
}

// Lists the recipients whose managing office qualifies and whose period touches the month, in kana
// order. The conditions on J drop recipients without an office row despite the left join, because
// a comparison with NULL is not true. The last field is the SAKUSEI of the saved result, or 0 when
// there is none.
std::vector<TJougenRecipientRow> ReadJougenRecipients(nb::db::Connection& db, nb::db::Transaction& tr, int month)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT R.RIYOUSYA_ID, R.HISTORY_NO, R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, "
        "  (SELECT FIRST 1 H.SAKUSEI FROM R_JOUGEN_KANRI_MONTH H WHERE H.RIYOUSYA_ID = R.RIYOUSYA_ID "
        "     AND H.JOUGEN_MONTH = :M1) "
        "FROM M_RIYOUSYA R LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = R.RIYOUSYA_FUTAN_JIGYOUSYO "
        "WHERE J.NOT_USE = 0 AND J.TAJIGYOUSYO = 0 AND R.RIYOUSYA_FUTAN_JIGYOUSYO > 0 "
        "  AND R.RIYOUSYA_FUTAN_START_DATE < :BEFORE AND R.RIYOUSYA_FUTAN_END_DATE >= :FROM "
        "ORDER BY R.KANA, R.RIYOUSYA_NAME"));
    // The period covers the month when its start (YYYYMMDD) lies before the month's end and
    // its end on or after the month's start; compared as whole dates, since dialect 1 would
    // divide YYYYMMDD / 100 into a fraction.
    q.paramByName(QStringLiteral("M1")).setInteger(month);
    // For 202405 the bounds are 20240600 and 20240500, so a period starting on 20240531 or ending
    // on 20240501 is included. December needs no special case: 202412 gives 20241300, above every
    // day of that month and below 20250101.
    q.paramByName(QStringLiteral("BEFORE")).setInteger((month + 1) * 100);
    q.paramByName(QStringLiteral("FROM")).setInteger(month * 100);
    std::vector<TJougenRecipientRow> out;
    for (q.open(); !q.eof(); q.next())
        out.push_back({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asString(), q.field(3).asString(),
                       q.field(4).isNull() ? 0 : q.field(4).asInteger()});
    return out;
}

// Reads one history row of the recipient, since the cap and the managing office are stored per
// history row. The office name comes through a left join, so a missing office does not hide the
// recipient.
std::optional<TJougenRecipient> ReadJougenRecipient(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId,
                                                    int historyNo)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, R.JIDOU_NAME, R.HONNIN_GENDO_YEN, J.JIGYOSYA_NAME, "
                            "  R.RIYOUSYA_FUTAN_JIGYOUSYO "
                            "FROM M_RIYOUSYA R LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = R.RIYOUSYA_FUTAN_JIGYOUSYO "
                            "WHERE R.RIYOUSYA_ID = :ID AND R.HISTORY_NO = :HISTORY"));
    q.paramByName(QStringLiteral("ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("HISTORY")).setInteger(historyNo);
    q.open();
    if (q.eof())
        return std::nullopt;
    TJougenRecipient r;
    r.JyukyusyaNo = q.field(0).asString();
    r.RiyousyaName = q.field(1).asString();
    r.JidouName = q.field(2).asString();
    r.GendoYen = q.field(3).asInteger();
    r.JigyosyaName = q.field(4).asString();
    r.ManagingOfficeId = q.field(5).asInteger();
    return r;
}

// Pairs of office number and name, sorted by name. An office without a number is not filtered out.
std::vector<std::pair<QString, QString>> ReadJougenOffices(nb::db::Connection& db, nb::db::Transaction& tr)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT JIGYOSYA_NO1, JIGYOSYA_NAME FROM M_JIGYOSYA WHERE NOT_USE = 0 ORDER BY JIGYOSYA_NAME"));
    std::vector<std::pair<QString, QString>> out;
    for (q.open(); !q.eof(); q.next())
        out.emplace_back(q.field(0).asString(), q.field(1).asString());
    return out;
}

// Joins the recipient by the HISTORY_NO stored in the head, so a result shows the master row it
// was saved with. The left joins keep a result whose recipient or office row is missing;
// JougenAnomalyMessage counts the rows without an office number.
std::vector<TJougenResultListRow> ReadJougenResultList(nb::db::Connection& db, nb::db::Transaction& tr, int month)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, S.SICHOSON_NAME, J.JIGYOSYA_NO1, H.SAKUSEI, H.KANRI_KEKKA, "
        "  H.SOUHIYOU, H.FUTAN, H.KEKKA_FUTAN "
        "FROM R_JOUGEN_KANRI_MONTH H "
        "LEFT JOIN M_RIYOUSYA R ON R.RIYOUSYA_ID = H.RIYOUSYA_ID AND R.HISTORY_NO = H.HISTORY_NO "
        "LEFT JOIN M_SICHOSON S ON S.SICHOSON_ID = R.SIKYU_SICHOSON_ID "
        "LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = R.RIYOUSYA_FUTAN_JIGYOUSYO "
        "WHERE H.JOUGEN_MONTH = :M ORDER BY R.KANA"));
    q.paramByName(QStringLiteral("M")).setInteger(month);
    std::vector<TJougenResultListRow> out;
    for (q.open(); !q.eof(); q.next()) {
        TJougenResultListRow r;
        r.JyukyusyaNo = q.field(0).asString();
        r.RiyousyaName = q.field(1).asString();
        r.SichosonName = q.field(2).asString();
        r.JigyosyaNo1 = q.field(3).asString();
        r.Sakusei = q.field(4).asInteger();
        r.KanriKekka = q.field(5).asInteger();
        r.Souhiyou = q.field(6).asInteger();
        r.Futan = q.field(7).asInteger();
        r.KekkaFutan = q.field(8).asInteger();
        out.push_back(r);
    }
    return out;
}

QString JougenAnomalyMessage(const std::vector<TJougenResultListRow>& rows)
{
    int count = 0;
    // Each true comparison adds 1. A number made up of blanks counts as missing.
    for (const TJougenResultListRow& r : rows)
        count += r.JigyosyaNo1.trimmed().isEmpty();
    // An empty text tells the caller that there is nothing to warn about.
    if (count == 0)
        return {};
    return QStringLiteral("上限管理事業所の異常が") + StrConv(QString::number(count), 4) +
           QStringLiteral("名存在します。確認してください。");
}

// ---------------------------------------------------------------- result sheet

namespace {

// A text over `count` cells, right-aligned when asked; one that does not fit goes whole.
TJougenCells textCells(const QString& text, int count, bool rightAligned)
{
    TJougenCells c;
    // A text that is too long is not cut, since a cut amount would read as a different one: the
    // cells stay blank and the full text goes into whole. In 6 right-aligned cells 9300 becomes
    // two blanks and four digits, while 1234567 is kept whole.
    if (text.size() > count) {
        c.cells = SpreadTextToItems(QString(), count);
        c.whole = text;
        return c;
    }
    const QString t = rightAligned ? QString(count - text.size(), QLatin1Char(' ')) + text : text;
    c.cells = SpreadTextToItems(t, count);
    return c;
}

} // namespace

// A minus sign takes a cell of its own, so six cells reach down to -99999.
TJougenCells JougenAmountCells(long long amount, int cellCount)
{
    return textCells(QString::number(amount), cellCount, true);
}

// Turns each result into one or more pages, filling the columns of a page in line order. Totals,
// item numbers and the position in the lines carry over from page to page and start anew with the
// next result.
TJougenSheets BuildJougenSheets(const std::vector<TJougenSheetInput>& heads)
{
    TJougenSheets out;
    for (std::size_t h = 0; h < heads.size(); ++h) {
        const TJougenSheetInput& in = heads[h];
        // The cap is the same on all pages of a result, so its cells are made once; an overflow
        // here already flags the result.
        const TJougenCells gendo = textCells(in.GendoYen, 5, true);
        bool overflow = gendo.overflow();
        TJougenSums running;
        std::size_t next = 0;
        int itemNo = 1;
        // The test comes at the end, so a result without lines still gets one page with empty
        // columns.
        do {
            TJougenSheetPage p;
            p.Input = static_cast<int>(h);
            p.SichosonCells = textCells(in.SichosonNo, 6, false).cells;
            p.JyukyusyaCells = textCells(in.JyukyusyaNo, 10, false).cells;
            p.JigyosyaCells = textCells(in.JigyosyaNo1, 10, false).cells;
            p.GendoCells = gendo.cells;
            p.GendoWhole = gendo.whole;
            p.RiyousyaName = in.RiyousyaName;
            p.JidouName = in.JidouName;
            p.JigyosyaName = in.JigyosyaName;
            p.Kekka = in.KanriKekka > 0 ? QString::number(in.KanriKekka) : QString();
            for (auto& col : p.Columns) {
                // Set before the test below, so that unused columns have their six blank cells
                // too.
                col.Souhiyou = col.Futan = col.KekkaFutan = textCells(QString(), 6, true);
                if (next >= in.Lines.size())
                    continue;
                const TJougenOfficeLine& l = in.Lines[next++];
                col.empty = false;
                col.ItemNo = itemNo++;
                col.JigyousyoNo = l.JigyousyoNo;
                col.JigyousyoName = l.JigyousyoName;
                col.Souhiyou = JougenAmountCells(l.Souhiyou, 6);
                col.Futan = JougenAmountCells(l.Futan, 6);
                col.KekkaFutan = JougenAmountCells(l.KekkaFutan, 6);
                overflow = overflow || col.Souhiyou.overflow() || col.Futan.overflow() || col.KekkaFutan.overflow();
                running.Souhiyou += l.Souhiyou;
                running.Futan += l.Futan;
                running.KekkaFutan += l.KekkaFutan;
            }
            // These are running totals: the second page shows the sum of the lines on both pages,
            // and the last page that of the whole result.
            p.TotalSouhiyou = JougenAmountCells(running.Souhiyou, 6);
            p.TotalFutan = JougenAmountCells(running.Futan, 6);
            p.TotalKekkaFutan = JougenAmountCells(running.KekkaFutan, 6);
            overflow = overflow || p.TotalSouhiyou.overflow() || p.TotalFutan.overflow() || p.TotalKekkaFutan.overflow();
            out.Pages.push_back(std::move(p));
        } while (next < in.Lines.size());
        // Tested after the last page, so a result with several overflowing amounts is named once.
        if (overflow)
            out.Overflows << (in.RiyousyaName.isEmpty() ? in.JyukyusyaNo : in.RiyousyaName);
    }
    return out;
}

// Works in two steps: the heads of the month are collected with their recipient ids, then the
// lines of each head are read by that id. The order of the heads is kept.
std::vector<TJougenSheetInput> ReadJougenSheetInputs(nb::db::Connection& db, nb::db::Transaction& tr, int month)
{
    nb::db::Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT H.RIYOUSYA_ID, R.SIKYU_SICHOSON_ID, R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, R.JIDOU_NAME, R.HONNIN_GENDO_YEN, "
        "  J.JIGYOSYA_NO1, J.JIGYOSYA_NAME, H.KANRI_KEKKA, R.RIYOUSYA_ID "
        "FROM R_JOUGEN_KANRI_MONTH H "
        "LEFT JOIN M_RIYOUSYA R ON R.RIYOUSYA_ID = H.RIYOUSYA_ID AND R.HISTORY_NO = H.HISTORY_NO "
        "LEFT JOIN M_JIGYOSYA J ON J.JIGYOSYA_ID = R.RIYOUSYA_FUTAN_JIGYOUSYO "
        "WHERE H.JOUGEN_MONTH = :M ORDER BY R.KANA"));
    q.paramByName(QStringLiteral("M")).setInteger(month);
    std::vector<std::pair<int, TJougenSheetInput>> heads;
    for (q.open(); !q.eof(); q.next()) {
        TJougenSheetInput in;
        // Column 9 is the joined recipient's own id. NULL means that the join found no row, and
        // the municipality number and the cap are then left blank instead of showing 0.
        const bool hasRecipient = !q.field(9).isNull();
        in.SichosonNo = hasRecipient && !q.field(1).isNull() ? QString::number(q.field(1).asInteger()) : QString();
        in.JyukyusyaNo = q.field(2).asString();
        in.RiyousyaName = q.field(3).asString();
        in.JidouName = q.field(4).asString();
        in.GendoYen = hasRecipient && !q.field(5).isNull() ? QString::number(q.field(5).asInteger()) : QString();
        in.JigyosyaNo1 = q.field(6).asString();
        in.JigyosyaName = q.field(7).asString();
        in.KanriKekka = q.field(8).asInteger();
        heads.emplace_back(q.field(0).asInteger(), std::move(in));
    }
    // The heads are complete in memory, so this query is closed before ReadJougenLines opens its
    // own in the same transaction.
    q.close();
    std::vector<TJougenSheetInput> out;
    out.reserve(heads.size());
    for (auto& [id, in] : heads) {
        in.Lines = ReadJougenLines(db, tr, id, month);
        out.push_back(std::move(in));
    }
    return out;
}

} // namespace nb::claims
