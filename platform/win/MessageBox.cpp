#include "platform/win/MessageBox.h"

#include "platform/text/Cp932.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <mutex>

namespace nb::win {

namespace {

std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}
QString& titleRef() {
    static QString title;
    return title;
}
MessageHook& hookRef() {
    static MessageHook hook;
    return hook;
}

QString kindName(MsgKind k) {
    switch (k) {
    case MsgKind::Information: return QStringLiteral("information");
    case MsgKind::Warning: return QStringLiteral("warning");
    case MsgKind::Error: return QStringLiteral("error");
    case MsgKind::Question: return QStringLiteral("question");
    case MsgKind::Plain: return QStringLiteral("plain");
    }
    return {};
}

bool defaultAllowed(MsgButtons b, MsgResult r) {
    switch (b) {
    case MsgButtons::Ok: return r == MsgResult::Ok;
    case MsgButtons::OkCancel: return r == MsgResult::Ok || r == MsgResult::Cancel;
    case MsgButtons::YesNo: return r == MsgResult::Yes || r == MsgResult::No;
    case MsgButtons::YesNoCancel: return r == MsgResult::Yes || r == MsgResult::No || r == MsgResult::Cancel;
    }
    return false;
}

MsgResult firstButton(MsgButtons b) {
    return (b == MsgButtons::Ok || b == MsgButtons::OkCancel) ? MsgResult::Ok : MsgResult::Yes;
}

// No screen to show a box on: write it to standard error and take the default button.
MsgResult answerWithoutScreen(const MessageRequest& r) {
    const QString line = QStringLiteral("[%1] %2: %3\n").arg(kindName(r.kind), r.caption, r.text);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    return r.defaultButton;
}

// Widest line of a box's text before it is broken (the box itself would otherwise wrap the
// text at any character, as "よろ" / "しいですか？").
constexpr int kMaxLineWidth = 420;

MsgResult showOnScreen(const MessageRequest& r) {
    // Owned by the window the user works in: shown over it, centred on it.
    QMessageBox box(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                      : QApplication::activeWindow());
    box.setWindowTitle(r.caption);
    box.setTextFormat(Qt::PlainText);
    const QFontMetrics fm(box.font());
    box.setText(breakMessageLines(
        r.text, [&fm](const QString& t) { return fm.horizontalAdvance(t); }, kMaxLineWidth));

    switch (r.kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Question: box.setIcon(QMessageBox::Question); break;
    case MsgKind::Plain: box.setIcon(QMessageBox::NoIcon); break;
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (r.buttons) {
    case MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        break;
    case MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        break;
    case MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        break;
    }
    QPushButton* def = nullptr;
    switch (r.defaultButton) {
    case MsgResult::Ok: def = ok; break;
    case MsgResult::Cancel: def = cancel; break;
    case MsgResult::Yes: def = yes; break;
    case MsgResult::No: def = no; break;
    }
    if (def) box.setDefaultButton(def);
    // Escape / the close box: Cancel when there is one, No for Yes/No, else OK.
    box.setEscapeButton(cancel ? cancel : (no ? no : ok));
    // Wide enough for the whole caption in the title bar (with its icon and close button);
    // added last, as setting the icon rebuilds the box's layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(fm.horizontalAdvance(r.caption) + 140, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == ok) return MsgResult::Ok;
    if (clicked && clicked == yes) return MsgResult::Yes;
    if (clicked && clicked == no) return MsgResult::No;
    if (clicked && clicked == cancel) return MsgResult::Cancel;
    return cancel ? MsgResult::Cancel : (no ? MsgResult::No : MsgResult::Ok);
}

} // namespace

void setApplicationTitle(const QString& title) {
    std::lock_guard lock(stateMutex());
    titleRef() = title;
}

QString applicationTitle() {
    std::lock_guard lock(stateMutex());
    return titleRef();
}

MessageHook setMessageHook(MessageHook hook) {
    std::lock_guard lock(stateMutex());
    MessageHook previous = std::move(hookRef());
    hookRef() = std::move(hook);
    return previous;
}

QString normalizeLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR LF or LF CR pair is one break.
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
            out += QChar('\n');
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

bool isHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309F; }

