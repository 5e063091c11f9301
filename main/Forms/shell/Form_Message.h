#pragma once
// The wait notice shown while a backup or restore runs, and the frame every notice shares.

#include <QWidget>

class QLabel;

// A borderless notice window kept above the others and shown centred on the screen.
class TFormNoticeBase : public QWidget {
    Q_OBJECT
protected:
    TFormNoticeBase(QWidget* owner, const QString& objectName, int width, int height);
    // Puts the text into the label and shows the form centred on the primary screen.
    void ShowCentered(QLabel* label, const QString& text);
};

class TFormMessage : public TFormNoticeBase {
    Q_OBJECT
public:
    explicit TFormMessage(QWidget* owner = nullptr);
    ~TFormMessage() override;
    QLabel* PanelMessage = nullptr;
    // Shows the text and paints it at once.
    void ShowText(const QString& text);
};

extern TFormMessage* FormMessage;
