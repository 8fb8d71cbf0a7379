#pragma once

#include "core/widgets/definitions.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QLineEdit>
#include <QListWidget>
class QToolButton;

namespace velmo::core {
class ApiRequest;
}

namespace velmo::widgets {

// A search box bound to a form value. Typing waits 300 ms after the last key and ignores an
// unchanged text; the newest answer wins (an older request is dropped when a newer one starts).
class SearchAutocomplete : public QWidget {
    Q_OBJECT
public:
    static constexpr int DebounceMs = 300;
    using SearchFn = std::function<core::ApiRequest *(const QString &text, QObject *owner)>;
    using CreateFn = std::function<core::ApiRequest *(const QJsonObject &values, QObject *owner)>;

    explicit SearchAutocomplete(QWidget *parent = nullptr);
    ~SearchAutocomplete() override;

    void setLocalOptions(const QVector<QJsonObject> &options);
    void setSearchFn(SearchFn fn) { m_searchFn = std::move(fn); }
    void setLabelKey(const QString &key) { m_labelKey = key; }
    void setSubtextKey(const QString &key) { m_subtextKey = key; }
    void setValueKey(const QString &key) { m_valueKey = key; }
    void setPlaceholder(const QString &text);
    void setMinSearchLength(int length) { m_minLength = length; }
    void setResourceName(const QString &name) { m_resourceName = name; }
    // Offers "Add "<text>" as <resource>" at the end of the results.
    void setCreateItem(const QVector<FieldDef> &addFormFields, CreateFn create);

    // Tests drive the pause by hand: debounceTimer()->timeout().
    QTimer *debounceTimer() { return &m_debounce; }
    QLineEdit *lineEdit() const { return m_edit; }
    QListWidget *resultList() const { return m_list; }
    bool resultsOpen() const;

    // The chosen record, or its valueKey field.
    QJsonValue value() const { return m_value; }
    void setValue(const QJsonValue &value, const QString &label = {});
    void clear();

Q_SIGNALS:
    void chosen(const QJsonObject &record);
    void valueChanged(const QJsonValue &value);
    void cleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSearch();
    void showResults(const QVector<QJsonObject> &rows);
    void choose(int row);
    void openResults();
    void closeResults();
    void openCreateDialog();

    QLineEdit *m_edit;
    QToolButton *m_clear;
    QPointer<QListWidget> m_list; // floats in the window, so it is not our child
    QTimer m_debounce;
    QVector<QJsonObject> m_local;
    bool m_hasLocal = false;
    SearchFn m_searchFn;
    CreateFn m_createFn;
    QVector<FieldDef> m_addFields;
    QString m_labelKey = QStringLiteral("name");
    QString m_subtextKey;
    QString m_valueKey;
    QString m_resourceName;
    int m_minLength = 3;
    QString m_lastSearched;
    QVector<QJsonObject> m_results;
    QPointer<core::ApiRequest> m_pending;
    QJsonValue m_value;
};

} // namespace velmo::widgets
