#pragma once

#include "core/widgets/draftrecoveryservice.h"

#include <QFrame>

class QLabel;
class QListWidget;

namespace velmo::widgets {

// The "Drafts" panel of a data-entry view: the drafts of one kind, newest first, each with Restore
// and Delete; "No drafts found." when there are none.
class DraftsPanel : public QFrame {
    Q_OBJECT
public:
    DraftsPanel(const QString &kind, DraftRecoveryService service, QWidget *parent = nullptr);

    void reload();
    int count() const;

Q_SIGNALS:
    // Write `draft.state` into the form (as far as the names match) and mark it changed.
    void restoreRequested(const velmo::widgets::Draft &draft);

private:
    QString m_kind;
    DraftRecoveryService m_service;
    QListWidget *m_list;
    QLabel *m_empty;
};

} // namespace velmo::widgets
