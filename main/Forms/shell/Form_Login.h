#pragma once
// The data selection and login dialog: choose a data entry, prepare and upgrade its
// working database, connect, and bring the service-code table up to date.

#include <QDialog>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class TFormLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogin(QWidget* owner = nullptr);
    ~TFormLogin() override;

    QLabel* Label1 = nullptr;
    QComboBox* cmbData = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnCanel = nullptr;
    QFrame* PanelMaster = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LabelUpdate = nullptr;

    void btnLoginClick();
    void btnCanelClick();

    // Pause after connecting (ms); tests shorten it.
    static int ConnectPauseMs;

    // Called when a login completes whose seed copy reset the offices' region class (after
    // the message that asks the user to set it): the menu leads the user to the office master.
    std::function<void()> OnOfficeRegionReset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void setStatus(const QString& text);
    qint64 lastPaint_ = 0;
    QString counterText_;
    int regionResetIndex_ = -1;  // the entry whose seed copy reset the region class  // the counter as last reported, painted or not
    // The entry in use when the dialog opened: a cancel from the menu goes back to it.
    int previousIndex_ = 0;
    QString previousDatabase_;
    bool previousConnected_ = false;
    // A login is running: the status line and the connect pause let clicks through, and a
    // second login on the same connection must not start inside the first.
    bool loginRunning_ = false;
};

extern TFormLogin* FormLogin;
