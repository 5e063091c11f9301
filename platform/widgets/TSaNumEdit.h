#pragma once
// A numeric edit field: right-aligned, digits only, optionally a leading minus, decimal
// places and thousands grouping.
//
// The exact value is an integer in the field's smallest unit: with two decimals "10.05" is
// 1005 and "10.5" is 1050, read digit by digit and never through floating point, so money
// and rates in hundredths come out exact. Without decimals the value is the number itself.
//
//     TSaNumEdit* rate = new TSaNumEdit(panel);
//     rate->setDigits(2);          // integer digits
//     rate->setDecimals(2);        // "10.60"
//     rate->unitValue();           // std::optional<qint64>: 1060, nullopt when unreadable
//     rate->setUnitValue(1060);    // shows "10.60"
//
// No more integer digits than setDigits() gives can be typed or pasted, with or without
// grouping (thousands separators do not count); a value set by the program is shown whole,
// never cut, so the number shown is always the number the field gives.
//
// Leaving the field shows a readable number again in its full format ("10.6" -> "10.60",
// "1234" -> "1,234" with grouping); an unreadable text stays as typed, so the form's check
// can name it. setFormatOnLeave(false) turns that off.

#include <QLineEdit>

#include <optional>

class TSaNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSaNumEdit(QWidget* parent = nullptr);

    void setDigits(int digits);          // maximum number of integer digits
    int digits() const { return digits_; }
    void setAllowMinus(bool allow);
    bool allowMinus() const { return allowMinus_; }
    void setDecimals(int decimals);      // decimal places (0 to 9)
    int decimals() const { return decimals_; }
    void setGrouping(bool on);           // thousands separators when formatted
    bool grouping() const { return grouping_; }
    void setFormatOnLeave(bool on) { formatOnLeave_ = on; }

    // The exact value in the smallest unit; nullopt for an empty or unreadable text.
    std::optional<qint64> unitValue() const;
    void setUnitValue(qint64 units);

    // The value as an int (in the smallest unit); 0 when the field is empty or holds no
    // number. hasValue() tells the two apart.
    int value() const;
    bool hasValue() const;
    void setValue(int v) { setUnitValue(v); }

    // Shows a readable text in the full format; leaves an unreadable one alone.
    void normalize();

    // The parsing and formatting the field uses, for code without a widget. The text may
    // hold blanks around it and thousands separators; more decimals than allowed, a lone
    // sign or point, or anything else gives nullopt.
    static std::optional<qint64> parseUnits(const QString& text, int decimals, bool allowMinus = true);
    static QString formatUnits(qint64 units, int decimals, bool grouping = false);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void updateValidator();
    int digits_ = 9;
    int decimals_ = 0;
    bool allowMinus_ = false;
    bool grouping_ = false;
    bool formatOnLeave_ = true;
};
