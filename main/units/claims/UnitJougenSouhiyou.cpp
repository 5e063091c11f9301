/*
 * Compares stored upper-limit results with the month totals of the own offices and words the
 * differences as Japanese questions. ReadJougenOwnLines does the database work: it loads offices,
 * then month totals, then result lines, and joins them in memory. The later functions work on
 * plain values: the two run filters narrow its lines to one office and the checked recipients,
 * gapTexts words them for both the run question and the entry's offer, and TakeJougenMonthFigures
 * applies an accepted offer. A refused month travels along as a line with reasons, so it gets a
 * sentence but no figure.
 */
#include "claims/UnitJougenSouhiyou.h"

#include "claims/UnitMeisaiRecords.h"
#include "records/UnitJissekiMonth.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

namespace nb::claims {

// The queries run in the caller's `tr`, which is neither committed nor rolled back here. A result
// line whose office has no month total is still returned: MonthSouhiyou stays 0 and the optional
// figures stay empty, so a stored cost of 5,000 differs from 0.
std::vector<TJougenOwnLine> ReadJougenOwnLines(nb::db::Connection& db, nb::db::Transaction& tr, int month,
                                               int riyousyaId) {
    // The own offices by their number as stored: the lines are matched here rather than by
    // the engine's comparison, which ignores trailing blanks.
    struct TOffice {
        int Id = 0;
        QString Name;
        bool Mobility = false;
    };
    // A multimap, because two own offices may carry the same number. Equal keys keep their
    // insertion order, so such offices come out by JIGYOSYA_ID.
    std::multimap<QString, TOffice> offices;
    {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral("SELECT JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID FROM M_JIGYOSYA "
                                "WHERE TAJIGYOUSYO = 0 AND JIGYOSYA_NO1 IS NOT NULL ORDER BY JIGYOSYA_ID"));
        for (q.open(); !q.eof(); q.next())
            offices.emplace(q.field(1).asString(), TOffice{q.field(0).asInteger(), q.field(2).asString(), q.field(3).asInteger() == 2});
        q.close();
    }
    // Without an own office no result line can match, so the other two queries are skipped.
    if (offices.empty()) return {};