// Latin letters and digits, half or full width: a word of them is never split.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return c.isLetterOrNumber() || u == '_' || u == '-' || u == '/' || u == '\\' || u == ':' || u == '.';
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// Characters no line may start with, and characters no line may end with.
bool noLineStart(QChar c) {
    static const QString s = QStringLiteral(
        "。、，．・：；？！ー～―）」』】〕］｝〉》’”ゝゞヽヾ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
        ",.!?:;)]}%");
    return s.contains(c);
}
bool noLineEnd(QChar c) {
    static const QString s = QStringLiteral("（「『【〔［｛〈《‘“([{");
    return s.contains(c);
}

bool isKanjiOrKatakana(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x30A1 && u <= 0x30FA) || u == 0x3005;
}

int breakClassAt(const QString& line, int i);

// How good a break before position i of `line` is: 0 not allowed, 1 between characters,
// 2 at the start of a word, 3 after a punctuation mark or a blank.
int breakClass(const QString& line, int i) {
    const int c = breakClassAt(line, i);
    // Inside brackets only as a last resort: 『令和06年04月01日』 stays on one line.
    int depth = 0;
    for (int k = 0; k < i; ++k) {
        if (noLineEnd(line[k])) ++depth;
        else if (QStringLiteral("）」』】〕］｝〉》’”)]}").contains(line[k]) && depth > 0) --depth;
    }
    return depth > 0 ? std::min(c, 1) : c;
}

int breakClassAt(const QString& line, int i) {
    const QChar a = line[i - 1], b = line[i];
    if (noLineStart(b) || noLineEnd(a)) return 0;
    if (isWordChar(a) && isWordChar(b)) return 0;
    static const QString particles = QStringLiteral("をはがにでとのも");
    static const QString closing = QStringLiteral("」』）】");
    // A closing bracket keeps the particle that follows it ("『…』を").
    if (closing.contains(a) && particles.contains(b)) return 1;
    static const QString punct = QStringLiteral("。、，．？！」』）】：；,.!?;:");
    if (punct.contains(a) || a.isSpace() || b.isSpace()) return 3;
    if (noLineEnd(b)) return 2;                          // before an opening bracket
    if (a == QChar(u'を')) return 2;                     // after the object particle
    const bool honorific = b == QChar(u'お') || b == QChar(u'ご');
    if (isHiragana(a) && honorific && i + 1 < line.size() && isKanjiOrKatakana(line[i + 1]))
        return 2;                                        // before お待ち, ご確認
    if (isHiragana(a) && !isHiragana(b) && !(a == QChar(u'お') || a == QChar(u'ご'))) return 2;
    if (!isWordChar(a) && isWordChar(b)) return 2;       // before a Latin word or a number
    return 1;
}

QStringList breakLine(const QString& line, const std::function<int(const QString&)>& width,
                      int maxWidth) {
    QStringList out;
    QString rest = line;
    while (rest.size() > 1 && width(rest) > maxWidth) {
        // The longest start of the rest that fits (at least one character).
        int fit = 1;
        while (fit + 1 < rest.size() && width(rest.left(fit + 1)) <= maxWidth) ++fit;
        // The last good break in it, preferring one that leaves the line at least half
        // full: after a mark, then at a word start; then a word start anywhere; then any
        // allowed break; failing all, the line is cut where it is full.
        auto lastBreak = [&](int wanted, bool halfFull) {
            for (int k = fit; k >= 1; --k) {
                if (halfFull && width(rest.left(k)) * 2 < maxWidth) return 0;
                if (breakClass(rest, k) >= wanted) return k;
            }
            return 0;
        };
        int cut = lastBreak(3, true);
        if (cut == 0) cut = lastBreak(2, true);
        if (cut == 0) cut = lastBreak(2, false);
        if (cut == 0) cut = lastBreak(1, false);
        if (cut == 0) cut = fit;
        QString head = rest.left(cut);
        while (head.size() > 1 && head.back().isSpace()) head.chop(1);
        out << head;
        rest = rest.mid(cut);
        while (rest.size() > 1 && rest.front().isSpace()) rest.remove(0, 1);
    }
    out << rest;
    return out;
}

} // namespace

