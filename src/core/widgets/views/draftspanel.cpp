/*
 * Lists the stored drafts of one kind in a card, each row with Restore and Delete link buttons, or
 * a "No drafts found." label when there are none. reload asks the DraftRecoveryService for the
 * drafts of m_kind and rebuilds every row; the constructor runs it once. Restore only emits
 * restoreRequested with the draft, while Delete removes it through the service and reloads.
 */
#include "core/widgets/views/draftspanel.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::widgets {

DraftsPanel::DraftsPanel(const QString &kind, DraftRecoveryService service, QWidget *parent)
    : QFrame(parent)
    , m_kind(kind)
    , m_service(std::move(service)) {
    setObjectName(QStringLiteral("draftsPanel"));
    setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                               core::theme::SpaceMd);
    auto *title = new QLabel(core::t("Drafts"), this);
    title->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(title);
    m_empty = new QLabel(core::t("No drafts found."), this);
    m_empty->setObjectName(QStringLiteral("noDrafts"));
    m_empty->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_empty);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("draftList"));
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list);
    // The list is filled during construction, so count() is right straight away.
    reload();
}

int DraftsPanel::count() const {
    return m_list->count();
}

// Clears the list and builds one row widget per draft returned for m_kind, in the order the
// service gives them.
void DraftsPanel::reload() {
    m_list->clear();
    const QVector<Draft> drafts = m_service.getAllDrafts(m_kind);
    for (const Draft &draft : drafts) {
        auto *item = new QListWidgetItem(m_list);
        auto *row = new QWidget(m_list);
        auto *box = new QHBoxLayout(row);
        box->setContentsMargins(4, 2, 4, 2);
        // draft.timestamp is taken as milliseconds since the epoch and shown in local time in the
        // locale's short format.
        const QString when = QLocale().toString(QDateTime::fromMSecsSinceEpoch(draft.timestamp).toLocalTime(),
                                                QLocale::ShortFormat);
        // Title and time are HTML-escaped because the label renders this markup; a title holding
        // "<" shows as text.
        auto *text = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:#64748b'>%2</span>")
                                    .arg(draft.title.toHtmlEscaped(), when.toHtmlEscaped()),
                                row);
        box->addWidget(text, 1);
        auto *restore = new QPushButton(core::t("Restore"), row);
        restore->setProperty("role", QStringLiteral("link"));
        auto *remove = new QPushButton(core::t("Delete"), row);
        remove->setProperty("role", QStringLiteral("link"));
        box->addWidget(restore);
        box->addWidget(remove);
        // The draft is captured by value, so the signal carries a copy.
        connect(restore, &QPushButton::clicked, this, [this, draft] { Q_EMIT restoreRequested(draft); });
        // Only the id is captured; after deleting through the service the whole list is rebuilt.
        connect(remove, &QPushButton::clicked, this, [this, id = draft.id] {
            m_service.deleteDraft(m_kind, id);
            reload();
        });
        // The item takes the row's size hint so the list gives the embedded widget its full
        // height.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    // Exactly one of the empty label and the list is visible.
    m_empty->setVisible(drafts.isEmpty());
    m_list->setVisible(!drafts.isEmpty());
}

} // namespace velmo::widgets
