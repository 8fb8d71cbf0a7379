/*
 * Builds the generic list, create/edit, detail and picker screens of a resource from its
 * ResourceDefinition, and registers them as shell routes. Each screen talks to a ResourceService.
 * Registration makes a new service for each screen from the factory and parents it to that screen.
 * The screens never move on their own: they emit navigateRequested with a route path, and
 * registration connects that signal to the router. The list refreshes its statistic cards after
 * each table load. The form starts empty and can be kept as a draft when creating, or loads the
 * record when editing. The detail page rebuilds its header, cards and tabs from the record
 * whenever it loads, the language changes or a tab is added.
 */
#include "core/widgets/views/resourcescreens.h"

#include "core/api/resourceservice.h"
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/theme.h"
#include "core/widgets/draftrecoveryservice.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/celldelegate.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/genericselectordialog.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/retranslate.h"
#include "core/widgets/views/statcards.h"
#include "core/wirejson.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo::widgets {

using core::t;

// ---- list ----------------------------------------------------------------------------------------

ResourceListView::ResourceListView(const ResourceDefinition &definition, core::ResourceService *service,
                                   std::function<void(QWidget *, const QString &)> report, QWidget *parent)
    : QWidget(parent)
    , m_definition(definition)
    , m_service(service) {
    // Object names are built from the definition's name: a name of "customers" gives
    // "customersList".
    setObjectName(definition.name + QStringLiteral("List"));
    BaseTableConfig config;
    config.title = definition.title;
    config.subtitle = definition.subtitle;
    config.eyebrow = definition.eyebrow;
    config.resourceName = definition.resourceName;
    config.resourcePlural = definition.resourcePlural;
    config.addLabel = definition.addLabel;
    config.tableColumns = definition.columns;
    config.filterColumns = definition.filters;
    config.pageSize = definition.pageSize;
    // The table calls this source for each page it fetches. The service is captured as a raw
    // pointer, so it must outlive the table; registration parents it to this view.
    config.source = [service](const core::ListQuery &query, QObject *owner) {
        return service->list(query, owner);
    };
    config.queryOptions = definition.queryOptions;
    config.decorateRow = definition.decorateRow;
    // The record's own page is where it is read and changed: no inline dialogs, no row menu.
    config.showActions = false;
    config.inLineAdd = false;
    config.inLineView = false;
    config.inLineEdit = false;
    config.showDeleteAction = false;
    // Only the first view permission is passed to the table; value(0) gives an empty string when
    // the list is empty.
    config.viewPermission = definition.viewPermissions.value(0);
    config.createPermission = definition.createPermission;
    config.editPermission = definition.editPermission;
    config.addNavigateTo = core::routePath(definition.addRoute);
    // The Report action appears only when both a callback and a report module exist; the callback
    // gets this view and the module name.
    if (report && !definition.reportModule.isEmpty())
        config.reportAction = [this, report, module = definition.reportModule] { report(this, module); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new BaseTable(config, this);
    layout->addWidget(m_table);

    // Cards exist only when the definition lists statistics. Otherwise m_stats stays null,
    // statValue returns null, and loadStats is never connected.
    if (!definition.stats.isEmpty()) {
        QList<StatCard> cards;
        for (const ResourceStat &stat : definition.stats)
            cards.append({stat.key, stat.caption, stat.note, {}});
        m_stats = new StatCards(cards, m_table);
        m_stats->setObjectName(QStringLiteral("resourceStats"));
        m_table->addTopWidget(m_stats);
        // Statistics are requested again after every load the table reports.
        connect(m_table, &BaseTable::loaded, this, &ResourceListView::loadStats);
    }

    // The row's id is read as plain text into the view route, so a row with id 42 navigates to the
    // view path filled with "42".
    auto open = [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(
            core::routePath(m_definition.viewRoute, plainText(row.value(QStringLiteral("id")))));
    };
    connect(m_table, &BaseTable::viewRequested, this, open);
    connect(m_table, &BaseTable::cellLinkClicked, this,
            [open, this](const QJsonObject &row, const QString &key) {
                // Only a link in the column named by linkKey opens the record; links in other
                // columns are ignored here.
                if (key == m_definition.linkKey)
                    open(row);
            });
    connect(m_table, &BaseTable::navigateRequested, this, &ResourceListView::navigateRequested);
    m_table->reload();
}

QLabel *ResourceListView::statValue(const QString &key) const {
    return m_stats ? m_stats->value(key) : nullptr;
}

void ResourceListView::loadStats() {
    // Expects the cards to exist, which the constructor's connection ensures. The request is owned
    // by this view.
    core::ApiRequest *request = m_service->getStats(this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        // On failure every card is cleared, and an error alert shows the server's text or a
        // generic one, dismissing itself after 5 seconds.
        if (!result.success()) {
            m_stats->clear();
            AlertRecord alert;
            alert.status = QStringLiteral("error");
            alert.title = t(m_definition.statsFailure);
            alert.description = result.failureText(t("An unexpected error occurred. Please try again."));
            alert.autoDismissSeconds = 5;
            m_table->alert()->showAlert(alert);
            return;
        }
        const QJsonObject stats = result.data.toObject();
        for (const ResourceStat &stat : std::as_const(m_definition.stats)) {
            // Counts sent as text are read as numbers; a count that is missing stays "-".
            const std::optional<double> value = core::wire::optNumber(stats.value(stat.key));
            // Counts are truncated to whole numbers: 12.7 or "12.7" shows as 12.
            m_stats->setValue(stat.key, value ? QString::number(qint64(*value)) : QStringLiteral("-"));
        }
    });
}

