/*
 * Builds the Counters screen in one of two shapes, chosen once in the constructor. Without a
 * signed-in company it shows a card that leads to the shops settings route. Otherwise it shows a
 * BaseTable wired to CounterAdminService to list, add inline, edit and remove counters. When the
 * session's working context is incomplete, a banner above the table reopens the context dialog so
 * a counter can be chosen. retranslate sets all labels: once at the end of construction and again
 * on each language change, touching only the widgets of the shape that was built.
 */
#include "organisation/views/counterlistview.h"

#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/sessioncontextservice.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/views/basetable.h"
#include "organisation/counteradminservice.h"
#include "organisation/counterfields.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::organisation {

using core::t;
using namespace velmo::widgets;

CounterListView::CounterListView(CounterAdminService *service, core::AuthService *auth,
                                 core::SessionContextService *context, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_auth(auth)
    , m_context(context) {
    setObjectName(QStringLiteral("app-counters"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // A null auth service counts as no company. The shape is fixed here, and this view does not
    // rebuild itself if a company is chosen later.
    if (!m_auth || m_auth->getCompanyId() <= 0) {
        // Counters belong to a company: without one there is nothing to list or add to.
        auto *box = new QFrame(this);
        box->setProperty("role", QStringLiteral("card"));
        auto *inner = new QVBoxLayout(box);
        m_noCompanyTitle = new QLabel(box);
        m_noCompanyTitle->setProperty("role", QStringLiteral("subheading"));
        m_noCompanyText = new QLabel(box);
        m_noCompanyText->setWordWrap(true);
        m_goToCompanies = new QPushButton(box);
        m_goToCompanies->setObjectName(QStringLiteral("goToCompanies"));
        m_goToCompanies->setProperty("role", QStringLiteral("primary"));
        inner->addWidget(m_noCompanyTitle);
        inner->addWidget(m_noCompanyText);
        inner->addWidget(m_goToCompanies, 0, Qt::AlignLeft);
        layout->addWidget(box);
        layout->addStretch();
        // The button only emits navigateRequested with the shops route. Whoever creates the view
        // must connect that signal for anything to happen.
        connect(m_goToCompanies, &QPushButton::clicked, this,
                [this] { Q_EMIT navigateRequested(core::DASHBOARD_ROUTES::SETTINGS::SHOPS); });
        // Focus goes to the card's only action, so the keyboard reaches it at once.
        m_goToCompanies->setFocus();
    } else {
        BaseTableConfig config;
        config.title = QStringLiteral("Counters");
        config.subtitle = QStringLiteral("Manage Counters");
        config.eyebrow = QStringLiteral("Settings");
        config.resourceName = QStringLiteral("Counter");
        config.resourcePlural = QStringLiteral("Counters");
        // A badge column for a flag as the server may send it. "true" or "1" shows Yes in the
        // success colour, "false" or "0" show No, and every other value takes the warning colour
        // through _default.
        const auto yesNo = [](const char *key, const char *header) {
            return ColumnDef{.key = QLatin1String(key),
                             .header = QLatin1String(header),
                             .type = QStringLiteral("badge"),
                             .colours = {{QStringLiteral("true"), QStringLiteral("success")},
                                         {QStringLiteral("1"), QStringLiteral("success")},
                                         {QStringLiteral("_default"), QStringLiteral("warning")}},
                             .labels = {{QStringLiteral("true"), QStringLiteral("Yes")},
                                        {QStringLiteral("1"), QStringLiteral("Yes")},
                                        {QStringLiteral("false"), QStringLiteral("No")},
                                        {QStringLiteral("0"), QStringLiteral("No")}}};
        };
        // The counter name is rendered as a link column; the other columns after the code are
        // plain columns given only a key and a header.
        config.tableColumns = {
            {QStringLiteral("counter_code"), QStringLiteral("Counter Code"), QStringLiteral("text"), true},
            {QStringLiteral("name"), QStringLiteral("Counter Name"), QStringLiteral("link"), true},
            {QStringLiteral("device_uid"), QStringLiteral("Device UID")},
            {QStringLiteral("device_name"), QStringLiteral("Device Name")},
            {QStringLiteral("ip_address"), QStringLiteral("IP Address")},
            {QStringLiteral("location_note"), QStringLiteral("Location Note")},
            yesNo("is_active", "Is Active"),
            yesNo("is_locked", "Is Locked"),
        };
        // The flag filters offer "1" and "0", the same values the form's dropdowns send.
        const QVector<OptionItem> yesNoOptions{OptionItem(QStringLiteral("Yes"), QStringLiteral("1")),
                                               OptionItem(QStringLiteral("No"), QStringLiteral("0"))};
        config.filterColumns = {
            {QStringLiteral("counter_code"), QStringLiteral("Counter Code")},
            {QStringLiteral("name"), QStringLiteral("Counter Name")},
            {QStringLiteral("device_uid"), QStringLiteral("Device UID")},
            {QStringLiteral("device_name"), QStringLiteral("Device Name")},
            {QStringLiteral("ip_address"), QStringLiteral("IP Address")},
            {QStringLiteral("location_note"), QStringLiteral("Location Note")},
            {QStringLiteral("is_active"), QStringLiteral("Is Active"), QStringLiteral("dropdown"),
             yesNoOptions},
            {QStringLiteral("is_locked"), QStringLiteral("Is Locked"), QStringLiteral("dropdown"),
             yesNoOptions},
        };
        config.pageSize = 20;
        config.showExport = false;
        config.inLineAdd = true;
        // Counters are guarded by the terminal permissions for view, create, update and delete.
        config.viewPermission = core::PERMISSIONS::VIEW_TERMINALS;
        config.createPermission = core::PERMISSIONS::CREATE_TERMINALS;
        config.editPermission = core::PERMISSIONS::UPDATE_TERMINALS;
        config.deletePermission = core::PERMISSIONS::DELETE_TERMINALS;
        // The table fetches every page through this callback, passing its query and the owner
        // object straight to the service.
        config.source = [this](const core::ListQuery &query, QObject *owner) {
            return m_service->list(query, owner);
        };
        // Free-text search matches only the counter code and the name.
        config.queryOptions.searchKeys = {QStringLiteral("counter_code"), QStringLiteral("name")};
        config.getViewFields = &counterViewFields;
        // The add form is built once here from an empty record. The edit form and the view are
        // built per record through the same counterfields functions.
        config.addFormFields = counterFormFields({});
        config.getEditFormFields = &counterFormFields;
        config.createItem = [this](const QJsonObject &values, QObject *owner) {
            return m_service->createCounter(values, owner);
        };
        config.updateItem = [this](const QJsonValue &id, const QJsonObject &values, QObject *owner) {
            // The table hands the row id as JSON; the service takes it as a QVariant.
            return m_service->updateCounter(id.toVariant(), values, owner);
        };
        config.deleteItem = [this](const QJsonValue &id, QObject *owner) {
            return m_service->remove(id.toVariant(), owner);
        };
        // The callbacks above capture this. The table is a child of this view, so Qt destroys it
        // together with the view.
        m_table = new BaseTable(config, this);
        layout->addWidget(m_table);

        // A null context service means no banner at all.
        if (m_context && !m_context->isContextComplete()) {
            // Came here from the working-context dialog: once a counter is added, choose it.
            auto *banner = new QFrame(m_table);
            banner->setProperty("role", QStringLiteral("info"));
            auto *row = new QHBoxLayout(banner);
            row->setContentsMargins(core::theme::SpaceMd, core::theme::SpaceSm, core::theme::SpaceMd,
                                    core::theme::SpaceSm);
            m_bannerText = new QLabel(banner);
            m_bannerText->setWordWrap(true);
            m_choose = new QPushButton(banner);
            m_choose->setObjectName(QStringLiteral("chooseCounter"));
            m_choose->setProperty("role", QStringLiteral("primary"));
            row->addWidget(m_bannerText, 1);
            row->addWidget(m_choose);
            m_table->addTopWidget(banner);
            // The context pointer is checked again at click time rather than assumed from
            // construction.
            connect(m_choose, &QPushButton::clicked, this, [this] {
                if (m_context)
                    m_context->openDialog();
            });
        }
        // The table's own navigation requests leave through this view's signal, the same one the
        // no-company button uses.
        connect(m_table, &BaseTable::navigateRequested, this, &CounterListView::navigateRequested);
        // The first page is requested as soon as the table is built.
        m_table->reload();
    }
    // Without a language service, the labels are set once below and never change.
    if (core::LanguageService *language = core::LanguageService::instance())
        connect(language, &core::LanguageService::languageChanged, this, &CounterListView::retranslate);
    retranslate();
}

void CounterListView::retranslate() {
    // These pointers are set only in the no-company shape and are created together, so checking
    // one is enough for all three.
    if (m_noCompanyTitle) {
        m_noCompanyTitle->setText(t("No Company Selected"));
        m_noCompanyText->setText(t("Please select a company to manage counters."));
        m_goToCompanies->setText(t("Go to Companies"));
    }
    // Likewise, the banner label and its button exist only when the banner was built.
    if (m_bannerText) {
        m_bannerText->setText(
            t("Choose this branch's counter to start working. If it has none yet, add one with Alt+N."));
        m_choose->setText(t("Choose Counter"));
    }
}

} // namespace velmo::organisation
