#pragma once
// What the forms ask of the main menu, without the menu itself: show a form as a child of
// the frame, as a window or as a modal dialog, show the button sheet again, register how the
// menu opens a form, the claim selection kept between the claim forms, and the window
// messages between forms. The menu (TFormMenu) is the one host of the running program; a
// form includes this header only, so it builds and is tested without the whole menu.

#include "platform/win/WindowPlacement.h"

#include <QEvent>
#include <QMainWindow>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// The claim data selection kept between the claim data form and the menu.
struct TSeikyuCondition {
    int TeikyoYMonth = 0;
    int SeikyuDate = 0;
    int JigyosyaId = 0;
    unsigned char DataKind = 0;
};

// Window messages between forms, delivered as queued events.
inline constexpr int WM_REFRESH_JISSEKI = 5525;
inline constexpr int WM_SEIKYU_SELECT = 5526;
class TWindowMessageEvent : public QEvent {
public:
    TWindowMessageEvent(int msg, long long wParam = 0, long long lParam = 0)
        : QEvent(eventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
    static QEvent::Type eventType();
    int Msg;
    long long WParam;
    long long LParam;
};

class TFormHost : public QMainWindow {
public:
    explicit TFormHost(QWidget* parent = nullptr) : QMainWindow(parent) {}

    // Shows the button sheet again (every form the menu opened calls it when it closes).
    virtual void ShowSheet() = 0;
    // A child window of the frame, with the sheet hidden.
    virtual void ShowChild(QWidget* form, nb::win::Placement placement = nb::win::Placement::FrameTopLeft) = 0;
    // An ordinary window owned by the menu, with the sheet hidden.
    virtual void ShowWindow(QWidget* form, nb::win::Placement placement = nb::win::Placement::CentreOnOwner) = 0;
    // A modal dialog owned by the menu, the sheet untouched; returns its result.
    virtual int ShowModalForm(QDialog* dialog, nb::win::Placement placement = nb::win::Placement::CentreOnOwner) = 0;
    // Whether the menu is on screen yet (before that, the login runs at the program's start).
    bool IsUp() const { return isVisible(); }

    // The button sheet over the frame.
    QWidget* PanelSheet = nullptr;
    // The claim data selection the claim data form leaves for the selection dialog.
    TSeikyuCondition SeikyuCondition;

    // Forms register how the menu opens them, by class name (e.g. "TFormMasJigyosya_202404");
    // a button whose form is not registered says that it is not available yet.
    using FormOpener = std::function<void(TFormHost*, int arg)>;
    static void RegisterFormOpener(const QString& formClass, FormOpener opener);
    // The opener registered for `formClass`, or nullptr.
    static const FormOpener* FormOpenerFor(const QString& formClass);
};

// The running program's menu, as the forms see it (nullptr before it is made and after it
// is gone).
extern TFormHost* FormMenu;