// ---- form ----------------------------------------------------------------------------------------

namespace {

// The fields are built from an empty record and reloaded for an edit. After a successful save the
// form redirects to the list route.
GenericCrudForm::Config formConfig(const ResourceDefinition &definition, bool creating) {
    GenericCrudForm::Config config;
    config.title = creating ? definition.createTitle : definition.editTitle;
    config.subtitle = definition.formSubtitle;
    config.formFields = definition.formFields(QJsonObject(), creating);
    config.successRedirect = core::routePath(definition.listRoute);
    return config;
}

} // namespace

ResourceFormView::ResourceFormView(const ResourceDefinition &definition, const QString &id,
                                   core::ResourceService *service, QWidget *parent)
    : GenericCrudForm(formConfig(definition, id.isEmpty()), parent)
    , m_definition(definition)
    , m_id(id)
    , m_service(service) {
    setObjectName(definition.name + QStringLiteral("Form"));
    setSubmitFn([this](const QJsonObject &values, QObject *owner) {
        // A new record is saved with a null QVariant as its id; an edit passes its id.
        return m_service->save(m_id.isEmpty() ? QVariant() : QVariant(m_id), values, owner);
    });
    // A create gets a leave handler that stores the values as a draft and then runs the
    // continuation it was given. An edit gets the default protection and loads its record.
    if (creating()) {
        setLeaveProtection(true, [this](std::function<void()> saved) { saveDraft(saved); });
        setDraftKind(definition.name);
    } else {
        // An edit is not a draft: the record is on the server already.
        setLeaveProtection(true);
        load();
    }
}

// The draft is stored under the definition's name and titled from the values; the continuation
// runs right after the draft is stored.
void ResourceFormView::saveDraft(const std::function<void()> &saved) {
    const QJsonObject values = form()->model()->values();
    DraftRecoveryService::fromServices().saveDraft(m_definition.name, values,
                                                   m_definition.draftTitle(values));
    if (saved)
        saved();
}

void ResourceFormView::keepForLater() {
    // A draft is kept only for a create with unsaved changes; edits and untouched forms leave
    // nothing.
    if (creating() && hasUnsavedChanges())
        saveDraft({});
}

