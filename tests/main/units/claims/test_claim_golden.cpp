// Golden cases of the claim file: each folder under golden/ holds the input of one claim run
// (input.txt, see ClaimInputText.h) and what it must give: expected.CSV, the exact bytes of
// the file, or expected-stop.txt, the whole message of a run that writes nothing; optionally
// expected-leftout.txt (one message a recipient left out, LF CR written as "\n\r" shown as
// " / ") and expected-totals.txt (the month-total rows the file holds, one id a line).

#include "ClaimInputText.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace nb::claims;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The first differing line, for the failure message.
std::string firstDifference(const std::string& got, const std::string& want) {
    const QList<QByteArray> a = QByteArray::fromStdString(got).split('\n');
    const QList<QByteArray> b = QByteArray::fromStdString(want).split('\n');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray("<none>");
        const QByteArray y = i < b.size() ? b[i] : QByteArray("<none>");
        if (x != y)
            return "line " + std::to_string(i + 1) + "\n  got:  " + nb::text::fromCp932(x).toStdString() +
                   "\n  want: " + nb::text::fromCp932(y).toStdString();
    }
    return "same lines";
}

class ClaimGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ClaimGolden, GivesTheExpectedFile) {
    const QString dir = QStringLiteral(NB_CLAIM_GOLDEN_DIR "/") + QString::fromStdString(GetParam());
    bool older = false;
    const TSeikyuRunInput in =
        nb::claims::test::ParseClaimInput(QString::fromUtf8(readFile(dir + "/input.txt")), &older);
    const TSeikyuRunResult res = older ? CreateSeikyuFile_Old(in) : CreateSeikyuFile(in);

    const QByteArray stop = readFile(dir + "/expected-stop.txt");
    if (!stop.isNull() && QFile::exists(dir + "/expected-stop.txt")) {
        EXPECT_EQ(res.StopMessage.toStdString(), QString::fromUtf8(stop).trimmed().toStdString());
        EXPECT_TRUE(res.FileBytes.empty());
    } else {
        EXPECT_TRUE(res.ok()) << res.StopMessage.toStdString();
        const std::string want = readFile(dir + "/expected.CSV").toStdString();
        EXPECT_EQ(res.FileBytes == want, true) << firstDifference(res.FileBytes, want);
    }
    QStringList leftOut;
    for (const auto& l : res.LeftOut) leftOut << l.Message().replace(QStringLiteral("\n\r"), QStringLiteral(" / "));
    const QString wantLeftOut = QString::fromUtf8(readFile(dir + "/expected-leftout.txt")).trimmed();
    EXPECT_EQ(leftOut.join(QLatin1Char('\n')).toStdString(), wantLeftOut.toStdString());
    if (QFile::exists(dir + "/expected-totals.txt")) {
        QStringList ids;
        for (int id : res.TotalIds) ids << QString::number(id);
        EXPECT_EQ(ids.join(QLatin1Char('\n')).toStdString(),
                  QString::fromUtf8(readFile(dir + "/expected-totals.txt")).trimmed().toStdString());
    }
}

std::vector<std::string> cases() {
    std::vector<std::string> out;
    for (const QString& d : QDir(QStringLiteral(NB_CLAIM_GOLDEN_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        out.push_back(d.toStdString());
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClaimGolden, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

} // namespace
