/*
 * Declares the category page that shows one category's form in the mode it was built with, next to
 * a photo upload and a parent-category picker. It works through the CategoryService it is given.
 * It leaves navigation to its owner by emitting navigateRequested and backRequested.
 */
#pragma once

#include "catalogue/category.h"

#include <QJsonObject>
#include <QWidget>

namespace velmo::core {
class ApiRequest;
class AuthService;
} // namespace velmo::core
namespace velmo::widgets {
class GenericCrudForm;
}

namespace velmo::catalogue {

class CategoryService;
class ParentCategoryPicker;
class PhotoUpload;

// app-add-new-categories: the category form page in create, view or edit mode, with the category
// image beside it.
class CategoryFormView : public QWidget {
    Q_OBJECT
public:
    // Set once at construction with no setter, so a different mode needs a new view; the routes
    // build one per path for this reason.
    enum class Mode { Create, View, Edit };

    CategoryFormView(Mode mode, const QString &id, CategoryService *service, QWidget *parent = nullptr);

    widgets::GenericCrudForm *page() const { return m_page; }
    PhotoUpload *photos() const { return m_photos; }
    Mode mode() const { return m_mode; }

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void backRequested();

private:
    void load();
    core::ApiRequest *save(const QJsonObject &values, QObject *owner);

    Mode m_mode;
    QString m_id;
    CategoryService *m_service;
    widgets::GenericCrudForm *m_page;
    PhotoUpload *m_photos;
    ParentCategoryPicker *m_parents;
    SlugFollower m_slug;
    bool m_settingSlug = false;
};

} // namespace velmo::catalogue
