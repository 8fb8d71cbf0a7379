/*
 * Builds form widgets from the FieldDef list held in a FormModel and keeps widgets and model in
 * step. setFields lets the model decide between build, which creates one Entry (container, label,
 * control, focus target, error label, optional preview) per field on a 12-column grid, and
 * updateExisting, which refreshes the widgets already there. User edits flow from control signals
 * into the model, with m_editing naming the field being typed in; the model's valueChanged comes
 * back through writeControl for every other field, and m_writing marks those programmatic writes.
 * Keys reach onKey, and lookup fields open a picker through the openModal signal and a callback.
 */
#include "core/widgets/views/dynamicform.h"

#include "core/i18n/languageservice.h"
#include "core/views/keyrouting.h"
#include "core/views/theme.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/retranslate.h"
#include "core/widgets/views/searchautocomplete.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo::widgets {

namespace {

// The date editor's minimum, which stands for "no value" both ways: a null or invalid value is
// shown as this date, and picking it stores null. With the special value text set in makeControl
// the editor shows a blank at the minimum.
const QDate kEmptyDate(1900, 1, 1);

// Types shown as a single-line QLineEdit; makeControl also treats an empty type this way.
bool isLineType(const QString &type) {
    return type == QLatin1String("text") || type == QLatin1String("email") ||
           type == QLatin1String("password") || type == QLatin1String("number");
}

// Stores the "invalid" dynamic property and re-polishes so style sheet rules that select on it are
// applied again. It returns early on a null widget or an unchanged value, so syncErrors can call
// it on every field each time without re-polishing them all.
void setInvalid(QWidget *widget, bool invalid) {
    if (!widget || widget->property("invalid").toBool() == invalid)
        return;
    widget->setProperty("invalid", invalid);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Text for a lookup's read-only box: for an object, its member at labelKey, or at "name" when
// labelKey is empty; for any other value, its plain text.
QString lookupText(const QJsonValue &value, const QString &labelKey) {
    if (value.isObject())
        return plainText(valueAt(value.toObject(), labelKey.isEmpty() ? QStringLiteral("name") : labelKey));
    return plainText(value);
}

} // namespace

DynamicForm::DynamicForm(QWidget *parent)
    : QWidget(parent)
    , m_model(new FormModel(this)) {
    setObjectName(QStringLiteral("dynamicForm"));
    core::setKeyHandler(this, core::KeyReach::Focus,
                        [this](const core::KeyOffer &offer) { return onKey(offer); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceLg);
    m_fieldsArea = new QWidget(this);
    layout->addWidget(m_fieldsArea);
    m_buttonRow = new QHBoxLayout;
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("formCancel"));
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    m_submit = new QPushButton(this);
    m_submit->setObjectName(QStringLiteral("formSubmit"));
    m_submit->setProperty("role", QStringLiteral("primary"));
    m_submit->setAutoDefault(false);
    m_submit->setMinimumWidth(120);
    layout->addLayout(m_buttonRow);
    // Needs both buttons created first, since it places them in the row.
    setButtonAlignment(m_alignment);
    layout->addStretch();
    connect(m_submit, &QPushButton::clicked, this, &DynamicForm::submit);
    connect(m_cancel, &QPushButton::clicked, this, &DynamicForm::cancelled);

    connect(m_model, &FormModel::valueChanged, this, [this](const QString &name, const QJsonValue &value) {
        // The control the user is typing in already shows its value; every other one is written.
        if (name != m_editing)
            writeControl(name, value);
    });
    connect(m_model, &FormModel::visibilityChanged, this, &DynamicForm::syncVisibility);
    connect(m_model, &FormModel::errorsChanged, this, &DynamicForm::syncErrors);
    // Empty labels fall back to the "Submit" and "Cancel" keys.
    setButtonLabel(QString());
    setCancelLabel(QString());
    tr::follow(this, [this] { retranslate(); });
}

// Sets again every text that passed through core::t (buttons, labels, combo items, radio texts)
// without rebuilding controls or touching values. setLoading(m_loading) redoes the submit text for
// the current state. Combo item 0 is the placeholder, so option i sits at item i+1 and the loop
// stops at whichever list ends first; radios are matched to options by order.
void DynamicForm::retranslate() {
    setLoading(m_loading);
    setCancelLabel(m_cancelLabel);
    for (const Entry &entry : std::as_const(m_entries)) {
        const FieldDef *field = m_model->field(entry.name);
        if (!field)
            continue;
        syncLabel(entry, *field);
        if (auto *combo = qobject_cast<QComboBox *>(entry.control)) {
            combo->setItemText(0, field->placeholder.isEmpty() ? core::t("Select")
                                                               : core::t(field->placeholder));
            for (int i = 0; i < field->options.size() && i + 1 < combo->count(); ++i)
                combo->setItemText(i + 1, core::t(field->options.at(i).label));
        }
        const QList<QRadioButton *> radios = entry.control->findChildren<QRadioButton *>();
        for (int i = 0; i < radios.size() && i < field->options.size(); ++i)
            radios.at(i)->setText(core::t(field->options.at(i).label));
    }
}

// The label is stored even while loading, so setLoading(false) shows it later; until then "Please
// wait..." stays.
void DynamicForm::setButtonLabel(const QString &label) {
    m_buttonLabel = label;
    if (!m_loading)
        m_submit->setText(core::t(label.isEmpty() ? QStringLiteral("Submit") : label));
}

void DynamicForm::setCancelLabel(const QString &label) {
    m_cancelLabel = label;
    m_cancel->setText(core::t(label.isEmpty() ? QStringLiteral("Cancel") : label));
}

// Besides the disabled button, submit() itself returns early while m_loading, so Ctrl+Enter cannot
// submit either.
void DynamicForm::setLoading(bool loading) {
    m_loading = loading;
    m_submit->setEnabled(!loading);
    m_submit->setText(loading ? core::t("Please wait...")
                              : core::t(m_buttonLabel.isEmpty() ? QStringLiteral("Submit") : m_buttonLabel));
}

// Empties the row and adds the buttons again in the layout for the alignment. "right", "center" or
// empty put a stretch before them, "left" or "center" one after, and "full" gives Submit stretch 1
// so it fills the row. Example: "center" gives stretch, Cancel, Submit, stretch. Any other string
// adds no stretch.
void DynamicForm::setButtonAlignment(const QString &alignment) {
    m_alignment = alignment;
    while (QLayoutItem *item = m_buttonRow->takeAt(0))
        delete item; // widgets stay, only the layout items go
    const bool full = alignment == QLatin1String("full");
    if (alignment == QLatin1String("right") || alignment == QLatin1String("center") || alignment.isEmpty())
        m_buttonRow->addStretch();
    m_buttonRow->addWidget(m_cancel);
    m_buttonRow->addWidget(m_submit, full ? 1 : 0);
    if (alignment == QLatin1String("left") || alignment == QLatin1String("center"))
        m_buttonRow->addStretch();
}

void DynamicForm::setShowCancel(bool show) {
    m_cancel->setVisible(show);
}

void DynamicForm::setHideButtons(bool hide) {
    m_submit->setVisible(!hide);
    m_cancel->setVisible(!hide && m_cancel->isVisibleTo(this));
}

// The model's Change says whether the new definitions need fresh widgets (Rebuilt) or only an
// update of the existing ones.
void DynamicForm::setFields(const QVector<FieldDef> &fields) {
    const FormModel::Change change = m_model->setFields(fields);
    if (change == FormModel::Change::Rebuilt)
        build();
    else
        updateExisting();
}

// Linear search by name. The pointer points into m_entries, which build() clears, so it must not
// be kept across a rebuild.
const DynamicForm::Entry *DynamicForm::entryOf(const QString &name) const {
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QWidget *DynamicForm::control(const QString &name) const {
    const Entry *entry = entryOf(name);
    return entry ? entry->control : nullptr;
}

QLabel *DynamicForm::errorLabel(const QString &name) const {
    const Entry *entry = entryOf(name);
    return entry ? entry->error : nullptr;
}

// The label is rich text: the key's text is HTML-escaped, and a required field gets an asterisk in
// the theme's Danger colour. A field with an empty label hides the whole label, asterisk included.
void DynamicForm::syncLabel(const Entry &entry, const FieldDef &field) {
    if (!entry.label)
        return;
    QString text = core::t(field.label).toHtmlEscaped();
    if (field.required)
        text += QStringLiteral(" <span style='color:%1'>*</span>").arg(core::theme::Danger.name());
    entry.label->setText(text);
    entry.label->setVisible(!field.label.isEmpty());
}

// Deleting each container also deletes its label, control and error widgets. The old grid goes
// before all fields are laid out again.
void DynamicForm::build() {
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.container;
    m_entries.clear();
    delete m_grid;
    m_grid = new QGridLayout(m_fieldsArea);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(core::theme::SpaceLg);
    m_grid->setVerticalSpacing(core::theme::SpaceMd);
    // Twelve equal columns; each field spans colSize of them.
    for (int column = 0; column < 12; ++column)
        m_grid->setColumnStretch(column, 1);

    int row = 0;
    int column = 0;
    QWidget *previous = nullptr;
    for (const FieldDef &field : m_model->fields()) {
        Entry entry;
        entry.name = field.name;
        entry.container = new QWidget(m_fieldsArea);
        entry.container->setObjectName(QStringLiteral("field_") + field.name);
        auto *box = new QVBoxLayout(entry.container);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        entry.label = new QLabel(entry.container);
        entry.label->setTextFormat(Qt::RichText);
        entry.label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        box->addWidget(entry.label);
        entry.control = makeControl(field, entry);
        if (!entry.focusTarget)
            entry.focusTarget = entry.control;
        entry.control->setObjectName(field.name);
        entry.label->setBuddy(entry.focusTarget);
        box->addWidget(entry.control);
        entry.error = new QLabel(entry.container);
        entry.error->setObjectName(QStringLiteral("error_") + field.name);
        entry.error->setProperty("role", QStringLiteral("fieldError"));
        entry.error->hide();
        box->addWidget(entry.error);
        syncLabel(entry, field);

        // colSize is clamped to 1..12, and a field that would pass column 12 starts a new row.
        // Example: sizes 6, 6, 8 put the first two on row 0 at columns 0 and 6; 12 + 8 > 12 moves
        // the third to row 1, column 0. Later small fields never fill gaps on earlier rows.
        const int span = qBound(1, field.colSize, 12);
        if (column + span > 12) {
            ++row;
            column = 0;
        }
        m_grid->addWidget(entry.container, row, column, 1, span, Qt::AlignTop);
        column += span;
        // The filter lets eventFilter open a lookup on a click. Tab order follows field order and
        // ends with Cancel, then Submit.
        entry.focusTarget->installEventFilter(this);
        if (previous)
            setTabOrder(previous, entry.focusTarget);
        previous = entry.focusTarget;
        entry.control->setEnabled(!field.disabled);
        m_entries.append(entry);
        // Written only after the append, because writeControl finds the entry by name.
        writeControl(field.name, m_model->value(field.name));
    }
    if (previous) {
        setTabOrder(previous, m_cancel);
        setTabOrder(m_cancel, m_submit);
    }
    // formReady is emitted after visibility and errors match the model.
    syncVisibility();
    syncErrors();
    Q_EMIT formReady(m_model);
}

// Keeps the widgets: refreshes enabled state and label, and for dropdowns the items. Entries whose
// field the model no longer has are skipped.
void DynamicForm::updateExisting() {
    for (const Entry &entry : std::as_const(m_entries)) {
        const FieldDef *field = m_model->field(entry.name);
        if (!field)
            continue;
        entry.control->setEnabled(!field->disabled);
        syncLabel(entry, *field);
        if (auto *combo = qobject_cast<QComboBox *>(entry.control)) {
            // New choices (loaded later) replace the old ones; the chosen value stays.
            const QSignalBlocker blocker(combo);
            combo->clear();
            combo->addItem(field->placeholder.isEmpty() ? core::t("Select") : core::t(field->placeholder),
                           QVariant::fromValue(QJsonValue()));
            for (const OptionItem &option : field->options)
                combo->addItem(core::t(option.label), QVariant::fromValue(option.value));
            writeControl(entry.name, m_model->value(entry.name));
        }
    }
    syncVisibility();
    syncErrors();
}

// Creates the control for field.type inside entry.container and connects its user signals to the
// model; it may set entry.focusTarget, and entry.preview for images. build() uses the control
// itself when no focus target was set. Each edit handler sets m_editing to the name around
// setValue, so the valueChanged that comes back skips the control the user is typing in.
QWidget *DynamicForm::makeControl(const FieldDef &field, Entry &entry) {
    const QString &type = field.type;
    const QString name = field.name;
    QWidget *parent = entry.container;

    if (isLineType(type) || type.isEmpty()) {
        auto *edit = new QLineEdit(parent);
        tr::placeholder(edit, field.placeholder);
        // A maxlength of 0 or less sets no limit.
        if (field.maxlength > 0)
            edit->setMaxLength(field.maxlength);
        if (type == QLatin1String("password")) {
            edit->setEchoMode(QLineEdit::Password);
            // The trailing action flips the echo mode between Password and Normal, and its tooltip
            // between "Hide" and "Show".
            if (field.suffixIconToggle) {
                QAction *toggle = edit->addAction(style()->standardIcon(QStyle::SP_DialogYesButton),
                                                  QLineEdit::TrailingPosition);
                toggle->setToolTip(core::t("Show"));
                connect(toggle, &QAction::triggered, edit, [edit, toggle] {
                    const bool hidden = edit->echoMode() == QLineEdit::Password;
                    edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
                    toggle->setToolTip(hidden ? core::t("Hide") : core::t("Show"));
                });
            }
        }
        if (type == QLatin1String("number")) {
            auto *validator = new QDoubleValidator(edit);
            validator->setLocale(QLocale::c());
            validator->setNotation(QDoubleValidator::StandardNotation);
            edit->setValidator(validator);
        }
        connect(edit, &QLineEdit::textEdited, this, [this, name, type](const QString &text) {
            m_editing = name;
            if (type == QLatin1String("number")) {
                bool ok = false;
                const double number = text.trimmed().toDouble(&ok);
                m_model->setValue(name, ok ? QJsonValue(number) : QJsonValue());
            } else {
                m_model->setValue(name, text);
            }
            m_editing.clear();
        });
        // Leaving the box marks the field touched; typing alone does not.
        connect(edit, &QLineEdit::editingFinished, this, [this, name] { m_model->touch(name); });
        return edit;
    }
    if (type == QLatin1String("textarea")) {
        auto *edit = new QPlainTextEdit(parent);
        edit->setPlaceholderText(core::t(field.placeholder));
        // Tab moves focus instead of inserting a tab. The height is rows line spacings plus 20,
        // with at least two rows; rows 5 with a 16 px spacing gives 100 px.
        edit->setTabChangesFocus(true);
        const int lines = qMax(2, field.rows);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 20);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, name] {
            // textChanged also fires for programmatic text, which m_writing screens out. Text
            // longer than maxlength is cut and put back into the editor before it is stored.
            if (m_writing)
                return;
            m_editing = name;
            QString text = edit->toPlainText();
            if (m_model->field(name) && m_model->field(name)->maxlength > 0 &&
                text.size() > m_model->field(name)->maxlength) {
                text.truncate(m_model->field(name)->maxlength);
                edit->setPlainText(text);
            }
            m_model->setValue(name, text);
            m_editing.clear();
        });
        return edit;
    }
    if (type == QLatin1String("dropdown")) {
        // Item 0 is the placeholder with a null value; option i follows at i+1 with its value as
        // item data.
        auto *combo = new QComboBox(parent);
        combo->addItem(field.placeholder.isEmpty() ? core::t("Select") : core::t(field.placeholder),
                       QVariant::fromValue(QJsonValue()));
        for (const OptionItem &option : field.options)
            combo->addItem(core::t(option.label), QVariant::fromValue(option.value));
        // activated fires only on a user's choice, and choosing also touches the field.
        connect(combo, &QComboBox::activated, this, [this, combo, name](int index) {
            m_editing = name;
            m_model->setValue(name, combo->itemData(index).value<QJsonValue>());
            m_model->touch(name);
            m_editing.clear();
        });
        return combo;
    }
    if (type == QLatin1String("radio")) {
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(box);
        int id = 0;
        // Button ids run from 0 in option order, and each button carries its option value in
        // "optionValue"; the first button becomes the focus target.
        for (const OptionItem &option : field.options) {
            auto *radio = new QRadioButton(core::t(option.label), box);
            radio->setProperty("optionValue", QVariant::fromValue(option.value));
            group->addButton(radio, id++);
            row->addWidget(radio);
            if (!entry.focusTarget)
                entry.focusTarget = radio;
        }
        row->addStretch();
        connect(group, &QButtonGroup::idClicked, this, [this, group, name](int id) {
            m_editing = name;
            m_model->setValue(name, group->button(id)->property("optionValue").value<QJsonValue>());
            m_editing.clear();
        });
        return box;
    }
    if (type == QLatin1String("date")) {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setMinimumDate(kEmptyDate);
        date->setSpecialValueText(QStringLiteral(" "));
        date->setDate(kEmptyDate);
        // userDateChanged fires only for user changes. The value is stored as ISO yyyy-MM-dd text,
        // or null when the minimum is picked.
        connect(date, &QDateEdit::userDateChanged, this, [this, name](const QDate &value) {
            m_editing = name;
            m_model->setValue(name,
                              value == kEmptyDate ? QJsonValue() : QJsonValue(value.toString(Qt::ISODate)));
            m_editing.clear();
        });
        return date;
    }
    // A read-only box beside a button that never takes focus. The box is the focus target;
    // clicking it (eventFilter), its keys (onKey) or the button all open the picker.
    if (type == QLatin1String("lookup")) {
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("lookupText"));
        edit->setReadOnly(true);
        tr::placeholder(edit,
                        field.placeholder.isEmpty() ? QStringLiteral("Click to choose") : field.placeholder);
        edit->setCursor(Qt::PointingHandCursor);
        auto *button = new QToolButton(box);
        button->setObjectName(QStringLiteral("lookupButton"));
        button->setText(QStringLiteral("…"));
        tr::toolTip(button, QStringLiteral("Choose"));
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(edit, 1);
        row->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, name] { openLookup(name); });
        entry.focusTarget = edit;
        return box;
    }
    // Image and file share this row; image adds a 64×64 preview in front.
    if (type == QLatin1String("image") || type == QLatin1String("file")) {
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        if (type == QLatin1String("image")) {
            entry.preview = new QLabel(box);
            entry.preview->setObjectName(QStringLiteral("preview"));
            entry.preview->setFixedSize(64, 64);
            entry.preview->setAlignment(Qt::AlignCenter);
            entry.preview->setStyleSheet(QStringLiteral("border: 1px dashed #cbd5e1; border-radius: 8px;"));
            row->addWidget(entry.preview);
        }
        auto *choose = new QPushButton(box);
        tr::text(choose, QStringLiteral("Choose File"));
        choose->setObjectName(QStringLiteral("chooseFile"));
        choose->setAutoDefault(false);
        auto *fileName = new QLabel(box);
        fileName->setObjectName(QStringLiteral("fileName"));
        fileName->setProperty("role", QStringLiteral("muted"));
        auto *remove = new QPushButton(box);
        tr::text(remove, QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("removeFile"));
        remove->setProperty("role", QStringLiteral("link"));
        remove->setAutoDefault(false);
        row->addWidget(choose);
        row->addWidget(fileName, 1);
        row->addWidget(remove);
        connect(choose, &QPushButton::clicked, this, [this, name] { pickFile(name); });
        // Remove clears both the files and the value, redraws, and emits imageRemoved for file
        // fields as well.
        connect(remove, &QPushButton::clicked, this, [this, name] {
            m_model->setFiles(name, {});
            m_model->setValue(name, QJsonValue());
            writeControl(name, QJsonValue());
            Q_EMIT imageRemoved(name);
        });
        entry.focusTarget = choose;
        return box;
    }
    // Searches with the field's searchFn when set, otherwise over its options turned into rows
    // with "name" and "value" keys. The list lambda runs at once, so its reference to field is not
    // kept.
    if (type == QLatin1String("autocomplete") || type == QLatin1String("zone-search")) {
        auto *search = new SearchAutocomplete(parent);
        search->setPlaceholder(core::t(field.placeholder));
        search->setLabelKey(field.labelKey);
        search->setValueKey(field.valueKey);
        if (field.searchFn)
            search->setSearchFn(field.searchFn);
        else
            search->setLocalOptions([&field] {
                QVector<QJsonObject> rows;
                for (const OptionItem &option : field.options)
                    rows.append(QJsonObject{{QStringLiteral("name"), option.label},
                                            {QStringLiteral("value"), option.value}});
                return rows;
            }());
        connect(search, &SearchAutocomplete::valueChanged, this, [this, name](const QJsonValue &value) {
            m_editing = name;
            m_model->setValue(name, value);
            m_editing.clear();
        });
        entry.focusTarget = search->lineEdit();
        return search;
    }
    // A factory that returns null still gets an empty widget, so every entry has a control.
    if (type == QLatin1String("custom") && field.customFactory) {
        QWidget *custom = field.customFactory(parent);
        return custom ? custom : new QWidget(parent);
    }
    // Unknown types fall back to a text box rather than dropping the field.
    auto *edit = new QLineEdit(parent);
    connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) {
        m_editing = name;
        m_model->setValue(name, text);
        m_editing.clear();
    });
    return edit;
}

