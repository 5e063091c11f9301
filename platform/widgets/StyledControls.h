#pragma once
// Buttons, ticks and panels drawn the way the forms want them.
//
// - `TStyledButton`: a push button with a face colour, a bold or coloured caption and a
//   fixed size; Enter presses it (it is never the dialog's default button by accident).
// - `TStyledTick`: a check box (or, with setRadio, behaves as one of a group) with a coloured
//   caption, as the red reduction ticks.
// - `TClickPanel`: a caption on a panel that is clicked like a button and can be shown
//   pressed (lowered) in a colour, as the forms' "1 男" / "2 女" choices.
// - `TTitlePanel`: the dark title panel in front of an entry field.
// Colours and fonts are the forms' own; this layer only draws them.

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPushButton>

class TStyledButton : public QPushButton {
    Q_OBJECT
public:
    explicit TStyledButton(const QString& caption, QWidget* parent = nullptr);
    void setFaceColor(const QColor& c);
    void setCaptionColor(const QColor& c);
    void setBold(bool on);
private:
    void restyle();
    QColor face_;
    QColor caption_ = Qt::black;
    bool bold_ = false;
};

class TStyledTick : public QCheckBox {
    Q_OBJECT
public:
    explicit TStyledTick(const QString& caption, QWidget* parent = nullptr);
    void setCaptionColor(const QColor& c);
    void setBold(bool on);
private:
    void restyle();
    QColor caption_ = Qt::black;
    bool bold_ = false;
};

class TClickPanel : public QLabel {
    Q_OBJECT
public:
    explicit TClickPanel(const QString& caption, QWidget* parent = nullptr);
    // Pressed: lowered bevel in `color`; released: raised, button face.
    void setPressed(bool pressed, const QColor& color = QColor());
    bool pressed() const { return pressed_; }
    void click() { emit clicked(); }
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent* e) override;
private:
    bool pressed_ = false;
};

class TTitlePanel : public QLabel {
    Q_OBJECT
public:
    // Dark teal with white text unless given other colours.
    explicit TTitlePanel(const QString& caption, QWidget* parent = nullptr,
                         const QColor& back = QColor(0x00, 0x60, 0x60), const QColor& fore = Qt::white);
};
