#pragma once
// The placeholder entry dialog the older record forms open in place of a visit-entry dialog
// for services without entry logic: day service, short stay and community living. It shows a
// fixed layout, fills, checks and writes nothing, and always ends with 2 (cancel). One class
// with three captions; TFormEntDay, TFormEntTanki and TFormEntSeikatu select theirs.

#include <QDialog>

class TStyledButton;

class TFormEntPlaceholder : public QDialog {
    Q_OBJECT
public:
    TFormEntPlaceholder(const QString& caption, QWidget* owner);
    // Keeps the two integers (never read) and shows the dialog: always 2.
    int ExecuteEntry(int a, int b);
public slots:
    void BitBtnCloseClick();
private:
    int a_ = 0, b_ = 0;
public:
    TStyledButton* BitBtnServiceSave = nullptr;
    TStyledButton* BitBtnClose = nullptr;
};

class TFormEntDay : public TFormEntPlaceholder {
    Q_OBJECT
public:
    explicit TFormEntDay(QWidget* owner = nullptr);
    ~TFormEntDay() override;
};
class TFormEntTanki : public TFormEntPlaceholder {
    Q_OBJECT
public:
    explicit TFormEntTanki(QWidget* owner = nullptr);
    ~TFormEntTanki() override;
};
class TFormEntSeikatu : public TFormEntPlaceholder {
    Q_OBJECT
public:
    explicit TFormEntSeikatu(QWidget* owner = nullptr);
    ~TFormEntSeikatu() override;
};

extern TFormEntDay* FormEntDay;
extern TFormEntTanki* FormEntTanki;
extern TFormEntSeikatu* FormEntSeikatu;
