#include "claims/UnitSeikyuReader.h"

#include "platform/db/EngineMessages.h"
#include "platform/win/FileOps.h"
#include "UniKokuhoCode_H2404.h"
#include "UnitHistory.h"
#include "UnitMonthRead.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitVisitCoding.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace nb::claims {

namespace {

using nb::db::Query;

// A statement's fields by name, each name looked up once for the statement rather than once
// a row (the reads of an office's month take thousands of rows). The names are literals and
// kept by their address; the statement's text stays while this is used.
class TFields {
public:
    explicit TFields(Query& q) : q_(q) {}
    nb::db::Field& operator()(const char* name) {
        auto it = index_.find(name);
        if (it == index_.end())
            it = index_.emplace(name, &q_.fieldByName(QString::fromLatin1(name)) - &q_.field(0)).first;
        return q_.field(static_cast<int>(it->second));
    }
private:
    Query& q_;
    std::map<const char*, std::ptrdiff_t> index_;
};

nb::db::Field& fieldOf(Query& q, const char* name) { return q.fieldByName(QString::fromLatin1(name)); }
nb::db::Field& fieldOf(TFields& f, const char* name) { return f(name); }

template <class Q>
int intOf(Q& q, const char* name) { return fieldOf(q, name).asInteger(); }
template <class Q>
QString textOf(Q& q, const char* name) { return fieldOf(q, name).asString(); }
// A column a layout needs: 0 and listed in `nulls` when NULL.
template <class Q>
int needed(Q& q, const char* name, QStringList& nulls) {
    nb::db::Field& f = fieldOf(q, name);
    if (f.isNull()) nulls << QString::fromLatin1(name);
    return f.asInteger();
}

const char* kTotalColumns =
    "R_SERVICE_TOTAL_ID, JIGYO_SERVICE_ID, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
    "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU, "
    "JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, JOSEI_JITITAI, JOSEI_SEIKYU, KYOTAKU_TOKUTEI_CODE, "
    "KYOTAKU_TOKUTEI_POINT, SYOGU_KAIZEN, SYOGU_KAIZEN_SEIKYU_GAKU, SYOGU_KAIZEN_CODE, "
    "SYOGU_KAIZEN_POINT, TOKUTEI_SYOGU_KAIZEN_CODE, TOKUTEI_SYOGU_KAIZEN_POINT, CORONA_CODE, "
    "CORONA_POINT, TATEMONO_GENSAN_CODE, TATEMONO_GENSAN_POINT, BASEUP_KASAN_CODE, "
    "BASEUP_KASAN_POINT, OUTPUT_FLAG, HUYO_RIYOUSYA_HUTAN, HONNIN_RIYOUSYA_HUTAN_TANKA, "
    "HUYO_RIYOUSYA_HUTAN_TANKA, RIYOUSYA_HISTORY_NO, CAST(RDB$RECORD_VERSION AS VARCHAR(20)) AS ROW_VERSION";

template <class Q>
std::optional<int> optionalOf(Q& q, const char* name) {
    nb::db::Field& f = fieldOf(q, name);
    if (f.isNull()) return std::nullopt;
    return f.asInteger();
}

TSeikyuTotalRow totalRow(TFields& q) {
    TSeikyuTotalRow t;
    QStringList& n = t.NullColumns;
    t.RServiceTotalId = intOf(q, "R_SERVICE_TOTAL_ID");
    t.JigyoServiceId = intOf(q, "JIGYO_SERVICE_ID");
    t.JissekiUsedSu = needed(q, "JISSEKI_USED_SU", n);
    t.ServiceTotalYen = needed(q, "SERVICE_TOTAL_YEN", n);
    t.SienhiTotalYen = needed(q, "SIENHI_TOTAL_YEN", n);
    t.SienhiSeikyuYen = needed(q, "SIENHI_SEIKYU_YEN", n);
    t.HonninRiyousyaHutan = needed(q, "HONNIN_RIYOUSYA_HUTAN", n);
    t.RiyousyaHutanDefault = needed(q, "RIYOUSYA_HUTAN_DEFAULT", n);
    t.RiyousyaJougenGaku = needed(q, "RIYOUSYA_JOUGEN_GAKU", n);
    t.JogenKanriKekka = intOf(q, "JOGEN_KANRI_KEKKA");
    t.JogenKanriGaku = intOf(q, "JOGEN_KANRI_GAKU");
    t.JoseiJititai = intOf(q, "JOSEI_JITITAI");
    t.JoseiSeikyu = intOf(q, "JOSEI_SEIKYU");
    t.KyotakuTokuteiCode = intOf(q, "KYOTAKU_TOKUTEI_CODE");
    t.KyotakuTokuteiPoint = intOf(q, "KYOTAKU_TOKUTEI_POINT");
    t.SyoguKaizen = intOf(q, "SYOGU_KAIZEN");
    t.SyoguKaizenSeikyuGaku = intOf(q, "SYOGU_KAIZEN_SEIKYU_GAKU");
    t.SyoguKaizenCode = intOf(q, "SYOGU_KAIZEN_CODE");
    t.SyoguKaizenPoint = intOf(q, "SYOGU_KAIZEN_POINT");
    t.TokuteiSyoguKaizenCode = intOf(q, "TOKUTEI_SYOGU_KAIZEN_CODE");
    t.TokuteiSyoguKaizenPoint = intOf(q, "TOKUTEI_SYOGU_KAIZEN_POINT");
    t.CoronaCode = textOf(q, "CORONA_CODE");
    t.CoronaPoint = intOf(q, "CORONA_POINT");
    t.TatemonoGensanCode = textOf(q, "TATEMONO_GENSAN_CODE");
    t.TatemonoGensanPoint = intOf(q, "TATEMONO_GENSAN_POINT");
    t.BaseupKasanCode = intOf(q, "BASEUP_KASAN_CODE");
    t.BaseupKasanPoint = intOf(q, "BASEUP_KASAN_POINT");
    t.OutputFlag = intOf(q, "OUTPUT_FLAG");
    t.RowVersion = textOf(q, "ROW_VERSION");
    t.RiyousyaHistoryNo = intOf(q, "RIYOUSYA_HISTORY_NO");
    t.HuyoRiyousyaHutan = optionalOf(q, "HUYO_RIYOUSYA_HUTAN");
    t.HonninRiyousyaHutanTanka = optionalOf(q, "HONNIN_RIYOUSYA_HUTAN_TANKA");
    t.HuyoRiyousyaHutanTanka = optionalOf(q, "HUYO_RIYOUSYA_HUTAN_TANKA");
    return t;
}

// Looks a value up once per key.
template <class F>
auto cached(std::map<int, decltype(std::declval<F>()(0))>& cache, int key, F&& f) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, f(key)).first;
    return it->second;
}

// The writers' common end: a stopped run tells why; otherwise the path is asked (empty
// cancels) and the file written safely, `failText` (with %1 for the path) naming it when
// that fails. Written when the file is in place.
TSeikyuWriteOutcome chooseAndWrite(TSeikyuRunResult run, const std::function<QString()>& chooseFile,
                                   const QString& failText) {
    TSeikyuWriteOutcome out;
    out.Run = std::move(run);
    if (!out.Run.ok()) {
        out.Kind = TSeikyuWriteOutcome::Stopped;
        out.Message = out.Run.StopMessage;
        return out;
    }
    out.Path = chooseFile ? chooseFile() : QString();
    if (out.Path.isEmpty()) {
        out.Kind = TSeikyuWriteOutcome::Cancelled;
        return out;
    }
    QString error;
    const QByteArray bytes(out.Run.FileBytes.data(), static_cast<qsizetype>(out.Run.FileBytes.size()));
    if (!nb::win::writeFileSafely(out.Path, bytes, &error)) {
        out.Kind = TSeikyuWriteOutcome::WriteFailed;
        out.Message = failText.arg(out.Path) + QStringLiteral("\n\r") + error;
        return out;
    }
    out.Kind = TSeikyuWriteOutcome::Written;
    return out;
}

// --- the office-wide claim read -----------------------------------------------------------

// One delivered line of the office's month, with the columns the claim's line groups and
// service pairs are made of.
struct TLineRow {
    std::optional<int> Code, Point, Chousei, Jigyo, Naiyo;
    std::optional<QString> Name;
    QString Tekiyou;  // COALESCE(TEKIYOU, '')
};

// A text the engine compares as it stands. The engine ignores trailing blanks (texts that
// differ only there fall into one group, showing one of them), and a replacement character
// may stand for bytes that differ in the database.
bool plainText(const QString& t) {
    return !t.endsWith(QLatin1Char(' ')) && !t.contains(QChar(QChar::ReplacementCharacter));
}

// A text code that sorts in the database as it sorts here: digits and capital letters.
bool plainCode(const QString& t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// The code master's text code and content of a service code (the FIRST 1 rows the claim's
// grouping statement takes); NULL as none.
using TCodeMaster = std::pair<std::optional<QString>, std::optional<int>>;

// One recipient's line groups as the recipient's grouping statement gives them: lines of a
// code (above 0, or from 2018-04 other than 0) grouped by code, name, adjustment and remark,
// counted, their units summed and their greatest business taken; in code order, or from
// 2018-04 in content and text-code order. None where the engine alone can tell: a name or
// remark with trailing blanks, two groups with one order key (the engine then orders them
// by the rest of its sort record), an order key that is NULL or a text code of other
// characters, units that overflow.
template <class Master>
std::optional<std::vector<TSeikyuMeisaiGroup>> groupLines(const std::vector<TLineRow>& rows, bool byTextCode,
                                                          Master&& master) {
    struct TSum {
        int Count = 0;
        std::int64_t Point = 0;
        bool AnyPoint = false;
        std::optional<int> Jigyo;
    };
    using TKey = std::tuple<int, std::optional<QString>, std::optional<int>, QString>;
    std::map<TKey, TSum> sums;
    for (const TLineRow& l : rows) {
        if (!l.Code || (byTextCode ? *l.Code == 0 : *l.Code <= 0)) continue;
        if ((l.Name && !plainText(*l.Name)) || !plainText(l.Tekiyou)) return std::nullopt;
        TSum& s = sums[TKey{*l.Code, l.Name, l.Chousei, l.Tekiyou}];
        ++s.Count;
        if (l.Point) {
            s.Point += *l.Point;
            s.AnyPoint = true;
        }
        if (l.Jigyo && (!s.Jigyo || *l.Jigyo > *s.Jigyo)) s.Jigyo = l.Jigyo;
    }
    struct TOrdered {
        std::pair<int, QString> Key;
        TSeikyuMeisaiGroup Group;
    };
    std::vector<TOrdered> out;
    for (const auto& [key, s] : sums) {
        if (s.Point < std::numeric_limits<int>::min() || s.Point > std::numeric_limits<int>::max()) return std::nullopt;
        const int code = std::get<0>(key);
        const TCodeMaster m = master(code);
        TSeikyuMeisaiGroup g;
        g.ServiceCode = code;
        g.ServiceCount = s.Count;
        g.ServicePoint = s.AnyPoint ? static_cast<int>(s.Point) : 0;
        if (!s.AnyPoint) g.NullColumns << QStringLiteral("SERVICE_POINT");
        g.Tekiyou = std::get<3>(key);
        g.CharServiceCode = m.first.value_or(QString());
        g.KyotakuServiceNaiyoId = m.second.value_or(0);
        g.ServiceChouseiYen = std::get<2>(key);
        g.JigyoServiceId = s.Jigyo.value_or(0);
        if (byTextCode && sums.size() > 1 && (!m.first || !m.second || !plainCode(*m.first))) return std::nullopt;
        out.push_back({byTextCode ? std::pair<int, QString>{g.KyotakuServiceNaiyoId, g.CharServiceCode}
                                  : std::pair<int, QString>{code, QString()},
                       std::move(g)});
    }
    std::sort(out.begin(), out.end(), [](const TOrdered& a, const TOrdered& b) { return a.Key < b.Key; });
    std::vector<TSeikyuMeisaiGroup> groups;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0 && out[i - 1].Key == out[i].Key) return std::nullopt;
        groups.push_back(std::move(out[i].Group));
    }
    return groups;
}

