#pragma once

#include "core/views/keyrouting.h"
#include "core/widgets/definitions.h"
#include "core/widgets/formmodel.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velmo::widgets {

// A form built from field definitions. Enter or Down in a control moves to the next visible enabled
// control (Enter submits on the last), Up to the previous one; a read-only control ignores Enter,
// except a lookup, which opens its picker (as do a click on its box, Space, F2 and Alt+Down).
// Ctrl+Enter submits from anywhere in the form and F9 goes back to the first field. Replacing the fields with
// the same names updates validators, enabled state and changed initial values and keeps what was
// typed; other names rebuild the form.
class DynamicForm : public QWidget {
    Q_OBJECT
public:
    using LookupCallback = std::function<void(const QJsonObject &record)>;

    explicit DynamicForm(QWidget *parent = nullptr);

    void setFields(const QVector<FieldDef> &fields);
    FormModel *model() const { return m_model; }

    // Button labels are translation keys, shown in the current language and again after a switch.
    void setButtonLabel(const QString &label);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setButtonAlignment(const QString &alignment); // right, left, center, full
    void setShowCancel(bool show);
    void setCancelLabel(const QString &label);
    void setHideButtons(bool hide);
    void setResetOnSubmit(bool reset) { m_resetOnSubmit = reset; }

    // The control of a field (for custom fields and tests).
    QWidget *control(const QString &name) const;
    QLabel *errorLabel(const QString &name) const;
    QPushButton *submitButton() const { return m_submit; }

    void setValue(const QString &name, const QJsonValue &value);
    void setValues(const QJsonObject &values, bool byUser = false);
    // Messages of a 422 answer under their fields; returns those that name no field.
    QStringList setServerErrors(const QJsonObject &errors);
    void focusFirst();
    // The callback a lookup's picker calls with the chosen record.
    LookupCallback lookupCallback(const QString &name);

public Q_SLOTS:
    void submit();
    void reset();

Q_SIGNALS:
    void formReady(velmo::widgets::FormModel *model);
    void submitted(const QJsonObject &values);
    void cancelled();
    void openModal(int rowIndex, const QString &fieldName,
                   velmo::widgets::DynamicForm::LookupCallback callback);
    void imageRemoved(const QString &fieldName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    struct Entry {
        QString name;
        QWidget *container = nullptr;
        QLabel *label = nullptr;
        QWidget *control = nullptr;
        QWidget *focusTarget = nullptr;
        QLabel *error = nullptr;
        QLabel *preview = nullptr; // image fields
    };

    void build();
    void updateExisting();
    QWidget *makeControl(const FieldDef &field, Entry &entry);
    void writeControl(const QString &name, const QJsonValue &value);
    void syncVisibility();
    void syncErrors();
    void syncLabel(const Entry &entry, const FieldDef &field);
    core::KeyClaim onKey(const core::KeyOffer &offer);
    void moveFocusAfter(QWidget *target, bool submitOnLast = true);
    bool moveFocus(QWidget *target, int direction); // false: no field that way
    const Entry *entryHolding(const QWidget *widget) const;
    void openLookup(const QString &name);
    void pickFile(const QString &name);
    const Entry *entryOf(const QString &name) const;
    bool isReadOnly(QWidget *target) const;

    FormModel *m_model;
    QVector<Entry> m_entries;
    QWidget *m_fieldsArea;
    QGridLayout *m_grid = nullptr;
    QHBoxLayout *m_buttonRow;
    QPushButton *m_submit;
    QPushButton *m_cancel;
    QString m_buttonLabel;
    QString m_cancelLabel;
    QString m_alignment = QStringLiteral("right");
    bool m_loading = false;
    bool m_resetOnSubmit = false;
    bool m_writing = false; // writing a control from the model
    QString m_editing;      // the field the user is changing right now
};

} // namespace velmo::widgets