// Shows value in the field's control, choosing the branch by the widget's class first and by field
// type after. m_writing is saved and restored, so a nested call cannot clear an outer call's flag.
void DynamicForm::writeControl(const QString &name, const QJsonValue &value) {
    const Entry *entry = entryOf(name);
    const FieldDef *field = m_model->field(name);
    if (!entry || !field)
        return;
    // Programmatic writes must not echo back as user edits (a text area reports every change).
    const bool writing = m_writing;
    m_writing = true;
    QWidget *control = entry->control;
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // With no matching option the placeholder at index 0 is selected, so an unknown value
        // reads as no choice.
        int found = 0;
        for (int i = 1; i < combo->count(); ++i) {
            if (sameChoice(combo->itemData(i).value<QJsonValue>(), value)) {
                found = i;
                break;
            }
        }
        combo->setCurrentIndex(found);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        const QString text = plainText(value);
        // Setting only on a difference leaves the cursor alone when the text already matches.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *area = qobject_cast<QPlainTextEdit *>(control)) {
        if (area->toPlainText() != plainText(value))
            area->setPlainText(plainText(value));
    } else if (auto *date = qobject_cast<QDateEdit *>(control)) {
        const QDate parsed = wireDate(value);
        date->setDate(parsed.isValid() ? parsed : kEmptyDate);
    } else if (auto *search = qobject_cast<SearchAutocomplete *>(control)) {
        // An object value goes with empty text; any other value goes with its plain text.
        search->setValue(value, value.isObject() ? QString() : plainText(value));
    } else if (field->type == QLatin1String("radio")) {
        for (auto *radio : control->findChildren<QRadioButton *>()) {
            const bool on = sameChoice(radio->property("optionValue").value<QJsonValue>(), value);
            if (radio->isChecked() != on) {
                // A button group is exclusive; unchecking the last one needs it lifted for a moment.
                radio->setAutoExclusive(false);
                radio->setChecked(on);
                radio->setAutoExclusive(true);
            }
        }
    } else if (field->type == QLatin1String("lookup")) {
        if (auto *edit = control->findChild<QLineEdit *>(QStringLiteral("lookupText")))
            edit->setText(lookupText(value, field->labelKey));
    } else if (field->type == QLatin1String("image") || field->type == QLatin1String("file")) {
        // The label shows the first chosen file's name, else the value's own text, else "No file
        // chosen". The preview loads only from a chosen file, so a value alone shows the
        // placeholder glyph. Remove shows only when something is shown.
        const QStringList files = m_model->files(name);
        const QString shown = files.isEmpty() ? plainText(value) : files.constFirst();
        if (auto *label = control->findChild<QLabel *>(QStringLiteral("fileName")))
            label->setText(shown.isEmpty() ? core::t("No file chosen") : QFileInfo(shown).fileName());
        if (entry->preview) {
            QPixmap pixmap;
            if (!files.isEmpty())
                pixmap.load(files.constFirst());
            entry->preview->setPixmap(
                pixmap.isNull() ? QPixmap()
                                : pixmap.scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            entry->preview->setText(pixmap.isNull() ? QStringLiteral("🖼") : QString());
        }
        if (auto *remove = control->findChild<QPushButton *>(QStringLiteral("removeFile")))
            remove->setVisible(!shown.isEmpty());
    } else if (field->type == QLatin1String("custom") && field->customSetter) {
        field->customSetter(control, value);
    }
    m_writing = writing;
}

