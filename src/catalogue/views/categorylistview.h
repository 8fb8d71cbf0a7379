/*
 * Declares the category list page, which holds the table, the stat cards and the parent picker
 * that serves the table's edit dialogs. table() and query() give callers the table and its query
 * controller. loadStats can be called again from outside to refresh the cards.
 */
#pragma once

#include <QJsonObject>
#include <QWidget>

namespace velmo::widgets {
class BaseTable;
class ListQueryController;
class StatCards;
} // namespace velmo::widgets

namespace velmo::core {
class AuthService;
}

namespace velmo::catalogue {

class CategoryService;
class ParentCategoryPicker;

// app-all-categories: summary cards and the server-paged category list.
class CategoryListView : public QWidget {
    Q_OBJECT
public:
    CategoryListView(CategoryService *service, core::AuthService *auth, QWidget *parent = nullptr);

    widgets::BaseTable *table() const { return m_table; }
    widgets::ListQueryController *query() const;
    void loadStats();

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    CategoryService *m_service;
    core::AuthService *m_auth;
    widgets::BaseTable *m_table;
    ParentCategoryPicker *m_parents;
    widgets::StatCards *m_cards = nullptr;
};

} // namespace velmo::catalogue
