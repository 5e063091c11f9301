/*
 * Folds statement amounts into claim records by running addition, cell by cell. SummariseSeikyu
 * and SummariseSyogu walk the statements in order, search the claims built so far for the same key
 * cells, append an empty claim when none matches, and pass it to the Add functions. Those write
 * the key cells as well as the sums, so a new claim has to be folded into before the next search
 * can find it. SummariseSeikyu_Old works from the ready sums in OldSums instead and writes the
 * keys when it creates the claim.
 */
#include "claims/UnitSeikyuSummary.h"

#include "densou/UnitDensouCsv.h"

#include <algorithm>

namespace nb::claims {

using nb::densou::TWriter;

namespace {

// Amount cell of c_i (claim) and k_i (detail).
constexpr int C(int i) { return 6 + i; }
constexpr int K(int i) { return 9 + i; }

void add(nb::densou::TRecord& r, int cell, int32_t v) { r.SetInt(cell, r.Int(cell) + v); }
// The floor applies to the running sum, so the order of the calls matters: -300 then +500 leaves
// 500, while +500 then -300 leaves 200.
void addFloored(nb::densou::TRecord& r, int cell, int32_t v) {
    const int32_t s = r.Int(cell) + v;
    r.SetInt(cell, s < 0 ? 0 : s);
}

std::string claimId(std::string_view statementId) {
    // An empty id has no first character to read, so emptiness is tested first; such an id gives
    // J111.
    return !statementId.empty() && statementId[0] == 'L' ? "L111" : "J111";
}

// 131016 and 131024 both give 130000, which is what brings their grants together in one claim.
std::string prefecture(std::string_view municipality) {
    return std::string(municipality.substr(0, 2)) + "0000";
}

// The municipality is passed separately because the grant claims put the prefecture code in cell 5
// where the others keep the record's own value.
void copyKey(nb::densou::TRecord& to, const nb::densou::TRecord& from, std::string_view municipality) {
    to.SetText(4, from.Text(4));
    to.SetText(5, municipality);
    to.SetText(6, from.Text(6));
}

} // namespace

void ClearSeikyuKihon(TSeikyuKihonRec& rec) { rec = TSeikyuKihonRec(); }

// A new entry does not get its kind here: the caller must set cell 8 before the next search, or
// the same kind would be appended again. The result is an index because appending may move the
// entries.
int FindSeikyuSyurui(std::vector<TSeikyuMeisaiRec>& list, int kind, std::string_view exchangeId) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Int(8) == kind) return static_cast<int>(i);
    TSeikyuMeisaiRec& e = list.emplace_back();
    e.SetText(2, exchangeId);
    e.SetText(3, "02");
    return static_cast<int>(list.size() - 1);
}

// With 9000 claimed, a co-payment of 1000, a subsidy of 400 and f29 and f30 at 0, c1 grows by
// 9400, c5 by 9000, c7 by 600 and c8 by 400.
void AddSeikyuKihon(TSeikyuSummary& s, const TMeisaiKihonRec& b) {
    TSeikyuKihonRec& c = s.Kihon;
    copyKey(c, b, b.Text(5));
    c.SetText(2, claimId(b.Text(2)));
    c.SetText(3, "01");
    const int32_t units = b.Int(21), cost = b.Int(22), copay = b.Int(28), claimed = b.Int(29);
    // f_n of the basic record stands in cell n + 1, so f29 is read from cell 30.
    const int32_t f29 = b.Int(30), f30 = b.Int(31), subsidy = b.Int(32), f34 = b.Int(35);
    add(c, C(1), claimed + f29 + f30 + subsidy);
    add(c, C(2), 1);
    add(c, C(3), units);
    add(c, C(4), cost);
    add(c, C(5), claimed);
    add(c, C(6), f30);
    addFloored(c, C(7), copay - subsidy);
    add(c, C(8), subsidy);
    // c9-c11 cover just the statements with an amount in f34 or f29, but take the whole cost of
    // such a statement: cost 50000 with f34 3000 adds 1, 50000 and 3000.
    if (f34 > 0 || f29 > 0) {
        add(c, C(9), 1);
        add(c, C(10), cost);
        add(c, C(11), f34 + f29);
    }
    // c12-c18 repeat c2-c8 and leave c9-c11 out, so a change to one group has to be made in both.
    add(c, C(12), 1);
    add(c, C(13), units);
    add(c, C(14), cost);
    add(c, C(15), claimed);
    add(c, C(16), f30);
    addFloored(c, C(17), copay - subsidy);
    add(c, C(18), subsidy);
}