// One recipient's (business service, content) pairs as SELECT DISTINCT gives them, in its
// order; none where a NULL would have to be placed among other pairs.
std::optional<std::vector<std::pair<int, int>>> pairsOfLines(const std::vector<TLineRow>& rows) {
    std::set<std::pair<std::optional<int>, std::optional<int>>> distinct;
    for (const TLineRow& l : rows) distinct.insert({l.Jigyo, l.Naiyo});
    std::vector<std::pair<int, int>> out;
    for (const auto& [jigyo, naiyo] : distinct) {
        if (distinct.size() > 1 && (!jigyo || !naiyo)) return std::nullopt;
        out.emplace_back(jigyo.value_or(0), naiyo.value_or(0));
    }
    return out;
}

// One recipient's contracts (with the row's change reason, NULL as none) in the contract
// statement's order; none where two rows share the order key or a NULL would be placed.
std::optional<std::vector<TSeikyuKeiyakuRow>> orderContracts(
    std::vector<std::pair<TSeikyuKeiyakuRow, bool>> rows) {
    auto key = [](const TSeikyuKeiyakuRow& k) {
        return std::tuple<int, int, int, int>{k.JigyoServiceNaiyouId, k.KeiyakuServiceId, k.StartDate, k.HenkouRiyuuId};
    };
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
    std::vector<TSeikyuKeiyakuRow> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.size() > 1 && !rows[i].second) return std::nullopt;
        if (i > 0 && key(rows[i - 1].first) == key(rows[i].first)) return std::nullopt;
        out.push_back(rows[i].first);
    }
    return out;
}

// Which recipients the claim, record and result runs leave out because upper-limit
// management meets a change of register row within the month: one decision for the three
// runs, whichever office holds which total. It is made over the recipient's month totals with
// used days at every office whose statements carry a management result (every office but the
// mobility-support ones, whose statements leave it out): the recipient is managed when one of
// those totals holds a management result (1 to 3) or one of their register rows names a
// management office, and is left out when it is managed and those rows name two paying
// municipalities or two certificate numbers (its one result of the month cannot follow two
// statements). The row the month's upper-limit result is saved under is one of those rows:
// the result file names the municipality and number of that row, so a result under another
// municipality or number than the totals cannot go with their claim either. A recipient whose
// totals there and result lie under one row cannot be split, so only the register rows of
// recipients with two or more rows are read.
class TJougenSplit {
public:
    // `mobilityOffice`: the run of a mobility-support office. Its statements carry no
    // management result, so it reads only the rows of mobility-support offices, and only a
    // month row's amount leaves a recipient out there; every other run reads the rows of the
    // other offices.
    TJougenSplit(nb::db::Connection& db, nb::db::Transaction& tr, int m, bool mobilityOffice = false)
        : db_(db), tr_(tr), totals_(db, &tr), heads_(db, &tr), histories_(db, &tr), offices_(db, &tr), m_(m),
          mobilityOffice_(mobilityOffice) {}

    // One recipient's month, through the recipient's index.
    void readRecipient(int id) {
        if (!read_.insert(id).second || monthRead_) return;
        if (totals_.sql().isEmpty())
            totals_.setSql(QStringLiteral("SELECT RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYOSYA_ID, JOGEN_KANRI_KEKKA, JIGYO_SERVICE_ID, "
                                "  JOGEN_KANRI_GAKU, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU, HONNIN_RIYOUSYA_HUTAN, "
                                "  SIENHI_TOTAL_YEN, JISSEKI_USED_SU "
                                          "FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = :SERVICE_YMONTH "
                                          "AND RIYOUSYA_ID = :RIYOUSYA_ID "
                                          "PLAN (R_SERVICE_TOTAL INDEX (R_SERVICE_TOTAL_IDX1))"));
        totals_.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(id);
        if (heads_.sql().isEmpty())
            heads_.setSql(QStringLiteral("SELECT RIYOUSYA_ID, HISTORY_NO FROM R_JOUGEN_KANRI_MONTH "
                                         "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND JOUGEN_MONTH = :JOUGEN_MONTH"));
        heads_.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(id);
        decide(readTotals(totals_), readHeads(heads_));
    }
    // The month of every recipient of the database, in one read through the month's index.
    void readMonth() {
        if (monthRead_) return;
        monthRead_ = true;
        Query q(db_, &tr_);
        q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYOSYA_ID, JOGEN_KANRI_KEKKA, JIGYO_SERVICE_ID, "
                                "  JOGEN_KANRI_GAKU, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU, HONNIN_RIYOUSYA_HUTAN, "
                                "  SIENHI_TOTAL_YEN, JISSEKI_USED_SU "
                                "FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = :SERVICE_YMONTH "
                                "PLAN (R_SERVICE_TOTAL INDEX (R_SERVICE_TOTAL_IDX2))"));
        Query heads(db_, &tr_);
        heads.setSql(QStringLiteral("SELECT RIYOUSYA_ID, HISTORY_NO FROM R_JOUGEN_KANRI_MONTH "
                                    "WHERE JOUGEN_MONTH = :JOUGEN_MONTH"));
        decide(readTotals(q), readHeads(heads));
    }
    // Whether the recipient (read before) is left out, and then why: its municipality changed
    // or its number (the message tells a move from a changed number), or a month row of his
    // holds an amount after management the record form's close refuses.
    std::optional<TJougenLeftOut> leftOut(int id) const {
        const auto it = leftOut_.find(id);
        if (it == leftOut_.end()) return std::nullopt;
        return it->second;
    }
    // Every recipient read and left out (readMonth: the month's).
    const std::map<int, TJougenLeftOut>& leftOutAll() const { return leftOut_; }

private:
    struct TTotal {
        int History = 0;
        int Result = 0;
        QString AmountReason;  // MonthRowLeaveOutReason of the row
        // The row counts delivered days: only such rows list the recipient and decide his
        // register rows. A row without them is still claimed beside them, so its amount is
        // judged all the same.
        bool Days = false;
    };
    using TTotals = std::map<int, std::vector<TTotal>>;
    using THeads = std::multimap<int, int>;  // recipient -> register row of its month's result

    TTotals readTotals(Query& q) {
        if (!officesRead_) {
            officesRead_ = true;
            offices_.setSql(QStringLiteral("SELECT JIGYOSYA_ID FROM M_JIGYOSYA WHERE SIEN_KUBUN_ID = 2"));
            for (offices_.open(); !offices_.eof(); offices_.next()) mobilityOffices_.insert(offices_.field(0).asInteger());
            offices_.close();
        }
        q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(m_);
        TTotals out;
        for (q.open(); !q.eof(); q.next()) {
            if (q.field(0).isNull()) continue;
            const bool mobilityOffice = !q.field(2).isNull() && mobilityOffices_.count(q.field(2).asInteger()) > 0;
            if (mobilityOffice != mobilityOffice_) continue;
            nb::records::TStoredMonthRow row;
            row.Kind = q.field(4).asInteger();
            row.JogenKanriKekka = q.field(3).isNull() ? -1 : q.field(3).asInteger();
            if (!q.field(5).isNull()) row.JogenKanriGaku = q.field(5).asInteger();
            const auto figure = [&](int i) {
                return q.field(i).isNull() ? std::optional<int>() : std::optional<int>(q.field(i).asInteger());
            };
            row.RiyousyaHutanDefault = figure(6);
            row.RiyousyaJougenGaku = figure(7);
            row.HonninRiyousyaHutan = q.field(8).asInteger();
            row.SienhiTotalYen = figure(9);
            out[q.field(0).asInteger()].push_back({q.field(1).asInteger(), q.field(3).asInteger(),
                                                   nb::records::MonthRowLeaveOutReason(row), q.field(10).asInteger() > 0});
        }
        q.close();
        return out;
    }

    THeads readHeads(Query& q) {
        q.paramByName(QStringLiteral("JOUGEN_MONTH")).setInteger(m_);
        THeads out;
        for (q.open(); !q.eof(); q.next()) out.emplace(q.field(0).asInteger(), q.field(1).asInteger());
        q.close();
        return out;
    }

    void decide(const TTotals& totals, const THeads& heads) {
        for (const auto& [id, rows] : totals) {
            std::set<int> history;
            bool managed = false;
            for (const TTotal& t : rows) {
                // A row the record form's close would refuse: none of his month is claimed.
                if (!t.AmountReason.isEmpty() && !leftOut_.count(id)) leftOut_[id] = TJougenLeftOut{false, t.AmountReason};
                if (!t.Days) continue;
                history.insert(t.History);
                managed = managed || (t.Result >= 1 && t.Result <= 3);
            }
            // A mobility-support office leaves nobody out for a change of register row.
            if (mobilityOffice_) continue;
            const auto [from, to] = heads.equal_range(id);
            for (auto h = from; h != to; ++h) history.insert(h->second);
            if (history.size() < 2) continue;
            if (histories_.sql().isEmpty())
                histories_.setSql(QStringLiteral("SELECT HISTORY_NO, SIKYU_SICHOSON_ID, JYUKYUSYA_NO, "
                                                 "RIYOUSYA_FUTAN_JIGYOUSYO FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :RIYOUSYA_ID"));
            histories_.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(id);
            std::set<int> municipalities;
            std::set<QString> numbers;
            for (histories_.open(); !histories_.eof(); histories_.next()) {
                if (!history.count(intOf(histories_, "HISTORY_NO"))) continue;
                municipalities.insert(intOf(histories_, "SIKYU_SICHOSON_ID"));
                numbers.insert(textOf(histories_, "JYUKYUSYA_NO"));
                managed = managed || intOf(histories_, "RIYOUSYA_FUTAN_JIGYOUSYO") > 0;
            }
            histories_.close();
            // A month row refused for its amount stays the reason: the billing prints leave out
            // by that reason, as the runs do.
            if (managed && (municipalities.size() > 1 || numbers.size() > 1) && !leftOut_.count(id))
                leftOut_[id] = TJougenLeftOut{municipalities.size() > 1, QString()};
        }
    }

    nb::db::Connection& db_;
    nb::db::Transaction& tr_;
    Query totals_, heads_, histories_, offices_;
    int m_;
    bool mobilityOffice_;
    bool monthRead_ = false, officesRead_ = false;
    std::set<int> read_, mobilityOffices_;
    std::map<int, TJougenLeftOut> leftOut_;
};

} // namespace

