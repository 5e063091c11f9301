/*
 * Turns a text table into the TSeikyuRunInput that a claim run takes, so a test can state its data
 * without a database. One pass over the lines cuts each into a kind and a map of cells, and the
 * branch for that kind moves the cells into a struct. Detail rows attach to the last recipient
 * parsed, so row order matters. Input is checked strictly: an unknown kind, a cell left unused or
 * a bad number throws, and a misspelt key cannot pass unnoticed.
 */
#pragma once
// Reads the input of a claim run from a small text table, one row a line: the row kind,
// then key=value cells (no blanks inside a value). Rows after a "recipient" row belong to
// that recipient. Lines starting with '#' are comments.
//
//   run month=200910 claim=20091101 checked=1000000001,1000000002
//   office id=1 no=1310000001 name=本店 sien=1 tiiki=3 wariai=0 monthwariai=1000
//   recipient id=7 name=山田 no=1000000001 kana=ﾔﾏﾀﾞ sikyu=131016 sichoson=131016 ...
//   total id=11 jigyo=1 used=5 units=1200 cost=12000 claimed=10800 copay=1200 ...
//   meisai code=111111 count=3 point=600 tekiyou=
//   keiyaku jigyo=1 service=1 su=630 start=20090401 end=0 reason=1 kisai=1 flag=0
//   pair jigyo=1 naiyo=1
//
// "run form=older" makes it a run of the older claim data form (CreateSeikyuFile_Old).
// "sichoson=none" leaves the municipality row out; "null=A,B" lists NULL columns of a
// total or detail row.

#include "claims/UnitSeikyuFile.h"

#include <QFile>
#include <QStringList>
#include <map>
#include <stdexcept>