void AddSeikyuSyurui(TSeikyuSummary& s, const std::vector<TMeisaiSyukeiRec>& totals) {
    for (const auto& t : totals) {
        const int kind = t.Int(8);
        // The reference is fetched anew for each totals record, since the next search may append
        // and move the entries. The exchange id counts just for a newly appended entry.
        TSeikyuMeisaiRec& e = s.Syurui[static_cast<std::size_t>(FindSeikyuSyurui(s.Syurui, kind, claimId(t.Text(2))))];
        copyKey(e, t, t.Text(5));
        e.SetInt(7, 1);
        e.SetInt(8, kind);
        // Counts totals records, not statements: two records of one kind in a statement add 2.
        add(e, 9, 1);
        add(e, K(1), t.Int(11));
        add(e, K(2), t.Int(14));
        add(e, K(3), t.Int(23));
        add(e, K(4), t.Int(25));
        addFloored(e, K(5), t.Int(22) - t.Int(26));
        add(e, K(6), t.Int(26));
    }
}

// Grants of 1200 and 800 give c12 = 2 and 2000 in each of c1, c14 and c15. The other amounts are
// set to 0 rather than added to, so they stay 0 however many grants are folded in.
void AddSyoguSeikyuKihon(TSeikyuSummary& s, const TMeisaiSyoguRec& g) {
    TSeikyuKihonRec& c = s.Kihon;
    const int32_t amount = g.Int(10);
    c.SetText(2, "J111");
    c.SetText(3, "01");
    copyKey(c, g, prefecture(g.Text(5)));
    add(c, C(1), amount);
    for (int i = 2; i <= 11; ++i) c.SetInt(C(i), 0);
    add(c, C(12), 1);
    c.SetInt(C(13), 0);
    add(c, C(14), amount);
    add(c, C(15), amount);
    for (int i = 16; i <= 18; ++i) c.SetInt(C(i), 0);
}

void AddSyoguSeikyuSyurui(TSeikyuSummary& s, const std::vector<TMeisaiSyoguRec>& grants) {
    for (const auto& g : grants) {
        const int kind = g.Int(8);
        TSeikyuMeisaiRec& e = s.Syurui[static_cast<std::size_t>(FindSeikyuSyurui(s.Syurui, kind, "J111"))];
        copyKey(e, g, prefecture(g.Text(5)));
        // Summary class 3 marks a grant detail, where AddSeikyuSyurui writes 1.
        e.SetInt(7, 3);
        e.SetInt(8, kind);
        add(e, 9, 1);
        e.SetInt(K(1), 0);
        add(e, K(2), g.Int(10));
        add(e, K(3), g.Int(10));
        for (int i = 4; i <= 6; ++i) e.SetInt(K(i), 0);
    }
}

std::string FormatSeikyuKihon(const TSeikyuKihonRec& rec) {
    std::string out;
    nb::densou::RecordToCsv(rec, TWriter::Claim, out);
    return out;
}

std::string FormatSeikyuSyurui(const TSeikyuMeisaiRec& rec) {
    std::string out;
    nb::densou::RecordToCsv(rec, TWriter::Claim, out);
    return out;
}

std::vector<TSeikyuSummary> SummariseSeikyu(const std::vector<TStatementRecords>& statements) {
    std::vector<TSeikyuSummary> claims;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const TMeisaiKihonRec& b = statements[i].Kihon;
        auto it = std::find_if(claims.begin(), claims.end(), [&b](const TSeikyuSummary& s) {
            return s.Kihon.Text(4) == b.Text(4) && s.Kihon.Text(5) == b.Text(5);
        });
        // insert may move the claims, so the iterator is taken from its result; b points into the
        // statements and stays valid.
        if (it == claims.end()) it = claims.insert(claims.end(), TSeikyuSummary());
        AddSeikyuKihon(*it, b);
        AddSeikyuSyurui(*it, statements[i].Syukei);
        it->Statements.push_back(i);
    }
    return claims;
}

