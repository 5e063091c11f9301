/*
 * Styles stock Qt widgets through their palettes rather than style sheets. The button and tick
 * setters store a colour and call restyle(), which copies the current palette, changes the roles
 * concerned and sets it back. The click panel reports presses but leaves its look to whoever calls
 * setPressed().
 */
#include "StyledControls.h"

#include <QMouseEvent>

TStyledButton::TStyledButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Qt makes push buttons in a dialog auto-default, so Enter in another field could press one.
    setAutoDefault(false);
    setDefault(false);
}

void TStyledButton::setFaceColor(const QColor& c)
{
    face_ = c;
    restyle();
}

void TStyledButton::setCaptionColor(const QColor& c)
{
    caption_ = c;
    restyle();
}

void TStyledButton::setBold(bool on)
{
    bold_ = on;
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void TStyledButton::restyle()
{
    QPalette p = palette();
    // With no valid face colour the palette's Button role stays as it was.
    if (face_.isValid()) p.setColor(QPalette::Button, face_);
    p.setColor(QPalette::ButtonText, caption_);
    setPalette(p);
}

TStyledTick::TStyledTick(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

void TStyledTick::setCaptionColor(const QColor& c)
{
    caption_ = c;
    restyle();
}

void TStyledTick::setBold(bool on)
{
    bold_ = on;
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void TStyledTick::restyle()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, caption_);
    setPalette(p);
}

TClickPanel::TClickPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setPressed(false);
}

void TClickPanel::setPressed(bool pressed, const QColor& color)
{
    pressed_ = pressed;
    setFrameShadow(pressed ? QFrame::Sunken : QFrame::Raised);
    setLineWidth(pressed ? 2 : 1);
    QPalette p = palette();
    // Button is never altered here, so releasing restores the plain face whatever colour was
    // pressed before. Pressed without a valid colour, only the bevel changes.
    p.setColor(QPalette::Window, pressed && color.isValid() ? color : p.color(QPalette::Button));
    p.setColor(QPalette::WindowText, pressed && color.isValid() ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(p);
}

void TClickPanel::mousePressEvent(QMouseEvent* e)
{
    // Fires on press, not release, and leaves pressed_ unchanged.
    if (e->button() == Qt::LeftButton && isEnabled()) emit clicked();
    QLabel::mousePressEvent(e);
}

TTitlePanel::TTitlePanel(const QString& caption, QWidget* parent, const QColor& back, const QColor& fore)
    : QLabel(caption, parent)
{
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Counts in the minimum width below: 2 * 6 + 4 adds 16 pixels to the caption's first line.
    setIndent(6);
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    setPalette(p);
    // Never narrower than its caption.
    setMinimumWidth(fontMetrics().horizontalAdvance(caption.section(QLatin1Char('\n'), 0, 0)) + 2 * indent() + 4);
}
