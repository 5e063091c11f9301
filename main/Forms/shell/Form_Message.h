#pragma once
// The wait notice shown while a backup or restore runs: borderless, always on top.

#include <QWidget>

class QLabel;

class TFormMessage : public QWidget {
    Q_OBJECT
public:
    explicit TFormMessage(QWidget* owner = nullptr);
    ~TFormMessage() override;
    QLabel* PanelMessage = nullptr;
    // Shows the text and paints it at once.
    void ShowText(const QString& text);
};

extern TFormMessage* FormMessage;
