#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace velmo::core {
class ApiRequest;
}

// The configuration types of the shared lists, forms and pickers. A resource screen is mostly a
// list of these: which record fields to show, which filters to offer, which form fields to ask.
namespace velmo::widgets {

// A choice of a drop-down or radio group; a plain text option has the same label and value.
struct OptionItem {
    QString label;
    QJsonValue value;

    OptionItem() = default;
    OptionItem(const QString &text) // NOLINT: plain texts read naturally in option lists
        : label(text)
        , value(text) {}
    OptionItem(const QString &l, const QJsonValue &v)
        : label(l)
        , value(v) {}
    OptionItem(const char *text)
        : OptionItem(QString::fromUtf8(text)) {}
};

// How one record field is shown in a list.
struct ColumnDef {
    QString key;                           // record field, a dotted path is allowed ("company.name")
    QString header;                        // caption (a translation key)
    QString type = QStringLiteral("text"); // text, link, number, currency, date, datetime, boolean, checkbox,
                                           // toggle, badge, status-chip, alert, image, stacked-text, button,
                                           // editable-number, phone, email
    bool sortable = false;
    QString headerIcon;
    QString secondaryKey;           // stacked-text: the value shown under the main one
    QMap<QString, QString> colours; // badge / status-chip / alert: value -> colour name
    QMap<QString, QString> icons;   // badge: value -> icon
    QMap<QString, QString> labels;  // badge: value -> caption
    QString buttonLabel;            // button: caption of the cell button
};

// One filter control of a list.
struct FilterDef {
    QString key;
    QString label;
    QString type = QStringLiteral("input"); // input (contains), dropdown (equals), checkbox, date
    QVector<OptionItem> options;
};

// Shown only while another field has a given value.
struct ShowWhen {
    QString field;
    QJsonValue value;
};

// One form field.
struct FieldDef {
    QString name;
    QString label;
    QString type = QStringLiteral("text"); // text, email, number, password, textarea, dropdown, radio, date,
                                           // lookup, image, file, autocomplete, zone-search, custom
    QJsonValue value;                      // initial value
    QString placeholder;
    QString prefixIcon;
    QString labelIcon;
    bool required = false;
    bool disabled = false;
    bool hidden = false; // not shown, still sent
    int colSize = 12;    // width in twelfths of the row
    int maxlength = 0;
    int rows = 3; // textarea
    bool suffixIconToggle = false;
    QVector<OptionItem> options;
    // lookup: open the picker on click; which record fields fill which form values
    bool openModalOnClick = false;
    QMap<QString, QString> modalMap; // form name -> record field
    std::optional<ShowWhen> showWhen;
    std::function<QJsonValue(const QJsonValue &)> transform; // applied at submit
    // The field's bounds: the message key shown under the field when a given value is out of
    // them, empty when it is fine (a blank value is the `required` rule's business).
    std::function<QString(const QJsonValue &)> check;
    QString accept; // image/file: accepted types
    // autocomplete: server search (text -> request whose data is a list)
    std::function<velmo::core::ApiRequest *(const QString &text, QObject *owner)> searchFn;
    QString labelKey = QStringLiteral("name");
    QString valueKey;
    // custom: the view supplies the control and how to read and write it
    std::function<QWidget *(QWidget *parent)> customFactory;
    std::function<QJsonValue(QWidget *)> customGetter;
    std::function<void(QWidget *, const QJsonValue &)> customSetter;
};

// One extra row action of a list.
struct ActionButton {
    QString label;
    QString icon;
    QString action;
    std::function<bool(const QJsonObject &row)> visible; // empty: always
};

// One button of an alert.
struct AlertButton {
    QString label;
    QString cssClass;
    QString action;
};

// What ModalAlert (or an inline alert) shows.
struct AlertRecord {
    bool showAlert = true;
    QString status = QStringLiteral("info"); // success, error, warning, info
    QString title;
    QString description;
    QVector<AlertButton> buttons;
    QString type;
    int autoDismissSeconds = 0;
};

// Label/value pairs of a details dialog.
using ViewFields = QVector<QPair<QString, QString>>;

} // namespace velmo::widgets