    // The month totals of the recipients with a result this month, per recipient and office,
    // in the order the claim takes them.
    struct TOfficeMonth {
        long long Souhiyou = 0;
        long long Futan = 0;
        bool FutanKnown = true;  // every total holds both co-payment figures
        // True until the first row of the pair is read; it keeps later totals from setting
        // KekkaFutan.
        bool First = true;
        std::optional<long long> KekkaFutan;  // the first total's, when it holds a result 1-3
        // The claim's reasons for refusing the month's total cost, and (for an office that is
        // not mobility support) its co-payment and its amount after management.
        QStringList SouhiyouRefusals, OtherRefusals;
        // JYUKYUSYA_NO first, GAISYUTU_JYUKYUSYA_NO second; JougenClaimRunGaps picks by this
        // position.
        std::vector<std::pair<QString, QString>> Numbers;
    };
    // Keeps each reason once: two totals with an empty cost give one sentence. An empty text means
    // the figure may be taken and adds nothing.
    const auto add = [](QStringList& list, const QString& reason) {
        if (!reason.isEmpty() && !list.contains(reason)) list << reason;
    };
    // Keeps NULL apart from 0, since a NULL figure is refused while 0 is a figure like another.
    const auto value = [](const nb::db::Field& f) {
        return f.isNull() ? std::optional<long long>() : std::optional<long long>(f.asInt64());
    };
    // Keyed by recipient and office, the pair the result lines are looked up with below.
    std::map<std::pair<int, int>, TOfficeMonth> months;
    {
        nb::db::Query q(db, &tr);
        // The outer join keeps a total whose recipient history row is not found, so its cost still
        // counts. The ORDER BY decides which total is the first one for KekkaFutan.
        q.setSql(QStringLiteral(
            "SELECT T.RIYOUSYA_ID, T.JIGYOSYA_ID, T.SIENHI_TOTAL_YEN, T.JISSEKI_USED_SU, R.JYUKYUSYA_NO, "
            "R.GAISYUTU_JYUKYUSYA_NO, T.RIYOUSYA_HUTAN_DEFAULT, T.RIYOUSYA_JOUGEN_GAKU, T.JOGEN_KANRI_KEKKA, "
            "T.JOGEN_KANRI_GAKU, T.HONNIN_RIYOUSYA_HUTAN, T.JIGYO_SERVICE_ID "
            "FROM R_SERVICE_TOTAL T "
            "LEFT OUTER JOIN M_RIYOUSYA R ON (R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO) "
            "WHERE T.SERVICE_YMONTH = :M AND (:ID = 0 OR T.RIYOUSYA_ID = :ID2) "
            "AND T.RIYOUSYA_ID IN (SELECT K.RIYOUSYA_ID FROM R_JOUGEN_KANRI_MONTH K WHERE K.JOUGEN_MONTH = :M2) "
            "ORDER BY T.R_SERVICE_TOTAL_ID"));
        // Month and recipient each stand in the statement under two parameter names, and both
        // names need the value. A recipient of 0 switches that filter off.
        q.paramByName(QStringLiteral("M")).setInteger(month);
        q.paramByName(QStringLiteral("M2")).setInteger(month);
        q.paramByName(QStringLiteral("ID")).setInteger(riyousyaId);
        q.paramByName(QStringLiteral("ID2")).setInteger(riyousyaId);
        for (q.open(); !q.eof(); q.next()) {
            TOfficeMonth& m = months[{q.field(0).asInteger(), q.field(1).asInteger()}];
            const std::optional<long long> souhiyou = value(q.field(2));
            const std::optional<long long> hutanDefault = value(q.field(6)), jougenGaku = value(q.field(7));
            // An empty cost adds 0 here, but its reason refuses the month, so the incomplete sum
            // is not held against the line.
            m.Souhiyou += souhiyou.value_or(0);
            add(m.SouhiyouRefusals, JougenMonthFigureRefusal(QStringLiteral("SIENHI_TOTAL_YEN"), souhiyou));
            add(m.OtherRefusals, JougenMonthFigureRefusal(QStringLiteral("RIYOUSYA_HUTAN_DEFAULT"), hutanDefault));
            add(m.OtherRefusals, JougenMonthFigureRefusal(QStringLiteral("RIYOUSYA_JOUGEN_GAKU"), jougenGaku));
            // The smaller figure counts for each total: 9,300 against a cap of 4,600 adds 4,600.
            // One total lacking either figure makes the whole sum unknown, and MonthFutan then
            // stays empty.
            if (!hutanDefault || !jougenGaku)
                m.FutanKnown = false;
            else
                m.Futan += std::min(*hutanDefault, *jougenGaku);
            const int kekka = q.field(8).isNull() ? 0 : q.field(8).asInteger();
            const std::optional<long long> kanriGaku = value(q.field(9));
            // The amount after management as the month-row rule judges a stored row (which
            // judges it only against a cost and co-payment that are figures to take).
            if (kekka >= 1 && kekka <= 3) {
                // Only the fields the month-row rule is to judge are filled. JogenKanriGaku is
                // left untouched when the column is NULL, so the rule does not see an empty amount
                // as a stored 0.
                nb::records::TStoredMonthRow row;
                row.Kind = q.field(11).asInteger();
                row.JogenKanriKekka = kekka;
                if (kanriGaku) row.JogenKanriGaku = static_cast<int>(*kanriGaku);
                const auto figure = [](const std::optional<long long>& v) {
                    return v ? std::optional<int>(static_cast<int>(*v)) : std::optional<int>();
                };
                row.RiyousyaHutanDefault = figure(hutanDefault);
                row.RiyousyaJougenGaku = figure(jougenGaku);
                row.HonninRiyousyaHutan = q.field(10).isNull() ? 0 : q.field(10).asInteger();
                row.SienhiTotalYen = figure(souhiyou);
                // An amount below 0 is tested first and its text takes the place of the rule's, so
                // a total adds at most one reason about its management result. An empty amount is
                // left to the rule.
                const QString negative = kanriGaku ? JougenMonthFigureRefusal(QStringLiteral("JOGEN_KANRI_GAKU"), kanriGaku)
                                                   : QString();
                add(m.OtherRefusals, negative.isEmpty() ? nb::records::MonthRowLeaveOutReason(row) : negative);
            }
            // Only the first total decides: if its result is outside 1 to 3, KekkaFutan stays
            // empty even when a later total holds one. An empty amount is stored as 0 here.
            if (m.First) {
                m.First = false;
                if (kekka >= 1 && kekka <= 3) m.KekkaFutan = kanriGaku.value_or(0);
            }
            // Only totals with JISSEKI_USED_SU above 0 give numbers. A recipient whose totals
            // point to different history rows can have several pairs, each held once.
            if (q.field(3).asInteger() > 0) {
                std::pair<QString, QString> numbers{q.field(4).asString(), q.field(5).asString()};
                if (std::find(m.Numbers.begin(), m.Numbers.end(), numbers) == m.Numbers.end())
                    m.Numbers.push_back(std::move(numbers));
            }
        }
        q.close();
    }

