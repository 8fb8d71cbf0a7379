#pragma once

#include "core/widgets/definitions.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace velmo::widgets {

// The state behind a DynamicForm: values, what was touched, what is required, which fields show,
// and the server's validation messages. Testable without a window; the form widget mirrors it.
class FormModel : public QObject {
    Q_OBJECT
public:
    enum class Change {
        Rebuilt, // different names: new controls
        Updated, // same names: validators, enabled state and changed initial values only
    };

    explicit FormModel(QObject *parent = nullptr);

    // Replacing the fields with the same names keeps what the user typed.
    Change setFields(const QVector<FieldDef> &fields);
    const QVector<FieldDef> &fields() const { return m_fields; }
    const FieldDef *field(const QString &name) const;
    QStringList names() const;

    QJsonValue value(const QString &name) const { return m_values.value(name); }
    QJsonObject values() const { return m_values; }
    // `byUser` marks the form changed; a value written by the program (a draft, a lookup) may not.
    void setValue(const QString &name, const QJsonValue &value, bool byUser = true);
    // Writes the fields whose names match; others are ignored (a draft that no longer fits).
    void patchValues(const QJsonObject &values, bool byUser = true);

    bool isShown(const QString &name) const;
    bool isEnabled(const QString &name) const;

    void touch(const QString &name);
    void markAllTouched();
    bool isTouched(const QString &name) const { return m_touched.contains(name); }

    // The message under a field: the server's for this field, else once touched "required" or
    // the field's own bounds message.
    QString errorFor(const QString &name) const;
    bool isValid() const;
    // Messages of a 422 answer; returns the ones that name no field of this form.
    QStringList setServerErrors(const QJsonObject &errors);
    void clearServerErrors();

    void setFiles(const QString &name, const QStringList &paths);
    QStringList files(const QString &name) const { return m_files.value(name); }

    // Validates (required fields and bounds); when invalid marks every field touched and answers
    // nothing. Otherwise the values to send: every field the user may edit (hidden ones too,
    // disabled ones never), each transformed, file fields carrying only picked files, and the
    // picked files under "__files".
    std::optional<QJsonObject> submit();
    // Every field back to its initial value, files cleared, untouched, unchanged.
    void reset();
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    static QString requiredText();

Q_SIGNALS:
    void valueChanged(const QString &name, const QJsonValue &value);
    void visibilityChanged();
    void errorsChanged();
    void fieldsChanged(velmo::widgets::FormModel::Change change);

private:
    bool isFileField(const FieldDef &field) const;
    bool missing(const FieldDef &field) const;
    // The bounds message key of a shown, editable, non-blank value; empty when within bounds.
    QString outOfBounds(const FieldDef &field) const;

    QVector<FieldDef> m_fields;
    QJsonObject m_values;
    QSet<QString> m_touched;
    QHash<QString, QString> m_serverErrors;
    QHash<QString, QStringList> m_files;
    bool m_modified = false;
};

} // namespace velmo::widgets
