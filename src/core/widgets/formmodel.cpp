/*
 * Holds a dynamic form's field definitions, current values, touched fields, server messages and
 * picked files, and signals what a view must redraw. setFields either rebuilds all of this or,
 * when the names match in order, keeps what was typed. setValue and setFiles change state and drop
 * that field's server message. errorFor and isValid read the state through missing and
 * outOfBounds, which both skip fields that are not shown. submit validates and then gathers what
 * to send, and reset goes back to the definitions' initial values.
 */
#include "core/widgets/formmodel.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"

#include <QJsonArray>

namespace velmo::widgets {

FormModel::FormModel(QObject *parent)
    : QObject(parent) {}

QString FormModel::requiredText() {
    return core::t("This field is required");
}

FormModel::Change FormModel::setFields(const QVector<FieldDef> &fields) {
    QStringList newNames;
    for (const FieldDef &field : fields)
        newNames << field.name;
    // Names must match in the same order: ["a","b"] replaced by ["b","a"] rebuilds. An empty
    // current list always rebuilds, even for another empty list.
    const bool sameNames = newNames == names() && !m_fields.isEmpty();
    if (sameNames) {
        // What the user typed stays; only an initial value that changed is written again.
        const QVector<FieldDef> old = m_fields;
        m_fields = fields;
        // Only a changed initial value overwrites what the user typed in that field; touched
        // fields, files, server messages and the modified flag all stay.
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).value != old.at(i).value) {
                m_values.insert(fields.at(i).name, fields.at(i).value);
                Q_EMIT valueChanged(fields.at(i).name, fields.at(i).value);
            }
        }
        Q_EMIT fieldsChanged(Change::Updated);
        Q_EMIT visibilityChanged();
        Q_EMIT errorsChanged();
        return Change::Updated;
    }
    m_fields = fields;
    // Every field gets an entry, an undefined initial value being stored as null.
    m_values = QJsonObject();
    for (const FieldDef &field : fields)
        m_values.insert(field.name, field.value.isUndefined() ? QJsonValue() : field.value);
    m_touched.clear();
    m_serverErrors.clear();
    m_files.clear();
    m_modified = false;
    Q_EMIT fieldsChanged(Change::Rebuilt);
    return Change::Rebuilt;
}

