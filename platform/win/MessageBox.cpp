#include "platform/win/MessageBox.h"

#include "platform/text/Cp932.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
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

MsgResult showOnScreen(const MessageRequest& r) {
    QMessageBox box;
    box.setWindowTitle(r.caption);
    box.setText(normalizeLineBreaks(r.text));
    box.setTextFormat(Qt::PlainText);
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