    std::vector<TJougenOwnLine> out;
    nb::db::Query q(db, &tr);
    // The inner join drops results without lines, while the outer join keeps a result whose
    // recipient row is not found.
    q.setSql(QStringLiteral(
        "SELECT K.RIYOUSYA_ID, R.RIYOUSYA_NAME, R.JYUKYUSYA_NO, R.RIYOUSYA_FUTAN_JIGYOUSYO, L.LINE_NO, "
        "L.JIGYOUSYO_NO, L.SOUHIYOU, L.FUTAN, L.KEKKA_FUTAN, K.KANRI_KEKKA "
        "FROM R_JOUGEN_KANRI_MONTH K "
        "INNER JOIN R_JOUGEN_KANRI_MEISAI L ON (L.RIYOUSYA_ID = K.RIYOUSYA_ID AND L.JOUGEN_MONTH = K.JOUGEN_MONTH) "
        "LEFT OUTER JOIN M_RIYOUSYA R ON (R.RIYOUSYA_ID = K.RIYOUSYA_ID AND R.HISTORY_NO = K.HISTORY_NO) "
        "WHERE K.JOUGEN_MONTH = :M AND (:ID = 0 OR K.RIYOUSYA_ID = :ID2) "
        "ORDER BY R.KANA, K.RIYOUSYA_ID, L.LINE_NO"));
    q.paramByName(QStringLiteral("M")).setInteger(month);
    q.paramByName(QStringLiteral("ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("ID2")).setInteger(riyousyaId);
    for (q.open(); !q.eof(); q.next()) {
        const QString number = q.field(5).asString();
        // A number of no own office gives an empty range, and the line is dropped. A shared number
        // gives several lines with the same LineNo, each with its own office's month.
        const auto [first, last] = offices.equal_range(number);
        for (auto it = first; it != last; ++it) {
            TJougenOwnLine l;
            l.RiyousyaId = q.field(0).asInteger();
            l.RiyousyaName = q.field(1).asString();
            l.JyukyusyaNo = q.field(2).asString();
            l.ManagingOfficeId = q.field(3).asInteger();
            l.LineNo = q.field(4).asInteger();
            l.JigyousyoNo = number;
            l.Souhiyou = q.field(6).asInt64();
            l.Futan = q.field(7).asInt64();
            l.KekkaFutan = q.field(8).asInt64();
            l.JigyosyaId = it->second.Id;
            l.JigyosyaName = it->second.Name;
            if (const auto m = months.find({l.RiyousyaId, l.JigyosyaId}); m != months.end()) {
                l.MonthSouhiyou = m->second.Souhiyou;
                l.MonthRefusals = m->second.SouhiyouRefusals;
                // For a mobility office both optional figures stay empty, so futanDiffers and
                // kekkaFutanDiffers are false, and only reasons about the total cost can refuse
                // its month.
                if (!it->second.Mobility) {
                    if (m->second.FutanKnown) l.MonthFutan = m->second.Futan;
                    // Under result 2 nothing is adjusted: the amount after management is the
                    // month's co-payment, whatever the month's first total holds.
                    l.MonthKekkaFutan = q.field(9).asInteger() == 2 ? l.MonthFutan : m->second.KekkaFutan;
                    // The cost reasons come first, then those not yet listed, which fixes their
                    // order in the sentence.
                    for (const QString& r : m->second.OtherRefusals)
                        if (!l.MonthRefusals.contains(r)) l.MonthRefusals << r;
                }
                l.ClaimNumbers = m->second.Numbers;
            }
            out.push_back(std::move(l));
        }
    }
    q.close();
    return out;
}

// The rows are copied into `lines` before the commit, so the caller holds plain values. An
// exception from the read skips the commit and reaches the caller.
std::vector<TJougenOwnLine> ReadJougenOwnLines(nb::db::Connection& db, int month, int riyousyaId) {
    nb::db::Transaction tr(db);
    tr.start();
    std::vector<TJougenOwnLine> lines = ReadJougenOwnLines(db, tr, month, riyousyaId);
    tr.commit();
    return lines;
}

// Selects by the managing office, whichever own office the line belongs to. The test for an id
// above 0 matters because ManagingOfficeId is 0 by default and would otherwise match an unset
// office.
std::vector<TJougenOwnLine> JougenResultRunGaps(const std::vector<TJougenOwnLine>& lines, int officeId,
                                                const QStringList& checked) {
    std::vector<TJougenOwnLine> out;
    for (const TJougenOwnLine& l : lines)
        if (l.differs() && officeId > 0 && l.ManagingOfficeId == officeId && checked.contains(l.JyukyusyaNo))
            out.push_back(l);
    return out;
}

// Selects by the line's own office, unlike JougenResultRunGaps, which goes by the managing one.
std::vector<TJougenOwnLine> JougenClaimRunGaps(const std::vector<TJougenOwnLine>& lines, int officeId,
                                               const QStringList& checked, bool byMobilityNumber) {
    std::vector<TJougenOwnLine> out;
    for (const TJougenOwnLine& l : lines) {
        if (!l.differs() || officeId <= 0 || l.JigyosyaId != officeId) continue;
        // One checked number is enough. A line without ClaimNumbers, as when no total had days
        // used, is not claimed and drops out.
        const bool claimed = std::any_of(l.ClaimNumbers.begin(), l.ClaimNumbers.end(), [&](const auto& n) {
            return checked.contains(byMobilityNumber ? n.second : n.first);
        });
        if (claimed) out.push_back(l);
    }
    return out;
}

// NULL and negative values give a reason; 0 and above give an empty text, which callers read as
// accepted.
QString JougenMonthFigureRefusal(const QString& column, const std::optional<long long>& value) {
    // The amount after management is named as the month-row rule names it.
    const bool kanriGaku = column == QLatin1String("JOGEN_KANRI_GAKU");
    if (!value) return kanriGaku ? nb::records::JogenKanriGakuEmptyText() : EmptyColumnsReason({column});
    if (*value < 0)
        return kanriGaku ? nb::records::JogenKanriGakuBelowZeroText()
                         : QStringLiteral("%1が 0 円未満です。").arg(ClaimItemName(column));
    return {};
}

namespace {

// The English locale fixes the comma grouping whatever the system's settings: 12345 becomes
// "12,345 円".
QString yenText(long long v) { return QLocale(QLocale::English).toString(static_cast<qlonglong>(v)) + QStringLiteral(" 円"); }

// The office as the clerk knows it: its name, or its number when it has none.
QString officeText(const QString& officeName, const QString& officeNo) {
    // Trimmed before the test, so a name made only of blanks falls back to the number.
    const QString name = officeName.trimmed();
    return name.isEmpty() ? QStringLiteral("事業所番号『%1』").arg(officeNo) : QStringLiteral("事業所『%1』").arg(name);
}
QString officeText(const TJougenOwnLine& l) { return officeText(l.JigyosyaName, l.JigyousyoNo); }

// One sentence for each figure of the line that differs from the month, with what differs,
// and one for each line beside a refused month.
struct TGapTexts {
    QStringList Sentences;
    QStringList Figures;  // the names of the figures that differ, in their order
};

// `lead` supplies the start of each figure sentence, the part in which the callers differ.
// Sentences follow the order of `gaps`, and within a line the order of the table.
TGapTexts gapTexts(const std::vector<TJougenOwnLine>& gaps, const std::function<QString(const TJougenOwnLine&)>& lead) {
    struct TFigure {
        const char* Name;
        bool (*Differs)(const TJougenOwnLine&);
        long long (*Stored)(const TJougenOwnLine&);
        long long (*Month)(const TJougenOwnLine&);
    };
    // Month is called only after Differs returned true, which requires the optional to be set, so
    // the 0 of value_or does not reach a sentence.
    static const TFigure figures[] = {
        {"総費用額", [](const TJougenOwnLine& l) { return l.souhiyouDiffers(); }, [](const TJougenOwnLine& l) { return l.Souhiyou; },
         [](const TJougenOwnLine& l) { return l.MonthSouhiyou; }},
        {"利用者負担額", [](const TJougenOwnLine& l) { return l.futanDiffers(); }, [](const TJougenOwnLine& l) { return l.Futan; },
         [](const TJougenOwnLine& l) { return l.MonthFutan.value_or(0); }},
        {"管理結果後利用者負担額", [](const TJougenOwnLine& l) { return l.kekkaFutanDiffers(); }, [](const TJougenOwnLine& l) { return l.KekkaFutan; },
         [](const TJougenOwnLine& l) { return l.MonthKekkaFutan.value_or(0); }},
    };
    TGapTexts out;
    bool differs[std::size(figures)] = {};
    for (const TJougenOwnLine& l : gaps) {
        // A refused line gives its reason sentence alone and marks no figure, so Figures stays
        // empty when all lines are refused.
        if (l.monthRefused()) {
            out.Sentences << JougenMonthRefusalSentence(l);
            continue;
        }
        for (std::size_t f = 0; f < std::size(figures); ++f) {
            const TFigure& figure = figures[f];
            if (!figure.Differs(l)) continue;
            const QString name = QString::fromUtf8(figure.Name);
            // The four texts are filled in by one arg call, so a percent sign in an office name is
            // not taken for a placeholder. The lead is added afterwards and stays outside the
            // replacement.
            out.Sentences << lead(l) + QStringLiteral("%1の%2が %3ですが、実績の%2は %4です。")
                                           .arg(officeText(l), name, yenText(figure.Stored(l)), yenText(figure.Month(l)));
            differs[f] = true;
        }
    }
    // Names each figure once however many lines differ in it.
    for (std::size_t f = 0; f < std::size(figures); ++f)
        if (differs[f]) out.Figures << QString::fromUtf8(figures[f].Name);
    return out;
}

} // namespace

QString JougenMonthRefusalSentence(const QString& riyousyaName, const QString& officeName, const QString& officeNo,
                                   const QString& reasons) {
    return QStringLiteral("%1 さんの%2の実績のデータに異常があります。%3")
        .arg(riyousyaName, officeText(officeName, officeNo), reasons);
}

QString JougenMonthRefusalSentence(const TJougenOwnLine& l) {
    // Joined without a separator, so each reason has to bring its own closing mark.
    return JougenMonthRefusalSentence(l.RiyousyaName, l.JigyosyaName, l.JigyousyoNo, l.MonthRefusals.join(QString()));
}

// Result 2 with a co-payment of 3,000 and 0 after management is true; the same figures under
// result 1 are false.
bool JougenResultTwoKekkaDiffers(int kanriKekka, long long futan, long long kekkaFutan) {
    return kanriKekka == 2 && kekkaFutan != futan;
}

// The sentence gives the amount after management first, the reverse of the parameter order.
QString JougenResultTwoSentence(const QString& line, long long futan, long long kekkaFutan) {
    return QStringLiteral("%1の管理結果後利用者負担額が %2ですが、利用者負担額は %3です"
                          "（上限管理結果が「2」のときは同じ金額です）。")
        .arg(line, yenText(kekkaFutan), yenText(futan));
}

QStringList JougenResultTwoRunSentences(const std::vector<TJougenResult>& results, const std::vector<TJougenOwnLine>& gaps) {
    QStringList out;
    for (const TJougenResult& r : results)
        for (const TJougenFileLine& l : r.Lines) {
            if (!JougenResultTwoKekkaDiffers(r.KanriKekka, l.Futan, l.KekkaFutan)) continue;
            // Matched by recipient and line number. A line already among the gaps is skipped
            // whichever figure, or refused month, put it there.
            const bool named = std::any_of(gaps.begin(), gaps.end(), [&](const TJougenOwnLine& g) {
                return g.RiyousyaId == r.RiyousyaId && g.LineNo == l.LineNo;
            });
            if (named) continue;
            out << QStringLiteral("%1 さんの上限管理結果は、").arg(r.RiyousyaName) +
                       JougenResultTwoSentence(QStringLiteral("事業所番号『%1』の行").arg(l.JigyousyoNo), l.Futan, l.KekkaFutan);
        }
    return out;
}

QString JougenSouhiyouRunQuestion(const std::vector<TJougenOwnLine>& gaps, const QStringList& more) {
    const TGapTexts t =
        gapTexts(gaps, [](const TJougenOwnLine& l) { return QStringLiteral("%1 さんの上限管理結果は、").arg(l.RiyousyaName); });
    const QStringList sentences = t.Sentences + more;
    if (sentences.isEmpty()) return {};
    // Without a differing figure, as with only refused months or only `more`, the short question
    // is used, because the long one would have no figure to name.
    const QString tail = t.Figures.isEmpty()
                             ? QStringLiteral("このまま作成しますか？")
                             : QStringLiteral("上限管理結果と請求の%1が一致しません。このまま作成しますか？").arg(t.Figures.join(QStringLiteral("・")));
    return sentences.join(QStringLiteral("\n\r")) + QStringLiteral("\n\r") + tail;
}

// Agrees with JougenSouhiyouOffer: figuresDiffer is false for a refused month, and it is true
// exactly where gapTexts collects a figure name.
bool JougenSouhiyouOfferAsks(const std::vector<TJougenOwnLine>& gaps) {
    return std::any_of(gaps.begin(), gaps.end(), [](const TJougenOwnLine& l) { return l.figuresDiffer(); });
}

QString JougenSouhiyouOffer(const std::vector<TJougenOwnLine>& gaps) {
    const TGapTexts t = gapTexts(gaps, [](const TJougenOwnLine&) { return QStringLiteral("上限管理結果の"); });
    if (t.Sentences.isEmpty()) return {};
    // Only refused months remain here, so the text ends in a statement instead of a question.
    if (t.Figures.isEmpty())
        return t.Sentences.join(QStringLiteral("\n\r")) + QStringLiteral("\n\r（上限管理結果の行は保存されている金額のままです。）");
    return t.Sentences.join(QStringLiteral("\n\r")) +
           QStringLiteral("\n\r実績の%1を上限管理結果の行に入れますか？\n\r（上限管理結果は『登録』で保存されます。）")
               .arg(t.Figures.join(QStringLiteral("・")));
}

// Each Differs test also proves its optional set, so the dereferences hold; for a refused month
// all three are false. The tests look at the figures inside `gap`, not at the arguments, so the
// arguments must belong to that same line.
void TakeJougenMonthFigures(const TJougenOwnLine& gap, long long& souhiyou, long long& futan, long long& kekkaFutan) {
    if (gap.souhiyouDiffers()) souhiyou = gap.MonthSouhiyou;
    if (gap.futanDiffers()) futan = *gap.MonthFutan;
    if (gap.kekkaFutanDiffers()) kekkaFutan = *gap.MonthKekkaFutan;
}

} // namespace nb::claims
