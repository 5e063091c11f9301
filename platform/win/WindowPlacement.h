#pragma once
// Where a form opens, and the owner that keeps it in front.
//
// Every form the menu opens is one of three kinds, decided by the menu's opener
// (TFormMenu::ShowChild, ShowWindow, ShowModalForm in main/Forms/shell/Form_Menu.h), never by
// the form itself:
//   - a child window of the frame (inside the menu's document area),
//   - an ordinary window owned by the menu (stays above it; a click on the menu's empty
//     area brings it back to the front),
//   - a modal dialog owned by the window that opens it.
// The opener places the window before it is first shown, with one of the placements below,
// and keeps it wholly on the screen (or inside the frame). A form whose show handler moves
// it again (a child form at the frame's top left) may still do so.
//
// Forms opened from another form (a master shown modally from a register, a dialog of a
// record form) use placeWindow() with their owner the same way:
//     auto* dlg = new TFormSomeDialog(this);              // owner = the calling form
//     nb::win::placeWindow(dlg, nb::win::Placement::CentreOnOwner, this);
//     dlg->exec();

#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace nb::win {

enum class Placement {
    CentreOnDesktop, // the centre of the screen's working area
    CentreOnOwner,   // the centre of the owner window (the desktop when it is not shown)
    FrameTopLeft,    // a child window: the top left corner of the frame
    FrameCentre,     // a child window: the centre of the frame
    AsDesigned,      // left where the form put itself
};

// The top left corner for a window of `size` centred on `anchor` and kept inside `area`
// (the top left wins when the window is larger than the area).
QRect centredRect(QSize size, const QRect& anchor, const QRect& area);

// Moves the top-level window `w` where `placement` puts it (call before it is shown; its
// size is taken from its fixed size, or its size hint when it has not been sized yet).
// `owner` is the window CentreOnOwner centres on; it defaults to w's parent window.
void placeWindow(QWidget* w, Placement placement, const QWidget* owner = nullptr);

// Places the sub-window `sub` of `frame` (FrameTopLeft or FrameCentre; others count as
// FrameTopLeft), kept inside the frame's visible area. Before that, the sub-window is sized to
// its form (grown to hold every control, see fitToControls) plus its frame, and no larger
// than the frame's visible area, but never smaller than the least size its form lays its
// controls out in: a form larger than the frame's area keeps that size and the frame scrolls
// (its scroll bars are the frame's own, shown when needed). A sub-window the frame was too
// small for grows back to its size (kept inside the frame) when the frame grows, unless it
// was resized in between.
void placeInFrame(QMdiSubWindow* sub, QMdiArea* frame, Placement placement);

// Shows the main window `w` maximised on its screen. Its normal geometry becomes the screen's
// working area first, so that it already has its full size when it is first shown: a window
// manager maximises a window only after it has been mapped, and a form opened by the first
// show would otherwise be laid out in the smaller window.
void showMaximised(QWidget* w);

// Grows `form` (a fixed size too) so that it holds every control it shows, with a small
// margin right and below: a form laid out by hand whose designed size is smaller than its
// controls' places would otherwise cut its buttons off. Never shrinks it.
void fitToControls(QWidget* form);

} // namespace nb::win
