/*
 * Routes key presses through one application-wide event filter. Widgets register a handler with
 * setKeyHandler and a reach. For each press, handlers on the focused widget and its parents are
 * tried first, nearest first. Next come Window-reach handlers elsewhere in the same window,
 * deepest first. When the window is a dialog, Window-reach handlers in the other visible top-level
 * windows follow. A handler's Pass moves on to the next one, Deliver stops routing and lets Qt
 * deliver the key, and Handled eats it. The file also gives helpers that choose which child of a
 * view gets the focus first.
 */
#include "core/views/keyrouting.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVector>

#include <algorithm>
#include <optional>

namespace velmo::core {

namespace {

// The dynamic property name that setDefaultFocus writes and focusDefault reads.
const char *const kDefaultFocus = "velmoDefaultFocus";

// The QPointer becomes null when the widget is destroyed, and the loops check for that.
struct Entry {
    QPointer<QWidget> widget;
    KeyReach reach = KeyReach::Focus;
    KeyHandler handler;
};

// Counts the parent steps up to the window: the window itself is 0 and its direct child is 1.
int depthOf(const QWidget *widget) {
    int depth = 0;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        ++depth;
    return depth;
}

// A window counts as a dialog if it is a QDialog or any modal window.
bool isDialogWindow(const QWidget *window) {
    return window && (qobject_cast<const QDialog *>(window) || window->isModal());
}

// One application-wide filter that offers each key press to the handlers in scope order.
class KeyRouter : public QObject {
public:
    // Created on first use, parented to qApp and installed as qApp's filter once. If the router is
    // deleted, the QPointer goes null and the next call builds and installs a new one.
    static KeyRouter *instance() {
        static QPointer<KeyRouter> router;
        if (!router) {
            router = new KeyRouter(qApp);
            qApp->installEventFilter(router);
        }
        return router;
    }

    // A second call for the same widget replaces its entry. The destroyed hook is connected only
    // on the first call and removes the entry by its pointer key.
    void set(QWidget *widget, KeyReach reach, KeyHandler handler) {
        if (!m_entries.contains(widget))
            connect(widget, &QObject::destroyed, this, [this, widget] { m_entries.remove(widget); });
        m_entries.insert(widget, Entry{widget, reach, std::move(handler)});
    }

protected:
    // Each press is seen first at the widget Qt sends it to. The same event object then comes back
    // as Qt passes an unaccepted key up the parents.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A release ends tracking of the current press, so the next press is routed fresh.
        if (event->type() == QEvent::KeyRelease) {
            m_current = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *receiver = static_cast<QWidget *>(watched);
        // An unclaimed key travels up from the focused control to its parents; it is routed once,
        // at its first stop.
        if (event == m_current && m_receiver && receiver != m_receiver && receiver->isAncestorOf(m_receiver))
            return false;
        // Only the event's address and the first receiver are kept; the address is compared, never
        // dereferenced.
        m_current = event;
        m_receiver = receiver;
        return route(receiver, static_cast<QKeyEvent *>(event));
    }

private:
    explicit KeyRouter(QObject *parent)
        : QObject(parent) {}