std::vector<TSeikyuSummary> SummariseSyogu(const std::vector<TStatementRecords>& statements) {
    std::vector<TSeikyuSummary> claims;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const auto& grants = statements[i].Syogu;
        if (grants.empty()) continue;
        // The claim is chosen per grant, not per statement, so grants of one statement with
        // different prefectures go to different claims.
        for (const auto& g : grants) {
            const std::string pref = prefecture(g.Text(5));
            auto it = std::find_if(claims.begin(), claims.end(), [&](const TSeikyuSummary& s) {
                return s.Kihon.Text(4) == g.Text(4) && s.Kihon.Text(5) == pref;
            });
            if (it == claims.end()) it = claims.insert(claims.end(), TSeikyuSummary());
            AddSyoguSeikyuKihon(*it, g);
            // Passes this grant alone, because the statement's other grants may belong to another
            // claim.
            AddSyoguSeikyuSyurui(*it, {g});
            // Lists a statement once even when several of its grants land in this claim. Looking
            // at the last entry is enough because i only rises.
            if (it->Statements.empty() || it->Statements.back() != i) it->Statements.push_back(i);
        }
    }
    return claims;
}

// --- the older claim data form's claims ---------------------------------------------------

std::vector<TOldSeikyuSummary> SummariseSeikyu_Old(const std::vector<TStatementRecords>& statements,
                                                   int serviceMonth, std::string_view officeNo) {
    // Month and office number are the same for the whole call, so the municipality alone tells the
    // claims apart.
    std::vector<TOldSeikyuSummary> out;
    const std::string month = std::to_string(serviceMonth);
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const TOldStatementSums& st = statements[i].OldSums;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const TOldSeikyuSummary& c) { return c.Kihon.Text(5) == st.Municipality; });
        if (it == out.end()) {
            TOldSeikyuSummary& c = out.emplace_back();
            c.Kihon.SetText(2, "J111");
            c.Kihon.SetText(3, "01");
            c.Kihon.SetText(4, month);
            c.Kihon.SetText(5, st.Municipality);
            c.Kihon.SetText(6, officeNo);
            it = out.end() - 1;
        }
        // A statement with fewer than 17 basic amounts is still listed and counted in s2 and s12,
        // but adds 0 to the amounts.
        it->Statements.push_back(i);
        // a_i is the basic record's amount i, s_i the claim's (cells 7-24).
        auto a = [&](int n) { return st.Kihon.size() >= 17 ? st.Kihon[static_cast<std::size_t>(n - 1)] : 0; };
        TSeikyuKihonRec& c = it->Kihon;
        auto s = [&](int n, int32_t v) { add(c, 6 + n, v); };
        s(1, a(10) + a(11) + a(12) + a(13));
        // s7 takes amount 9 as it stands, without the subtraction and floor that c7 has in
        // AddSeikyuKihon.
        s(2, 1); s(3, a(2)); s(4, a(3)); s(5, a(10)); s(6, a(12)); s(7, a(9)); s(8, a(13));
        if (a(16) > 0 || a(11) > 0) {
            s(9, 1); s(10, a(3)); s(11, a(16) + a(11));
        }
        // s12-s18 repeat s2-s8.
        s(12, 1); s(13, a(2)); s(14, a(3)); s(15, a(10)); s(16, a(12)); s(17, a(9)); s(18, a(13));
        // The kinds, in the order their service kinds are first met (k_i in cells 7-15).
        for (const auto& t : st.Totals) {
            // Numbers the values from 1 as well; the highest one read is 19, so a totals row must
            // hold at least that many.
            auto tv = [&](int n) { return t[static_cast<std::size_t>(n - 1)]; };
            auto k = std::find_if(it->Syurui.begin(), it->Syurui.end(),
                                  [&](const nb::densou::TRecord& r) { return r.Int(8) == tv(1); });
            if (k == it->Syurui.end()) {
                // The older layout counts k1 from cell 7, so cell 10 holds k4 here, where K(1) is
                // cell 10 in the other form.
                nb::densou::TRecord& r = it->Syurui.emplace_back(nb::densou::SeikyuMeisaiLayout_Old());
                r.SetText(2, "J111");
                r.SetText(3, "02");
                r.SetText(4, month);
                r.SetText(5, st.Municipality);
                r.SetText(6, officeNo);
                r.SetInt(7, 1);
                r.SetInt(8, tv(1));
                k = it->Syurui.end() - 1;
            }
            add(*k, 9, 1); add(*k, 10, tv(4)); add(*k, 11, tv(7)); add(*k, 12, tv(8));
            add(*k, 13, tv(18)); add(*k, 14, tv(15)); add(*k, 15, tv(19));
        }
    }
    return out;
}

std::string FormatOldSeikyuSyurui(const nb::densou::TRecord& rec) {
    std::string out;
    nb::densou::RecordToCsv(rec, TWriter::Claim, out);
    return out;
}

} // namespace nb::claims
