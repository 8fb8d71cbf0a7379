#pragma once

#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace velmo::core {

// How a widget answers a key it is offered.
enum class KeyClaim {
    Pass,    // not its key: offer it further out
    Handled, // it acted: the key goes no further (no typing, no other handler)
    Deliver, // its key, but the focused control receives it as usual; nothing further out acts
};

struct KeyOffer {
    QKeyEvent *event = nullptr;
    QWidget *target = nullptr; // where the key was typed (the focused control)
    bool dialogAbove = false;  // a dialog is open over the handler's window
    bool inFocusChain = false; // the handler's widget holds the focus (or is an ancestor of it)
};

enum class KeyReach {
    Focus,  // offered only while the focus is inside the widget
    Window, // offered whenever the widget is shown, wherever the focus is in its window; and,
            // flagged with dialogAbove, while a dialog is open over that window
};

using KeyHandler = std::function<KeyClaim(const KeyOffer &offer)>;

// Gives `widget` a say over key presses ahead of the window's outer handlers. A key goes first to
// the handlers on the path from the focused control up to its window (innermost first), then to
// the window-wide handlers of that window (deepest first), then, when it was typed in a dialog,
// to the window-wide handlers of the windows under the dialog with dialogAbove set. The first
// handler that claims it ends the search. The handler lives as long as the widget; setting a new
// one replaces it.
void setKeyHandler(QWidget *widget, KeyReach reach, KeyHandler handler);

// Installs the application-wide key routing now. Installed early, it runs after the key filters a
// screen installs later for itself (the counter's), so those keep first say over their own keys.
void installKeyRouting();

// True while a dialog (modal or not) is shown.
bool anyDialogOpen();

// Puts the focus where a just-opened view wants it: the widget the view named with
// setDefaultFocus (the first one shown, in the order the view's widgets were made), else the
// view's focus proxy, else its first control that takes the Tab key. Does nothing when the focus is
// already inside the view.
void focusDefault(QWidget *view);
void setDefaultFocus(QWidget *widget);

} // namespace velmo::core