// The whole container is hidden, so label and error go with the control.
void DynamicForm::syncVisibility() {
    for (const Entry &entry : std::as_const(m_entries))
        entry.container->setVisible(m_model->isShown(entry.name));
}

// Copies each field's error from the model: its text, its label's visibility and the focus
// target's invalid styling.
void DynamicForm::syncErrors() {
    for (const Entry &entry : std::as_const(m_entries)) {
        const QString error = m_model->errorFor(entry.name);
        entry.error->setText(error);
        entry.error->setVisible(!error.isEmpty());
        setInvalid(entry.focusTarget, !error.isEmpty());
    }
}

void DynamicForm::setValue(const QString &name, const QJsonValue &value) {
    m_model->setValue(name, value);
}

void DynamicForm::setValues(const QJsonObject &values, bool byUser) {
    m_model->patchValues(values, byUser);
}

// Returns the keys the model could not match to a field, and focuses the first field in form order
// that now has an error.
QStringList DynamicForm::setServerErrors(const QJsonObject &errors) {
    const QStringList unmatched = m_model->setServerErrors(errors);
    for (const Entry &entry : std::as_const(m_entries)) {
        if (!m_model->errorFor(entry.name).isEmpty()) {
            entry.focusTarget->setFocus();
            break;
        }
    }
    return unmatched;
}

