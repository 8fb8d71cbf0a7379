/*
 * Builds three modal question dialogs and two helpers that open them. ConfirmModal shows a
 * configurable row of buttons and reports one action string through chosen, whether it came from a
 * click, Enter, Escape or the window's close button; the first answer wins and later ones are
 * dropped. StandardConfirmDialog picks its icon and confirm-button colour from words in its title
 * and turns the dialog's finished result into a yes/no answered signal. UnsavedChangesDialog
 * offers save, discard or cancel, and UnsavedChangesGuard::ask wires that answer to the caller's
 * save-draft step and leave decision, while ConfirmDialogService and askOnClose open the yes/no
 * dialog without blocking.
 */
#include "core/widgets/views/confirmdialogs.h"
#include "core/widgets/views/retranslate.h"

#include "core/i18n/languageservice.h"
#include "core/shell/keymap.h"
#include "core/views/theme.h"
#include "core/widgets/views/modalalert.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::widgets {

namespace {

// The fixed 52×52 size is what lets the 26px border radius set by paintIcon draw an exact circle.
QLabel *makeIcon(QWidget *parent) {
    auto *icon = new QLabel(parent);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(52, 52);
    return icon;
}

// The background is the glyph colour at alpha 36 of 255, written as #AARRGGBB; for example a
// colour of #ff0000 gives text #ff0000 on #24ff0000, a faint tint of the same hue.
void paintIcon(QLabel *icon, const QString &glyph, const QColor &colour) {
    icon->setText(glyph);
    icon->setStyleSheet(
        QStringLiteral("border-radius: 26px; font-size: 24px; font-weight: 700; color: %1; background: %2;")
            .arg(colour.name(),
                 QColor(colour.red(), colour.green(), colour.blue(), 36).name(QColor::HexArgb)));
}

// Both parts are HTML-escaped because the label renders rich text, so a translated phrase
// containing < or & shows literally instead of being parsed as markup.
QLabel *keyHint(const QString &key, const QString &text, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setProperty("role", QStringLiteral("muted"));
    label->setTextFormat(Qt::RichText);
    label->setText(
        QStringLiteral(
            "<span style='border:1px solid #cbd5e1; background:#f8fafc; padding:1px 5px;'>%1</span> %2")
            .arg(key.toHtmlEscaped(), text.toHtmlEscaped()));
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ConfirmModal::ConfirmModal(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmModal"));
    setModal(true);
    setMinimumWidth(440);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 18);
    layout->setSpacing(10);
    m_icon = makeIcon(this);
    auto *iconRow = new QHBoxLayout;
    iconRow->addStretch();
    iconRow->addWidget(m_icon);
    iconRow->addStretch();
    layout->addLayout(iconRow);
    m_title = new QLabel(this);
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("confirmDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::RichText);
    layout->addWidget(m_description);
    m_buttonRow = new QWidget(this);
    // No pointer to this layout is kept; setContent reaches it later through m_buttonRow->layout()
    // and casts it back to QHBoxLayout.
    new QHBoxLayout(m_buttonRow);
    m_buttonRow->layout()->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_buttonRow);
    auto *hints = new QHBoxLayout;
    hints->addStretch();
    hints->addWidget(keyHint(QStringLiteral("Enter"), core::t("to confirm"), this));
    hints->addSpacing(12);
    hints->addWidget(keyHint(QStringLiteral("Esc"), core::t("to cancel"), this));
    hints->addStretch();
    layout->addLayout(hints);
    // Fills the dialog with its defaults at once, so a modal shown without a setContent call still
    // has a title, a "?" icon and the Cancel/Confirm pair.
    setContent(QString(), QString());
    tr::follow(this);
}

// Can be called again on a shown dialog: the texts and icon are replaced and the whole button row
// is rebuilt from m_buttonDefs, which keyPressEvent also reads to map Enter and Escape to actions.
void ConfirmModal::setContent(const QString &title, const QString &description, const QString &icon,
                              const QVector<Button> &buttons) {
    // The texts are translation keys (a text already translated looks itself up unchanged).
    const QString caption = title.isEmpty() ? QStringLiteral("Are you sure?") : title;
    tr::windowTitle(this, caption);
    tr::text(m_title, caption);
    tr::text(m_description, description);
    // An empty description hides its label, so it takes no space between the title and the
    // buttons.
    m_description->setVisible(!description.isEmpty());
    paintIcon(m_icon, icon.isEmpty() ? QStringLiteral("?") : icon, core::theme::Warning);
    m_buttonDefs = buttons;
    if (m_buttonDefs.isEmpty()) {
        m_buttonDefs = {{QStringLiteral("Cancel"), QStringLiteral("cancel"), QString()},
                        {QStringLiteral("Confirm"), QStringLiteral("confirm"), QStringLiteral("primary")}};
    }
    auto *row = static_cast<QHBoxLayout *>(m_buttonRow->layout());
    // Calling takeAt(0) until it returns null empties the row, including the two stretches; their
    // widget() is null and deleting null does nothing, while each old button is deleted together
    // with its connection.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addStretch();
    for (const Button &def : std::as_const(m_buttonDefs)) {
        auto *button = new QPushButton(m_buttonRow);
        tr::text(button, def.label);
        button->setObjectName(QStringLiteral("confirm_") + def.action);
        // No button is auto-default, so QDialog never turns Enter into a click on whichever button
        // has focus; keyPressEvent maps Enter itself.
        button->setAutoDefault(false);
        if (!def.role.isEmpty())
            button->setProperty("role", def.role);
        // The action is copied into the lambda so the connection does not depend on m_buttonDefs,
        // which a later setContent replaces.
        const QString action = def.action;
        connect(button, &QPushButton::clicked, this, [this, action] { choose(action); });
        row->addWidget(button);
    }
    row->addStretch();
}

// m_action doubles as the answered flag: once it is set, further clicks, keys or a close are
// ignored, so chosen is emitted at most once per dialog.
void ConfirmModal::choose(const QString &action) {
    if (!m_action.isEmpty())
        return;
    m_action = action;
    Q_EMIT chosen(action);
    // Only the action named "confirm" accepts; every other action, including custom ones, ends the
    // dialog as rejected, so callers must read chosen or chosenAction rather than the dialog
    // result.
    if (action == QLatin1String("confirm"))
        accept();
    else
        reject();
}

void ConfirmModal::keyPressEvent(QKeyEvent *event) {
    // The action list is built in button order, so the index returned by core::confirmEnterButton
    // selects the matching action.
    QStringList actions;
    for (const Button &def : std::as_const(m_buttonDefs))
        actions << def.action;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter answers with the last button, whichever button holds the focus.
        if (const std::optional<int> last = core::confirmEnterButton(actions); last && !event->isAutoRepeat())
            choose(actions.at(*last));
        // Enter is consumed even when no index comes back or the key is auto-repeating, so a held
        // Enter answers at most once and never reaches QDialog.
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Only a cancel-like button answers Escape; without one the dialog just closes.
        choose(core::confirmEscapeAction(actions));
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConfirmModal::closeEvent(QCloseEvent *event) {
    // Covers the window's close button: with no answer yet the action becomes "close"; after
    // choose has run, m_action is already set and nothing is emitted again.
    if (m_action.isEmpty()) {
        m_action = QStringLiteral("close");
        Q_EMIT chosen(m_action);
    }
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------

StandardConfirmDialog::Look StandardConfirmDialog::lookFor(const QString &title) {
    // Matching is case-insensitive on substrings and checks the Danger words first, so "Pricing
    // error" is Danger although "pricing" is a Warning word, and "Files saved" is Success.
    const QString t = title.toLower();
    auto any = [&t](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (t.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    if (any({"delete", "remove", "error"}))
        return Look::Danger;
    if (any({"warning", "pricing", "caution"}))
        return Look::Warning;
    if (any({"success", "saved"}))
        return Look::Success;
    return Look::Question;
}

StandardConfirmDialog::StandardConfirmDialog(const QString &title, const QString &message, QWidget *parent,
                                             const QString &confirmLabel, const QString &cancelLabel)
    : QDialog(parent)
    , m_look(lookFor(title)) {
    setObjectName(QStringLiteral("standardConfirmDialog"));
    setModal(true);
    // The window title is set exactly as given, while the heading below goes through tr::text.
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(10);
    QLabel *icon = makeIcon(this);
    icon->setObjectName(QStringLiteral("confirmIcon"));
    QString glyph;
    QColor colour;
    // The "primary" start value is always overwritten: each of the four Look cases sets glyph,
    // icon colour and confirm-button role together.
    const char *buttonRole = "primary";
    switch (m_look) {
    case Look::Danger:
        glyph = QStringLiteral("!");
        colour = core::theme::Danger;
        buttonRole = "danger";
        break;
    case Look::Warning:
        glyph = QStringLiteral("⚠");
        colour = core::theme::Warning;
        buttonRole = "warning";
        break;
    case Look::Success:
        glyph = QStringLiteral("✓");
        colour = core::theme::Success;
        buttonRole = "success";
        break;
    case Look::Question:
        glyph = QStringLiteral("?");
        colour = core::theme::Info;
        buttonRole = "info";
        break;
    }
    paintIcon(icon, glyph, colour);
    auto *iconRow = new QHBoxLayout;
    iconRow->addStretch();
    iconRow->addWidget(icon);
    iconRow->addStretch();
    layout->addLayout(iconRow);
    auto *heading = new QLabel(this);
    tr::text(heading, title);
    heading->setProperty("role", QStringLiteral("subheading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto *text = new QLabel(this);
    tr::text(text, message);
    text->setObjectName(QStringLiteral("confirmMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *no = new QPushButton(this);
    tr::text(no, cancelLabel.isEmpty() ? QStringLiteral("Cancel") : cancelLabel);
    no->setObjectName(QStringLiteral("confirmNo"));
    // Cancel is not auto-default, so Enter falls to the default yes button through QDialog's own
    // key handling.
    no->setAutoDefault(false);
    auto *yes = new QPushButton(this);
    tr::text(yes, confirmLabel.isEmpty() ? QStringLiteral("Confirm") : confirmLabel);
    yes->setObjectName(QStringLiteral("confirmYes"));
    yes->setProperty("role", QString::fromLatin1(buttonRole));
    // As the default button that also gets focus, yes is clicked by Enter; Escape goes to
    // QDialog's reject.
    yes->setDefault(true);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    buttons->addStretch();
    layout->addSpacing(6);
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // answered is true only for Accepted; the Cancel button, Escape and closing the window all
    // reject and so give false.
    connect(this, &QDialog::finished, this,
            [this](int result) { Q_EMIT answered(result == QDialog::Accepted); });
    yes->setFocus();
    tr::follow(this);
}

StandardConfirmDialog *ConfirmDialogService::confirm(QWidget *parent, const QString &title,
                                                     const QString &message,
                                                     std::function<void(bool)> answer) {
    // The dialog deletes itself when closed, so the returned pointer is valid only until then; the
    // answer callback uses the dialog as context and cannot run after it is gone.
    auto *dialog = new StandardConfirmDialog(title, message, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedWidth(480);
    if (answer)
        QObject::connect(dialog, &StandardConfirmDialog::answered, dialog, std::move(answer));
    // open() shows the dialog window-modal and returns at once; the answer arrives later through
    // the callback.
    dialog->open();
    return dialog;
}

// ---------------------------------------------------------------------------------------------

UnsavedChangesDialog::UnsavedChangesDialog(QWidget *parent, const QString &title, const QString &message)
    : QDialog(parent) {
    setObjectName(QStringLiteral("unsavedChangesDialog"));
    setModal(true);
    setFixedWidth(600);
    const QString caption = title.isEmpty() ? QStringLiteral("Unsaved Changes") : title;
    tr::windowTitle(this, caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(10);
    auto *heading = new QLabel(this);
    tr::text(heading, caption);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);
    auto *text = new QLabel(this);
    tr::text(text, message.isEmpty()
                       ? QStringLiteral(
                             "You have unsaved changes. What would you like to do before leaving this page?")
                       : message);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Captures the dialog and the buttons layout by reference; it runs only inside the
    // constructor, while both are alive.
    auto add = [&](const QString &label, const QString &hint, const char *name, const char *role,
                   Answer answer) {
        auto *button = new QPushButton(this);
        tr::text(button, label, {}, QStringLiteral("%1  ") + hint);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        if (role)
            button->setProperty("role", QString::fromLatin1(role));
        // this->answer names the member function, because the lambda's captured value is also
        // called answer.
        connect(button, &QPushButton::clicked, this, [this, answer] { this->answer(answer); });
        buttons->addWidget(button);
        return button;
    };
    add(QStringLiteral("Cancel"), QStringLiteral("(Esc)"), "unsavedCancel", nullptr, Answer::Cancel);
    add(QStringLiteral("Discard"), QStringLiteral("(Del)"), "unsavedDiscard", "danger", Answer::Discard);
    add(QStringLiteral("Save as Draft"), QStringLiteral("(Enter)"), "unsavedSave", "primary", Answer::Save);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    tr::follow(this);
}

// m_answered lets only the first answer through: a second click, a repeated key or a later window
// close is ignored, so answered is emitted once.
void UnsavedChangesDialog::answer(Answer answer) {
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT answered(answer);
    // Cancel rejects, while Save and Discard both accept, so the dialog result alone cannot tell
    // those two apart.
    if (answer == Answer::Cancel)
        reject();
    else
        accept();
}

void UnsavedChangesDialog::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    // Enter, Delete and Escape are taken here without checking auto-repeat; the m_answered guard
    // keeps a held key from answering twice.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        answer(Answer::Save);
        return;
    case Qt::Key_Delete:
        answer(Answer::Discard);
        return;
    case Qt::Key_Escape:
        answer(Answer::Cancel);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void UnsavedChangesDialog::closeEvent(QCloseEvent *event) {
    // Closing the window counts as Cancel unless an answer was already given.
    answer(Answer::Cancel);
    QDialog::closeEvent(event);
}

UnsavedChangesDialog *UnsavedChangesGuard::ask(QWidget *view, SaveDraftAction saveDraft,
                                               std::function<void(bool)> decided, const QString &title,
                                               const QString &message) {
    auto *dialog = new UnsavedChangesDialog(view, title, message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The outer connection has view as its context, so it is dropped if the view dies while the
    // dialog is open; the QPointer covers the later case, a draft save finishing after the view is
    // gone, when decided must not run.
    QPointer<QWidget> alive(view);
    QObject::connect(dialog, &UnsavedChangesDialog::answered, view,
                     [alive, saveDraft = std::move(saveDraft),
                      decided = std::move(decided)](UnsavedChangesDialog::Answer a) {
                         switch (a) {
                         case UnsavedChangesDialog::Answer::Cancel:
                             decided(false);
                             return;
                         case UnsavedChangesDialog::Answer::Discard:
                             decided(true);
                             return;
                         // Without a saveDraft step, Save acts like Discard and leaves at once;
                         // with one, leaving waits for the saved callback, and if saveDraft never
                         // calls it, decided is never called.
                         case UnsavedChangesDialog::Answer::Save:
                             if (!saveDraft) {
                                 decided(true);
                                 return;
                             }
                             saveDraft([alive, decided] {
                                 if (alive)
                                     decided(true);
                             });
                             return;
                         }
                     });
    dialog->open();
    return dialog;
}

StandardConfirmDialog *UnsavedChangesGuard::askOnClose(QWidget *view, std::function<void(bool)> decided,
                                                       const QString &message) {
    // The caller's message is used as given and only the defaults go through core::t; decided
    // receives true only when the yes button of StandardConfirmDialog accepts.
    return ConfirmDialogService::confirm(
        view, core::t("Unsaved Changes"),
        message.isEmpty() ? core::t("You have unsaved changes. Are you sure you want to leave?") : message,
        std::move(decided));
}

} // namespace velmo::widgets
