#pragma once
// Message boxes of the programs: information, warning, error and questions, with the
// application title as caption, the icon of the kind and the default button given.
//
// Texts may hold CR LF, LF CR, CR or LF; each shows as one line break.
//
// Tests answer and record every box through one hook, without a window:
//     nb::win::MessageRecorder rec;                    // installs itself, removed on scope end
//     rec.answer(nb::win::MsgResult::No);              // queued answers, first box first
//     ...drive the form...
//     EXPECT_EQ(rec.count(), 1);
//     EXPECT_EQ(rec.last().text, "...");
// Without an answer queued, a question gets its default button.
// When no hook is installed and there is no screen (no QApplication, or the offscreen
// platform), the box is written to standard error and answered with its default button, so a
// forgotten hook never hangs a test. Setting NOBELSA_SHOW_MESSAGE_BOXES shows real boxes on
// the offscreen platform as well (for tests of the box itself).

#include <QString>
#include <exception>
#include <functional>
#include <deque>
#include <vector>

namespace nb::win {

enum class MsgKind { Information, Warning, Error, Question, Plain };  // Plain: no icon
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;
    MsgKind kind = MsgKind::Information;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult defaultButton = MsgResult::Ok;
};

// The application title used as caption ("Nobelsaシステム" in the main program).
void setApplicationTitle(const QString& title);
QString applicationTitle();

// A hook receives every box instead of the screen and returns the button pressed.
using MessageHook = std::function<MsgResult(const MessageRequest&)>;
// Installs a hook (an empty function removes it); returns the previous one.
MessageHook setMessageHook(MessageHook hook);

// Shows a box (or hands it to the hook) and returns the button pressed. The caption is the
// application title when the request's caption is empty.
MsgResult showMessage(MessageRequest request);

void showInformation(const QString& text);
void showWarning(const QString& text);
void showError(const QString& text);
// Yes/No question; true for Yes.
bool askYesNo(const QString& text, MsgResult defaultButton = MsgResult::Yes);
// Yes/No/Cancel question.
MsgResult askYesNoCancel(const QString& text, MsgResult defaultButton = MsgResult::Yes);
// OK/Cancel with the given icon; true for OK.
bool askOkCancel(const QString& text, MsgKind kind = MsgKind::Question,
                 MsgResult defaultButton = MsgResult::Ok);

// The general error display for errors no handler caught: an error box with the error's
// text; the program goes on.
void showGeneralError(const QString& text);
void showGeneralError(const std::exception& e);
// The text showGeneralError shows for the exception currently being handled (inside catch).
QString currentExceptionText();

// Runs fn; an exception escaping it is shown by the general error display. True when fn
// returned normally.
bool runGuarded(const std::function<void()>& fn);

// The texts as displayed: every CR LF, LF CR, CR and LF made one "\n".
QString normalizeLineBreaks(const QString& text);

// The lines of a box as shown: line breaks kept (normalised), and every line wider than
// `maxWidth` (as `width` measures it) broken into lines that fit. A break goes after a
// punctuation mark (。、？！ and the like) or a blank where one is in reach, otherwise at the
// start of a word (where kana give way to kanji, katakana or Latin text), and only where no
// rule of Japanese line breaking forbids it (no line starts with 。、ー or a small kana, none
// ends with an opening bracket, no Latin word or number is split).
QString breakMessageLines(const QString& text, const std::function<int(const QString&)>& width,
                          int maxWidth);

// Records every box while it lives and answers them; restores the previous hook at its end.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Queue the answer for the next box (boxes take queued answers in order).
    void answer(MsgResult result);
    // Answer every box without a queued answer with this (instead of its default button).
    void setFallbackAnswer(MsgResult result);
    // Called for each box (after recording), e.g. to check state while the box is "open".
    void onMessage(std::function<void(const MessageRequest&)> fn) { observer_ = std::move(fn); }

    const std::vector<MessageRequest>& messages() const { return messages_; }
    int count() const { return static_cast<int>(messages_.size()); }
    const MessageRequest& last() const { return messages_.back(); }
    QStringList texts() const;
    void clear() { messages_.clear(); }

private:
    MsgResult handle(const MessageRequest& request);
    std::vector<MessageRequest> messages_;
    std::deque<MsgResult> answers_;
    bool hasFallback_ = false;
    MsgResult fallback_ = MsgResult::Ok;
    std::function<void(const MessageRequest&)> observer_;
    MessageHook previous_;
};

} // namespace nb::win