std::map<int, TJougenLeftOut> ReadJougenSplitLeftOut(nb::db::Connection& db, int m, const std::vector<int>& riyousyaIds,
                                                     bool mobilityOffice) {
    std::map<int, TJougenLeftOut> out;
    if (riyousyaIds.empty()) return out;
    nb::db::Transaction tr(db);
    tr.start();
    TJougenSplit jougen(db, tr, m, mobilityOffice);
    if (riyousyaIds.size() >= kSeikyuByOfficeFrom) jougen.readMonth();
    else
        for (const int id : riyousyaIds) jougen.readRecipient(id);
    for (const int id : riyousyaIds)
        if (const std::optional<TJougenLeftOut> why = jougen.leftOut(id)) out[id] = *why;
    tr.commit();
    return out;
}

std::set<int> ReadMonthRowLeftOut(nb::db::Connection& db, int m, bool mobilityOffice) {
    std::set<int> out;
    nb::db::Transaction tr(db);
    tr.start();
    TJougenSplit jougen(db, tr, m, mobilityOffice);
    jougen.readMonth();
    for (const auto& [id, why] : jougen.leftOutAll())
        if (!why.Reason.isEmpty()) out.insert(id);
    tr.commit();
    return out;
}

bool ReadsSeikyuByOffice(std::size_t read, std::size_t recipients) {
    return read >= kSeikyuByOfficeFrom && read * 3 >= recipients;
}

