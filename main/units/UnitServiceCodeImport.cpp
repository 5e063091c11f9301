#include "UnitServiceCodeImport.h"

#include "UnitMaster.h"
#include "platform/db/Database.h"
#include "platform/db/Planning.h"
#include "platform/db/EngineMessages.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <string_view>

namespace {

const char* const kFieldNames[] = {
    "サービス種類コード", "サービス項目コード", "サービス名称",
    "早朝", "日中", "夜間", "深夜", "時間帯跨ぎ", "増分", "資格", "ヘルパー人数", "単位数",
    "早朝（２）", "日中（２）", "夜間（２）", "深夜（２）", "時間帯跨ぎ（２）",
    "同一建物減算", "初任者減算",
};

// Fields a line must have: through the units. Fields a line leaves off at its end (the
// reductions of revision 10 on among them) read as empty, as GetCsvField reads them.
constexpr int kRequiredFields = 12;

// SERVICE_NAME holds 100 double-byte characters: 200 bytes of the Shift-JIS code page.
constexpr int kServiceNameBytes = 200;
constexpr int kCodeTextChars = 16;  // CHAR_SERVICE_CODE VARCHAR(16)

bool isBlankByte(unsigned char b) { return b <= 0x20; }

std::string_view trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlankByte(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isBlankByte(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The fields a line's bytes are split into: views of the line, or of `scratch` for the
// fields that held double quotes. `count` is the number of fields in the line; only the
// first kMaxFields are kept, the others read as empty.
constexpr int kMaxFields = 19;
struct LineFields {
    std::string_view f[kMaxFields];
    int count = 0;
    std::string scratch;
};

// Splits one line at "," bytes that are not the second byte of a double-byte character,
// trims blanks and control characters and removes double quotes from each field.
void splitLine(std::string_view line, LineFields& out)
{
    for (auto& f : out.f) f = {};
    out.count = 0;
    // Fields without their quotes never outgrow the line, so the views into the scratch
    // buffer stay valid while it is filled.
    out.scratch.clear();
    out.scratch.reserve(line.size());
    const std::size_t n = line.size();
    std::size_t start = 0;
    bool quoted = false;
    auto flush = [&](std::size_t end) {
        std::string_view f = trimmed(line.substr(start, end - start));
        if (quoted) {
            const std::size_t at = out.scratch.size();
            for (char c : f)
                if (c != '"') out.scratch.push_back(c);
            // Trimmed again once the quotes are gone: a quoted " 250 " is 250.
            f = trimmed(std::string_view(out.scratch).substr(at));
        }
        if (out.count < kMaxFields)
            out.f[out.count] = f;
        ++out.count;
        quoted = false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (nb::text::isCp932LeadByte(c) && i + 1 < n) {
            if (line[++i] == '"') quoted = true;
        } else if (c == ',') {
            flush(i);
            start = i + 1;
        } else if (c == '"') {
            quoted = true;
        }
    }
    flush(n);
}

// A whole number of the ASCII digits with an optional sign, within int; false for anything else.
bool toInteger(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        if (text.size() == 1) return false;
        negative = text[0] == '-';
        i = 1;
    }
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int>(v);
    return true;
}

QString lineError(const char* what) { return QString::fromUtf8(what); }

} // namespace

const char* const kServiceCodeCommitStatus = "マスターを書き込んでいます．．．";
const char* const kServiceCodeStatisticsStatus = "マスターの索引を更新しています．．．";

int ServiceCodeSupplyDate(int historyNo)
{
    switch (historyNo) {
    case 5: return 20061001;
    case 6: return 20090401;
    case 7: return 20120401;
    case 8: return 20140401;
    case 9: return 20150401;
    case 10: return 20180401;
    case 11: return 20191001;
    case 12: return 20210401;
    case 13: return 20240401;
    default: return 0;
    }
}

int ClassifyServiceNaiyo(int code, const QString& codeText)
{
    const int d = (code % 10000) / 1000;   // C++ truncates towards zero, as required
    switch (d) {
    case 1: case 2: return 1;
    case 3: case 4: return 3;
    case 5: case 6: return 2;
    case 7: return (code >= 117651 && code <= 117999) ? 2 : 4;
    case 8: return ((code >= 118000 && code <= 118110) || (code >= 118131 && code <= 118836)) ? 2 : 5;
    case 9: return 4;
    default: break;
    }
    if (d > 0)
        return 0;
    // Digit 0, or negative (a placeholder of -1000 or lower): by the item code.
    // Characters 3 to 6 of the code text, compared as byte strings.
    const QByteArray item = codeText.toLatin1().mid(2, 4);
    auto in = [&](const char* lo, const char* hi) {
        return item >= QByteArray(lo) && item <= QByteArray(hi);
    };
    if (in("A001", "BV26")) return 1;
    if (in("BW61", "DT16")) return 3;
    if (in("DT21", "G756")) return 2;
    if (in("G761", "H936")) return 4;
    return 0;
}

ServiceCodeParseResult ParseServiceCodeFile(const QByteArray& content, int historyNo)
{
    ServiceCodeParseResult res;
    // Lines end in CR LF, LF or CR; a final line break does not start another line.
    std::vector<std::string_view> lines;
    {
        const std::string_view all(content.constData(), static_cast<std::size_t>(content.size()));
        std::size_t start = 0;
        const std::size_t n = all.size();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = all[i];
            if (c == '\n' || c == '\r') {
                lines.push_back(all.substr(start, i - start));
                if (c == '\r' && i + 1 < n && all[i + 1] == '\n') ++i;
                start = i + 1;
            }
        }
        if (start < n)
            lines.push_back(all.substr(start));
    }
    res.lineCount = static_cast<int>(lines.size());
    res.rows.reserve(lines.size());

