#pragma once
// A numeric edit field: digits only (optionally a leading minus), a maximum number of
// digits, right-aligned, read and set as an integer.

#include <QLineEdit>

class TSaNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSaNumEdit(QWidget* parent = nullptr);

    void setDigits(int digits);          // maximum number of digits
    int digits() const { return digits_; }
    void setAllowMinus(bool allow);
    bool allowMinus() const { return allowMinus_; }

    // The value; 0 when the field is empty or holds no number.
    int value() const;
    bool hasValue() const;
    // Shows the number without leading zeros.
    void setValue(int v);

private:
    void updateValidator();
    int digits_ = 9;
    bool allowMinus_ = false;
};