TSeikyuRunInput ReadSeikyuInput(nb::db::Connection& db, int m, int claimDate, int officeId,
                                const QStringList& checked, TSeikyuForm form, TSeikyuReadWay way) {
    const nb::db::KeepPrepared keep(db);  // the next claim run reads the same way
    const bool older = form == TSeikyuForm::Older;
    TSeikyuRunInput in;
    in.ServiceMonth = m;
    in.ClaimDate = claimDate;
    in.Checked = checked;
    if (officeId == 0) return in;

    nb::db::Transaction tr(db);
    tr.start();

    Query office(db, &tr);
    office.setSql(QStringLiteral("SELECT * FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :JIGYOSYA_ID"));
    office.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
    office.open();
    TSeikyuOffice o;
    o.JigyosyaId = officeId;
    if (!office.eof()) {
        o.JigyosyaNo1 = textOf(office, "JIGYOSYA_NO1");
        o.JigyosyaName = textOf(office, "JIGYOSYA_NAME");
        o.SienKubunId = intOf(office, "SIEN_KUBUN_ID");
        o.TiikiKubunId = intOf(office, "TIIKI_KUBUN_ID");
        o.TiikiKubunWariai = intOf(office, "TIIKI_KUBUN_WARIAI");
        o.SyafukuKeigen = intOf(office, "SYAFUKU_KEIGEN");
        o.JigyosyaNo2 = textOf(office, "JIGYOSYA_NO2");
        o.PayTypeId = textOf(office, "PAY_TYPE_ID");
        if (const auto column = UniKokuhoCode_H2404::GetTiikiKubunWariaiFieldName(m)) {
            nb::db::Field& f = office.fieldByName(*column);
            if (!f.isNull()) o.MonthWariai = f.asInteger();
        }
    }
    office.close();
    in.Office = o;
    // The older form's list and check use the certificate number whatever the office; its
    // statements, as the claim data form's and the printed statement's, are those of the
    // number they are claimed under (the mobility number at a mobility-support office, the
    // number their header carries).
    const bool mobility = o.SienKubunId == 2 && !older;
    const bool byMobilityNo = o.SienKubunId == 2;

    // The month query: one row per month total with delivered days, in the order of the
    // paying municipality and the kana; a recipient is taken once per paying municipality and
    // certificate number of its totals' history rows, at the first row of them (a recipient
    // who moved within the month, or whose number changed, has a statement for each, as the
    // service provision record file names each total under its own row).
    Query month(db, &tr);
    month.setSql(QStringLiteral(
        "SELECT T.RIYOUSYA_ID, T.RIYOUSYA_HISTORY_NO, R.RIYOUSYA_NAME, R.JYUKYUSYA_NO, "
        "R.GAISYUTU_JYUKYUSYA_NO, R.KANA, R.JIDOU_KANA, R.SIKYU_SICHOSON_ID, R.SYOUGAI_TEIDO_KUBUN, "
        "R.KYOTAKU_SUPPLY_START_DATE, R.RIYOUSYA_FUTAN_JIGYOUSYO, R.RIYOUSYA_FUTAN_JOSEI, "
        "R.RIYOUSYA_FUTAN_SYAFUKU_KEIGEN, R.RIYOSYA_KAISOU_ID, R.HOU_KUBUN "
        "FROM M_RIYOUSYA R INNER JOIN R_SERVICE_TOTAL T "
        "ON (R.RIYOUSYA_ID = T.RIYOUSYA_ID) AND (R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO) "
        "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JISSEKI_USED_SU > 0 AND T.JIGYOSYA_ID = :JIGYOSYA_ID "
        "ORDER BY %1 R.KANA, T.R_SERVICE_TOTAL_ID")
                       .arg(older ? QString() : QStringLiteral("R.SIKYU_SICHOSON_ID,")));
    month.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(m);
    month.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
    month.open();
    std::map<std::tuple<int, int, QString>, std::size_t> seen;  // statement key -> its index
    TFields row(month);
    for (; !month.eof(); month.next()) {
        const int id = intOf(row, "RIYOUSYA_ID");
        const QString number = textOf(row, byMobilityNo ? "GAISYUTU_JYUKYUSYA_NO" : "JYUKYUSYA_NO");
        const auto [at, first] = seen.try_emplace({id, intOf(row, "SIKYU_SICHOSON_ID"), number}, in.Recipients.size());
        if (!first) {
            // A later row of the statement: the number the list shows for it ticks the
            // statement too (the older form's list at a mobility-support office).
            TStatementInput& s = in.Recipients[at->second];
            const QString listed = textOf(row, mobility ? "GAISYUTU_JYUKYUSYA_NO" : "JYUKYUSYA_NO");
            const QString& own = mobility ? s.Recipient.GaisyutuJyukyusyaNo : s.Recipient.JyukyusyaNo;
            if (listed != own && !s.OtherListNumbers.contains(listed)) s.OtherListNumbers << listed;
            continue;
        }
        TStatementInput s;
        TSeikyuRecipient& r = s.Recipient;
        r.RiyousyaId = id;
        r.HistoryNo = intOf(row, "RIYOUSYA_HISTORY_NO");
        r.RiyousyaName = textOf(row, "RIYOUSYA_NAME");
        r.JyukyusyaNo = textOf(row, "JYUKYUSYA_NO");
        r.GaisyutuJyukyusyaNo = textOf(row, "GAISYUTU_JYUKYUSYA_NO");
        r.Kana = textOf(row, "KANA");
        r.JidouKana = textOf(row, "JIDOU_KANA");
        r.SikyuSichosonId = intOf(row, "SIKYU_SICHOSON_ID");
        r.SyougaiTeidoKubun = intOf(row, "SYOUGAI_TEIDO_KUBUN");
        r.KyotakuSupplyStartDate = intOf(row, "KYOTAKU_SUPPLY_START_DATE");
        nb::db::Field& futan = row("RIYOUSYA_FUTAN_JIGYOUSYO");
        if (!futan.isNull()) r.RiyousyaFutanJigyousyo = futan.asInteger();
        r.RiyousyaFutanJosei = intOf(row, "RIYOUSYA_FUTAN_JOSEI");
        r.RiyousyaFutanSyafukuKeigen = intOf(row, "RIYOUSYA_FUTAN_SYAFUKU_KEIGEN");
        r.RiyosyaKaisouId = intOf(row, "RIYOSYA_KAISOU_ID");
        r.HouKubun = textOf(row, "HOU_KUBUN");
        in.Recipients.push_back(std::move(s));
    }
    month.close();

    // The checked recipients, whose rows are read, in the month query's order.
    const QSet<QString> checkedNumbers(checked.begin(), checked.end());
    std::vector<TStatementInput*> read;
    for (TStatementInput& s : in.Recipients)
        if (checkedNumbers.contains(mobility ? s.Recipient.GaisyutuJyukyusyaNo : s.Recipient.JyukyusyaNo) ||
            std::any_of(s.OtherListNumbers.begin(), s.OtherListNumbers.end(),
                        [&](const QString& n) { return checkedNumbers.contains(n); }))
            read.push_back(&s);
    const bool byOffice = way == TSeikyuReadWay::ByOffice ||
                          (way == TSeikyuReadWay::Chosen && ReadsSeikyuByOffice(read.size(), in.Recipients.size()));
    // Who is left out for upper-limit management meeting a change of register row (never at
    // a mobility-support office, whose statements carry no management result) or for a month
    // row the record form's close refuses.
    TJougenSplit jougen(db, tr, m, o.SienKubunId == 2);
    if (byOffice && !read.empty()) jougen.readMonth();
    else
        for (const TStatementInput* s : read) jougen.readRecipient(s->Recipient.RiyousyaId);

    const QString supply = older ? QString() : UnitHistory::GetSupplyDateCondition(m);
    const bool byTextCode = m >= 201804 && !older;
    auto bindMonth = [&](Query& q) {
        q.paramByName(QStringLiteral("FROM_DATE")).setInteger(nb::monthread::FirstDay(m));
        q.paramByName(QStringLiteral("TO_DATE")).setInteger(nb::monthread::LastDay(m));
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
    };

    // One recipient's rows through the recipient's indexes, each statement prepared on its
    // first use. The month as the range of its days (see UnitMonthRead.h); "+ 0" keeps the
    // office's and the month's indexes, which match every recipient of the month, out of the
    // plan. The totals are sorted, not read in the order of the key's index: walking that
    // index visits every total of the database.
    Query totals(db, &tr), meisai(db, &tr), meisaiByKind(db, &tr), pairs(db, &tr), keiyaku(db, &tr);
    TFields totalFields(totals), keiyakuFields(keiyaku);
    auto readTotals = [&](TStatementInput& s) {
        if (totals.sql().isEmpty())
            totals.setSql(QStringLiteral("SELECT %1 FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = :SERVICE_YMONTH "
                                         "AND RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID "
                                         "ORDER BY R_SERVICE_TOTAL_ID + 0")
                              .arg(QString::fromLatin1(kTotalColumns)));
        totals.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(m);
        totals.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(s.Recipient.RiyousyaId);
        totals.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
        for (totals.open(); !totals.eof(); totals.next()) s.Totals.push_back(totalRow(totalFields));
        totals.close();
    };
    // The line groups; `byKind` also groups by the lines' business (for a recipient whose
    // statements are split by municipality, each business's groups go to its own statement).
    auto readMeisaiWith = [&](Query& meisai, bool byKind, TStatementInput& s) {
        if (meisai.sql().isEmpty())
            meisai.setSql(QStringLiteral(
                              "SELECT JIGYOSYA_ID, SERVICE_CODE, COUNT(SERVICE_CODE) AS SERVICE_COUNT, SERVICE_NAME, "
                              "SUM(SERVICE_POINT) AS SERVICE_POINT, SERVICE_CHOUSEI_YEN, COALESCE(TEKIYOU, '') AS TEKIYOU, "
                              "MAX(JIGYO_SERVICE_ID) AS JIGYO_SERVICE_ID, "
                              "(SELECT FIRST 1 T1.CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE AS T1 "
                              " WHERE T1.SERVICE_CODE = R_SERVICE_MEISAI.SERVICE_CODE %1) AS CHAR_SERVICE_CODE, "
                              "(SELECT FIRST 1 T2.KYOTAKU_SERVICE_NAIYO_ID FROM M_KYOTAKU_SERVICE_CODE AS T2 "
                              " WHERE T2.SERVICE_CODE = R_SERVICE_MEISAI.SERVICE_CODE %2) AS KYOTAKU_SERVICE_NAIYO_ID "
                              "FROM R_SERVICE_MEISAI WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND %3 "
                              "AND RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID = :JIGYOSYA_ID "
                              "GROUP BY JIGYOSYA_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_CHOUSEI_YEN, COALESCE(TEKIYOU, '') %6%5"
                              "ORDER BY %4")
                              .arg(supply, supply,
                                   byTextCode ? QStringLiteral("SERVICE_CODE <> 0") : QStringLiteral("SERVICE_CODE > 0"),
                                   byTextCode ? QStringLiteral("10, 9") : QStringLiteral("SERVICE_CODE"),
                                   nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI")),
                                   byKind ? QStringLiteral(", R_SERVICE_MEISAI.JIGYO_SERVICE_ID ") : QString()));
        bindMonth(meisai);
        meisai.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(s.Recipient.RiyousyaId);
        if (!supply.isEmpty()) UnitHistory::BindSupplyDate(meisai, m);
        for (meisai.open(); !meisai.eof(); meisai.next()) {
            TSeikyuMeisaiGroup g;
            g.ServiceCode = intOf(meisai, "SERVICE_CODE");
            g.ServiceCount = intOf(meisai, "SERVICE_COUNT");
            g.ServicePoint = needed(meisai, "SERVICE_POINT", g.NullColumns);
            g.Tekiyou = textOf(meisai, "TEKIYOU");
            g.CharServiceCode = textOf(meisai, "CHAR_SERVICE_CODE");
            g.KyotakuServiceNaiyoId = intOf(meisai, "KYOTAKU_SERVICE_NAIYO_ID");
            g.ServiceChouseiYen = optionalOf(meisai, "SERVICE_CHOUSEI_YEN");
            g.JigyoServiceId = intOf(meisai, "JIGYO_SERVICE_ID");
            s.Meisai.push_back(g);
        }
        meisai.close();
    };
    auto readMeisai = [&](TStatementInput& s) { readMeisaiWith(meisai, false, s); };
    auto readPairs = [&](TStatementInput& s) {
        if (pairs.sql().isEmpty())
            pairs.setSql(QStringLiteral("SELECT DISTINCT JIGYO_SERVICE_ID, SERVICE_NAIYO_ID FROM R_SERVICE_MEISAI "
                                        "WHERE SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE AND RIYOUSYA_ID = :RIYOUSYA_ID "
                                        "AND JIGYOSYA_ID = :JIGYOSYA_ID") +
                         nb::monthread::RecipientPlan(QStringLiteral("R_SERVICE_MEISAI")));
        bindMonth(pairs);
        pairs.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(s.Recipient.RiyousyaId);
        for (pairs.open(); !pairs.eof(); pairs.next())
            s.ServicePairs.emplace_back(intOf(pairs, "JIGYO_SERVICE_ID"), intOf(pairs, "SERVICE_NAIYO_ID"));
        pairs.close();
    };
    const char* keiyakuColumns =
        "JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, KEIYAKU_SERVICE_SU, USED_SERVICE_SU, START_DATE, END_DATE, "
        "HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG";
    auto contractOf = [](TFields& q) {
        TSeikyuKeiyakuRow k;
        k.JigyoServiceNaiyouId = intOf(q, "JIGYO_SERVICE_NAIYOU_ID");
        k.KeiyakuServiceId = intOf(q, "KEIYAKU_SERVICE_ID");
        k.KeiyakuServiceSu = intOf(q, "KEIYAKU_SERVICE_SU");
        k.UsedServiceSu = intOf(q, "USED_SERVICE_SU");
        k.StartDate = intOf(q, "START_DATE");
        k.EndDate = intOf(q, "END_DATE");
        k.HenkouRiyuuId = intOf(q, "HENKOU_RIYUU_ID");
        k.KisaiNo = intOf(q, "KISAI_NO");
        k.OutputFlag = intOf(q, "OUTPUT_FLAG");
        return k;
    };
    auto readKeiyaku = [&](TStatementInput& s) {
        // A contract that starts in the month or before (its day within 1 .. 99).
        if (keiyaku.sql().isEmpty())
            keiyaku.setSql(QStringLiteral("SELECT %1 FROM M_KEIYAKU "
                                          "WHERE RIYOUSYA_ID = :RIYOUSYA_ID AND RIYOUSYA_HISTORY_NO = :RIYOUSYA_HISTORY_NO "
                                          "AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID AND START_DATE <= :TO_MONTH_END "
                                          "ORDER BY JIGYO_SERVICE_NAIYOU_ID, KEIYAKU_SERVICE_ID, START_DATE, HENKOU_RIYUU_ID")
                               .arg(QString::fromLatin1(keiyakuColumns)));
        keiyaku.paramByName(QStringLiteral("TO_MONTH_END")).setInteger(m * 100 + 99);
        keiyaku.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(s.Recipient.RiyousyaId);
        keiyaku.paramByName(QStringLiteral("RIYOUSYA_HISTORY_NO")).setInteger(s.Recipient.HistoryNo);
        keiyaku.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
        for (keiyaku.open(); !keiyaku.eof(); keiyaku.next()) s.Keiyaku.push_back(contractOf(keiyakuFields));
        keiyaku.close();
    };

    // The office's month instead, in one read of each kind through the office's indexes (see
    // UnitMonthRead.h), kept per recipient and ordered as the recipient's own statements
    // order them; the lines are grouped here. A recipient whose groups, pairs or contracts
    // only the engine can order (see groupLines) is read with its own statements.
    std::map<int, std::vector<TSeikyuTotalRow>> totalsOf;
    std::map<int, std::vector<TLineRow>> linesOf;
    std::map<std::pair<int, int>, std::vector<std::pair<TSeikyuKeiyakuRow, bool>>> contractsOf;
    std::map<int, TCodeMaster> masterCache;
    Query master(db, &tr);
    auto masterOf = [&](int code) {
        return cached(masterCache, code, [&](int c) {
            if (master.sql().isEmpty())
                master.setSql(QStringLiteral("SELECT (SELECT FIRST 1 T1.CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE AS T1 "
                                             " WHERE T1.SERVICE_CODE = :SERVICE_CODE %1) AS CHAR_SERVICE_CODE, "
                                             "(SELECT FIRST 1 T2.KYOTAKU_SERVICE_NAIYO_ID FROM M_KYOTAKU_SERVICE_CODE AS T2 "
                                             " WHERE T2.SERVICE_CODE = :SERVICE_CODE %1) AS KYOTAKU_SERVICE_NAIYO_ID "
                                             "FROM RDB$DATABASE")
                                  .arg(supply));
            master.paramByName(QStringLiteral("SERVICE_CODE")).setInteger(c);
            if (!supply.isEmpty()) UnitHistory::BindSupplyDate(master, m);
            master.open();
            TCodeMaster v;
            if (!master.eof()) {
                nb::db::Field& text = master.fieldByName(QStringLiteral("CHAR_SERVICE_CODE"));
                if (!text.isNull()) v.first = text.asString();
                v.second = optionalOf(master, "KYOTAKU_SERVICE_NAIYO_ID");
            }
            master.close();
            return v;
        });
    };
    if (byOffice && !read.empty()) {
        std::set<int> wanted;
        for (const TStatementInput* s : read) wanted.insert(s->Recipient.RiyousyaId);
        auto optional = [](nb::db::Field& f) { return f.isNull() ? std::optional<int>() : std::optional<int>(f.asInteger()); };

        Query q(db, &tr);
        q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, %1 FROM R_SERVICE_TOTAL WHERE SERVICE_YMONTH = :SERVICE_YMONTH "
                                "AND JIGYOSYA_ID = :JIGYOSYA_ID PLAN (R_SERVICE_TOTAL INDEX (R_SERVICE_TOTAL_IDX2))")
                     .arg(QString::fromLatin1(kTotalColumns)));
        q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(m);
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
        TFields fields(q);
        for (q.open(); !q.eof(); q.next()) {
            const std::optional<int> id = optional(q.field(0));
            if (id && wanted.count(*id)) totalsOf[*id].push_back(totalRow(fields));
        }
        q.close();
        for (auto& [id, rows] : totalsOf)  // the key is unique
            std::sort(rows.begin(), rows.end(), [](const TSeikyuTotalRow& a, const TSeikyuTotalRow& b) {
                return a.RServiceTotalId < b.RServiceTotalId;
            });

        q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT, SERVICE_CHOUSEI_YEN, "
                                "TEKIYOU, JIGYO_SERVICE_ID, SERVICE_NAIYO_ID FROM R_SERVICE_MEISAI "
                                "WHERE JIGYOSYA_ID = :JIGYOSYA_ID AND SERVICE_DATE BETWEEN :FROM_DATE AND :TO_DATE") +
                 nb::monthread::OfficePlan(QStringLiteral("R_SERVICE_MEISAI")));
        bindMonth(q);
        for (q.open(); !q.eof(); q.next()) {
            const std::optional<int> id = optional(q.field(0));
            if (!id || !wanted.count(*id)) continue;
            TLineRow l;
            l.Code = optional(q.field(1));
            if (!q.field(2).isNull()) l.Name = q.field(2).asString();
            l.Point = optional(q.field(3));
            l.Chousei = optional(q.field(4));
            l.Tekiyou = q.field(5).asString();
            l.Jigyo = optional(q.field(6));
            l.Naiyo = optional(q.field(7));
            linesOf[*id].push_back(std::move(l));
        }
        q.close();

        q.setSql(QStringLiteral("SELECT RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, %1 FROM M_KEIYAKU "
                                "WHERE JIGYOSYA_ID = :JIGYOSYA_ID AND START_DATE <= :TO_MONTH_END "
                                "PLAN (M_KEIYAKU INDEX (M_KEIYAKU_IDX2))")
                     .arg(QString::fromLatin1(keiyakuColumns)));
        q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
        q.paramByName(QStringLiteral("TO_MONTH_END")).setInteger(m * 100 + 99);
        TFields contract(q);
        for (q.open(); !q.eof(); q.next()) {
            const int id = q.field(0).asInteger();
            if (!wanted.count(id)) continue;
            contractsOf[{id, q.field(1).asInteger()}].emplace_back(contractOf(contract),
                                                                   !contract("HENKOU_RIYUU_ID").isNull());
        }
        q.close();
    }

    Query sichoson(db, &tr);
    sichoson.setSql(QStringLiteral(
        "SELECT SICHOSON_ID, HUKUSI_JIMUSYO_CODE FROM M_SICHOSON WHERE SICHOSON_ID = :SICHOSON_ID"));
    Query managing(db, &tr);
    managing.setSql(QStringLiteral("SELECT JIGYOSYA_NO1 FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :JIGYOSYA_ID"));
    std::map<int, std::pair<std::optional<int>, QString>> sichosonCache;
    std::map<int, QString> managingCache;

    // The statements of each recipient: more than one when its totals point at history rows
    // of more than one paying municipality or certificate number.
    std::map<int, std::vector<TStatementInput*>> statementsOf;
    for (TStatementInput& s : in.Recipients) statementsOf[s.Recipient.RiyousyaId].push_back(&s);
    Query histories(db, &tr);
    histories.setSql(QStringLiteral("SELECT HISTORY_NO, SIKYU_SICHOSON_ID, JYUKYUSYA_NO, GAISYUTU_JYUKYUSYA_NO "
                                    "FROM M_RIYOUSYA WHERE RIYOUSYA_ID = :RIYOUSYA_ID"));
    Query kindName(db, &tr);
    kindName.setSql(QStringLiteral("SELECT JIGYO_SERVICE_NAME FROM M_JIGYO_SERVICE WHERE JIGYO_SERVICE_ID = :ID"));
    std::map<int, QString> kindNameCache;
    auto nameOfKind = [&](int kind) {
        return cached(kindNameCache, kind, [&](int id) {
            kindName.paramByName(QStringLiteral("ID")).setInteger(id);
            kindName.open();
            QString v = kindName.eof() ? QString() : textOf(kindName, "JIGYO_SERVICE_NAME").trimmed();
            kindName.close();
            return v.isEmpty() ? QString::number(id) : v;
        });
    };
    // The statement key of a register row: its paying municipality and the number it is
    // claimed under.
    using TStatementKey = std::pair<int, QString>;
    auto keyOf = [&](const TSeikyuRecipient& r) {
        return TStatementKey{r.SikyuSichosonId, byMobilityNo ? r.GaisyutuJyukyusyaNo : r.JyukyusyaNo};
    };

    // The contracts of statements whose recipient's totals lie under more than one history
    // row (`monthRows`, ascending): each delivered kind's contracts are those of the history
    // row its total was saved under, else those of the first of the recipient's other rows of
    // the month holding one of the kind in effect in the month (a contract entered before the
    // move stays under the older row; contracts are not copied to a new history row); a kind
    // none of them holds is named in the statement's MissingContracts.
    auto takeKindContracts = [&](const std::vector<TStatementInput*>& statements, const TSeikyuRecipient& first,
                                 const std::vector<int>& monthRows) {
        std::map<int, std::vector<TSeikyuKeiyakuRow>> contractsOfRow;
        auto rowContracts = [&](int history) -> const std::vector<TSeikyuKeiyakuRow>& {
            if (const auto it = contractsOfRow.find(history); it != contractsOfRow.end()) return it->second;
            TStatementInput row;
            row.Recipient = first;
            row.Recipient.HistoryNo = history;
            if (!byOffice) {
                readKeiyaku(row);
            } else if (const auto it = contractsOf.find({first.RiyousyaId, history}); it != contractsOf.end()) {
                if (auto k = orderContracts(std::move(it->second))) row.Keiyaku = std::move(*k);
                else readKeiyaku(row);
            }
            return contractsOfRow.emplace(history, std::move(row.Keiyaku)).first->second;
        };
        for (TStatementInput* st : statements) {
            if (st->Meisai.empty()) continue;
            std::set<int> delivered;
            for (const auto& pair : st->ServicePairs) delivered.insert(pair.first);
            std::vector<TSeikyuKeiyakuRow> rows;
            for (const TSeikyuTotalRow& t : st->Totals) {
                const int kind = t.JigyoServiceId;
                if (!delivered.erase(kind)) continue;  // no lines, or taken with an earlier total
                std::vector<int> candidates{t.RiyousyaHistoryNo};
                for (const int h : monthRows)
                    if (h != t.RiyousyaHistoryNo) candidates.push_back(h);
                bool found = false;
                for (const int h : candidates) {
                    const std::vector<TSeikyuKeiyakuRow>& of = rowContracts(h);
                    found = std::any_of(of.begin(), of.end(), [&](const TSeikyuKeiyakuRow& k) {
                        return k.JigyoServiceNaiyouId == kind && (k.EndDate == 0 || k.EndDate / 100 >= m);
                    });
                    if (!found) continue;
                    for (const TSeikyuKeiyakuRow& k : of)
                        if (k.JigyoServiceNaiyouId == kind) rows.push_back(k);
                    break;
                }
                if (!found) st->MissingContracts << nameOfKind(kind);
            }
            // In the contract query's order: each kind's rows are in it already.
            std::stable_sort(rows.begin(), rows.end(), [](const TSeikyuKeiyakuRow& a, const TSeikyuKeiyakuRow& b) {
                return a.JigyoServiceNaiyouId < b.JigyoServiceNaiyouId;
            });
            st->Keiyaku = std::move(rows);
        }
    };

    // A recipient with statements in several municipalities or under several numbers: each
    // total goes to the statement of its own history row's municipality and number, each line
    // group, service pair and contract to the statement of its business's totals. Where that
    // cannot be told apart (a total of a history row in none of the statements, one business
    // with totals in two of them, lines of a business without a total, one code billed under
    // two businesses of a statement) every statement of the recipient carries the refusal; a
    // recipient left out for upper-limit management (TJougenSplit) is refused with its message.
    auto splitByMunicipality = [&](const std::vector<TStatementInput*>& group, const std::vector<TLineRow>& own) {
        const TSeikyuRecipient& first = group.front()->Recipient;
        QStringList names;
        std::set<int> municipalities;
        std::map<TStatementKey, std::size_t> statementOfKey;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const TSeikyuRecipient& r = group[i]->Recipient;
            statementOfKey[keyOf(r)] = i;
            if (municipalities.insert(r.SikyuSichosonId).second) names << QString::number(r.SikyuSichosonId);
        }
        bool refused = false;

        std::vector<TSeikyuTotalRow> all;
        if (!byOffice) {
            TStatementInput whole;
            whole.Recipient = first;
            readTotals(whole);
            all = std::move(whole.Totals);
        } else if (const auto it = totalsOf.find(first.RiyousyaId); it != totalsOf.end()) {
            all = std::move(it->second);
        }
        std::map<int, TStatementKey> historyOf;
        histories.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(first.RiyousyaId);
        for (histories.open(); !histories.eof(); histories.next()) {
            TSeikyuRecipient r;
            r.SikyuSichosonId = intOf(histories, "SIKYU_SICHOSON_ID");
            r.JyukyusyaNo = textOf(histories, "JYUKYUSYA_NO");
            r.GaisyutuJyukyusyaNo = textOf(histories, "GAISYUTU_JYUKYUSYA_NO");
            historyOf[intOf(histories, "HISTORY_NO")] = keyOf(r);
        }
        histories.close();
        std::map<int, std::size_t> statementOfKind;
        std::vector<int> monthRows;  // the history rows the totals were saved under, ascending
        for (const TSeikyuTotalRow& t : all) {
            monthRows.push_back(t.RiyousyaHistoryNo);
            const auto h = historyOf.find(t.RiyousyaHistoryNo);
            const auto st = h == historyOf.end() ? statementOfKey.end() : statementOfKey.find(h->second);
            if (st == statementOfKey.end()) {
                refused = true;
                continue;
            }
            const auto [kind, added] = statementOfKind.emplace(t.JigyoServiceId, st->second);
            if (!added && kind->second != st->second) refused = true;
            group[st->second]->Totals.push_back(t);
        }
        std::sort(monthRows.begin(), monthRows.end());
        monthRows.erase(std::unique(monthRows.begin(), monthRows.end()), monthRows.end());

        // The line groups of each statement: grouped here from the office's read, or read
        // grouped by business.
        bool anyLines = false;
        bool grouped = byOffice;
        std::vector<std::vector<TLineRow>> parts(group.size());
        if (byOffice) {
            for (const TLineRow& l : own) {
                const bool claimed = l.Code && (byTextCode ? *l.Code != 0 : *l.Code > 0);
                anyLines = anyLines || claimed;
                const auto st = statementOfKind.find(l.Jigyo.value_or(0));
                if (st != statementOfKind.end()) parts[st->second].push_back(l);
                else if (claimed) refused = true;
            }
            for (std::size_t i = 0; i < group.size() && grouped; ++i) {
                std::map<int, std::set<std::optional<int>>> kindsOfCode;
                for (const TLineRow& l : parts[i])
                    if (l.Code) kindsOfCode[*l.Code].insert(l.Jigyo);
                for (const auto& [code, kinds] : kindsOfCode)
                    if (kinds.size() > 1 && (byTextCode ? code != 0 : code > 0)) refused = true;
                if (auto groups = groupLines(parts[i], byTextCode, masterOf)) group[i]->Meisai = std::move(*groups);
                else grouped = false;
            }
        }
        if (!grouped) {
            TStatementInput whole;
            whole.Recipient = first;
            readMeisaiWith(meisaiByKind, true, whole);
            for (TStatementInput* st : group) st->Meisai.clear();
            std::vector<std::map<int, int>> kindOfCode(group.size());
            for (TSeikyuMeisaiGroup& g : whole.Meisai) {
                anyLines = true;
                const auto st = statementOfKind.find(g.JigyoServiceId);
                if (st == statementOfKind.end()) {
                    refused = true;
                    continue;
                }
                const auto [code, added] = kindOfCode[st->second].emplace(g.ServiceCode, g.JigyoServiceId);
                if (!added && code->second != g.JigyoServiceId) refused = true;
                group[st->second]->Meisai.push_back(std::move(g));
            }
        }
        if (!anyLines) return;  // passed over like any recipient without lines

        std::vector<std::pair<int, int>> servicePairs;
        std::optional<std::vector<std::pair<int, int>>> p;
        if (byOffice) p = pairsOfLines(own);
        if (p) {
            servicePairs = std::move(*p);
        } else {
            TStatementInput whole;
            whole.Recipient = first;
            readPairs(whole);
            servicePairs = std::move(whole.ServicePairs);
        }
        for (const auto& pair : servicePairs)
            if (const auto st = statementOfKind.find(pair.first); st != statementOfKind.end())
                group[st->second]->ServicePairs.push_back(pair);

        takeKindContracts(group, first, monthRows);
        if (const std::optional<TJougenLeftOut> why = jougen.leftOut(first.RiyousyaId)) {
            const QString message = JougenLeftOutMessage(first.RiyousyaName, *why);
            for (TStatementInput* st : group) {
                st->Refusal = message;
                st->RefusalIsMessage = true;
            }
        } else if (refused) {
            const QString reason =
                municipalities.size() > 1
                    ? QStringLiteral("月の実績が支給市町村 %1 の受給者台帳に分かれていて、市町村ごとの明細書に分けられません。")
                          .arg(names.join(QStringLiteral("、")))
                    : QStringLiteral("月の実績が受給者証番号の異なる受給者台帳に分かれていて、番号ごとの明細書に分けられません。");
            for (TStatementInput* st : group) st->Refusal = reason;
        }
    };

    static const std::vector<TLineRow> kNoLines;
    std::set<int> split;
    for (TStatementInput* each : read) {
        TStatementInput& s = *each;
        const TSeikyuRecipient& r = s.Recipient;
        const auto lines = linesOf.find(r.RiyousyaId);
        const std::vector<TLineRow>& own = lines == linesOf.end() ? kNoLines : lines->second;
        if (statementsOf[r.RiyousyaId].size() > 1) {
            // Totals, lines, pairs and contracts of all the recipient's statements at once.
            if (split.insert(r.RiyousyaId).second) splitByMunicipality(statementsOf[r.RiyousyaId], own);
            if (s.Meisai.empty() && s.Refusal.isEmpty()) continue;
        } else {
            if (!byOffice) {
                readTotals(s);
                readMeisai(s);
            } else {
                if (const auto it = totalsOf.find(r.RiyousyaId); it != totalsOf.end()) s.Totals = std::move(it->second);
                if (auto groups = groupLines(own, byTextCode, masterOf)) s.Meisai = std::move(*groups);
                else readMeisai(s);
            }
            if (s.Meisai.empty()) continue;
            if (!byOffice) {
                readPairs(s);
            } else {
                if (auto p = pairsOfLines(own)) s.ServicePairs = std::move(*p);
                else readPairs(s);
            }
            // Totals under more than one history row of one municipality and number: each
            // kind's contracts as a split statement takes them; under one row, that row's.
            std::vector<int> monthRows;
            for (const TSeikyuTotalRow& t : s.Totals) monthRows.push_back(t.RiyousyaHistoryNo);
            std::sort(monthRows.begin(), monthRows.end());
            monthRows.erase(std::unique(monthRows.begin(), monthRows.end()), monthRows.end());
            if (monthRows.size() > 1) {
                takeKindContracts({&s}, r, monthRows);
            } else if (!byOffice) {
                readKeiyaku(s);
            } else {
                const auto it = contractsOf.find({r.RiyousyaId, r.HistoryNo});
                if (it != contractsOf.end()) {
                    if (auto k = orderContracts(std::move(it->second))) s.Keiyaku = std::move(*k);
                    else readKeiyaku(s);
                }
            }
            if (const std::optional<TJougenLeftOut> why = jougen.leftOut(r.RiyousyaId)) {
                s.Refusal = JougenLeftOutMessage(r.RiyousyaName, *why);
                s.RefusalIsMessage = true;
            }
        }
        const auto municipality = cached(sichosonCache, r.SikyuSichosonId, [&](int id) {
            sichoson.paramByName(QStringLiteral("SICHOSON_ID")).setInteger(id);
            sichoson.open();
            std::pair<std::optional<int>, QString> v;
            if (!sichoson.eof()) v = {intOf(sichoson, "SICHOSON_ID"), textOf(sichoson, "HUKUSI_JIMUSYO_CODE")};
            sichoson.close();
            return v;
        });
        s.SichosonId = municipality.first;
        s.HukusiJimusyoCode = municipality.second;
        if (r.RiyousyaFutanJigyousyo && !mobility) {
            s.ManagingOfficeNo = cached(managingCache, *r.RiyousyaFutanJigyousyo, [&](int id) {
                managing.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(id);
                managing.open();
                QString v;
                if (!managing.eof()) v = textOf(managing, "JIGYOSYA_NO1");
                managing.close();
                return v;
            });
        }
    }
    tr.commit();
    return in;
}