void ResourceFormView::load() {
    // The form stays in its loading state until the reply arrives.
    form()->setLoading(true);
    core::ApiRequest *request = m_service->getById(m_id, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        form()->setLoading(false);
        // On failure the form keeps the fields built from the empty record, and an error alert
        // with an OK button is shown.
        if (!result.success()) {
            AlertRecord alert;
            alert.status = QStringLiteral("error");
            alert.title = t("Error");
            alert.description = result.failureText(t("Failed to load the record."));
            alert.buttons = {{t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
            this->alert()->showAlert(alert);
            return;
        }
        setFormFields(m_definition.formFields(result.data.toObject(), false));
        // Filling the form from the server must not count as a user change, or leave protection
        // would warn on an untouched edit.
        form()->model()->setModified(false);
    });
}

// ---- detail --------------------------------------------------------------------------------------

namespace {

DetailPage::Options detailOptions(const ResourceDefinition &definition) {
    DetailPage::Options options;
    options.backCaption = definition.backLabel;
    options.back = DetailPage::BackPlacement::LinkAbove;
    options.failureTitle = QStringLiteral("Failed to load the record.");
    return options;
}

// Cards are named by position ("card0", "card1", …), so present can match each one to detailCards
// by index.
QString cardName(int index) {
    return QStringLiteral("card%1").arg(index);
}

} // namespace

ResourceDetailView::ResourceDetailView(const ResourceDefinition &definition, const QString &id,
                                       core::ResourceService *service, QWidget *parent)
    : DetailPage(detailOptions(definition), parent)
    , m_definition(definition)
    , m_id(id)
    , m_service(service) {
    setObjectName(definition.name + QStringLiteral("Detail"));
    header()->title()->setObjectName(QStringLiteral("detailTitle"));
    QPushButton *edit = header()->addAction(
        {QStringLiteral("Edit Profile"), QStringLiteral("detailEdit"), QStringLiteral("primary")});
    // Edit opens the edit route of this id; the back link opens the list route.
    connect(edit, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(core::routePath(m_definition.editRoute, m_id)); });
    connect(this, &DetailPage::backRequested, this,
            [this] { Q_EMIT navigateRequested(core::routePath(m_definition.listRoute)); });

    if (!definition.detailCards.isEmpty()) {
        QList<StatCard> cards;
        for (int i = 0; i < definition.detailCards.size(); ++i)
            cards.append({cardName(i), definition.detailCards.at(i).caption, {}, {}});
        m_cards = new StatCards(cards, contentWidget());
        content()->addWidget(m_cards);
    }
    m_tabs = new QTabWidget(contentWidget());
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    // A stretch of 1 lets the tabs take the height left below the cards.
    content()->addWidget(m_tabs, 1);

    connect(this, &DetailPage::loaded, this,
            [this](const core::ApiResult &result) { present(result.data.toObject()); });
    // Values and tab captions are worded when shown ("N/A"): show them again after a switch.
    tr::follow(this, [this] {
        // Before the first record arrives there is nothing to show again.
        if (!m_record.isEmpty())
            present(m_record);
    });
    // The loader must be set before reload, which uses it; the request gets the given owner.
    setLoader([this](QObject *owner) { return m_service->getById(m_id, owner); });
    reload();
}

void ResourceDetailView::present(const QJsonObject &record) {
    // The record is kept so a language switch or a new tab can rebuild the page without another
    // request.
    m_record = record;
    header()->setTitleText(m_definition.detailTitle ? m_definition.detailTitle(record) : QString());
    header()->setSubtitleText(m_definition.detailSubtitle ? m_definition.detailSubtitle(record) : QString());
    for (int i = 0; m_cards && i < m_definition.detailCards.size(); ++i)
        m_cards->setValue(cardName(i), m_definition.detailCards.at(i).value(record));

    // The index is read before the tabs are removed, because removing them changes it; it is
    // restored at the end if it is still in range.
    const int shownTab = m_tabs->currentIndex();
    // Every tab is rebuilt from scratch. Removed pages are deleted once control returns to the
    // event loop, not in the middle of this call.
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    if (!m_definition.detailFields.isEmpty()) {
        auto *page = new QWidget(m_tabs);
        auto *grid = new QGridLayout(page);
        int row = 0;
        for (const ResourceDetailField &field : std::as_const(m_definition.detailFields)) {
            auto *label = new QLabel(t(field.label), page);
            label->setProperty("role", QStringLiteral("statLabel"));
            auto *value = new QLabel(field.text(record), page);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(label, row, 0);
            grid->addWidget(value, row, 1);
            ++row;
        }
        // An empty stretching row after the last field keeps the rows at the top; the value column
        // takes the spare width.
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(1, 1);
        m_tabs->addTab(page, t(m_definition.detailFieldsTitle));
    }
    for (const ResourceDetailTable &table : std::as_const(m_definition.detailTables)) {
        QVector<QJsonObject> rows;
        // A missing rowsKey gives an empty array and an empty table. decorate changes only the
        // copy shown, not the stored record.
        for (const QJsonValue &value : record.value(table.rowsKey).toArray()) {
            QJsonObject row = value.toObject();
            if (table.decorate)
                table.decorate(row);
            rows.append(row);
        }
        auto *view = new QTableView(m_tabs);
        // The model is a child of the view and is deleted with it when the tab is rebuilt.
        auto *model = new JsonRowModel(view);
        model->setColumns(table.columns);
        model->setRows(rows);
        // Object names take the rows key, so a key of "invoices" gives "detailTable_invoices".
        view->setObjectName(QStringLiteral("detailTable_") + table.rowsKey);
        view->setModel(model);
        view->setItemDelegate(new CellDelegate(view));
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_tabs->addTab(view, t(table.title));
    }
    // A tab caption's "&" would mark a shortcut letter ("Credit & Receipts"): it is shown as it reads.
    for (const auto &[title, make] : std::as_const(m_extraTabs))
        m_tabs->addTab(make(record, m_tabs), t(title).replace(u'&', QStringLiteral("&&")));
    if (shownTab >= 0 && shownTab < m_tabs->count())
        m_tabs->setCurrentIndex(shownTab);
}

