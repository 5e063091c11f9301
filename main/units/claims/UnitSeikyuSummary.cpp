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
void addFloored(nb::densou::TRecord& r, int cell, int32_t v) {
    const int32_t s = r.Int(cell) + v;
    r.SetInt(cell, s < 0 ? 0 : s);
}

std::string claimId(std::string_view statementId) {
    return !statementId.empty() && statementId[0] == 'L' ? "L111" : "J111";
}

std::string prefecture(std::string_view municipality) {
    return std::string(municipality.substr(0, 2)) + "0000";
}

void copyKey(nb::densou::TRecord& to, const nb::densou::TRecord& from, std::string_view municipality) {
    to.SetText(4, from.Text(4));
    to.SetText(5, municipality);
    to.SetText(6, from.Text(6));
}

} // namespace

void ClearSeikyuKihon(TSeikyuKihonRec& rec) { rec = TSeikyuKihonRec(); }

int FindSeikyuSyurui(std::vector<TSeikyuMeisaiRec>& list, int kind, std::string_view exchangeId) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Int(8) == kind) return static_cast<int>(i);
    TSeikyuMeisaiRec& e = list.emplace_back();
    e.SetText(2, exchangeId);
    e.SetText(3, "02");
    return static_cast<int>(list.size() - 1);
}

void AddSeikyuKihon(TSeikyuSummary& s, const TMeisaiKihonRec& b) {
    TSeikyuKihonRec& c = s.Kihon;
    copyKey(c, b, b.Text(5));
    c.SetText(2, claimId(b.Text(2)));
    c.SetText(3, "01");
    const int32_t units = b.Int(21), cost = b.Int(22), copay = b.Int(28), claimed = b.Int(29);
    const int32_t f29 = b.Int(30), f30 = b.Int(31), subsidy = b.Int(32), f34 = b.Int(35);
    add(c, C(1), claimed + f29 + f30 + subsidy);
    add(c, C(2), 1);
    add(c, C(3), units);
    add(c, C(4), cost);
    add(c, C(5), claimed);
    add(c, C(6), f30);
    addFloored(c, C(7), copay - subsidy);
    add(c, C(8), subsidy);
    if (f34 > 0 || f29 > 0) {
        add(c, C(9), 1);
        add(c, C(10), cost);
        add(c, C(11), f34 + f29);
    }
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
        TSeikyuMeisaiRec& e = s.Syurui[static_cast<std::size_t>(FindSeikyuSyurui(s.Syurui, kind, claimId(t.Text(2))))];
        copyKey(e, t, t.Text(5));
        e.SetInt(7, 1);
        e.SetInt(8, kind);
        add(e, 9, 1);
        add(e, K(1), t.Int(11));
        add(e, K(2), t.Int(14));
        add(e, K(3), t.Int(23));
        add(e, K(4), t.Int(25));
        addFloored(e, K(5), t.Int(22) - t.Int(26));
        add(e, K(6), t.Int(26));
    }
}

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
        for (const auto& g : grants) {
            const std::string pref = prefecture(g.Text(5));
            auto it = std::find_if(claims.begin(), claims.end(), [&](const TSeikyuSummary& s) {
                return s.Kihon.Text(4) == g.Text(4) && s.Kihon.Text(5) == pref;
            });
            if (it == claims.end()) it = claims.insert(claims.end(), TSeikyuSummary());
            AddSyoguSeikyuKihon(*it, g);
            AddSyoguSeikyuSyurui(*it, {g});
            if (it->Statements.empty() || it->Statements.back() != i) it->Statements.push_back(i);
        }
    }
    return claims;
}

} // namespace nb::claims