void MarkSeikyuTotals(nb::db::Connection& db, nb::db::Transaction& tr, const std::vector<int>& ids) {
    Query q(db, &tr);
    q.setSql(QStringLiteral("UPDATE R_SERVICE_TOTAL SET OUTPUT_FLAG = 1 WHERE R_SERVICE_TOTAL_ID = :ID"));
    for (int id : ids) {
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.execute();
    }
}

QStringList MarkSeikyuTotalsRead(nb::db::Connection& db, nb::db::Transaction& tr, const TSeikyuRunInput& in,
                                 const std::vector<int>& ids) {
    std::map<int, std::pair<QString, QString>> read;  // id -> (version, recipient)
    for (const TStatementInput& s : in.Recipients)
        for (const TSeikyuTotalRow& t : s.Totals)
            read[t.RServiceTotalId] = {t.RowVersion, s.Recipient.RiyousyaName};
    Query q(db, &tr);
    q.setSql(QStringLiteral("UPDATE R_SERVICE_TOTAL SET OUTPUT_FLAG = 1 WHERE R_SERVICE_TOTAL_ID = :ID "
                            "AND CAST(RDB$RECORD_VERSION AS VARCHAR(20)) = :ROW_VERSION"));
    QStringList changed;
    for (int id : ids) {
        const auto it = read.find(id);
        const QString who = it == read.end() ? QString::number(id) : it->second.second;
        q.paramByName(QStringLiteral("ID")).setInteger(id);
        q.paramByName(QStringLiteral("ROW_VERSION")).setString(it == read.end() ? QString() : it->second.first);
        bool marked = false;
        try {
            q.execute();
            marked = q.rowsAffected() == 1;
        } catch (const nb::db::DbError& e) {
            if (!nb::db::IsLockClash(e))
                throw;  // another PC is saving this row right now: changed as well
        }
        if (!marked && !changed.contains(who))
            changed << who;
    }
    return changed;
}