// isVisibleTo(this) checks visibility within the form, so this works while the form itself is
// still hidden.
void DynamicForm::focusFirst() {
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.container->isVisibleTo(this) && entry.control->isEnabled()) {
            entry.focusTarget->setFocus();
            if (auto *edit = qobject_cast<QLineEdit *>(entry.focusTarget))
                edit->selectAll();
            return;
        }
    }
}

// Only line and plain-text edits can be read-only here; any other widget counts as editable.
bool DynamicForm::isReadOnly(QWidget *target) const {
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        return edit->isReadOnly();
    if (auto *area = qobject_cast<QPlainTextEdit *>(target))
        return area->isReadOnly();
    return false;
}

// When no later field can take the focus, the form submits if submitOnLast is set; the lookup
// callback passes false.
void DynamicForm::moveFocusAfter(QWidget *target, bool submitOnLast) {
    if (!moveFocus(target, 1) && submitOnLast)
        submit();
}

// Returns whether focus moved. A target not found gives index -1, so direction 1 starts at the
// first field and direction -1 finds nothing. Hidden or disabled fields are skipped.
bool DynamicForm::moveFocus(QWidget *target, int direction) {
    int index = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).focusTarget == target)
            index = i;
    }
    for (int i = index + direction; i >= 0 && i < m_entries.size(); i += direction) {
        const Entry &next = m_entries.at(i);
        if (next.container->isVisibleTo(this) && next.control->isEnabled()) {
            next.focusTarget->setFocus(Qt::TabFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(next.focusTarget))
                edit->selectAll();
            return true;
        }
    }
    return false;
}

