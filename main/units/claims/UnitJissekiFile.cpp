/*
 * Turns the month's stored visit rows into the CSV records of a transmission file, one group per
 * month total. CreateJissekiFile checks the input, hands each checked total to BuildJissekiRecords
 * and frames what comes back; a std::runtime_error raised while building becomes a left-out entry.
 * BuildJissekiRecords works in two phases: one pass folds rows into lines and adds their time to
 * the basic cells, then cells and lines are written in the layout of the month. The pass compares
 * a row with the line before it, so its result depends on the order of the rows.
 */
#include "claims/UnitJissekiFile.h"

#include "claims/UnitMeisaiRecords.h"
#include "densou/UnitDensouCsv.h"
#include "densou/UnitDensouFrame.h"
#include "platform/text/Cp932.h"
#include "UnitStrConv.h"
#include "UnitTypeDensou_H1910.h"

#include <QSet>

#include <array>
#include <stdexcept>

namespace nb::claims {

namespace {

using namespace UnitTypeDensou_H1910;

// The visit key: what a line is compared by.
struct TKey {
    int Day = 0, Content = 0, Start = 0, End = 0, Sikaku = 0, Worker = 0;
    // Leaves Worker out, so that the rows of two workers at the same visit compare equal.
    bool sameVisitPlace(const TKey& o) const {
        return Day == o.Day && Content == o.Content && Start == o.Start && End == o.End && Sikaku == o.Sikaku;
    }
};

// One output line while it is being built. Units and Boarding are still raw time units; fillLine
// scales them when the record is written.
struct TLine {
    int No = 0, Day = 0, Mark = 1, Content = 0, Sikaku = 0, Unten = 0, Start = 0, End = 0;
    int Units = 0, Boarding = 0, Worker = 0;
    std::string Remark;  // CP932
    int Kinkyu = 0, Syokai = 0, Fukusi = 0;
    TKey key() const { return {Day, Content, Start, End, Sikaku, Worker}; }
};

// Basic cells 1 to 165; only 9 to 22 and 105 to 107 are ever set.
using TKihon = std::array<int, 166>;

int contentCode(const TJissekiVisit& v) {
    int code = 0;
    QString name;
    GetKeiyakuCode_H1910(v.JigyoServiceId, v.ServiceNaiyoId, code, name);
    return code;
}

// Adds time units to the totals by content and qualification class.
void addTime(TKihon& k, int units, int sikaku, int content) {
    // Each content has a total cell, which takes the units whatever the class, and class cells
    // below it, which take them only for a class in range. Content 1 with class 2 and 4 units adds
    // 4 to cells 12 and 10. Another content, such as 5, adds nothing.
    switch (content) {
    case 1:
        k[12] += units;
        if (sikaku >= 1 && sikaku <= 3) k[8 + sikaku] += units;
        break;
    case 2:
        k[19] += units;
        if (sikaku == 1 || sikaku == 2) k[16 + sikaku] += units;
        break;
    case 3:
        k[16] += units;
        if (sikaku == 1 || sikaku == 2) k[12 + sikaku] += units;
        break;
    case 4:
        k[22] += units;
        if (sikaku == 1 || sikaku == 2) k[19 + sikaku] += units;
        break;
    default:
        break;
    }
}

// Turns a codec error into a std::runtime_error that names the column, the value and the
// character; CreateJissekiFile catches that type and keeps its text as the reason.
std::string cp932(const QString& value, const QString& column) {
    try {
        return nb::text::toCp932(value).toStdString();
    } catch (const nb::text::CodecError& e) {
        throw std::runtime_error(
            QStringLiteral("%1「%2」に使えない文字「%3」があります。").arg(column, value, e.character()).toStdString());
    }
}

// Fills cells 2 to 8, which the basic record and the line record share.
void head(nb::densou::TRecord& r, const char* kind, int month, const QString& municipality, const QString& officeNo,
          const QString& recipientNo) {
    r.SetText(2, "J611");
    r.SetText(3, kind);
    r.SetText(4, QByteArray::number(month).toStdString());
    // The identifiers are held to their fields as the statements of the same run hold them.
    auto setId = [&r](int cell, const QString& value, const QString& column) {
        SetIdBytes(r, cell, cp932(value, column), value, column);
    };
    setId(5, municipality, QStringLiteral("市町村番号"));
    setId(6, officeNo, QStringLiteral("事業所番号"));
    setId(7, recipientNo, QStringLiteral("受給者番号"));
    r.SetText(8, DensouCodeTable_H1910[0].toStdString());
}

} // namespace

TJissekiLayout SelectJissekiLayout(int m) {
    // The newest layout is tested first, and each bound is the first month of its layout: 201909
    // still gives H3004, 201910 gives R0110.
    if (m >= 201910) return TJissekiLayout::R0110;
    if (m >= 201804) return TJissekiLayout::H3004;
    return TJissekiLayout::First;
}

std::vector<std::string> BuildJissekiRecords(int month, const QString& officeNo, const TJissekiTotal& total) {
    const TJissekiLayout layout = SelectJissekiLayout(month);
    const bool first = layout == TJissekiLayout::First;

    // Only the rows of this month total's business: a recipient with two businesses at the
    // office has two totals, and each visit belongs to one of them.
    std::vector<const TJissekiVisit*> rows;
    for (const TJissekiVisit& v : total.Visits)
        if (v.JigyoServiceId == total.JigyoServiceId) rows.push_back(&v);
    // Tested before the municipality, so a total without visits of its business returns nothing
    // instead of raising an error about the master.
    if (rows.empty()) return {};
    if (!total.SichosonId)
        throw std::runtime_error(QStringLiteral("支給市町村「%1」が市町村マスタにありません。")
                                     .arg(total.SikyuSichosonId)
                                     .toStdString());

    TKihon kihon{};
    std::vector<TLine> lines;
    TKey last, firstWorker;  // both start at zero for every recipient
    int counter = 1;
    int pending = 0;  // units of rows with an unknown code, waiting for the next known line

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TJissekiVisit& row = *rows[i];
        const int day = row.ServiceDate % 100;
        const int content = contentCode(row);
        // A time that could not be read counts as equal, so such a row can still join the line
        // before it.
        const bool timesEqual =
            !row.Start || !row.End || (*row.Start == last.Start && *row.End == last.End);
        // last.Worker is the worker cell of the last line, not a helper number. A second worker's
        // first row therefore fails here against 1 and is merged further down, which sets the cell
        // to 2 so that his later pieces match.
        const bool same = !lines.empty() && day == last.Day && content == last.Content && timesEqual &&
                          row.HelperNumber == last.Worker;
        if (same) {
            TLine& l = lines.back();
            // First-worker pieces add to the line's units. A second worker's pieces add none when
            // they repeat the first worker's visit, because the line carries the length of the
            // visit once; the monthly totals below still take the time of both.
            if (last.Worker == 1) {
                firstWorker = l.key();
                l.Units += row.JikanTani;
            } else if (!l.key().sameVisitPlace(firstWorker)) {
                l.Units += row.JikanTani;
                l.Worker = 1;
            }
            // The class is the last digit of the line's code, not the row's own Sikaku, which may
            // be empty.
            addTime(kihon, row.JikanTani, l.Sikaku % 10, row.ServiceNaiyoId);
            continue;
        }

        TLine l;
        l.No = counter;
        l.Day = day;
        l.Content = content;
        l.Sikaku = GetServiceSyuruiCode_H1910(row.JigyoServiceId, row.Sikaku.value_or(0));
        l.Unten = row.Unten;
        l.Start = row.Start.value_or(0);
        l.End = row.End.value_or(0);
        // For content 5 at business 1 the units go to the boarding cell, and the line's time cell
        // gets none of them.
        const bool boarding = row.ServiceNaiyoId == 5 && total.JigyoServiceId == 1;
        l.Units = boarding ? 0 : row.JikanTani;
        l.Boarding = boarding ? row.JikanTani : 0;
        l.Worker = row.HelperNumber;
        l.Remark = cp932(row.Tekiyou, QStringLiteral("摘要"));
        if (!first) {
            l.Kinkyu = row.KinkyuTaiou == 1 ? 1 : 0;
            l.Syokai = row.SyokaiKasan == 1 ? 1 : 0;
            l.Fukusi = row.FukusiSenmon == 1 ? 1 : 0;
            // These cells count rows flagged 1; pieces folded in above never get here.
            kihon[105] += l.Kinkyu;
            kihon[106] += l.Syokai;
            kihon[107] += l.Fukusi;
        } else if (row.Sikaku) {
            // The first layout books known time here; the later layouts book it below, together
            // with the pending units.
            addTime(kihon, row.JikanTani, *row.Sikaku, row.ServiceNaiyoId);
        }

        if (!row.Sikaku) {
            // An unknown code: its time goes to the next line with a known code, and the
            // line takes that row's qualification.
            const int own = l.Units;
            pending += own;
            l.Units = 0;
            const TJissekiVisit* next = nullptr;
            // The nearest later row with a known code lends its class, even across several unknown
            // rows.
            for (std::size_t j = i + 1; j < rows.size() && !next; ++j)
                if (rows[j]->Sikaku) next = rows[j];
            if (next) {
                l.Sikaku = GetServiceSyuruiCode_H1910(next->JigyoServiceId, *next->Sikaku);
                // Only this row's own units: those of earlier unknown rows were counted then.
                if (first) addTime(kihon, own, *next->Sikaku, next->ServiceNaiyoId);
            } else {
                // No known row follows, so the code of the previous line is used, or 0 when there
                // is none.
                l.Sikaku = last.Sikaku;
            }
            if (!first) {
                // The step back cancels the increment at the end of the pass, so this line does
                // not use up a number.
                l.Mark = 0;
                --counter;
            }
        } else {
            if (!first) {
                // For the later layouts pending units enter the totals here, under the class of
                // the line that takes them; the first layout has already booked them row by row.
                // With 2 units pending and 4 of its own, the line ends up with 6.
                addTime(kihon, row.JikanTani + (pending > 0 ? pending : 0), *row.Sikaku, row.ServiceNaiyoId);
                if (pending > 0) l.Mark = 0;
            }
            l.Units += pending;
            pending = 0;
        }

        // Overlap with the previous line.
        if (first) {
            // The first layout marks a line that lies wholly inside the previous one.
            if (l.Day == last.Day && l.Start >= last.Start && l.End <= last.End) l.Mark = 2;
        } else if (!lines.empty() && l.Day == last.Day && l.Content == last.Content && l.Sikaku == last.Sikaku &&
                   ((l.Start >= last.Start && l.Start <= last.End) || l.End == last.End) && l.Units > 0 &&
                   counter > lines.back().No) {
            // Raises 1 to 2, or 0 to 1 on a line that took pending units. A line without time, or
            // one sharing the previous line's number, is not raised.
            l.Mark += 1;
        }

        // A second worker going with the first: merged into the first worker's line.
        const bool second = l.Worker == 2 && l.Day == last.Day && l.Start == last.Start && l.End == last.End &&
                            l.Sikaku == last.Sikaku;
        // Content is not part of this test, unlike the one at the top of the loop.
        if (second) {
            if (!lines.empty() && last.Worker != 2) {
                TLine& prev = lines.back();
                // Both workers were at the same visit: the line keeps the first worker's units and
                // its worker cell becomes 2.
                if (l.key().sameVisitPlace(firstWorker)) {
                    prev.Worker = 2;
                    if (first) pending = 0;
                } else {
                    // The previous line is not the first worker's visit, for instance a second
                    // worker's own line, so the time of this piece is added to it and the worker
                    // cell stays 1.
                    prev.Units += l.Units + pending;
                    prev.Worker = 1;
                    pending = 0;
                }
            }
            // No line was added, so the increment below is cancelled.
            --counter;
        } else {
            // A new line starts at 1 even when its row belongs to the second worker; only a merge
            // sets 2.
            l.Worker = 1;
            lines.push_back(std::move(l));
        }

        // Read back from the line, not from the row, since a merge changes the worker cell that
        // the next row is compared with.
        last = lines.empty() ? TKey{} : lines.back().key();
        if (row.HelperNumber == 1) firstWorker = last;
        ++counter;
    }