namespace nb::claims::test {

// The form is handed back through olderForm because it is not part of the returned input; callers
// that don't need it pass nothing. Malformed text throws std::runtime_error, and no partial input
// is returned.
inline TSeikyuRunInput ParseClaimInput(const QString& text, bool* olderForm = nullptr) {
    // Reset first, so a caller's variable reused from an earlier parse does not keep its old value
    // when this text has no form cell.
    if (olderForm) *olderForm = false;
    using namespace nb::claims;
    TSeikyuRunInput in;
    // Throws with the reason followed by the trimmed row. The checks below rely on it not
    // returning: toInt would otherwise hand back 0, and the recipient checks would go on to use a
    // null pointer.
    auto fail = [](const QString& line, const QString& why) {
        throw std::runtime_error((why + QStringLiteral(": ") + line).toStdString());
    };
    // An empty value fails too, as does one outside the range of int, so "cost=" is an error while
    // leaving the cell out is not.
    auto toInt = [&](const QString& v, const QString& line) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok) fail(line, QStringLiteral("not a number"));
        return n;
    };
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // At least one part exists here, since blank lines were skipped above. Only spaces
        // separate cells; a tab inside the line stays part of its cell.
        const QString kind = parts.takeFirst();
        std::map<QString, QString> kv;
        for (const QString& p : parts) {
            const int eq = p.indexOf(QLatin1Char('='));
            if (eq < 0) fail(line, QStringLiteral("cell without ="));
            // Only the first = separates, so a value may itself contain one, and "tekiyou=" stores
            // an empty string. A key given twice keeps its last value.
            kv[p.left(eq)] = p.mid(eq + 1);
        }
        // Hands the cell to the setter and removes it from the map. A missing cell leaves the
        // field at its struct's default, and whatever remains after the branch is a key that no
        // one asked for.
        auto take = [&](const char* key, auto setter) {
            auto it = kv.find(QString::fromLatin1(key));
            if (it == kv.end()) return;
            setter(it->second);
            kv.erase(it);
        };
        auto i = [&](const char* key, int& field) { take(key, [&](const QString& v) { field = toInt(v, line); }); };
        auto s = [&](const char* key, QString& field) { take(key, [&](const QString& v) { field = v; }); };
        // Looked up afresh for each row, because adding a recipient can reallocate the vector and
        // leave an older pointer dangling.
        TStatementInput* r = in.Recipients.empty() ? nullptr : &in.Recipients.back();
        if (kind == QLatin1String("run")) {
            i("month", in.ServiceMonth);
            i("claim", in.ClaimDate);
            take("form", [&](const QString& v) {
                if (olderForm) *olderForm = v == QLatin1String("older");
            });
            take("checked", [&](const QString& v) { in.Checked = v.split(QLatin1Char(','), Qt::SkipEmptyParts); });
        } else if (kind == QLatin1String("office")) {
            TSeikyuOffice o;
            i("id", o.JigyosyaId);
            s("no", o.JigyosyaNo1);
            s("name", o.JigyosyaName);
            s("no2", o.JigyosyaNo2);
            s("paytype", o.PayTypeId);
            i("sien", o.SienKubunId);
            i("tiiki", o.TiikiKubunId);
            i("wariai", o.TiikiKubunWariai);
            i("syafuku", o.SyafukuKeigen);
            take("monthwariai", [&](const QString& v) { o.MonthWariai = toInt(v, line); });
            // A second office row replaces the whole office, whereas a second run row overwrites
            // only the cells it names.
            in.Office = o;
        } else if (kind == QLatin1String("recipient")) {
            TStatementInput n;
            TSeikyuRecipient& p = n.Recipient;
            i("id", p.RiyousyaId);
            i("history", p.HistoryNo);
            s("name", p.RiyousyaName);
            s("no", p.JyukyusyaNo);
            s("gno", p.GaisyutuJyukyusyaNo);
            s("kana", p.Kana);
            s("jkana", p.JidouKana);
            i("sikyu", p.SikyuSichosonId);
            i("teido", p.SyougaiTeidoKubun);
            i("start", p.KyotakuSupplyStartDate);
            i("futanjosei", p.RiyousyaFutanJosei);
            i("keigen", p.RiyousyaFutanSyafukuKeigen);
            i("kaisou", p.RiyosyaKaisouId);
            s("hou", p.HouKubun);
            s("hukusi", n.HukusiJimusyoCode);
            take("futanjigyousyo", [&](const QString& v) { p.RiyousyaFutanJigyousyo = toInt(v, line); });
            s("managing", n.ManagingOfficeNo);
            // Must follow the sikyu cell and precede the sichoson one. With sikyu=131016 alone the
            // municipality is 131016; adding sichoson=132012 changes only SichosonId, and "none"
            // clears it.
            n.SichosonId = p.SikyuSichosonId;
            take("sichoson", [&](const QString& v) {
                if (v == QLatin1String("none")) n.SichosonId.reset();
                else n.SichosonId = toInt(v, line);
            });
            in.Recipients.push_back(n);
        } else if (kind == QLatin1String("total")) {
            if (!r) fail(line, QStringLiteral("no recipient"));
            TSeikyuTotalRow t;
            i("id", t.RServiceTotalId);
            i("jigyo", t.JigyoServiceId);
            i("used", t.JissekiUsedSu);
            i("units", t.ServiceTotalYen);
            i("cost", t.SienhiTotalYen);
            i("claimed", t.SienhiSeikyuYen);
            i("copay", t.HonninRiyousyaHutan);
            i("default", t.RiyousyaHutanDefault);
            i("cap", t.RiyousyaJougenGaku);
            i("kekka", t.JogenKanriKekka);
            i("kanrigaku", t.JogenKanriGaku);
            i("josei", t.JoseiJititai);
            i("joseiseikyu", t.JoseiSeikyu);
            i("tokutei", t.KyotakuTokuteiCode);
            i("tokuteipoint", t.KyotakuTokuteiPoint);
            i("syogu", t.SyoguKaizen);
            i("syogugaku", t.SyoguKaizenSeikyuGaku);
            i("syogucode", t.SyoguKaizenCode);
            i("syogupoint", t.SyoguKaizenPoint);
            i("tsyogucode", t.TokuteiSyoguKaizenCode);
            i("tsyogupoint", t.TokuteiSyoguKaizenPoint);
            s("coronacode", t.CoronaCode);
            i("coronapoint", t.CoronaPoint);
            s("tatemonocode", t.TatemonoGensanCode);
            i("tatemonopoint", t.TatemonoGensanPoint);
            i("baseupcode", t.BaseupKasanCode);
            i("baseuppoint", t.BaseupKasanPoint);
            take("huyo", [&](const QString& v) { t.HuyoRiyousyaHutan = toInt(v, line); });
            take("tanka", [&](const QString& v) { t.HonninRiyousyaHutanTanka = toInt(v, line); });
            take("huyotanka", [&](const QString& v) { t.HuyoRiyousyaHutanTanka = toInt(v, line); });
            // The names are kept as written and not checked here, so a misspelt column does not
            // fail the parse.
            take("null", [&](const QString& v) { t.NullColumns = v.split(QLatin1Char(',')); });
            r->Totals.push_back(t);
        } else if (kind == QLatin1String("meisai")) {
            if (!r) fail(line, QStringLiteral("no recipient"));
            TSeikyuMeisaiGroup g;
            i("code", g.ServiceCode);
            i("count", g.ServiceCount);
            i("point", g.ServicePoint);
            s("tekiyou", g.Tekiyou);
            s("charcode", g.CharServiceCode);
            i("naiyo", g.KyotakuServiceNaiyoId);
            i("jigyo", g.JigyoServiceId);
            take("chousei", [&](const QString& v) { g.ServiceChouseiYen = toInt(v, line); });
            take("null", [&](const QString& v) { g.NullColumns = v.split(QLatin1Char(',')); });
            r->Meisai.push_back(g);
        } else if (kind == QLatin1String("keiyaku")) {
            if (!r) fail(line, QStringLiteral("no recipient"));
            TSeikyuKeiyakuRow k;
            // The same key can fill different fields by row kind: jigyo is JigyoServiceNaiyouId
            // here but JigyoServiceId in total and meisai rows.
            i("jigyo", k.JigyoServiceNaiyouId);
            i("service", k.KeiyakuServiceId);
            i("su", k.KeiyakuServiceSu);
            i("used", k.UsedServiceSu);
            i("start", k.StartDate);
            i("end", k.EndDate);
            i("reason", k.HenkouRiyuuId);
            i("kisai", k.KisaiNo);
            i("flag", k.OutputFlag);
            r->Keiyaku.push_back(k);
        } else if (kind == QLatin1String("pair")) {
            if (!r) fail(line, QStringLiteral("no recipient"));
            // A cell left out counts as 0, and the order is jigyo then naiyo: "pair jigyo=1
            // naiyo=2" adds (1, 2).
            int a = 0, b = 0;
            i("jigyo", a);
            i("naiyo", b);
            r->ServicePairs.emplace_back(a, b);
        } else {
            fail(line, QStringLiteral("unknown row kind"));
        }
        // Works only because take erases what it reads, so a new cell needs a take, i or s call in
        // its branch. Just the first leftover in key order is named: "pair jigyo=1 foo=2" gives
        // "unknown cell foo" and then the row.
        if (!kv.empty()) fail(line, QStringLiteral("unknown cell ") + kv.begin()->first);
    }
    return in;
}

} // namespace nb::claims::test