// Matches a widget to its field by focus target, control or any child of the control, so a click
// or key inside a composite control maps to its field.
const DynamicForm::Entry *DynamicForm::entryHolding(const QWidget *widget) const {
    for (const Entry &entry : m_entries) {
        if (entry.focusTarget == widget || entry.control == widget || entry.control->isAncestorOf(widget))
            return &entry;
    }
    return nullptr;
}

// The checks run in order: form-wide keys first, then lookup keys, then field-to-field moves for
// the field's own focus target.
core::KeyClaim DynamicForm::onKey(const core::KeyOffer &offer) {
    QKeyEvent *key = offer.event;
    QWidget *target = offer.target;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Ctrl+Enter submits from anywhere in the form; auto-repeats are claimed but ignored, so
    // holding the keys submits only once.
    if (enter && mods == Qt::ControlModifier) {
        if (!key->isAutoRepeat())
            submit();
        return core::KeyClaim::Handled;
    }
    // F9 returns to the first field that can take focus.
    if (key->key() == Qt::Key_F9 && mods == Qt::NoModifier) {
        focusFirst();
        return core::KeyClaim::Handled;
    }
    const Entry *entry = entryHolding(target);
    const FieldDef *field = entry ? m_model->field(entry->name) : nullptr;
    const bool isLookup = field && field->type == QLatin1String("lookup") && target == entry->focusTarget;
    // Space, Enter, F2 or Alt+Down on a lookup's box open its picker.
    if (isLookup && ((key->key() == Qt::Key_Space && mods == Qt::NoModifier) || enter ||
                     (key->key() == Qt::Key_F2 && mods == Qt::NoModifier) ||
                     (key->key() == Qt::Key_Down && mods == Qt::AltModifier))) {
        if (!key->isAutoRepeat())
            openLookup(entry->name);
        return core::KeyClaim::Handled;
    }
    // The form's controls keep F2 for themselves (the window's header toggle does not take it).
    if (key->key() == Qt::Key_F2 && mods == Qt::NoModifier)
        return core::KeyClaim::Deliver;
    if (!entry || target != entry->focusTarget)
        return core::KeyClaim::Pass; // a button, or a part of a custom control
    const bool down = key->key() == Qt::Key_Down && mods == Qt::NoModifier;
    const bool up = key->key() == Qt::Key_Up && mods == Qt::NoModifier;
    // From here only plain Up, plain Down and Enter are handled.
    if (!enter && !down && !up)
        return core::KeyClaim::Pass;
    if (qobject_cast<QAbstractButton *>(target))
        return core::KeyClaim::Pass; // a button's Enter presses it
    // An autocomplete answers its own arrows and Enter while its list is in use.
    if (auto *search = qobject_cast<SearchAutocomplete *>(entry->control);
        search && (!enter || search->resultsOpen()))
        return core::KeyClaim::Pass;
    const bool multiLine = qobject_cast<QPlainTextEdit *>(target) != nullptr;
    if (multiLine && (!enter || mods & Qt::ShiftModifier))
        return core::KeyClaim::Pass; // arrows move in the text; Shift+Enter starts a new line
    // In a single-line control Enter with a modifier passes; Ctrl+Enter was already taken above.
    if (enter && mods != Qt::NoModifier && !multiLine)
        return core::KeyClaim::Pass;
    // Enter on a read-only control is swallowed and the focus stays.
    if (enter && isReadOnly(target))
        return core::KeyClaim::Handled;
    // Leaving a field by key marks it touched, as leaving a line edit does.
    m_model->touch(entry->name);
    if (up) {
        moveFocus(target, -1);
    } else if (down) {
        // Past the last field the focus goes on to the form's button.
        if (!moveFocus(target, 1) && m_submit->isVisible() && m_submit->isEnabled())
            m_submit->setFocus(Qt::TabFocusReason);
    } else {
        moveFocusAfter(target);
    }
    return core::KeyClaim::Handled;
}

