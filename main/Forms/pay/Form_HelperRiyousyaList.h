#pragma once
// "利用者一覧": the recipient picker of the activity grid. Lists the recipients in use by kana
// with their category marks for the form month; "選択" (or a double click, or Enter) on a row
// with a recipient closes with OK and the picked id and name, an empty row does nothing. The
// caller reads PickedId and PickedName when exec() returns and then deletes the dialog, so
// every opening loads a fresh list.
#include <QDialog>

class TStringGridEx;
class TStyledButton;

class TFormHelperRiyousyaList : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelperRiyousyaList(int month, QWidget* owner = nullptr);
    ~TFormHelperRiyousyaList() override;

    TStringGridEx* GridList = nullptr;
    TStyledButton* btnOk = nullptr;
    TStyledButton* BitBtn1 = nullptr;
    int PickedId = 0;
    QString PickedName;

    void btnOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(int month);
};

extern TFormHelperRiyousyaList* FormHelperRiyousyaList;
