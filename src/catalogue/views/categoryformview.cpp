/*
 * Shows one category page for creating, editing or viewing, built on a GenericCrudForm with a
 * single-photo upload at its side. The form's submit goes to save, which packs the field values
 * and photo into a multipart body and calls update in Edit mode or create otherwise. The modes
 * other than Create load the record first. Any modal the form opens is served by the parent
 * category picker. The slug follows the name through m_slug, and m_settingSlug keeps the view's
 * own changes to the form from counting as typing.
 */
#include "catalogue/views/categoryformview.h"

#include "catalogue/categoryfields.h"
#include "catalogue/categoryservice.h"
#include "catalogue/views/parentcategorypicker.h"
#include "catalogue/views/photoupload.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/widgets/multipartbody.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/genericcrudform.h"
#include "core/widgets/views/modalalert.h"

#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;
using widgets::GenericCrudForm;

namespace {
QString titleFor(CategoryFormView::Mode mode) {
    switch (mode) {
    case CategoryFormView::Mode::Create:
        return t("New Category");
    case CategoryFormView::Mode::Edit:
        return t("Edit Category");
    case CategoryFormView::Mode::View:
        return t("View Category");
    }
    // Reached only for a value outside the three listed modes, which gives an empty title.
    return {};
}
} // namespace

CategoryFormView::CategoryFormView(Mode mode, const QString &id, CategoryService *service, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_id(id)
    , m_service(service)
    , m_parents(new ParentCategoryPicker(service, this)) {
    setObjectName(QStringLiteral("app-add-new-categories"));
    GenericCrudForm::Config config;
    config.title = titleFor(mode);
    config.subtitle = t("Fill out the details below");
    config.formFields = categoryFormFields(QJsonObject(), CategoryFormLayout::Page);
    config.successRedirect = core::DASHBOARD_ROUTES::CATEGORIES::ALL;
    // View mode makes the form read-only and, below, also disables the photo upload.
    config.readOnly = mode == Mode::View;
    // save returns nullptr when an image file cannot be read, so no request is made in that case.
    config.submitFn = [this](const QJsonObject &values, QObject *owner) { return save(values, owner); };
    m_page = new GenericCrudForm(config, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    m_photos = new PhotoUpload(this);
    // One image at most per category.
    m_photos->setLimit(1);
    m_photos->setMaxFileSize(PhotoUploadModel::DefaultMaxFileSize);
    m_photos->setEnabled(mode != Mode::View);
    m_page->setSideWidget(m_photos);

    connect(m_page, &GenericCrudForm::navigateRequested, this, &CategoryFormView::navigateRequested);
    connect(m_page, &GenericCrudForm::backRequested, this, &CategoryFormView::backRequested);
    widgets::DynamicForm *form = m_page->form();
    connect(form, &widgets::DynamicForm::openModal, this,
            [this](int, const QString &, const widgets::DynamicForm::LookupCallback &callback) {
                // The first two arguments are ignored, so every lookup the form asks for opens the
                // parent picker, and the picked value comes back through callback.
                m_parents->open(callback);
            });
    // The slug follows the name until the user writes one.
    connect(form->model(), &widgets::FormModel::valueChanged, this,
            [this, form](const QString &name, const QJsonValue &value) {
                // Ignores changes made by this view itself. Without this, setting the slug from
                // the name would look like a user edit and stop the slug from following.
                if (m_settingSlug)
                    return;
                if (name == QLatin1String("slug")) {
                    m_slug.slugEdited(value.toString());
                } else if (name == QLatin1String("name")) {
                    // An empty optional means the slug no longer follows the name, so the field is
                    // left as it is.
                    if (const auto slug = m_slug.nameChanged(value.toString())) {
                        m_settingSlug = true;
                        form->model()->setValue(QStringLiteral("slug"), *slug);
                        m_settingSlug = false;
                    }
                }
            });
    if (mode != Mode::Create)
        load();
}

void CategoryFormView::load() {
    core::ApiRequest *request = m_service->getById(m_id, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (!result.success()) {
            widgets::AlertRecord alert;
            alert.status = QStringLiteral("error");
            alert.title = t("Error");
            alert.description = result.failureText(t("Failed to load the category."));
            alert.buttons = {{t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
            m_page->alert()->showAlert(alert);
            return;
        }
        const QJsonObject record = result.data.toObject();
        // A stored slug is the user's own.
        m_slug.setManual(!record.value(QLatin1String("slug")).toString().isEmpty());
        // The flag is held while the loaded fields go in, so the stored name and slug do not reach
        // the tracker.
        m_settingSlug = true;
        m_page->setFormFields(categoryFormFields(record, CategoryFormLayout::Page));
        m_settingSlug = false;
        // Loaded values are marked as unmodified, so just opening a record counts as no unsaved
        // change.
        m_page->form()->model()->setModified(false);
        m_photos->setImages(category::storedImages(record));
    });
}

core::ApiRequest *CategoryFormView::save(const QJsonObject &values, QObject *owner) {
    QList<category::ImageItem> images;
    for (const PhotoUploadModel::Item &item : m_photos->model().items())
        images.append({item.storedUrl, item.isStored() ? QString() : item.file.path});
    widgets::MultipartBody body;
    QString unreadable;
    // formBody fails with the name of the file it could not read. The alert names that file, and
    // no request is made.
    if (!m_service->formBody(body, values, images, &unreadable)) {
        widgets::AlertRecord alert;
        alert.status = QStringLiteral("error");
        alert.title = t("Error");
        alert.description =
            t("The image {{file}} could not be read.", {{QStringLiteral("file"), unreadable}});
        alert.buttons = {{t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
        m_page->alert()->showAlert(alert);
        return nullptr;
    }
    // Edit updates the record with the route's id; every other mode creates a new category.
    if (m_mode == Mode::Edit)
        return m_service->update(m_id, body, owner);
    return m_service->create(body, owner);
}

} // namespace velmo::catalogue