    const int need = kRequiredFields;
    const bool withReductions = historyNo >= 10;
    int placeholder = 0;
    LineFields fields;
    std::string code;
    auto fail = [&](int lineNo, const QString& why) {
        res.ok = false;
        res.failedLine = lineNo;
        res.error = why;
        res.rows.clear();
        return res;
    };

    for (int i = 0; i < res.lineCount; ++i) {
        const std::string_view line = lines[i];
        const int lineNo = i + 1;
        bool blank = true;
        for (char c : line)
            if (!isBlankByte(static_cast<unsigned char>(c))) { blank = false; break; }
        if (blank)
            continue;

        // The whole line is checked to be Shift-JIS without decoding it: a byte or code the
        // decoder would refuse in any field, stored or not, refuses the line as decoding it
        // would. Only the name, the one field stored as text, is decoded below.
        if (!nb::text::isValidCp932(line))
            return fail(lineNo, lineError("：Shift-JISとして読めない文字があります。"));

        splitLine(line, fields);
        if (fields.count < need)
            return fail(lineNo, QStringLiteral("：項目の数が足りません（%1項目必要なところ%2項目です）。")
                                    .arg(need).arg(fields.count));
        const std::string_view* f = fields.f;

        ServiceCodeRow row;
        row.lineNo = lineNo;
        code.assign(f[0]);
        code.append(f[1]);
        if (f[0].empty() || f[1].empty())
            return fail(lineNo, lineError("：サービスコードがありません。"));
        row.codeText = QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
        for (char c : code)
            if (static_cast<unsigned char>(c) >= 0x80)
                return fail(lineNo, lineError("：サービスコードに使えない文字があります。"));
        if (static_cast<int>(code.size()) > kCodeTextChars)
            return fail(lineNo, QStringLiteral("：1項目目と2項目目（サービス種類コード・サービス項目コード）が長すぎます"
                                               "（合わせて%1文字までのところ%2文字です）。")
                                    .arg(kCodeTextChars)
                                    .arg(code.size()));
        if (!toInteger(code, row.serviceCode))
            row.serviceCode = --placeholder;
        if (static_cast<int>(f[2].size()) > kServiceNameBytes)
            return fail(lineNo, QStringLiteral("：3項目目（サービス名称）が長すぎます（%1バイトまでのところ%2バイトです）。")
                                    .arg(kServiceNameBytes)
                                    .arg(f[2].size()));
        // The field's bytes are whole characters of a line that decodes (fields part at ","
        // bytes that are no trail byte; blanks and quotes are never trail bytes), so they
        // decode on their own.
        if (!nb::text::tryFromCp932Table(f[2], row.serviceName))
            return fail(lineNo, lineError("：Shift-JISとして読めない文字があります。"));
        row.naiyoId = ClassifyServiceNaiyo(row.serviceCode, row.codeText);

        // Numeric fields: empty reads as 0; any other text is refused.
        int* targets[19] = {nullptr, nullptr, nullptr,
                            &row.souchou, &row.nicchuu, &row.yakan, &row.sinya,
                            &row.matagi, &row.zoubun, &row.sikaku, &row.helperNumber,
                            &row.servicePoint,
                            &row.souchou15, &row.nicchuu15, &row.yakan15, &row.sinya15,
                            &row.matagi15,
                            withReductions ? &row.tatemono : nullptr,
                            withReductions ? &row.syoninsya : nullptr};
        for (int k = 3; k < kMaxFields; ++k) {
            if (!targets[k] || f[k].empty())
                continue;
            if (!toInteger(f[k], *targets[k]))
                return fail(lineNo, QStringLiteral("：%1項目目（%2）が数値ではありません（%3）。")
                                        .arg(k + 1)
                                        .arg(QString::fromUtf8(kFieldNames[k]))
                                        .arg(nb::text::fromCp932(f[k])));
        }
        res.rows.push_back(std::move(row));
    }
    if (res.rows.empty()) {
        // An empty or blank file holds no revision: never counted as imported.
        res.ok = false;
        res.failedLine = 0;
        res.error = QStringLiteral("サービスコードの行が1行もありません（ファイルが空です）。");
    }
    return res;
}

