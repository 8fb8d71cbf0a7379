/*
 * Turns key events and shortcut texts into comparable `KeyChord` values, then maps chords to shell
 * and list actions. `from` turns keypad Enter into Return and shifted digit symbols into digits,
 * so a chord from an event can equal one parsed from text such as "Alt+Shift+1". `parse` reads
 * "+"-separated modifiers followed by one key name, and any unknown part yields a default chord.
 * `resolveShellKey` and `resolveListKey` apply a fixed order of checks in which Ctrl and Meta
 * chords never act. Two helpers pick the Enter button and the Escape action of confirm dialogs.
 */
#include "core/shell/keymap.h"

#include <QHash>

namespace velmo::core {

namespace {

// Shift+digit on the common Indian/US layout types these characters; the shortcut means the digit.
int digitForShiftedSymbol(int key) {
    static const QHash<int, int> symbols{
        {Qt::Key_Exclam, Qt::Key_1},     {Qt::Key_At, Qt::Key_2},       {Qt::Key_NumberSign, Qt::Key_3},
        {Qt::Key_Dollar, Qt::Key_4},     {Qt::Key_Percent, Qt::Key_5},  {Qt::Key_AsciiCircum, Qt::Key_6},
        {Qt::Key_Ampersand, Qt::Key_7},  {Qt::Key_Asterisk, Qt::Key_8}, {Qt::Key_ParenLeft, Qt::Key_9},
        {Qt::Key_ParenRight, Qt::Key_0},
    };
    // Keys not in the table come back unchanged; for example, Key_At gives Key_2 and Key_A stays
    // Key_A.
    return symbols.value(key, key);
}

bool isLetter(int key) {
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

bool isDigit(int key) {
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

int keyFromName(const QString &name) {
    const QString upper = name.toUpper();
    // A single letter or digit is computed from its position: "a" becomes "A" and gives Key_A, and
    // "7" gives Key_7.
    if (upper.size() == 1) {
        const QChar c = upper.at(0);
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return Qt::Key_A + (c.unicode() - 'A');
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return Qt::Key_0 + (c.unicode() - '0');
    }
    static const QHash<QString, int> named{
        {QStringLiteral("ENTER"), Qt::Key_Return},  {QStringLiteral("RETURN"), Qt::Key_Return},
        {QStringLiteral("ESC"), Qt::Key_Escape},    {QStringLiteral("ESCAPE"), Qt::Key_Escape},
        {QStringLiteral("DELETE"), Qt::Key_Delete}, {QStringLiteral("DEL"), Qt::Key_Delete},
        {QStringLiteral("UP"), Qt::Key_Up},         {QStringLiteral("DOWN"), Qt::Key_Down},
        {QStringLiteral("LEFT"), Qt::Key_Left},     {QStringLiteral("RIGHT"), Qt::Key_Right},
        {QStringLiteral("TAB"), Qt::Key_Tab},       {QStringLiteral("SPACE"), Qt::Key_Space},
    };
    // Named keys are looked up upper-cased, so "Esc", "esc" and "ESCAPE" all give Key_Escape.
    if (named.contains(upper))
        return named.value(upper);
    if (upper.startsWith(QLatin1Char('F'))) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        // "F5" gives Key_F5. "F13", "F0" and "F" (whose empty rest fails `toInt`) fall through to
        // 0.
        if (ok && n >= 1 && n <= 12)
            return Qt::Key_F1 + n - 1;
    }
    // 0 marks an unknown name, which `parse` turns into a default chord.
    return 0;
}

} // namespace

KeyChord KeyChord::from(int key, Qt::KeyboardModifiers modifiers) {
    KeyChord chord;
    chord.alt = modifiers.testFlag(Qt::AltModifier);
    chord.shift = modifiers.testFlag(Qt::ShiftModifier);
    chord.ctrl = modifiers.testFlag(Qt::ControlModifier);
    chord.meta = modifiers.testFlag(Qt::MetaModifier);
    // Enter is normalised before the Shift check, so Shift+keypad Enter stays Return. Symbols are
    // remapped only with Shift held: Shift with Key_Exclam becomes Key_1 with shift set.
    chord.key = key == Qt::Key_Enter ? int(Qt::Key_Return) : (chord.shift ? digitForShiftedSymbol(key) : key);
    return chord;
}

KeyChord KeyChord::parse(const QString &text) {
    KeyChord chord;
    // Empty parts are skipped, so "Alt+" leaves only ["Alt"]. That is then read as a key name,
    // gives 0 and yields a default chord; a literal "+" key cannot be written.
    const QStringList parts = text.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    // Every part but the last is a modifier. "Ctrl + Shift + F5" gives ctrl, shift and Key_F5
    // after trimming.
    for (int i = 0; i < parts.size() - 1; ++i) {
        const QString modifier = parts.at(i).trimmed().toLower();
        if (modifier == QLatin1String("alt"))
            chord.alt = true;
        else if (modifier == QLatin1String("shift"))
            chord.shift = true;
        else if (modifier == QLatin1String("ctrl") || modifier == QLatin1String("control"))
            chord.ctrl = true;
        else if (modifier == QLatin1String("meta") || modifier == QLatin1String("cmd"))
            chord.meta = true;
        else
            return {};
    }
    chord.key = keyFromName(parts.constLast().trimmed());
    // An unknown key name discards any modifiers already parsed.
    return chord.key ? chord : KeyChord{};
}

bool shortcutMatches(const QString &shortcut, const KeyChord &chord) {
    const KeyChord wanted = KeyChord::parse(shortcut);
    // The shortcut text is parsed again on each call; an unparsable shortcut never matches.
    return wanted.isValid() && wanted == chord;
}

// The first match in section and entry order wins. The returned pointer points into `builtMenu`
// and is valid only while that vector is unchanged.
const MenuEntry *entryForShortcut(const KeyChord &chord, const QVector<MenuSection> &builtMenu) {
    for (const MenuSection &section : builtMenu) {
        for (const MenuEntry &entry : section.entries) {
            // Only top-level entries with a path answer; a group's children have no effect here.
            if (!entry.shortcut.isEmpty() && !entry.path.isEmpty() && shortcutMatches(entry.shortcut, chord))
                return &entry;
        }
    }
    return nullptr;
}

ShellKeyAction resolveShellKey(const KeyChord &chord, bool dialogOpen,
                               const QVector<MenuSection> &builtMenu) {
    ShellKeyAction action;
    // Ctrl or Meta chords, and any key while a dialog is open, give no shell action.
    if (chord.ctrl || chord.meta || dialogOpen)
        return action;

    // F2 without modifiers is the only shell key that needs no Alt.
    if (chord.key == Qt::Key_F2 && !chord.alt && !chord.shift) {
        action.kind = ShellKeyAction::ToggleHeader;
        return action;
    }
    if (!chord.alt)
        return action;

    // Alt without Shift checks the fixed bindings first, so a menu shortcut on Alt+H, M or an
    // arrow is never reached.
    if (!chord.shift) {
        switch (chord.key) {
        case Qt::Key_H:
            action.kind = ShellKeyAction::ToggleHeader;
            return action;
        case Qt::Key_M:
            action.kind = ShellKeyAction::ToggleSidebar;
            return action;
        case Qt::Key_Left:
            action.kind = ShellKeyAction::PreviousTab;
            return action;
        case Qt::Key_Right:
            action.kind = ShellKeyAction::NextTab;
            return action;
        case Qt::Key_Up:
            action.kind = ShellKeyAction::ScrollUp;
            return action;
        case Qt::Key_Down:
            action.kind = ShellKeyAction::ScrollDown;
            return action;
        default:
            break;
        }
        // Alt+1 to Alt+9 open sections 0 to 8. Alt+3 with only two sections gives None and skips
        // the shortcut search. Alt+0 falls through to that search.
        if (chord.key >= Qt::Key_1 && chord.key <= Qt::Key_9) {
            const int index = chord.key - Qt::Key_1;
            if (index < builtMenu.size()) {
                action.kind = ShellKeyAction::OpenSection;
                action.section = index;
            }
            return action;
        }
    }

    // What remains is Alt+Shift chords and unbound Alt chords; only letters and digits among them
    // are looked up as menu shortcuts.
    if (!isLetter(chord.key) && !isDigit(chord.key))
        return action;
    if (const MenuEntry *entry = entryForShortcut(chord, builtMenu)) {
        action.kind = ShellKeyAction::Navigate;
        action.path = entry->path;
    }
    return action;
}

bool isShellLetterKey(const KeyChord &chord, const QVector<MenuSection> &builtMenu) {
    if (!chord.alt || (!isLetter(chord.key) && !isDigit(chord.key)))
        return false;
    // The dialog is treated as closed, so this is true for any Alt letter or digit that resolves,
    // including Alt+H, Alt+M and Alt+1 to Alt+9 when the section exists.
    return resolveShellKey(chord, false, builtMenu).kind != ShellKeyAction::None;
}

ListKeyAction resolveListKey(const KeyChord &chord, const ListKeyContext &context) {
    if (chord.ctrl || chord.meta)
        return ListKeyAction::None;
    // Add, Export and Reload require the list to offer them and no dialog to be open.
    if (chord.alt && !chord.shift) {
        switch (chord.key) {
        case Qt::Key_N:
            return context.offersAdd && !context.dialogOpen ? ListKeyAction::Add : ListKeyAction::None;
        case Qt::Key_X:
            return context.offersExport && !context.dialogOpen ? ListKeyAction::Export : ListKeyAction::None;
        case Qt::Key_Z:
            return context.offersRefresh && !context.dialogOpen ? ListKeyAction::Reload : ListKeyAction::None;
        case Qt::Key_C:
            // Clearing filters acts even with a dialog open.
            return context.hasFilters ? ListKeyAction::ClearFilters : ListKeyAction::None;
        default:
            return ListKeyAction::None;
        }
    }
    // The remaining actions need no modifiers at all, and a list with filters.
    if (chord.alt || chord.shift || !context.hasFilters)
        return ListKeyAction::None;
    if (chord.key == Qt::Key_F9)
        return ListKeyAction::FocusFirstFilter;
    if (context.focusInFilterBar && chord.key == Qt::Key_Left)
        return ListKeyAction::PreviousFilter;
    if (context.focusInFilterBar && chord.key == Qt::Key_Right)
        return ListKeyAction::NextFilter;
    return ListKeyAction::None;
}

bool isPlainCharacterKey(const KeyChord &chord) {
    if (chord.alt || chord.ctrl || chord.meta)
        return false;
    // Shift alone does not disqualify a key. The range covers the printable ASCII key codes.
    return isLetter(chord.key) || isDigit(chord.key) ||
           (chord.key >= Qt::Key_Space && chord.key <= Qt::Key_AsciiTilde);
}

std::optional<int> confirmEnterButton(const QStringList &actions) {
    if (actions.isEmpty())
        return std::nullopt;
    // Enter maps to the last button: ["Cancel", "Save"] gives 1.
    return int(actions.size() - 1);
}

QString confirmEscapeAction(const QStringList &actions) {
    for (const QString &action : actions) {
        // The comparison ignores case but returns the action as spelled, and the first match wins.
        // "close" is returned when none matches.
        const QString lower = action.toLower();
        if (lower == QLatin1String("cancel") || lower == QLatin1String("close") ||
            lower == QLatin1String("no"))
            return action;
    }
    return QStringLiteral("close");
}

} // namespace velmo::core