const FieldDef *FormModel::field(const QString &name) const {
    for (const FieldDef &field : m_fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

QStringList FormModel::names() const {
    QStringList out;
    for (const FieldDef &field : m_fields)
        out << field.name;
    return out;
}

// A name the form does not know is ignored. m_modified is only ever switched on here, so a program
// write never clears it.
void FormModel::setValue(const QString &name, const QJsonValue &value, bool byUser) {
    if (!field(name))
        return;
    const bool changed = m_values.value(name) != value;
    m_values.insert(name, value);
    if (byUser)
        m_modified = m_modified || changed;
    // Writing any value, even the same one, drops the server's message for this field.
    const bool hadServerError = m_serverErrors.remove(name) > 0;
    if (changed)
        Q_EMIT valueChanged(name, value);
    // Another field may show or hide with this value.
    bool controlsVisibility = false;
    for (const FieldDef &other : m_fields)
        controlsVisibility = controlsVisibility || (other.showWhen && other.showWhen->field == name);
    if (changed && controlsVisibility)
        Q_EMIT visibilityChanged();
    // Required and bounds messages depend on the value, so a change always asks for errors to be
    // redrawn.
    if (changed || hadServerError)
        Q_EMIT errorsChanged();
}

void FormModel::patchValues(const QJsonObject &values, bool byUser) {
    for (auto it = values.begin(); it != values.end(); ++it)
        setValue(it.key(), it.value(), byUser);
}

// `hidden` wins over showWhen; a field with showWhen is shown only while the controlling field's
// value matches by sameChoice.
bool FormModel::isShown(const QString &name) const {
    const FieldDef *f = field(name);
    if (!f || f->hidden)
        return false;
    if (f->showWhen)
        return sameChoice(m_values.value(f->showWhen->field), f->showWhen->value);
    return true;
}

bool FormModel::isEnabled(const QString &name) const {
    const FieldDef *f = field(name);
    return f && !f->disabled;
}

// Only the first touch signals, so repeated focus changes cause no redraw.
void FormModel::touch(const QString &name) {
    if (m_touched.contains(name))
        return;
    m_touched.insert(name);
    Q_EMIT errorsChanged();
}

void FormModel::markAllTouched() {
    for (const FieldDef &field : m_fields)
        m_touched.insert(field.name);
    Q_EMIT errorsChanged();
}

bool FormModel::isFileField(const FieldDef &field) const {
    return field.type == QLatin1String("image") || field.type == QLatin1String("file");
}

// A file field counts as filled when a file is picked or its stored value is not blank.
bool FormModel::missing(const FieldDef &field) const {
    // A field the user cannot see cannot be asked of them.
    if (!field.required || !isShown(field.name))
        return false;
    if (isFileField(field))
        return m_files.value(field.name).isEmpty() && isBlankValue(m_values.value(field.name));
    return isBlankValue(m_values.value(field.name));
}

// Blank values are left to missing(). The text returned is a message key, translated in errorFor.
QString FormModel::outOfBounds(const FieldDef &field) const {
    if (!field.check || !isShown(field.name) || field.disabled)
        return {};
    const QJsonValue value = m_values.value(field.name);
    if (isBlankValue(value))
        return {};
    return field.check(value);
}

// A server message shows even on an untouched field and ahead of local checks; local messages wait
// for a touch.
QString FormModel::errorFor(const QString &name) const {
    if (const auto it = m_serverErrors.constFind(name); it != m_serverErrors.cend())
        return *it;
    const FieldDef *f = field(name);
    if (!f || !m_touched.contains(name))
        return {};
    if (missing(*f))
        return requiredText();
    const QString bound = outOfBounds(*f);
    return bound.isEmpty() ? QString() : core::t(bound);
}

// Ignores touched state and server messages: only required and bounds checks decide.
bool FormModel::isValid() const {
    for (const FieldDef &field : m_fields) {
        if (missing(field) || !outOfBounds(field).isEmpty())
            return false;
    }
    return true;
}

// Each call replaces all earlier messages. Example: {"email": ["Taken", ""], "x": "Bad"} with only
// email shown gives email the text "Taken" and returns ["x: Bad"], since a message on a hidden or
// unknown field could not be seen.
QStringList FormModel::setServerErrors(const QJsonObject &errors) {
    m_serverErrors.clear();
    QStringList unmatched;
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        QStringList messages;
        if (it.value().isArray()) {
            for (const QJsonValue &message : it.value().toArray())
                messages << plainText(message);
        } else {
            messages << plainText(it.value());
        }
        messages.removeAll(QString());
        const QString text = messages.join(QStringLiteral(", "));
        if (field(it.key()) && isShown(it.key()))
            m_serverErrors.insert(it.key(), text);
        else
            unmatched << it.key() + QStringLiteral(": ") + text;
    }
    Q_EMIT errorsChanged();
    return unmatched;
}

void FormModel::clearServerErrors() {
    if (m_serverErrors.isEmpty())
        return;
    m_serverErrors.clear();
    Q_EMIT errorsChanged();
}

// Marks the form modified even when the same paths are set again.
void FormModel::setFiles(const QString &name, const QStringList &paths) {
    m_files.insert(name, paths);
    m_modified = true;
    m_serverErrors.remove(name);
    Q_EMIT errorsChanged();
}

std::optional<QJsonObject> FormModel::submit() {
    if (!isValid()) {
        markAllTouched();
        return std::nullopt;
    }
    QJsonObject out;
    QJsonObject files;
    for (const FieldDef &field : m_fields) {
        if (isFileField(field)) {
            const QStringList picked = m_files.value(field.name);
            if (picked.isEmpty())
                continue; // a stored address is not a file to send
            // The field's value is the first picked path; the full list goes under "__files".
            out.insert(field.name, picked.constFirst());
            files.insert(field.name, QJsonArray::fromStringList(picked));
            continue;
        }
        // What the user cannot edit is shown, never sent: a read-only figure (a stock quantity
        // beside a reorder level) must not be written back over the server's.
        if (field.disabled)
            continue;
        // The transform runs on hidden fields too, since they are sent.
        QJsonValue value = m_values.value(field.name);
        if (field.transform)
            value = field.transform(value);
        out.insert(field.name, value);
    }
    if (!files.isEmpty())
        out.insert(QStringLiteral("__files"), files);
    return out;
}

// valueChanged fires only for fields whose value differs from the initial one; visibility and
// errors are always signalled.
void FormModel::reset() {
    for (const FieldDef &field : m_fields) {
        const QJsonValue initial = field.value.isUndefined() ? QJsonValue() : field.value;
        if (m_values.value(field.name) != initial) {
            m_values.insert(field.name, initial);
            Q_EMIT valueChanged(field.name, initial);
        }
    }
    m_files.clear();
    m_touched.clear();
    m_serverErrors.clear();
    m_modified = false;
    Q_EMIT visibilityChanged();
    Q_EMIT errorsChanged();
}

} // namespace velmo::widgets