    // Texts. Time cells: hundredths of an hour from 2012-04 (a unit is a quarter hour),
    // tenths before (half an hour); the later layouts always hundredths.
    const int factor = (!first || month >= 201204) ? 25 : 5;
    const bool longDigits = !first || month >= 201204;
    const QString municipality = QString::number(*total.SichosonId);
    std::vector<std::string> out;
    std::string text;
    auto fillKihon = [&](nb::densou::TRecord& r, int lastCell) {
        head(r, "01", month, municipality, officeNo, total.JyukyusyaNo);
        // Basic cell c lands in record cell c + 8, after the shared head. With 112 as the last
        // cell the loop ends at 104, so the counts in 105 to 107 appear only in the later layouts,
        // where they are not scaled.
        for (int c = 1; c + 8 <= lastCell; ++c) {
            int v = kihon[static_cast<std::size_t>(c)];
            if (c >= 9 && c <= 25) v *= factor;
            r.SetInt(c + 8, v);
        }
        nb::densou::JissekiToCsvClaim(r, lastCell, longDigits, text);
        out.push_back(text);
    };
    auto fillLine = [&](nb::densou::TRecord& r, int lastCell, const TLine& l) {
        head(r, "02", month, municipality, officeNo, total.JyukyusyaNo);
        const int cells[] = {l.No, l.Day, l.Mark, l.Content, l.Sikaku, l.Unten, l.Start, l.End,
                             l.Units * factor, l.Boarding * 50 / 100, 0, l.Worker};
        for (int c = 1; c <= 12; ++c) r.SetInt(c + 8, cells[c - 1]);
        r.SetText(36, l.Remark);
        if (!first) {
            // Record cells 70 to 72 lie beyond the first layout's last cell, 69.
            r.SetInt(36 + 34, l.Kinkyu);
            r.SetInt(36 + 35, l.Syokai);
            r.SetInt(36 + 36, l.Fukusi);
        }
        nb::densou::JissekiToCsvClaim(r, lastCell, longDigits, text);
        out.push_back(text);
    };
    if (layout == TJissekiLayout::R0110) {
        nb::densou::TJissekiKihonRecR0304 k;
        fillKihon(k, 173);
        for (const TLine& l : lines) {
            nb::densou::TJissekiMeisaiRecR0304 r;
            fillLine(r, 114, l);
        }
    } else {
        nb::densou::TJissekiKihonRec k;
        fillKihon(k, first ? 112 : 144);
        for (const TLine& l : lines) {
            nb::densou::TJissekiMeisaiRec r;
            fillLine(r, first ? 69 : 88, l);
        }
    }
    return out;
}