bool DynamicForm::eventFilter(QObject *watched, QEvent *event) {
    // A click anywhere on a lookup's box opens its picker, not only on the small button.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *target = qobject_cast<QWidget *>(watched);
        const Entry *entry = target ? entryHolding(target) : nullptr;
        const FieldDef *field = entry ? m_model->field(entry->name) : nullptr;
        // Only a left-button release inside an enabled lookup target counts, and it is consumed.
        if (field && field->type == QLatin1String("lookup") && target->isEnabled() &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            target->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            openLookup(entry->name);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DynamicForm::openLookup(const QString &name) {
    // openModal carries the field's position in form order (0 for an unknown name), the name and a
    // callback that fills the form.
    int rowIndex = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name == name)
            rowIndex = i;
    }
    Q_EMIT openModal(rowIndex, name, lookupCallback(name));
}

// The QPointer makes a call after the form is destroyed do nothing, and the field is looked up
// again at call time.
DynamicForm::LookupCallback DynamicForm::lookupCallback(const QString &name) {
    QPointer<DynamicForm> self(this);
    return [self, name](const QJsonObject &record) {
        if (!self)
            return;
        const FieldDef *field = self->m_model->field(name);
        if (!field)
            return;
        // With no modalMap the whole record becomes this field's value. Otherwise each map key
        // names a form field that is set from the record at the mapped path.
        if (field->modalMap.isEmpty()) {
            self->m_model->setValue(name, record);
        } else {
            for (auto it = field->modalMap.begin(); it != field->modalMap.end(); ++it)
                self->m_model->setValue(it.key(), valueAt(record, it.value()));
        }
        self->m_model->touch(name);
        Q_EMIT self->formReady(self->m_model); // the form changed outside the user's typing
        const Entry *entry = self->entryOf(name);
        QWidget *target = entry ? entry->focusTarget : nullptr;
        // Give the picker time to close before the focus moves on.
        QTimer::singleShot(100, self, [self, target] {
            if (self && target)
                self->moveFocusAfter(target, false);
        });
    };
}