TSeikyuWriteOutcome WriteSeikyuFile(nb::db::Connection& db, int m, int claimDate, int officeId,
                                    const QStringList& checked, const std::function<QString()>& chooseFile,
                                    TSeikyuForm form) {
    const TSeikyuRunInput in = ReadSeikyuInput(db, m, claimDate, officeId, checked, form);
    TSeikyuWriteOutcome out = chooseAndWrite(form == TSeikyuForm::Older ? CreateSeikyuFile_Old(in) : CreateSeikyuFile(in),
                                             chooseFile, QStringLiteral("請求ファイル「%1」を書き込めませんでした。"));
    if (out.Kind != TSeikyuWriteOutcome::Written) return out;
    nb::db::Transaction tr(db);
    try {
        tr.start();
        const QStringList changed = MarkSeikyuTotalsRead(db, tr, in, out.Run.TotalIds);
        if (!changed.isEmpty()) {
            tr.rollback();
            out.Kind = TSeikyuWriteOutcome::WrittenNotMarked;
            out.Changed = changed;
            out.Message = QStringLiteral("請求ファイル「%1」は書き込みましたが、作成中に次の利用者の実績が他のパソコンで"
                                         "変更されたため、提出済にはしていません。もう一度請求データを作成してください。\n\r%2")
                              .arg(out.Path, changed.join(QStringLiteral("、")));
            return out;
        }
        tr.commit();
        out.Kind = TSeikyuWriteOutcome::Written;
    } catch (const std::exception& e) {
        tr.rollback();
        out.Kind = TSeikyuWriteOutcome::WrittenNotMarked;
        out.Message = QStringLiteral("請求ファイル「%1」は書き込みましたが、提出済の記録ができませんでした。"
                                     "提出済にはなっていません。\n\r%2")
                          .arg(out.Path, QString::fromStdString(e.what()));
    }
    return out;
}

// --- lists and the upper-limit result file ---------------------------------------------------

std::vector<TSeikyuListRow> ReadSeikyuList(nb::db::Connection& db, int m, int officeId) {
    nb::db::Transaction tr(db);
    tr.start();
    Query q(db, &tr);
    q.setSql(QStringLiteral(
        "SELECT T.SERVICE_TOTAL_YEN, T.KYOTAKU_TOKUTEI_POINT, T.HONNIN_RIYOUSYA_HUTAN, T.HUYO_RIYOUSYA_HUTAN, "
        "T.OUTPUT_FLAG, T.JOGEN_KANRI_KEKKA, T.JOSEI_JITITAI, T.JOSEI_SEIKYU, T.JOSEI_RIYOUSYA_FUTAN, "
        "T.SYOGU_KAIZEN_POINT, T.TOKUTEI_SYOGU_KAIZEN_POINT, T.BASEUP_KASAN_POINT, "
        "T.JIGYO_SERVICE_ID AS KIND, T.JOGEN_KANRI_GAKU, T.RIYOUSYA_HUTAN_DEFAULT, T.RIYOUSYA_JOUGEN_GAKU, "
        "T.SIENHI_TOTAL_YEN, "
        "R.JYUKYUSYA_NO, R.GAISYUTU_JYUKYUSYA_NO, R.RIYOUSYA_NAME, R.KANA, R.RIYOUSYA_FUTAN_JIGYOUSYO, "
        "S.SICHOSON_NAME, J.SIEN_KUBUN_ID, J.JIGYO_SERVICE_ID "
        "FROM R_SERVICE_TOTAL T "
        "LEFT OUTER JOIN M_JIGYOSYA J ON (J.JIGYOSYA_ID = T.JIGYOSYA_ID) "
        "LEFT OUTER JOIN M_RIYOUSYA R ON (R.RIYOUSYA_ID = T.RIYOUSYA_ID AND R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO) "
        "LEFT OUTER JOIN M_SICHOSON S ON (S.SICHOSON_ID = R.SIKYU_SICHOSON_ID) "
        "WHERE T.SERVICE_YMONTH = :M AND (:OFFICE = 0 OR J.JIGYOSYA_ID = :OFFICE2) "
        "AND ((DIV(R.KYOTAKU_SUPPLY_START_DATE, 100) <= :M2 AND DIV(R.KYOTAKU_SUPPLY_END_DATE, 100) >= :M3) "
        "OR (DIV(R.GAISYUTU_SUPPLY_START_DATE, 100) <= :M4 AND DIV(R.GAISYUTU_SUPPLY_END_DATE, 100) >= :M5)) "
        "ORDER BY R.KANA, T.R_SERVICE_TOTAL_ID"));
    for (const char* p : {"M", "M2", "M3", "M4", "M5"}) q.paramByName(QString::fromLatin1(p)).setInteger(m);
    q.paramByName(QStringLiteral("OFFICE")).setInteger(officeId);
    q.paramByName(QStringLiteral("OFFICE2")).setInteger(officeId);
    std::vector<TSeikyuListRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TSeikyuListRow r;
        r.ServiceTotalYen = intOf(q, "SERVICE_TOTAL_YEN");
        r.KyotakuTokuteiPoint = intOf(q, "KYOTAKU_TOKUTEI_POINT");
        r.SyoguKaizenPoint = intOf(q, "SYOGU_KAIZEN_POINT");
        r.TokuteiSyoguKaizenPoint = intOf(q, "TOKUTEI_SYOGU_KAIZEN_POINT");
        r.BaseupKasanPoint = intOf(q, "BASEUP_KASAN_POINT");
        r.HonninRiyousyaHutan = intOf(q, "HONNIN_RIYOUSYA_HUTAN");
        r.HuyoRiyousyaHutan = intOf(q, "HUYO_RIYOUSYA_HUTAN");
        r.OutputFlag = intOf(q, "OUTPUT_FLAG");
        r.JogenKanriKekka = optionalOf(q, "JOGEN_KANRI_KEKKA");
        r.JoseiJititai = intOf(q, "JOSEI_JITITAI");
        r.JoseiSeikyu = optionalOf(q, "JOSEI_SEIKYU");
        r.JoseiRiyousyaFutan = optionalOf(q, "JOSEI_RIYOUSYA_FUTAN");
        r.JyukyusyaNo = textOf(q, "JYUKYUSYA_NO");
        r.GaisyutuJyukyusyaNo = textOf(q, "GAISYUTU_JYUKYUSYA_NO");
        r.RiyousyaName = textOf(q, "RIYOUSYA_NAME");
        r.RiyousyaFutanJigyousyo = intOf(q, "RIYOUSYA_FUTAN_JIGYOUSYO");
        r.SichosonName = textOf(q, "SICHOSON_NAME");
        r.SienKubunId = intOf(q, "SIEN_KUBUN_ID");
        r.JigyoServiceId = intOf(q, "JIGYO_SERVICE_ID");
        nb::records::TStoredMonthRow stored;
        stored.Kind = intOf(q, "KIND");
        stored.JogenKanriKekka = r.JogenKanriKekka.value_or(-1);
        stored.JogenKanriGaku = optionalOf(q, "JOGEN_KANRI_GAKU");
        stored.RiyousyaHutanDefault = optionalOf(q, "RIYOUSYA_HUTAN_DEFAULT");
        stored.RiyousyaJougenGaku = optionalOf(q, "RIYOUSYA_JOUGEN_GAKU");
        stored.HonninRiyousyaHutan = int(r.HonninRiyousyaHutan);
        stored.SienhiTotalYen = optionalOf(q, "SIENHI_TOTAL_YEN");
        r.MonthRowLeftOut = nb::records::MonthRowLeaveOutReason(stored);
        rows.push_back(r);
    }
    q.close();
    tr.commit();
    return rows;
}