    // True when the key is settled (eaten); false lets Qt deliver it as usual.
    bool route(QWidget *target, QKeyEvent *event) {
        // Checks in a fixed order: the focus chain, window-wide handlers in the same window, then,
        // for dialogs, other windows. Only after all of them comes the Alt rule.
        QWidget *window = target->window();
        // Keys typed into an open drop-down or menu stay there.
        if (window->windowType() == Qt::Popup)
            return false;
        // dialogAbove is passed to handlers in a non-dialog window so they can tell that a dialog
        // is open elsewhere.
        const bool inDialog = isDialogWindow(window);
        const bool dialogAbove = !inDialog && anyDialogOpen();

        // The chain runs from the target up to and including its window, so handlers on the window
        // itself are tried last.
        QVector<QWidget *> chain;
        for (QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
            chain.append(w);
        // Chain members are offered whatever their reach. Hidden ones are skipped, and the fourth
        // field of the offer is true only here.
        for (QWidget *w : std::as_const(chain)) {
            const auto it = m_entries.constFind(w);
            if (it == m_entries.cend() || !w->isVisible())
                continue;
            if (const auto done = offer(*it, {event, target, dialogAbove, true}))
                return *done;
        }
        // windowWide leaves out chain members, so no handler is offered the same press twice.
        for (const Entry &entry : windowWide(window, chain)) {
            if (const auto done = offer(entry, {event, target, dialogAbove, false}))
                return *done;
        }
        // A key in a dialog can still reach window-wide handlers in the windows behind it, with
        // the third field of the offer set to true.
        if (inDialog) {
            for (QWidget *other : QApplication::topLevelWidgets()) {
                if (other == window || !other->isVisible() || other->windowType() == Qt::Popup)
                    continue;
                for (const Entry &entry : windowWide(other, {})) {
                    if (const auto done = offer(entry, {event, target, true, false}))
                        return *done;
                }
            }
        }
        // An Alt key nobody answered types nothing: Alt+C in a search box is never a "c". (AltGr
        // arrives as Ctrl+Alt where it composes text, and is left alone.)
        // Only where these rules govern the window: a screen that reads its own keys (the counter)
        // keeps them.
        const Qt::KeyboardModifiers mods = event->modifiers();
        // For example, Alt+C in a line edit with no handler claiming it is eaten. Ctrl+Alt or Meta
        // combinations and keys without text go through. A window counts only if it is a dialog or
        // has any registered handler.
        if (mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
            !mods.testFlag(Qt::MetaModifier) && !event->text().isEmpty() && takesText(target) &&
            (inDialog || hasHandlers(window))) {
            event->accept();
            return true;
        }
        return false;
    }

    // Counts any live registered widget in the window, whatever its reach or visibility.
    bool hasHandlers(const QWidget *window) const {
        for (const Entry &entry : m_entries) {
            if (entry.widget && entry.widget->window() == window)
                return true;
        }
        return false;
    }

    static bool takesText(const QWidget *widget) {
        return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
               qobject_cast<const QPlainTextEdit *>(widget) ||
               qobject_cast<const QAbstractSpinBox *>(widget) ||
               (qobject_cast<const QComboBox *>(widget) &&
                static_cast<const QComboBox *>(widget)->isEditable());
    }

    // The shown window-wide handlers of `window` outside `chain`, deepest first.
    QVector<Entry> windowWide(const QWidget *window, const QVector<QWidget *> &chain) const {
        // Collects visible Window-reach entries in the given window that are not in the chain,
        // then sorts them deepest first.
        QVector<Entry> found;
        for (const Entry &entry : m_entries) {
            QWidget *w = entry.widget;
            if (!w || entry.reach != KeyReach::Window || w->window() != window || !w->isVisible() ||
                chain.contains(w))
                continue;
            found.append(entry);
        }
        // The sort is stable, but equal depths keep QHash iteration order, which is not the order
        // of registration.
        std::stable_sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
            return depthOf(a.widget) > depthOf(b.widget);
        });
        return found;
    }

    // Returns nullopt to keep looking (also for an empty handler), false to stop and let Qt
    // deliver the key, and true after accepting the event to eat it.
    static std::optional<bool> offer(const Entry &entry, const KeyOffer &what) {
        if (!entry.handler)
            return std::nullopt;
        switch (entry.handler(what)) {
        case KeyClaim::Pass:
            return std::nullopt;
        case KeyClaim::Deliver:
            return false;
        case KeyClaim::Handled:
            what.event->accept();
            return true;
        }
        return std::nullopt;
    }

    QHash<QWidget *, Entry> m_entries;
    QEvent *m_current = nullptr;
    QPointer<QWidget> m_receiver;
};

// A child takes Tab when it is visible within the view, enabled, accepts tab focus, and has no
// focus proxy.
bool takesTab(const QWidget *widget, const QWidget *view) {
    return widget->isVisibleTo(view) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}

} // namespace

// Builds and installs the router now rather than at the first setKeyHandler call.
void installKeyRouting() {
    KeyRouter::instance();
}

// A null widget is ignored.
void setKeyHandler(QWidget *widget, KeyReach reach, KeyHandler handler) {
    if (widget)
        KeyRouter::instance()->set(widget, reach, std::move(handler));
}

// True for any active modal widget, or for any visible QDialog, modal or not.
bool anyDialogOpen() {
    if (QApplication::activeModalWidget())
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *w) { return qobject_cast<const QDialog *>(w) && w->isVisible(); });
}

void setDefaultFocus(QWidget *widget) {
    if (widget)
        widget->setProperty(kDefaultFocus, true);
}

// Tries, in order: keep focus already on a child of the view; a visible, enabled child marked by
// setDefaultFocus; the view's focus proxy; then the first child in findChildren order that takes
// Tab. That order is not tab order.
void focusDefault(QWidget *view) {
    if (!view)
        return;
    // Focus on the view itself (it took it when the previous view went away) is not a place to type.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != view && view->isAncestorOf(focus))
        return;
    const QList<QWidget *> children = view->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->property(kDefaultFocus).toBool() && child->isVisibleTo(view) && child->isEnabled()) {
            child->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // With a focus proxy, focusing the view hands the focus to the proxy.
    if (view->focusProxy()) {
        view->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *child : children) {
        if (takesTab(child, view)) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace velmo::core