int InsertServiceCodeRows(nb::db::Connection& db, nb::db::Transaction& tr, int historyNo,
                          int importDay, const std::vector<ServiceCodeRow>& rows,
                          QString* error, const std::function<void(int, int)>& progress)
{
    const bool withReductions = historyNo >= 10;
    QString sql = QStringLiteral(
        "INSERT INTO M_KYOTAKU_SERVICE_CODE (SUPPLY_DATE, ENTRY_DATE, HISTORY_NO, SERVICE_CODE, "
        "SERVICE_NAME, SERVICE_POINT, TIIKI_KUBUN_ID, JIGYO_SERVICE_ID, HELPER_NUMBER, "
        "KYOTAKU_SERVICE_NAIYO_ID, KYOTAKU_SERVICE_JIKAN_SOUCHOU, KYOTAKU_SERVICE_JIKAN_NICCHUU, "
        "KYOTAKU_SERVICE_JIKAN_YAKAN, KYOTAKU_SERVICE_JIKAN_SINYA, SERVICE_MATAGI, SERVICE_ZOUBUN, "
        "SERVICE_SIKAKU, KYOTAKU_SERVICE_JIKAN_SOUCHOU15, KYOTAKU_SERVICE_JIKAN_NICCHUU15, "
        "KYOTAKU_SERVICE_JIKAN_YAKAN15, KYOTAKU_SERVICE_JIKAN_SINYA15, SERVICE_MATAGI15, CHAR_SERVICE_CODE");
    QString values = QStringLiteral(
        ") VALUES (:SUPPLY_DATE, :ENTRY_DATE, :HISTORY_NO, :SERVICE_CODE, :SERVICE_NAME, "
        ":SERVICE_POINT, :TIIKI_KUBUN_ID, :JIGYO_SERVICE_ID, :HELPER_NUMBER, "
        ":KYOTAKU_SERVICE_NAIYO_ID, :SOUCHOU, :NICCHUU, :YAKAN, :SINYA, :SERVICE_MATAGI, "
        ":SERVICE_ZOUBUN, :SERVICE_SIKAKU, :SOUCHOU15, :NICCHUU15, :YAKAN15, :SINYA15, "
        ":SERVICE_MATAGI15, :CHAR_SERVICE_CODE");
    // The code as text goes into every revision's rows: the column takes no empty value, and
    // the claim and the visit entry read it whatever the revision. The reductions exist only
    // from revision 10 on; older revisions leave their columns empty.
    if (withReductions) {
        sql += QStringLiteral(", SYONINSYA, TATEMONO");
        values += QStringLiteral(", :SYONINSYA, :TATEMONO");
    }
    sql += values + QStringLiteral(")");

    nb::db::Query q(db, &tr);
    q.setSql(sql);
    // The statement is prepared once; the parameters are looked up once and only their
    // values change from line to line.
    enum P { SUPPLY_DATE, ENTRY_DATE, HISTORY_NO, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT,
             TIIKI_KUBUN_ID, JIGYO_SERVICE_ID, HELPER_NUMBER, NAIYO_ID, SOUCHOU, NICCHUU, YAKAN,
             SINYA, MATAGI, ZOUBUN, SIKAKU, SOUCHOU15, NICCHUU15, YAKAN15, SINYA15, MATAGI15,
             CHAR_SERVICE_CODE, SYONINSYA, TATEMONO, COUNT };
    static const char* const names[COUNT] = {
        "SUPPLY_DATE", "ENTRY_DATE", "HISTORY_NO", "SERVICE_CODE", "SERVICE_NAME", "SERVICE_POINT",
        "TIIKI_KUBUN_ID", "JIGYO_SERVICE_ID", "HELPER_NUMBER", "KYOTAKU_SERVICE_NAIYO_ID",
        "SOUCHOU", "NICCHUU", "YAKAN", "SINYA", "SERVICE_MATAGI", "SERVICE_ZOUBUN",
        "SERVICE_SIKAKU", "SOUCHOU15", "NICCHUU15", "YAKAN15", "SINYA15", "SERVICE_MATAGI15",
        "CHAR_SERVICE_CODE", "SYONINSYA", "TATEMONO"};
    nb::db::Param* p[COUNT] = {};
    const int used = withReductions ? COUNT : SYONINSYA;
    try {
        q.prepare();
        for (int k = 0; k < used; ++k)
            p[k] = &q.paramByName(QString::fromLatin1(names[k]));
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return rows.empty() ? -1 : 0;
    }
    p[SUPPLY_DATE]->setInteger(ServiceCodeSupplyDate(historyNo));
    p[ENTRY_DATE]->setInteger(importDay);
    p[HISTORY_NO]->setInteger(historyNo);
    p[TIIKI_KUBUN_ID]->setInteger(0);
    p[JIGYO_SERVICE_ID]->setInteger(1);
    const int total = static_cast<int>(rows.size());
    for (int i = 0; i < total; ++i) {
        const ServiceCodeRow& r = rows[i];
        if (progress)
            progress(i + 1, total);
        try {
            p[SERVICE_CODE]->setInteger(r.serviceCode);
            p[SERVICE_NAME]->setString(r.serviceName);
            p[SERVICE_POINT]->setInteger(r.servicePoint);
            p[HELPER_NUMBER]->setInteger(r.helperNumber);
            p[NAIYO_ID]->setInteger(r.naiyoId);
            p[SOUCHOU]->setInteger(r.souchou);
            p[NICCHUU]->setInteger(r.nicchuu);
            p[YAKAN]->setInteger(r.yakan);
            p[SINYA]->setInteger(r.sinya);
            p[MATAGI]->setInteger(r.matagi);
            p[ZOUBUN]->setInteger(r.zoubun);
            p[SIKAKU]->setInteger(r.sikaku);
            p[SOUCHOU15]->setInteger(r.souchou15);
            p[NICCHUU15]->setInteger(r.nicchuu15);
            p[YAKAN15]->setInteger(r.yakan15);
            p[SINYA15]->setInteger(r.sinya15);
            p[MATAGI15]->setInteger(r.matagi15);
            p[CHAR_SERVICE_CODE]->setString(r.codeText);
            if (withReductions) {
                p[SYONINSYA]->setInteger(r.syoninsya);
                p[TATEMONO]->setInteger(r.tatemono);
            }
            q.execute();
        } catch (const nb::db::DbError& e) {
            if (error) *error = QStringLiteral("：") + nb::db::EngineMessage(e);
            return i;
        } catch (const std::exception& e) {
            if (error) *error = QString::fromUtf8(e.what());
            return i;
        }
    }
    return -1;
}