std::vector<TSeikyuListRow> ReadOldSeikyuList(nb::db::Connection& db, int m, int officeId) {
    if (officeId == 0) return {};
    return ReadSeikyuList(db, m, officeId);
}

namespace {

// The office's number, name and support class; an office that is gone reads as its id alone.
TSeikyuOffice readOffice(nb::db::Connection& db, nb::db::Transaction& tr, int officeId) {
    Query office(db, &tr);
    office.setSql(QStringLiteral("SELECT JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID FROM M_JIGYOSYA WHERE JIGYOSYA_ID = :ID"));
    office.paramByName(QStringLiteral("ID")).setInteger(officeId);
    office.open();
    TSeikyuOffice o;
    o.JigyosyaId = officeId;
    if (!office.eof()) {
        o.JigyosyaNo1 = textOf(office, "JIGYOSYA_NO1");
        o.JigyosyaName = textOf(office, "JIGYOSYA_NAME");
        o.SienKubunId = intOf(office, "SIEN_KUBUN_ID");
    }
    office.close();
    return o;
}

const char* kJougenFrom =
    "FROM R_JOUGEN_KANRI_MONTH K "
    "LEFT OUTER JOIN M_RIYOUSYA R ON (R.RIYOUSYA_ID = K.RIYOUSYA_ID AND R.HISTORY_NO = K.HISTORY_NO) "
    "LEFT OUTER JOIN M_SICHOSON S ON (S.SICHOSON_ID = R.SIKYU_SICHOSON_ID) "
    "LEFT OUTER JOIN M_JIGYOSYA J ON (J.JIGYOSYA_ID = R.RIYOUSYA_FUTAN_JIGYOUSYO) "
    "WHERE K.JOUGEN_MONTH = :M AND R.RIYOUSYA_FUTAN_JIGYOUSYO = :OFFICE "
    "ORDER BY R.KANA, K.RIYOUSYA_ID";

} // namespace

std::vector<TJougenListRow> ReadJougenList(nb::db::Connection& db, int m, int officeId) {
    nb::db::Transaction tr(db);
    tr.start();
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT K.SAKUSEI, K.KANRI_KEKKA, K.SOUHIYOU, K.FUTAN, K.KEKKA_FUTAN, R.JYUKYUSYA_NO, "
                            "R.RIYOUSYA_NAME, R.KANA, S.SICHOSON_NAME ") +
             QString::fromLatin1(kJougenFrom));
    q.paramByName(QStringLiteral("M")).setInteger(m);
    q.paramByName(QStringLiteral("OFFICE")).setInteger(officeId);
    std::vector<TJougenListRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        TJougenListRow r;
        r.Sakusei = intOf(q, "SAKUSEI");
        r.KanriKekka = intOf(q, "KANRI_KEKKA");
        r.Souhiyou = intOf(q, "SOUHIYOU");
        r.Futan = intOf(q, "FUTAN");
        r.KekkaFutan = intOf(q, "KEKKA_FUTAN");
        r.JyukyusyaNo = textOf(q, "JYUKYUSYA_NO");
        r.RiyousyaName = textOf(q, "RIYOUSYA_NAME");
        r.SichosonName = textOf(q, "SICHOSON_NAME");
        rows.push_back(r);
    }
    q.close();
    tr.commit();
    return rows;
}

TJougenRunInput ReadJougenInput(nb::db::Connection& db, int m, int claimDate, int officeId, const QStringList& checked) {
    TJougenRunInput in;
    in.Month = m;
    in.ClaimDate = claimDate;
    in.Checked = checked;
    if (officeId == 0) return in;
    nb::db::Transaction tr(db);
    tr.start();
    in.Office = readOffice(db, tr, officeId);

    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT K.RIYOUSYA_ID, K.SAKUSEI, K.KANRI_KEKKA, K.SOUHIYOU, K.FUTAN, K.KEKKA_FUTAN, "
                            "R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, R.KANA, R.JIDOU_KANA, R.SIKYU_SICHOSON_ID, "
                            "R.HONNIN_GENDO_YEN, J.JIGYOSYA_NO1 ") +
             QString::fromLatin1(kJougenFrom));
    q.paramByName(QStringLiteral("M")).setInteger(m);
    q.paramByName(QStringLiteral("OFFICE")).setInteger(officeId);
    Query lines(db, &tr);
    lines.setSql(QStringLiteral("SELECT LINE_NO, JIGYOUSYO_NO, SOUHIYOU, FUTAN, KEKKA_FUTAN FROM R_JOUGEN_KANRI_MEISAI "
                                "WHERE JOUGEN_MONTH = :M AND RIYOUSYA_ID = :RIYOUSYA_ID ORDER BY LINE_NO"));
    // A recipient whose claims are left out for upper-limit management meeting a change of
    // register row: its result is left out as well.
    TJougenSplit jougen(db, tr, m);
    for (q.open(); !q.eof(); q.next()) {
        TJougenResult j;
        j.RiyousyaId = intOf(q, "RIYOUSYA_ID");
        j.Sakusei = intOf(q, "SAKUSEI");
        j.KanriKekka = intOf(q, "KANRI_KEKKA");
        j.Souhiyou = intOf(q, "SOUHIYOU");
        j.Futan = intOf(q, "FUTAN");
        j.KekkaFutan = intOf(q, "KEKKA_FUTAN");
        j.JyukyusyaNo = textOf(q, "JYUKYUSYA_NO");
        j.RiyousyaName = textOf(q, "RIYOUSYA_NAME");
        j.Kana = textOf(q, "KANA");
        j.JidouKana = textOf(q, "JIDOU_KANA");
        j.SikyuSichosonId = intOf(q, "SIKYU_SICHOSON_ID");
        j.HonninGendoYen = intOf(q, "HONNIN_GENDO_YEN");
        j.ManagingOfficeNo = textOf(q, "JIGYOSYA_NO1");
        if (checked.contains(j.JyukyusyaNo)) {
            lines.paramByName(QStringLiteral("M")).setInteger(m);
            lines.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(j.RiyousyaId);
            for (lines.open(); !lines.eof(); lines.next())
                j.Lines.push_back({intOf(lines, "LINE_NO"), textOf(lines, "JIGYOUSYO_NO"), intOf(lines, "SOUHIYOU"),
                                   intOf(lines, "FUTAN"), intOf(lines, "KEKKA_FUTAN")});
            lines.close();
            jougen.readRecipient(j.RiyousyaId);
            if (const std::optional<TJougenLeftOut> why = jougen.leftOut(j.RiyousyaId))
                j.LeftOutMessage = JougenLeftOutMessage(j.RiyousyaName, *why);
        }
        in.Results.push_back(std::move(j));
    }
    q.close();
    tr.commit();
    return in;
}

TSeikyuWriteOutcome WriteJougenFile(nb::db::Connection& db, int m, int claimDate, int officeId,
                                    const QStringList& checked, const std::function<QString()>& chooseFile) {
    return chooseAndWrite(CreateJougenFile(ReadJougenInput(db, m, claimDate, officeId, checked)), chooseFile,
                          QStringLiteral("ファイル「%1」を書き込めませんでした。"));
}

// --- the service provision record file ---------------------------------------------------