// Image fields filter to picture types; file fields take any file.
void DynamicForm::pickFile(const QString &name) {
    const FieldDef *field = m_model->field(name);
    QString filter;
    if (field && field->type == QLatin1String("image"))
        filter = core::t("Images") + QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.gif)");
    QPointer<DynamicForm> self(this);
    DialogSeams::chooseOpenFile(this, core::t("Choose File"), filter, [self, name](const QString &path) {
        // An empty path means cancelled and changes nothing. A chosen path replaces the file list
        // with that one path; the value is kept and only redrawn.
        if (!self || path.isEmpty())
            return;
        self->m_model->setFiles(name, {path});
        self->writeControl(name, self->m_model->value(name));
    });
}

// When the model gives no values, focus goes to the first field with an error. On success the
// values are emitted, and the form resets when m_resetOnSubmit is set.
void DynamicForm::submit() {
    if (m_loading)
        return;
    const std::optional<QJsonObject> values = m_model->submit();
    if (!values) {
        for (const Entry &entry : std::as_const(m_entries)) {
            if (!m_model->errorFor(entry.name).isEmpty()) {
                entry.focusTarget->setFocus();
                break;
            }
        }
        return;
    }
    Q_EMIT submitted(*values);
    if (m_resetOnSubmit)
        reset();
}

// After the model resets, each control is written from the model's values.
void DynamicForm::reset() {
    m_model->reset();
    for (const Entry &entry : std::as_const(m_entries))
        writeControl(entry.name, m_model->value(entry.name));
}

} // namespace velmo::widgets
