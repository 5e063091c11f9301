#pragma once
// The cap-reached day dialog: sets or removes the day and time from which the recipient's own
// co-payment of the month is 0 (R_SERVICE_OVER). It works through a small host interface, so
// every record form revision that has the button "本人上限" reuses it unchanged. Setting and
// removing are one action each, committed at their end; a failure shows the error and leaves
// the host's cap day as it was.

#include "records/UnitGendoRewrite.h"

#include <QDialog>
#include <optional>

namespace nb::db {
class Connection;
class Transaction;
}

class QLabel;
class TStyledButton;

// What the dialog needs of the record form that opens it.
class TGendoHost {
public:
    virtual ~TGendoHost() = default;
    virtual int GendoYMonth() const = 0;         // service month YYYYMM
    virtual int GendoRiyousyaId() const = 0;
    virtual int HonninHutanOver() const = 0;     // the user's cap-reached day (0 none)
    virtual int HonninHutanOverYobi() const = 0; // its time number
    virtual void SetHonninHutanOver(int day, int time) = 0;
    virtual void ShowHonninJogen() = 0;          // refresh the cap display
    // The 2006-10, 2007-04, 2006-04 and first-revision forms rewrite their lines' burden.
    virtual void UpdateHonninHutan() {}
    // Rewrites the stored lines' burdens of the payer (mode 1 the user, 2 the liable person)
    // for the move of the cap point from `before` to `after` (none: no point), inside the
    // dialog's unit of work, so the cap day and the lines commit together. By default the
    // lines are left as they are.
    virtual void RewriteGendoLines(nb::db::Connection& /*db*/, nb::db::Transaction& /*tr*/, int /*mode*/,
                                   std::optional<nb::records::TGendoPoint> /*before*/,
                                   std::optional<nb::records::TGendoPoint> /*after*/) {}
    // The liable person's cap-reached day and time (mode 2, the first revision's second
    // payer). A host that opens the dialog in mode 2 keeps the pair; the others have none.
    virtual int HuyouHutanOver() const { return 0; }
    virtual int HuyouHutanOverYobi() const { return 0; }
    virtual void SetHuyouHutanOver(int /*day*/, int /*time*/) {}
    virtual void UpdateHuyouHutan() {}
};

class TFormServiceJissekiGendo_H1904 : public QDialog {
    Q_OBJECT
public:
    TFormServiceJissekiGendo_H1904(TGendoHost& host, QWidget* owner = nullptr);
    ~TFormServiceJissekiGendo_H1904() override;
    // Prepares the texts (mode 1: the recipient's own cap) and shows the dialog: 1 set or
    // removed, 2 otherwise.
    int ExecuteGendo(const QString& dayText, const QString& timeText, int mode);
    // The same without showing.
    void Prepare(const QString& dayText, const QString& timeText, int mode);
protected:
    // The dialogs of the rules before 2007-04 set the consequence line (LabelMsg3) in bold in
    // place of the date line.
    void boldConsequence();
public slots:
    void BitBtnSetClick();
    void BitBtnReleaseClick();
    void BitBtnCancelClick();
private:
    TGendoHost& host_;
    QString dayText_, timeText_;
    int mode_ = 1;
public:
    QLabel* LabelMsg1 = nullptr;
    QLabel* LabelMsg2 = nullptr;
    QLabel* LabelMsg3 = nullptr;
    TStyledButton* BitBtnRelease = nullptr;
    TStyledButton* BitBtnSet = nullptr;
    TStyledButton* BitBtnCancel = nullptr;
};

extern TFormServiceJissekiGendo_H1904* FormServiceJissekiGendo_H1904;
