/*
 * Implements a search box whose typing restarts a single-shot timer; when the timer fires,
 * runSearch filters local options or sends a request through the search function. Results fill a
 * list that floats in the window below the box, with an optional "Add" row and a "No results" row
 * after the result rows. Choosing a row, by click or by Enter, sets the value and emits
 * valueChanged and chosen. The "Add" row opens a form dialog whose saved record becomes the value.
 * m_lastSearched keeps a text from being searched twice, and m_pending makes sure only the newest
 * request's answer is shown.
 */
#include "core/widgets/views/searchautocomplete.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/dynamicformdialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace velmo::widgets {

namespace {
// Marks the "Add" row, so choose can tell it from a result row by its data and not by its
// position.
constexpr int CreateRole = Qt::UserRole + 7;
}

SearchAutocomplete::SearchAutocomplete(QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("autocompleteInput"));
    m_edit->setPlaceholderText(core::t("Search..."));
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit, 1);
    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setToolTip(core::t("Clear"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->hide();
    layout->addWidget(m_clear);
    setFocusProxy(m_edit);

    // The results float over the page below the box; a child of the window, so the focus stays in
    // the box while the user types.
    m_list = new QListWidget(window());
    m_list->setObjectName(QStringLiteral("autocompleteResults"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::StyledPanel);
    m_list->hide();
    // Clicks are mapped by row index. Result rows come first, so their indices match m_results.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(m_list->row(item)); });

    // textEdited fires only on user edits, not on setText, so setValue never starts a search. Each
    // key restarts the timer, so the search runs 300 ms after the last key.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(DebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &SearchAutocomplete::runSearch);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_debounce.start(); });
    connect(m_clear, &QToolButton::clicked, this, &SearchAutocomplete::clear);
}

SearchAutocomplete::~SearchAutocomplete() {
    // The list is the window's child, not ours, so it is deleted here. The QPointer is already
    // null if the window deleted it first, and deleting null does nothing.
    delete m_list;
}

void SearchAutocomplete::setLocalOptions(const QVector<QJsonObject> &options) {
    m_local = options;
    // From here on, filtering is local and no request is sent; nothing switches it back to remote
    // search.
    m_hasLocal = true;
}

void SearchAutocomplete::setPlaceholder(const QString &text) {
    m_edit->setPlaceholderText(text.isEmpty() ? core::t("Search...") : text);
}

void SearchAutocomplete::setCreateItem(const QVector<FieldDef> &addFormFields, CreateFn create) {
    m_addFields = addFormFields;
    m_createFn = std::move(create);
}

bool SearchAutocomplete::resultsOpen() const {
    return m_list->isVisible();
}

void SearchAutocomplete::setValue(const QJsonValue &value, const QString &label) {
    m_value = value;
    // With no label and an object value, the label is read from the record's labelKey field.
    m_edit->setText(label.isEmpty() && value.isObject() ? plainText(value.toObject().value(m_labelKey))
                                                        : label);
    // Recording the shown text as already searched stops a later debounce from searching a value
    // that was set by code. No signal is emitted here.
    m_lastSearched = m_edit->text().trimmed();
    m_clear->setVisible(!m_edit->text().isEmpty());
}

void SearchAutocomplete::clear() {
    // Deleting the pending request destroys its finished connection, so its answer can never
    // reopen the list. The QPointer is null if the request is already gone.
    delete m_pending;
    m_debounce.stop();
    m_edit->clear();
    m_lastSearched.clear();
    m_value = QJsonValue();
    m_clear->hide();
    closeResults();
    Q_EMIT valueChanged(m_value);
    Q_EMIT cleared();
}

void SearchAutocomplete::runSearch() {
    const QString text = m_edit->text().trimmed();
    // The text is trimmed, so adding only a trailing space does not start a new search.
    if (text == m_lastSearched)
        return;
    m_lastSearched = text;
    m_clear->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        delete m_pending;
        closeResults();
        return;
    }
    // Local filtering starts at 1 character; remote search starts at m_minLength, 3 by default.
    // Typing "ab" with remote search does nothing, and any list already shown stays as it was.
    const int minimum = m_hasLocal ? 1 : m_minLength;
    if (text.size() < minimum)
        return;
    if (m_hasLocal) {
        QVector<QJsonObject> rows;
        const QString needle = text.toLower();
        // Case-insensitive substring match on the label: "ap" matches "Apple" and "Grape".
        for (const QJsonObject &row : std::as_const(m_local)) {
            if (plainText(valueAt(row, m_labelKey)).toLower().contains(needle))
                rows.append(row);
        }
        showResults(rows);
        return;
    }
    if (!m_searchFn)
        return;
    // Newest answer wins: the older request is dropped and can no longer answer.
    delete m_pending;
    // The request gets this widget as its owner.
    core::ApiRequest *request = m_searchFn(text, this);
    if (!request)
        return;
    m_pending = request;
    connect(request, &core::ApiRequest::finished, this, [this, request](const core::ApiResult &result) {
        // Any request but the current one is ignored. A failed request shows as no rows, which
        // leads to "No results found" unless an "Add" row is offered.
        if (m_pending != request)
            return;
        QVector<QJsonObject> rows;
        if (result.success()) {
            for (const QJsonValue &row : result.list())
                rows.append(row.toObject());
        }
        showResults(rows);
    });
}

// m_results holds exactly the result rows, in list order, so row i of the list is m_results[i];
// special rows only come after them.
void SearchAutocomplete::showResults(const QVector<QJsonObject> &rows) {
    m_results = rows;
    m_list->clear();
    for (const QJsonObject &row : rows) {
        QString text = plainText(valueAt(row, m_labelKey));
        if (!m_subtextKey.isEmpty()) {
            const QString sub = plainText(valueAt(row, m_subtextKey));
            if (!sub.isEmpty())
                text += QStringLiteral("  ·  ") + sub;
        }
        m_list->addItem(text);
    }
    // The "Add" row appears even when nothing matched, so with a create function the "No results
    // found" row is never shown.
    if (m_createFn) {
        const QString typed = m_edit->text().trimmed();
        auto *item =
            new QListWidgetItem(core::t("Add \"{{text}}\" as {{resource}}",
                                        {{QStringLiteral("text"), typed.isEmpty() ? core::t("New") : typed},
                                         {QStringLiteral("resource"), core::t(m_resourceName)}}));
        item->setData(CreateRole, true);
        item->setForeground(palette().link());
        m_list->addItem(item);
    }
    if (m_list->count() == 0) {
        auto *none = new QListWidgetItem(core::t("No results found"));
        // The placeholder row has no flags: it cannot be selected, and choose ignores it.
        none->setFlags(Qt::NoItemFlags);
        m_list->addItem(none);
    }
    // The first row is highlighted, so Enter picks it without any arrow key.
    m_list->setCurrentRow(0);
    openResults();
}

void SearchAutocomplete::openResults() {
    QWidget *top = window();
    // The list is moved if the box now sits in another window than at construction.
    if (m_list->parentWidget() != top)
        m_list->setParent(top);
    const QPoint below = m_edit->mapTo(top, QPoint(0, m_edit->height() + 2));
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 28;
    // At most 8 rows are visible, plus 8 px. With 28 px rows, 3 rows give 92 px and 12 rows give
    // 232 px. The width is the box's width but at least 260 px.
    const int height = qMin(8, m_list->count()) * rowHeight + 8;
    m_list->setGeometry(below.x(), below.y(), qMax(width(), 260), height);
    m_list->raise();
    m_list->show();
}

void SearchAutocomplete::closeResults() {
    m_list->hide();
}

void SearchAutocomplete::choose(int row) {
    // m_list is a QPointer and may be null once the window has been destroyed.
    QListWidgetItem *item = m_list ? m_list->item(row) : nullptr;
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    if (item->data(CreateRole).toBool()) {
        closeResults();
        openCreateDialog();
        return;
    }
    // Rows past the results are only special rows, and those were handled above.
    if (row < 0 || row >= m_results.size())
        return;
    const QJsonObject record = m_results.at(row);
    closeResults();
    // With no valueKey, the whole record is the value.
    setValue(m_valueKey.isEmpty() ? QJsonValue(record) : valueAt(record, m_valueKey),
             plainText(valueAt(record, m_labelKey)));
    Q_EMIT valueChanged(m_value);
    Q_EMIT chosen(record);
}

void SearchAutocomplete::openCreateDialog() {
    // A copy of the fields, so the prefill does not stay in m_addFields for later dialogs.
    QVector<FieldDef> fields = m_addFields;
    // The typed text fills the first field as a start.
    if (!fields.isEmpty() && fields.first().value.isUndefined())
        fields.first().value = m_edit->text().trimmed();
    auto *dialog = new DynamicFormDialog(
        core::t("Add {{resource}}", {{QStringLiteral("resource"), core::t(m_resourceName)}}), fields, this);
    // The dialog deletes itself on close and stays open after a submit, so finishSaving can decide
    // whether it closes on the server's answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setKeepOpenOnSubmit(true);
    connect(dialog, &DynamicFormDialog::completed, this, [this, dialog](const QJsonObject &values) {
        core::ApiRequest *request = m_createFn(values, dialog);
        // Even with no request, the dialog gets a result through finishSaving, so its saving step
        // ends.
        if (!request) {
            dialog->finishSaving(core::ApiResult{});
            return;
        }
        // The dialog is the connection's context: once it is closed and deleted, the answer no
        // longer sets the value. The value is only set when finishSaving returns true.
        connect(request, &core::ApiRequest::finished, dialog, [this, dialog](const core::ApiResult &result) {
            if (!dialog->finishSaving(result))
                return;
            const QJsonObject record = result.data.toObject();
            setValue(m_valueKey.isEmpty() ? QJsonValue(record) : valueAt(record, m_valueKey),
                     plainText(valueAt(record, m_labelKey)));
            Q_EMIT valueChanged(m_value);
            Q_EMIT chosen(record);
        });
    });
    dialog->open();
}

bool SearchAutocomplete::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down or Up with Alt or Ctrl does not count as list navigation.
        const bool arrow = (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                           !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        // A closed list comes back with its last results on Down or Up.
        if (!m_list->isVisible()) {
            // With the list closed, every other key, or an empty list, goes to the edit as usual.
            if (!arrow || m_list->count() == 0)
                return QWidget::eventFilter(watched, event);
            openResults();
            return true;
        }
        const int count = m_list->count();
        switch (key->key()) {
        case Qt::Key_Down:
            // The highlight wraps at both ends.
            m_list->setCurrentRow(m_list->currentRow() + 1 >= count ? 0 : m_list->currentRow() + 1);
            return true;
        case Qt::Key_Up:
            m_list->setCurrentRow(m_list->currentRow() <= 0 ? count - 1 : m_list->currentRow() - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on the "Add" row opens the dialog; on the "No results" row it does nothing.
            choose(m_list->currentRow());
            return true;
        case Qt::Key_Escape:
            closeResults();
            return true;
        default:
            // Other keys reach the edit while the list stays open, and they restart the timer.
            break;
        }
    }
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        QTimer::singleShot(150, this, [this] {
            if (!m_edit->hasFocus())
                closeResults();
        });
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo::widgets