TSeikyuRunResult CreateJissekiFile(const TJissekiRunInput& in) {
    TSeikyuRunResult res;
    if (in.Checked.isEmpty()) {
        res.StopMessage = NoCheckedMessage();
        return res;
    }
    if (!in.Office || in.Office->JigyosyaId == 0 || in.Office->JigyosyaNo1.isEmpty()) {
        res.StopMessage = QStringLiteral("事業所が選択されていないか、事業所番号が設定されていません。");
        return res;
    }
    const int m = in.Month;
    const QString ym = StrConv(QStringLiteral("%1年%2月分").arg(m / 100).arg(m % 100), SC_WIDE);
    if (in.Totals.empty()) {
        res.StopMessage = ym + QStringLiteral("のサービス提供実績は見つかりませんでした。");
        return res;
    }
    nb::densou::TOutputLines lines;
    const QSet<QString> checked(in.Checked.begin(), in.Checked.end());
    QSet<QString> built;
    QSet<int> leftOut;
    for (const TJissekiTotal& t : in.Totals) {
        if (!checked.contains(t.JyukyusyaNo)) continue;
        if (!t.LeftOutMessage.isEmpty()) {
            if (!leftOut.contains(t.RiyousyaId)) {
                leftOut.insert(t.RiyousyaId);
                res.LeftOut.push_back({t.JyukyusyaNo, t.RiyousyaName, t.LeftOutMessage, true});
            }
            continue;
        }
        // All records of a total are built before the first is added, so a total that fails leaves
        // none of its lines in the file. Another total of the same recipient is handled on its
        // own.
        try {
            const std::vector<std::string> recs = BuildJissekiRecords(m, in.Office->JigyosyaNo1, t);
            if (recs.empty()) continue;
            for (const std::string& l : recs) lines.Add(l);
            // Counts recipients, not totals: two businesses of one recipient make one statement.
            if (!built.contains(t.JyukyusyaNo)) {
                built.insert(t.JyukyusyaNo);
                ++res.StatementCount;
            }
        } catch (const std::runtime_error& e) {
            res.LeftOut.push_back({t.JyukyusyaNo, t.RiyousyaName, QString::fromStdString(e.what())});
        }
    }
    // LeftOut stays filled, so the caller gets the reasons along with the message.
    if (lines.Count() == 0) {
        res.StopMessage = ym + QStringLiteral("の作成するサービス提供実績記録票データは見つかりませんでした。");
        return res;
    }
    res.DataCount = lines.Count();
    // The count covers the data records alone. A claim date of 20240510 gives the control record
    // the month 202405.
    res.FileBytes = nb::densou::FramedFileText(
        nb::densou::MakeControlRecord(lines.Count(), "J611", in.Office->JigyosyaNo1.toStdString(), in.ClaimDate / 100),
        lines);
    return res;
}

} // namespace nb::claims
