#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVector>

#include <functional>

class QWidget;

namespace velmo::catalogue {

class CategoryService;

// Opens the category picker over the main categories, loaded once per page; a failed or empty load
// leaves the picker empty and is tried again the next time the picker is asked for.
class ParentCategoryPicker : public QObject {
    Q_OBJECT
public:
    ParentCategoryPicker(CategoryService *service, QWidget *parent);

    void open(std::function<void(const QJsonObject &record)> chosen);
    bool isLoaded() const { return m_loaded; }
    const QVector<QJsonObject> &mainCategories() const { return m_rows; }

private:
    void show(std::function<void(const QJsonObject &)> chosen);

    CategoryService *m_service;
    QWidget *m_parentWidget;
    QVector<QJsonObject> m_rows;
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace velmo::catalogue
