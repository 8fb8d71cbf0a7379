#pragma once

#include <QDialog>
#include <QVector>

#include <functional>

class QLabel;
class QPushButton;

namespace velmo::widgets {

// A confirmation with a list of buttons; Enter picks the last button, Escape the first button whose
// action is "cancel", "close" or "no" (never another one: without such a button it answers
// "close"), the window's close button "close".
class ConfirmModal : public QDialog {
    Q_OBJECT
public:
    struct Button {
        QString label;
        QString action;
        QString role; // theme role: "primary", "danger", ...
    };

    explicit ConfirmModal(QWidget *parent = nullptr);

    // Empty title: "Are you sure?"; no buttons: "Cancel" (cancel) and "Confirm" (confirm).
    void setContent(const QString &title, const QString &description, const QString &icon = {},
                    const QVector<Button> &buttons = {});
    QString chosenAction() const { return m_action; }

Q_SIGNALS:
    void chosen(const QString &action);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void choose(const QString &action);

    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_description;
    QLabel *m_hint;
    QWidget *m_buttonRow;
    QVector<Button> m_buttonDefs;
    QString m_action;
};

// A yes/no question whose look follows its title: delete/remove/error red, warning/pricing/caution
// amber, success/saved green, anything else blue. Enter answers yes.
class StandardConfirmDialog : public QDialog {
    Q_OBJECT
public:
    enum class Look { Danger, Warning, Success, Question };
    static Look lookFor(const QString &title);

    StandardConfirmDialog(const QString &title, const QString &message, QWidget *parent = nullptr,
                          const QString &confirmLabel = {}, const QString &cancelLabel = {});
    Look look() const { return m_look; }

Q_SIGNALS:
    void answered(bool yes);

private:
    Look m_look;
};

// confirm(title, message) opens a StandardConfirmDialog 480 pixels wide and answers yes/no.
class ConfirmDialogService {
public:
    static StandardConfirmDialog *confirm(QWidget *parent, const QString &title, const QString &message,
                                          std::function<void(bool)> answer);
};

// The leave question of a data-entry view: "Cancel" (Esc), "Discard" (Del), "Save as Draft" (Enter).
class UnsavedChangesDialog : public QDialog {
    Q_OBJECT
public:
    enum class Answer { Save, Discard, Cancel };

    explicit UnsavedChangesDialog(QWidget *parent = nullptr, const QString &title = {},
                                  const QString &message = {});

Q_SIGNALS:
    void answered(velmo::widgets::UnsavedChangesDialog::Answer answer);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void answer(Answer answer);
    bool m_answered = false;
};

// What a view that protects unsaved work does when it is about to be left: ask, then save a draft,
// discard or stay. `saveDraft` (optional) gets a callback to call once the draft is stored.
struct UnsavedChangesGuard {
    using SaveDraftAction = std::function<void(std::function<void()> saved)>;

    static UnsavedChangesDialog *ask(QWidget *view, SaveDraftAction saveDraft,
                                     std::function<void(bool leave)> decided, const QString &title = {},
                                     const QString &message = {});
    // The question when the main window is closed: "You have unsaved changes. Are you sure you want
    // to leave?" (or the view's own text).
    static StandardConfirmDialog *askOnClose(QWidget *view, std::function<void(bool leave)> decided,
                                             const QString &message = {});
};

} // namespace velmo::widgets
