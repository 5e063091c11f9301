#pragma once
// A number entered one digit per cell of a one-row grid (the ten-digit numbers of the
// recipient forms). Typing a digit fills the cell and moves to the next one; backspace in an
// empty cell goes back; only half-width digits are taken.
//
//     grid->setDigits(10);
//     grid->setText("0123456789");  // extra characters are dropped, missing cells stay empty
//     grid->text();                 // the cells in order, empty cells left out
//     grid->isComplete();           // every cell holds a digit

#include <QWidget>

#include <vector>

class QLineEdit;

class TDigitGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDigitGrid(QWidget* parent = nullptr, int digits = 10);

    void setDigits(int digits);
    int digits() const { return int(cells_.size()); }
    void setCellWidth(int px);

    QString text() const;
    void setText(const QString& text);
    void clear() { setText(QString()); }
    bool isComplete() const;
    bool isBlank() const { return text().isEmpty(); }
    QString cellText(int index) const;
    QLineEdit* cellEdit(int index) const { return cells_.at(index); }

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<QLineEdit*> cells_;
    int cellWidth_ = 22;
};