ServiceCodeImportResult ImportServiceCodes(nb::db::Connection& db, nb::db::Transaction& tr,
                                           const QString& versionFolder, int importDay,
                                           const ServiceCodeImportHooks& hooks)
{
    using O = ServiceCodeImportOutcome;
    ServiceCodeImportResult res;
    const int n = GetNewestVersionNo(versionFolder);
    res.historyNo = n;
    if (n <= 0)
        return res;
    if (IsHistoryImported(db, n))
        return res;
    const QString path = QDir(versionFolder).filePath(QString::number(n) + QStringLiteral("/m_service_code.csv"));
    if (!QFileInfo(path).isFile())
        return res;

    if (ServiceCodeSupplyDate(n) == 0) {
        // A newer revision than this program knows: it cannot be dated, so it is not loaded,
        // but the office can still work with the revisions already loaded.
        res.outcome = O::UnknownRevision;
        res.message = QStringLiteral(
            "サービスコード表（改定番号%1）は、このプログラムでは改定年月日が分からないため取り込めません。\n"
            "サービスコードは更新せずに処理を続けます。プログラムの更新を確認してください。").arg(n);
        return res;
    }

    if (hooks.started)
        hooks.started();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        res.outcome = O::CannotOpen;
        res.message = QStringLiteral("マスターデータが存在しないため処理を続行できません。");
        return res;
    }
    const QByteArray content = file.readAll();
    file.close();

    // The counter shows the line where the import stopped before the failure is told.
    auto lineFailure = [&](int lineNo, int total, const QString& why) {
        if (hooks.progress)
            hooks.progress(lineNo, total);
        res.outcome = O::LineFailed;
        res.failedLine = lineNo;
        res.message = QStringLiteral("マスターデータは正常に取り込めませんでした。\n\r")
                      + QString::number(lineNo) + QStringLiteral("行目") + why;
        if (hooks.failed)
            hooks.failed();
        return res;
    };

    ServiceCodeParseResult parsed = ParseServiceCodeFile(content, n);
    if (!parsed.ok && parsed.failedLine == 0) {
        res.outcome = O::LineFailed;
        res.message = QStringLiteral("マスターデータは正常に取り込めませんでした。\n\r") + parsed.error;
        if (hooks.failed)
            hooks.failed();
        return res;
    }
    if (!parsed.ok)
        return lineFailure(parsed.failedLine, parsed.lineCount, parsed.error);

    if (!tr.active())
        tr.start();
    QString error;
    const int failedAt = InsertServiceCodeRows(db, tr, n, importDay, parsed.rows, &error,
        [&](int i, int) {
            if (hooks.progress) hooks.progress(parsed.rows[i - 1].lineNo, parsed.lineCount);
        });
    if (failedAt >= 0) {
        try { if (tr.active()) tr.rollback(); } catch (...) {}
        return lineFailure(parsed.rows[failedAt].lineNo, parsed.lineCount, error);
    }
    if (hooks.phase)
        hooks.phase(QString::fromUtf8(kServiceCodeCommitStatus));
    try {
        tr.commit();
    } catch (...) {
        try { if (tr.active()) tr.rollback(); } catch (...) {}
        res.outcome = O::CommitFailed;
        res.message = QStringLiteral("マスター更新の処理に失敗しました。");
        return res;
    }
    res.outcome = O::Imported;
    res.lines = static_cast<int>(parsed.rows.size());
    // The code look-ups are planned with the code table's index statistics, which the
    // engine does not bring up to date by itself. They only steer the plans: a refusal
    // leaves the imported table as it is.
    if (hooks.phase)
        hooks.phase(QString::fromUtf8(kServiceCodeStatisticsStatus));
    try {
        nb::db::recomputeIndexStatistics(db, {QStringLiteral("M_KYOTAKU_SERVICE_CODE")});
    } catch (const std::exception&) {
    }
    return res;
}
