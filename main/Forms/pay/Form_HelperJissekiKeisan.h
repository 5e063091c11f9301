#pragma once
// The confirmation of the automatic computation: the caller's message in red and the choice
// between the selected worker (chosen when the dialog opens) and every worker. "計算実行"
// gives Accepted, "キャンセル" and the close box Rejected. The caller reads rbSelect when
// ShowKeisanDialog returns and then deletes the dialog, so every opening starts afresh.
#include <QDialog>

class QLabel;
class QRadioButton;
class TStyledButton;

class TFormHelperJissekiKeisan : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelperJissekiKeisan(QWidget* owner = nullptr);
    ~TFormHelperJissekiKeisan() override;

    int ShowKeisanDialog(const QString& message);

    QLabel* lblMsg = nullptr;
    QRadioButton* rbSelect = nullptr;
    QRadioButton* rbAll = nullptr;
    TStyledButton* btnPrint = nullptr;
    TStyledButton* btnClose = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
};

extern TFormHelperJissekiKeisan* FormHelperJissekiKeisan;