QString breakMessageLines(const QString& text, const std::function<int(const QString&)>& width,
                          int maxWidth) {
    QStringList lines;
    for (const QString& line : normalizeLineBreaks(text).split(QLatin1Char('\n')))
        lines << breakLine(line, width, maxWidth);
    return lines.join(QLatin1Char('\n'));
}

MsgResult showMessage(MessageRequest request) {
    if (request.caption.isEmpty()) request.caption = applicationTitle();
    if (!defaultAllowed(request.buttons, request.defaultButton))
        request.defaultButton = firstButton(request.buttons);
    MessageHook hook;
    {
        std::lock_guard lock(stateMutex());
        hook = hookRef();
    }
    if (hook) return hook(request);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool forceShow = qEnvironmentVariableIsSet("NOBELSA_SHOW_MESSAGE_BOXES");
    if (!app || (QGuiApplication::platformName() == QLatin1String("offscreen") && !forceShow))
        return answerWithoutScreen(request);
    return showOnScreen(request);
}

void showInformation(const QString& text) {
    showMessage({text, {}, MsgKind::Information, MsgButtons::Ok, MsgResult::Ok});
}

void showWarning(const QString& text) {
    showMessage({text, {}, MsgKind::Warning, MsgButtons::Ok, MsgResult::Ok});
}

void showError(const QString& text) {
    showMessage({text, {}, MsgKind::Error, MsgButtons::Ok, MsgResult::Ok});
}

bool askYesNo(const QString& text, MsgResult defaultButton) {
    return showMessage({text, {}, MsgKind::Question, MsgButtons::YesNo, defaultButton}) == MsgResult::Yes;
}

MsgResult askYesNoCancel(const QString& text, MsgResult defaultButton) {
    return showMessage({text, {}, MsgKind::Question, MsgButtons::YesNoCancel, defaultButton});
}

bool askOkCancel(const QString& text, MsgKind kind, MsgResult defaultButton) {
    return showMessage({text, {}, kind, MsgButtons::OkCancel, defaultButton}) == MsgResult::Ok;
}

void showGeneralError(const QString& text) { showError(text); }

void showGeneralError(const std::exception& e) {
    if (auto* codec = dynamic_cast<const nb::text::CodecError*>(&e)) {
        showError(codec->userMessage());
        return;
    }
    showError(QString::fromUtf8(e.what()));
}

QString currentExceptionText() {
    try {
        throw;
    } catch (const nb::text::CodecError& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("不明なエラーが発生しました。");
    }
}

bool runGuarded(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        showGeneralError(currentExceptionText());
        return false;
    }
}

MessageRecorder::MessageRecorder() {
    previous_ = setMessageHook([this](const MessageRequest& r) { return handle(r); });
}

MessageRecorder::~MessageRecorder() { setMessageHook(std::move(previous_)); }

void MessageRecorder::answer(MsgResult result) { answers_.push_back(result); }

void MessageRecorder::setFallbackAnswer(MsgResult result) {
    hasFallback_ = true;
    fallback_ = result;
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const auto& m : messages_) out << m.text;
    return out;
}

MsgResult MessageRecorder::handle(const MessageRequest& request) {
    messages_.push_back(request);
    if (observer_) observer_(request);
    if (!answers_.empty()) {
        const MsgResult r = answers_.front();
        answers_.pop_front();
        return r;
    }
    return hasFallback_ ? fallback_ : request.defaultButton;
}

} // namespace nb::win
