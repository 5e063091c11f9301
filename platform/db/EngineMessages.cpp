/*
 * Turns a failure of the database engine into the Japanese sentence the user sees. UserErrorText
 * accepts any exception and passes a DbError on to EngineMessage, which picks between text that is
 * already finished, the server-away sentence and the mapping in EngineSentence. The mapping tests
 * GDS codes and fragments of the engine's English text, so it also works on plain text that
 * carries no codes. The Is... functions sort failures by similar tests so that callers can decide
 * what to do next. Nothing is stored here between calls; engine text withheld from the user goes
 * to standard error.
 */
#include "platform/db/EngineMessages.h"

#include "platform/db/Database.h"

#include <ibase.h>

#include <cerrno>
#include <cstdio>

namespace nb::db {

namespace {

// The search ignores case, and `part` is read as Latin-1, so pass plain ASCII fragments and not
// Japanese text.
bool has(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

QString withDetail(const QString& sentence, const QString& engineText)
{
    const QString detail = engineText.trimmed();
    // Avoids empty brackets, and avoids showing the same sentence twice when the detail is the
    // sentence itself.
    if (detail.isEmpty() || detail == sentence)
        return sentence;
    return sentence + QStringLiteral("\n（詳細: ") + detail + QStringLiteral("）");
}

// Both ServerAwayText and EngineSentence take the wording from here, because toldWithDetail
// recognises this case by comparing the whole text. A separately worded copy would not match and
// would get the engine's text appended.
QString networkSentence()
{
    return QStringLiteral("データベースサーバーとの接続が切れたか、接続できません。"
                          "サーバーとネットワークを確認してから、もう一度操作してください。");
}

// The sentence with the engine's text after it; for a server that cannot be reached the
// sentence alone (what the clerk can do is all in it), the engine's text kept for support.
QString toldWithDetail(const QString& sentence, const QString& engineText)
{
    if (sentence == networkSentence()) {
        KeepForSupport(engineText);
        return sentence;
    }
    return withDetail(sentence, engineText);
}

} // namespace

void KeepForSupport(const QString& engineText)
{
    // The end of a long report (a restore's whole output) says what went wrong; a restore
    // keeps the whole in its log beside the backup.
    constexpr qsizetype kMaxChars = 4000;
    QString text = engineText.trimmed();
    if (text.isEmpty())
        return;
    // Cuts from the front: of 10,000 characters the last 4,000 remain, behind an ellipsis that
    // marks the cut.
    if (text.size() > kMaxChars)
        text = QStringLiteral("…") + text.right(kMaxChars);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.toUtf8().constData());
    std::fflush(stderr);
}

QString ServerAwayText(int noAnswerSeconds)
{
    // 0 means that no time limit ran out, so the sentence without a number of seconds is used.
    if (noAnswerSeconds > 0)
        return QStringLiteral("データベースサーバーが%1秒以内に応答しませんでした。"
                              "サーバーとネットワークを確認してから、もう一度操作してください。")
            .arg(noAnswerSeconds);
    return networkSentence();
}

// The first match wins, so the order of the tests is part of the mapping: a text that fits several
// cases gets the sentence of the earliest. Most cases test both code and text, since a caller may
// have just the text and pass 0 for both codes.
QString EngineSentence(int sqlCode, std::intptr_t gds, const QString& text)
{
    // Another program (or another copy of this one) has the database file open embedded.
    if (has(text, "engine instance") || has(text, "incompatible with current") || gds == isc_lock_dir_access
        || (gds == isc_io_error && has(text, "lock")))
        return QStringLiteral("このデータベースは他のプログラムが使用中のため開けません。"
                              "他のプログラムを終了してから、もう一度操作してください。");
    if (gds == isc_lock_conflict || gds == isc_deadlock || gds == isc_update_conflict || gds == isc_lock_timeout
        || has(text, "deadlock") || has(text, "lock conflict") || has(text, "update conflicts"))
        return QStringLiteral("同じデータを他の画面または他のパソコンが更新中です。"
                              "しばらく待ってから、もう一度操作してください。");
    // SQLCODE -303 is not enough by itself; the text must mention truncation too before the user
    // is told to shorten the input.
    if (gds == isc_string_truncation || has(text, "string right truncation")
        || (sqlCode == -303 && has(text, "truncation")))
        return QStringLiteral("入力された値が長すぎるため保存できません。"
                              "文字数を減らしてから、もう一度保存してください。");
    // Must return networkSentence() itself, so that toldWithDetail leaves the engine's text out of
    // the message.
    if (gds == isc_network_error || gds == isc_net_read_err || gds == isc_net_write_err
        || gds == isc_lost_db_connection || gds == isc_conn_lost || has(text, "connection lost")
        || has(text, "Unable to complete network request") || has(text, "Error reading data from the connection")
        || has(text, "Error writing data to the connection"))
        return networkSentence();
    if (gds == isc_shutdown || gds == isc_att_shutdown || has(text, "connection shutdown")
        || has(text, "database shutdown"))
        return QStringLiteral("データベースが停止されたため接続が切れました。"
                              "もう一度ログインしてから操作してください。");
    if (gds == isc_login || has(text, "user name and password are not defined"))
        return QStringLiteral("データベースのユーザー名またはパスワードが正しくないため接続できません。"
                              "設定を確認してください。");
    if (gds == isc_bad_db_format || has(text, "not a valid database"))
        return QStringLiteral("データベースファイルが壊れているか、データベースではありません。"
                              "バックアップからリストアしてください。");
    if (gds == isc_transliteration_failed || has(text, "Cannot transliterate") || has(text, "Malformed string"))
        return QStringLiteral("保存できない文字が含まれています。その文字を別の文字に置き換えてから、"
                              "もう一度保存してください。");
    if (gds == isc_no_dup || gds == isc_unique_key_violation || has(text, "duplicate value"))
        return QStringLiteral("同じ番号のデータが既に登録されているため保存できません。");
    // Has no text fragment to fall back on, so a failure passed without its GDS code is not
    // recognised here.
    if (gds == isc_foreign_key)
        return QStringLiteral("他のデータから使われているため、この操作はできません。");
    if (gds == isc_not_valid || has(text, "validation error for column"))
        return QStringLiteral("必要な項目が入力されていないか、値が正しくないため保存できません。");
    // A backup file cut short, as a server reading it over the connection reports it.
    if (has(text, "error while reading from backup file"))
        return QStringLiteral("バックアップファイルが不完全です（途中で切れているか壊れています）。"
                              "現在のデータはそのまま残っています。別のバックアップファイルを指定してください。");
    // The backup service's word for a full disk (its output may name an I/O error as well).
    if (gds == isc_gbak_disk_space_ex || has(text, "free disk space exhausted"))
        return QStringLiteral("ディスクの空きが足りません。空きを作ってから、もう一度操作してください。");
    if (gds == isc_io_error || has(text, "I/O error"))
        return QStringLiteral("データベースファイルを読み書きできません。"
                              "ファイルの場所と権限、ディスクの空きを確認してください。");
    // The backup library's verdict on a backup file that ends early.
    if (has(text, "restore did not complete") || has(text, "Backup incomplete")
        || has(text, "unexpected end of file on backup file"))
        return QStringLiteral("バックアップファイルが不完全です（途中で切れているか壊れています）。"
                              "現在のデータはそのまま残っています。別のバックアップファイルを指定してください。");
    // A restore whose target is still there, and a database other connections keep open.
    if (has(text, "already exists") && (has(text, "-REP") || has(text, "replace")))
        return QStringLiteral("リストア先のデータベースファイルが既にあるため、リストアできません。"
                              "もう一度リストアしてください。");
    // Both fragments are needed, as "in use" alone is too general. A text that also names a lock
    // conflict has already been answered by the lock test above.
    if (has(text, "object") && has(text, "in use"))
        return QStringLiteral("データベースを他のパソコンなどが使用中のため、この操作はできません。"
                              "他のパソコンでこのシステムを終了してから、もう一度操作してください。");
    // Reached only when no I/O error was named; a named one ends at the broader sentence above,
    // which mentions disk space as well.
    if (has(text, "No space left on device") || has(text, "disk full"))
        return QStringLiteral("ディスクの空きが足りません。空きを作ってから、もう一度操作してください。");
    // Empty tells the callers that nothing matched, and each then chooses its own fallback.
    return {};
}

bool IsLockClash(const DbError& e)
{
    const std::intptr_t gds = e.gdsCode();
    const QString& text = e.message();
    return gds == isc_lock_conflict || gds == isc_deadlock || gds == isc_update_conflict || gds == isc_lock_timeout
        || has(text, "deadlock") || has(text, "lock conflict") || has(text, "update conflicts")
        || has(text, "lock time-out");
}

bool IsConnectionLost(const DbError& e)
{
    // The flags come first because markConnectionLost replaces message() with a Japanese sentence,
    // in which the English fragments below would no longer be found.
    if (e.connectionLost() || e.networkFailure())
        return true;
    const std::intptr_t gds = e.gdsCode();
    const QString& text = e.message();
    // A shutdown counts as a loss here, although EngineSentence gives it a sentence of its own:
    // the attachment is gone either way.
    return gds == isc_network_error || gds == isc_net_read_err || gds == isc_net_write_err
        || gds == isc_lost_db_connection || gds == isc_conn_lost || gds == isc_shutdown || gds == isc_att_shutdown
        || has(text, "connection lost") || has(text, "Error reading data from the connection")
        || has(text, "Error writing data to the connection") || has(text, "connection shutdown");
}

bool IsLoginRefused(const DbError& e)
{
    // sqlState() is empty for a failure that is not the engine's, which therefore never counts as
    // a refused login.
    return e.sqlState() == QLatin1String("28000");
}

QString ConnectionLostText(const QString& engineText, bool atCommit, int noAnswerSeconds)
{
    if (noAnswerSeconds > 0) {
        const QString sentence = atCommit
            ? QStringLiteral("保存の途中でデータベースサーバーが%1秒以上応答しなくなったため、接続を切りました。"
                             "保存できたかどうかは確かめられませんでした。"
                             "次の操作で接続し直します。サーバーとネットワークを確認してから、内容を確かめてください。")
            : QStringLiteral("データベースサーバーが%1秒以上応答しないため、この操作を打ち切りました"
                             "（途中までの変更は保存されていません）。"
                             "次の操作で接続し直します。サーバーとネットワークを確認してから、もう一度操作してください。");
        // The seconds are filled in before the engine's text is added, so a "%1" inside that text
        // stays untouched.
        return withDetail(sentence.arg(noAnswerSeconds), engineText);
    }
    const QString sentence = atCommit
        ? QStringLiteral("保存の途中でデータベースサーバーとの接続が切れたため、保存できたかどうか確かめられませんでした。"
                         "次の操作で接続し直します。サーバーとネットワークを確認してから、内容を確かめてください。")
        : QStringLiteral("データベースサーバーとの接続が切れたため、この操作はできませんでした"
                         "（途中までの変更は保存されていません）。"
                         "次の操作で接続し直します。サーバーとネットワークを確認してから、もう一度操作してください。");
    return withDetail(sentence, engineText);
}

QString EngineMessage(const DbError& e)
{
    // Must precede the serverAway() test: a lost connection can still report serverAway(), and its
    // sentence about whether the work was saved would be replaced by the general one.
    if (e.told())
        return e.message();  // already the sentence (with the engine's text where it helps)
    if (e.serverAway()) {
        KeepForSupport(e.message());
        return ServerAwayText(e.noAnswerSeconds());
    }
    const QString sentence = EngineSentence(e.sqlCode(), e.gdsCode(), e.message());
    if (!sentence.isEmpty())
        return toldWithDetail(sentence, e.message());
    // Tested after the mapping, so a text without codes that contains a known fragment still gets
    // its sentence.
    if (e.sqlCode() == 0 && e.gdsCode() == 0)
        return e.message();  // this program's own text
    return withDetail(QStringLiteral("データベースの操作に失敗しました。"), e.message());
}

QString UserErrorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return EngineMessage(*db);
    const QString text = QString::fromUtf8(e.what());
    // With both codes 0 only the text tests can match. Unmatched text is returned as it is,
    // without the general sentence EngineMessage puts before an unknown engine failure.
    const QString sentence = EngineSentence(0, 0, text);
    return sentence.isEmpty() ? text : toldWithDetail(sentence, text);
}

} // namespace nb::db
