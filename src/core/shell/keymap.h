#pragma once

#include "core/shell/menu.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace velmo::core {

// A key press as the keyboard rules see it. `key` is a Qt::Key; a digit typed with Shift held is
// kept as the digit (Shift+1 is Key_1, not Key_Exclam), because shortcuts name the key, not the
// character it types.
struct KeyChord {
    int key = 0;
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
    bool meta = false;

    static KeyChord from(int key, Qt::KeyboardModifiers modifiers);
    // "Alt+Shift+N" (case does not matter); an empty chord for text it cannot read.
    static KeyChord parse(const QString &text);
    bool isValid() const { return key != 0; }
    bool operator==(const KeyChord &other) const = default;
};

// Shortcut texts compare on the key and on Alt/Shift/Ctrl/Meta all matching.
bool shortcutMatches(const QString &shortcut, const KeyChord &chord);

// What a key press means to the dashboard shell.
struct ShellKeyAction {
    enum Kind {
        None,
        ToggleHeader,
        ToggleSidebar,
        OpenSection,
        Navigate,
        PreviousTab,
        NextTab,
        ScrollUp,
        ScrollDown
    };
    Kind kind = None;
    int section = -1; // OpenSection: index into the built menu
    QString path;     // Navigate
};

// The shell's keys over the built menu (after its filters). While a dialog is open none of them
// acts: a navigation behind an open form would throw the form away. Where two entries share a
// shortcut the first in menu order wins; children of a group never answer a shortcut.
ShellKeyAction resolveShellKey(const KeyChord &chord, bool dialogOpen, const QVector<MenuSection> &builtMenu);

// An Alt letter or digit the shell answers: Alt+H, Alt+M, Alt+1..9 of a built section, an entry's
// shortcut.
bool isShellLetterKey(const KeyChord &chord, const QVector<MenuSection> &builtMenu);

// The entry a sidebar shortcut opens, if any (first entry in menu order, children excluded).
const MenuEntry *entryForShortcut(const KeyChord &chord, const QVector<MenuSection> &builtMenu);

// Keys of the shared list view.
enum class ListKeyAction {
    None,
    Add,
    Export,
    Reload,
    ClearFilters,
    FocusFirstFilter,
    PreviousFilter,
    NextFilter
};

struct ListKeyContext {
    bool offersAdd = false;
    bool offersExport = false;
    bool offersRefresh = false;
    bool hasFilters = false;
    bool dialogOpen = false;
    bool focusInFilterBar = false;
};

ListKeyAction resolveListKey(const KeyChord &chord, const ListKeyContext &context);

// A single character key without modifiers: ignored while the focus is in a text field.
bool isPlainCharacterKey(const KeyChord &chord);

// Confirm dialog with a list of buttons (their actions, left to right): Enter runs the last one;
// Escape runs the first whose action is "cancel", "close" or "no", or "close" when none is.
std::optional<int> confirmEnterButton(const QStringList &actions);
QString confirmEscapeAction(const QStringList &actions);

} // namespace velmo::core