namespace {

// A stored time ("9:30", " 9:05") as hour * 100 + minute; none when it cannot be read.
// One line of the office's month as the provision record file reads it.
struct TVisitRow {
    std::optional<int> Riyousya, Date, Helper, Jikantai;
    int MeisaiId = 0;
    std::optional<QString> Start, End;
    int Jigyo = 0, Naiyo = 0, Code = 0, Unten = 0, Tani = 0, Kasan = 0;
    QString Tekiyou;
};

// A stored time ("9:30", " 9:05") as hour * 100 + minute; none when it cannot be read.
std::optional<int> clockOf(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const std::optional<int> minutes = nb::records::ParseTimeText(*text);
    if (!minutes) return std::nullopt;
    return *minutes / 60 * 100 + *minutes % 60;
}

// The visit an addition row belongs to: same business, content, day and times (the office
// and recipient are those of the query). A row without a time belongs to no visit.
using TVisitOf = std::tuple<int, int, int, QString, QString>;

std::optional<TVisitOf> visitOf(const TVisitRow& r) {
    if (!r.Start || !r.End) return std::nullopt;
    // Text comparison in the database ignores trailing blanks.
    auto bare = [](QString t) {
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        return t;
    };
    return TVisitOf{r.Jigyo, r.Naiyo, r.Date.value_or(0), bare(*r.Start), bare(*r.End)};
}

// A stored time the database orders as it is ordered here: visible ASCII and blanks.
bool plainTime(const std::optional<QString>& t) {
    if (!t) return true;
    for (const QChar c : *t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// Two stored times in the database's order: NULL first, then as the texts compare with the
// shorter padded with blanks (trailing blanks do not count). For plainTime texts.
int compareTimes(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    const qsizetype n = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = i < a->size() ? a->at(i).unicode() : u' ';
        const char16_t y = i < b->size() ? b->at(i).unicode() : u' ';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The order of the provision record file's lines: recipient, day, start, worker, band, line
// (NULL first), as ORDER BY gives it; the line's id makes it total.
bool visitBefore(const TVisitRow& a, const TVisitRow& b) {
    if (a.Riyousya != b.Riyousya) return a.Riyousya < b.Riyousya;
    if (a.Date != b.Date) return a.Date < b.Date;
    if (const int c = compareTimes(a.Start, b.Start)) return c < 0;
    if (a.Helper != b.Helper) return a.Helper < b.Helper;
    if (a.Jikantai != b.Jikantai) return a.Jikantai < b.Jikantai;
    return a.MeisaiId < b.MeisaiId;
}

} // namespace

TJissekiRunInput ReadJissekiInput(nb::db::Connection& db, int m, int claimDate, int officeId, const QStringList& checked) {
    const nb::db::KeepPrepared keep(db);
    TJissekiRunInput in;
    in.Month = m;
    in.ClaimDate = claimDate;
    in.Checked = checked;
    if (officeId == 0) return in;

    nb::db::Transaction tr(db);
    tr.start();
    in.Office = readOffice(db, tr, officeId);

    Query month(db, &tr);
    month.setSql(QStringLiteral(
        "SELECT T.RIYOUSYA_ID, T.JIGYO_SERVICE_ID, R.JYUKYUSYA_NO, R.RIYOUSYA_NAME, R.SIKYU_SICHOSON_ID "
        "FROM M_RIYOUSYA R INNER JOIN R_SERVICE_TOTAL T "
        "ON (R.RIYOUSYA_ID = T.RIYOUSYA_ID) AND (R.HISTORY_NO = T.RIYOUSYA_HISTORY_NO) "
        "WHERE T.SERVICE_YMONTH = :SERVICE_YMONTH AND T.JISSEKI_USED_SU > 0 AND T.JIGYOSYA_ID = :JIGYOUSYA_ID "
        "ORDER BY R.KANA, T.R_SERVICE_TOTAL_ID"));
    month.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(m);
    month.paramByName(QStringLiteral("JIGYOUSYA_ID")).setInteger(officeId);
    std::vector<int> riyousya;
    for (month.open(); !month.eof(); month.next()) {
        TJissekiTotal t;
        t.RiyousyaId = intOf(month, "RIYOUSYA_ID");
        t.JyukyusyaNo = textOf(month, "JYUKYUSYA_NO");
        t.RiyousyaName = textOf(month, "RIYOUSYA_NAME");
        t.JigyoServiceId = intOf(month, "JIGYO_SERVICE_ID");
        t.SikyuSichosonId = intOf(month, "SIKYU_SICHOSON_ID");
        riyousya.push_back(t.RiyousyaId);
        in.Totals.push_back(std::move(t));
    }
    month.close();
    // A recipient left out for upper-limit management meeting a change of register row, or
    // for a month row the record form's close refuses, is left out here as the claim run
    // leaves it out; a mobility-support office leaves nobody out for the change of row (its
    // statements carry no management result).
    if (!in.Totals.empty()) {
        TJougenSplit jougen(db, tr, m, in.Office->SienKubunId == 2);
        jougen.readMonth();
        for (TJissekiTotal& t : in.Totals)
            if (const std::optional<TJougenLeftOut> why = jougen.leftOut(t.RiyousyaId))
                t.LeftOutMessage = JougenLeftOutMessage(t.RiyousyaName, *why);
    }

    const QString supply = UnitHistory::GetSupplyDateCondition(m);
    Query sikaku(db, &tr);
    sikaku.setSql(QStringLiteral("SELECT FIRST 1 SERVICE_SIKAKU FROM M_KYOTAKU_SERVICE_CODE "
                                 "WHERE SERVICE_CODE = :SERVICE_CODE ") + supply);
    Query sichoson(db, &tr);
    sichoson.setSql(QStringLiteral("SELECT SICHOSON_ID FROM M_SICHOSON WHERE SICHOSON_ID = :SICHOSON_ID"));
    std::map<int, std::optional<int>> sikakuCache, sichosonCache;

    // The checked recipients, whose rows are read; two totals of one recipient share them.
    struct TRows {
        std::vector<TJissekiVisit> Visits;
        std::vector<std::optional<TVisitOf>> Keys;
        std::set<TVisitOf> Syokai, Kinkyu, Fukusi;
    };
    std::map<int, TRows> rowsOf;
    const QSet<QString> checkedNumbers(checked.begin(), checked.end());
    for (std::size_t i = 0; i < in.Totals.size(); ++i) {
        TJissekiTotal& t = in.Totals[i];
        if (!checkedNumbers.contains(t.JyukyusyaNo)) continue;
        rowsOf[riyousya[i]];
        t.SichosonId = cached(sichosonCache, t.SikyuSichosonId, [&](int id) {
            sichoson.paramByName(QStringLiteral("SICHOSON_ID")).setInteger(id);
            sichoson.open();
            std::optional<int> v;
            if (!sichoson.eof()) v = intOf(sichoson, "SICHOSON_ID");
            sichoson.close();
            return v;
        });
    }

    // Every row of the office in the month in one pass, additions included: these give the
    // flags of their visit and are then dropped. Per recipient in date, start, worker and
    // band order: sorted here, the engine's sort of the office's month costing more than the
    // read; where a start time is a text whose order only the engine knows, the engine sorts.
    const bool flags = m >= 201804;
    const int kinkyu2 = m >= 202104 ? 116026 : 116025;
    auto readVisits = [&](bool ordered) {
        Query visits(db, &tr);
        visits.setSql(QStringLiteral(
            "SELECT RIYOUSYA_ID, SERVICE_DATE, JIGYO_SERVICE_ID, SERVICE_NAIYO_ID, SERVICE_CODE, START_JIKAN, END_JIKAN, "
            "HELPER_NUMBER, UNTEN, SERVICE_JIKAN_TANI, TEKIYOU, COALESCE(KASAN_CODE, 0) AS KASAN, SERVICE_JIKANTAI, "
            "SERVICE_MEISAI_ID "
            "FROM R_SERVICE_MEISAI WHERE JIGYOSYA_ID = :JIGYOSYA_ID AND SERVICE_DATE BETWEEN :DATE_FROM AND :DATE_TO") +
            // The office's month through the office's index (see UnitMonthRead.h).
            nb::monthread::OfficePlan(QStringLiteral("R_SERVICE_MEISAI")) +
            (ordered ? QStringLiteral("ORDER BY RIYOUSYA_ID, SERVICE_DATE, START_JIKAN, HELPER_NUMBER, SERVICE_JIKANTAI, "
                                      "SERVICE_MEISAI_ID")
                     : QString()));
        visits.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(officeId);
        visits.paramByName(QStringLiteral("DATE_FROM")).setInteger(nb::monthread::FirstDay(m));
        visits.paramByName(QStringLiteral("DATE_TO")).setInteger(nb::monthread::LastDay(m));
        auto optional = [&](int i) {
            nb::db::Field& f = visits.field(i);
            return f.isNull() ? std::optional<int>() : std::optional<int>(f.asInteger());
        };
        auto text = [&](int i) {
            nb::db::Field& f = visits.field(i);
            return f.isNull() ? std::optional<QString>() : std::optional<QString>(f.asString());
        };
        std::vector<TVisitRow> rows;
        bool plain = true;
        for (visits.open(); !visits.eof(); visits.next()) {
            TVisitRow r;
            r.Riyousya = optional(0);
            if (!r.Riyousya || !rowsOf.count(*r.Riyousya)) continue;
            r.Date = optional(1);
            r.Jigyo = visits.field(2).asInteger();
            r.Naiyo = visits.field(3).asInteger();
            r.Code = visits.field(4).asInteger();
            r.Start = text(5);
            r.End = text(6);
            r.Helper = optional(7);
            r.Unten = visits.field(8).asInteger();
            r.Tani = visits.field(9).asInteger();
            r.Tekiyou = visits.field(10).asString();
            r.Kasan = visits.field(11).asInteger();
            r.Jikantai = optional(12);
            r.MeisaiId = visits.field(13).asInteger();
            plain = plain && plainTime(r.Start);
            rows.push_back(std::move(r));
        }
        visits.close();
        return std::pair<std::vector<TVisitRow>, bool>{std::move(rows), plain};
    };
    if (!rowsOf.empty()) {
        auto [lines, plain] = readVisits(false);
        if (plain) std::sort(lines.begin(), lines.end(), visitBefore);
        else lines = readVisits(true).first;
        for (const TVisitRow& row : lines) {
            TRows& rows = rowsOf.find(*row.Riyousya)->second;
            const int code = row.Code;
            std::optional<TVisitOf> key = flags ? visitOf(row) : std::nullopt;
            if (key) {
                if (code == 116020) rows.Syokai.insert(*key);
                if (code == 116025 || code == kinkyu2) rows.Kinkyu.insert(*key);
                if (code == 116105) rows.Fukusi.insert(*key);
            }
            if (row.Kasan != 0) continue;
            TJissekiVisit v;
            v.ServiceDate = row.Date.value_or(0);
            v.JigyoServiceId = row.Jigyo;
            v.ServiceNaiyoId = row.Naiyo;
            v.Start = clockOf(row.Start);
            v.End = clockOf(row.End);
            v.HelperNumber = row.Helper.value_or(0);
            v.Unten = row.Unten;
            v.JikanTani = row.Tani;
            v.Tekiyou = row.Tekiyou;
            v.Sikaku = cached(sikakuCache, code, [&](int c) {
                sikaku.paramByName(QStringLiteral("SERVICE_CODE")).setInteger(c);
                if (!supply.isEmpty()) UnitHistory::BindSupplyDate(sikaku, m);
                sikaku.open();
                std::optional<int> s;
                if (!sikaku.eof()) s = intOf(sikaku, "SERVICE_SIKAKU");
                sikaku.close();
                return s;
            });
            rows.Visits.push_back(std::move(v));
            rows.Keys.push_back(std::move(key));
        }
    }
    for (auto& [id, rows] : rowsOf)
        for (std::size_t r = 0; r < rows.Visits.size(); ++r) {
            if (!rows.Keys[r]) continue;
            rows.Visits[r].SyokaiKasan = rows.Syokai.count(*rows.Keys[r]) ? 1 : 0;
            rows.Visits[r].KinkyuTaiou = rows.Kinkyu.count(*rows.Keys[r]) ? 1 : 0;
            rows.Visits[r].FukusiSenmon = rows.Fukusi.count(*rows.Keys[r]) ? 1 : 0;
        }
    for (std::size_t i = 0; i < in.Totals.size(); ++i) {
        const auto it = rowsOf.find(riyousya[i]);
        if (it != rowsOf.end() && checkedNumbers.contains(in.Totals[i].JyukyusyaNo)) in.Totals[i].Visits = it->second.Visits;
    }
    tr.commit();
    return in;
}

TSeikyuWriteOutcome WriteJissekiFile(nb::db::Connection& db, int m, int claimDate, int officeId,
                                     const QStringList& checked, const std::function<QString()>& chooseFile) {
    return chooseAndWrite(CreateJissekiFile(ReadJissekiInput(db, m, claimDate, officeId, checked)), chooseFile,
                          QStringLiteral("サービス提供実績記録票ファイル「%1」を書き込めませんでした。"));
}

} // namespace nb::claims