void ResourceDetailView::addRecordTab(const QString &titleKey, TabFactory make) {
    // If a record is already shown the page is rebuilt at once; otherwise the tab first appears
    // with the first record.
    m_extraTabs.append({titleKey, std::move(make)});
    if (!m_record.isEmpty())
        present(m_record);
}

// ---- picker --------------------------------------------------------------------------------------

GenericSelectorDialog *openResourcePicker(QWidget *parent, const ResourceDefinition &definition,
                                          core::ResourceService *service,
                                          std::function<void(const QJsonObject &record)> chosen) {
    SelectorConfig config;
    config.title = definition.pickerTitle;
    config.displayedColumns = definition.pickerColumns;
    config.columnHeaders = definition.pickerHeaders;
    // The picker's own filters are used when given; otherwise it uses the list's filters.
    config.filterColumns = definition.pickerFilters.isEmpty() ? definition.filters : definition.pickerFilters;
    config.source = [service](const core::ListQuery &query, QObject *owner) {
        return service->list(query, owner);
    };
    config.queryOptions = definition.queryOptions;
    if (definition.decorateRow) {
        // Rows are decorated on a copy, so the row the source returned stays unchanged.
        config.dataMapper = [decorate = definition.decorateRow](const QJsonObject &row) {
            QJsonObject shown = row;
            decorate(shown);
            return shown;
        };
    }
    // The picker shows 8 rows per page and takes 0.8 of the width.
    config.pageSize = 8;
    config.widthFraction = 0.8;
    auto *dialog = new GenericSelectorDialog(config, parent);
    dialog->setObjectName(definition.name + QStringLiteral("Picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (chosen)
        QObject::connect(dialog, &GenericSelectorDialog::chosen, dialog, std::move(chosen));
    dialog->open();
    return dialog;
}

// ---- routes --------------------------------------------------------------------------------------

void registerResourceScreens(core::Router &router, const ResourceDefinition &definition,
                             ResourceServiceFactory makeService, ResourceHooks hooks) {
    // The factories run later, on each navigation. They capture the router by pointer and copy the
    // definition, the service factory and the hooks.
    core::Router *r = &router;
    // Each route is a shell route over the path's pattern, with its permission list stored in the
    // route data under "permission".
    auto guarded = [](const QString &path, const QStringList &permissions, core::Router::Factory factory) {
        core::Router::Route route = core::shellRoute(core::routePattern(path), std::move(factory));
        route.data.insert(QStringLiteral("permission"), permissions);
        return route;
    };
    QStringList editors{definition.editPermission};
    QStringList creators{definition.createPermission};

    router.setRoute(guarded(definition.listRoute, definition.viewPermissions,
                            [r, definition, makeService, hooks](const core::RouteMatch &) -> QWidget * {
                                // Each visit gets a fresh service, parented to the view so both
                                // are deleted together.
                                core::ResourceService *service = makeService();
                                auto *view = new ResourceListView(definition, service, hooks.report);
                                service->setParent(view);
                                QObject::connect(view, &ResourceListView::navigateRequested, r,
                                                 &core::Router::navigate);
                                return view;
                            }));
    // One factory serves both the add and edit routes. When the match has no id parameter the id
    // is empty, and the form creates a record.
    auto form = [r, definition, makeService](const core::RouteMatch &match) -> QWidget * {
        core::ResourceService *service = makeService();
        auto *view = new ResourceFormView(definition, match.params.value(QStringLiteral("id")), service);
        service->setParent(view);
        QObject::connect(view, &GenericCrudForm::navigateRequested, r, &core::Router::navigate);
        // Back on the form follows the router's history, not a fixed route.
        QObject::connect(view, &GenericCrudForm::backRequested, r, &core::Router::back);
        return view;
    };
    router.setRoute(guarded(definition.addRoute, creators, form));
    router.setRoute(guarded(definition.editRoute, editors, form));
    router.setRoute(guarded(definition.viewRoute, definition.viewPermissions,
                            [r, definition, makeService, hooks](const core::RouteMatch &match) -> QWidget * {
                                core::ResourceService *service = makeService();
                                auto *view = new ResourceDetailView(
                                    definition, match.params.value(QStringLiteral("id")), service);
                                service->setParent(view);
                                // The hook runs after construction. Tabs it adds through
                                // addRecordTab appear whether or not the record has arrived yet.
                                if (hooks.detail)
                                    hooks.detail(view);
                                QObject::connect(view, &ResourceDetailView::navigateRequested, r,
                                                 &core::Router::navigate);
                                return view;
                            }));
}

} // namespace velmo::widgets
