#pragma once

#include "core/views/router.h"
#include "core/widgets/resourcedefinition.h"
#include "core/widgets/views/detailpage.h"
#include "core/widgets/views/genericcrudform.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTabWidget;
class QVBoxLayout;

namespace velmo::core {
class ResourceService;
}

namespace velmo::widgets {

class BaseTable;
class GenericSelectorDialog;
class StatCards;

// The list page of a plain resource: its statistics as cards above a server-paged BaseTable.
// The name link (or Enter on a row) opens the detail page; "Add" opens the create form.
class ResourceListView : public QWidget {
    Q_OBJECT
public:
    // `report` runs the list's Report action with the definition's report module.
    ResourceListView(const ResourceDefinition &definition, core::ResourceService *service,
                     std::function<void(QWidget *view, const QString &module)> report = {},
                     QWidget *parent = nullptr);

    BaseTable *table() const { return m_table; }
    // The card of a statistic (for tests).
    QLabel *statValue(const QString &key) const;
    void loadStats();

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    ResourceDefinition m_definition;
    core::ResourceService *m_service;
    BaseTable *m_table;
    StatCards *m_stats = nullptr;
};

// The create and edit page of a plain resource: a GenericCrudForm over the definition's fields,
// saved through the service, with leave protection and drafts of the definition's kind.
class ResourceFormView : public GenericCrudForm {
    Q_OBJECT
public:
    ResourceFormView(const ResourceDefinition &definition, const QString &id, core::ResourceService *service,
                     QWidget *parent = nullptr);

    bool creating() const { return m_id.isEmpty(); }
    void keepForLater() override;

private:
    void load();
    void saveDraft(const std::function<void()> &saved);

    ResourceDefinition m_definition;
    QString m_id;
    core::ResourceService *m_service;
};

// The detail page of a plain resource: back to the list, the record's title and "Edit Profile",
// its figures as cards, then tabs of label/value fields and of the record's lists.
class ResourceDetailView : public DetailPage {
    Q_OBJECT
public:
    ResourceDetailView(const ResourceDefinition &definition, const QString &id,
                       core::ResourceService *service, QWidget *parent = nullptr);

    const QJsonObject &record() const { return m_record; }
    QTabWidget *tabs() const { return m_tabs; }

    // A module's own tab after the definition's: made again from the record each time it is shown.
    using TabFactory = std::function<QWidget *(const QJsonObject &record, QWidget *parent)>;
    void addRecordTab(const QString &titleKey, TabFactory make);
    StatCards *cards() const { return m_cards; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void present(const QJsonObject &record);

    ResourceDefinition m_definition;
    QString m_id;
    core::ResourceService *m_service;
    StatCards *m_cards = nullptr;
    QTabWidget *m_tabs;
    QJsonObject m_record;
    QVector<QPair<QString, TabFactory>> m_extraTabs;
};

// The picker of a plain resource over its server list; `chosen` gets the record.
GenericSelectorDialog *openResourcePicker(QWidget *parent, const ResourceDefinition &definition,
                                          core::ResourceService *service,
                                          std::function<void(const QJsonObject &record)> chosen);

// What a module adds to the shared screens.
struct ResourceHooks {
    // Runs the list's Report action with the definition's report module.
    std::function<void(QWidget *view, const QString &module)> report;
    // Adds the module's own parts to a detail page as it is made (a customer's credit tab).
    std::function<void(ResourceDetailView *view)> detail;
};

// Registers the list, create, edit and detail routes of a resource under the shell. Each screen gets
// its own service from `makeService`, owned by the screen.
using ResourceServiceFactory = std::function<core::ResourceService *()>;
void registerResourceScreens(core::Router &router, const ResourceDefinition &definition,
                             ResourceServiceFactory makeService, ResourceHooks hooks = {});

} // namespace velmo::widgets
