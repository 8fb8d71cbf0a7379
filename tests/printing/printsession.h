#pragma once

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "mockclock.h"
#include "printing/delays.h"
#include "printing/posprintservice.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>

namespace velmo::test {

// A signed-in session over a temporary settings file: the counter and branch a print reads.
struct PrintSession {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    core::LocalStorageService storage{dir.filePath(QStringLiteral("state.ini"))};
    core::MemorySecretStore secrets;
    core::ApiClient api{QStringLiteral("http://127.0.0.1:9/api"), &network};
    core::AuthService auth{&api, &storage, &secrets};
    MockClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 42), Qt::UTC)};
    printing::PosPrintService service{&auth, QStringLiteral("https://files.example.in"), &clock};
};

// Waits that pass only when the test moves time.
class ManualDelays final : public printing::Delays {
public:
    void after(int ms, QObject *context, std::function<void()> fn) override {
        m_pending.append({m_now + ms, m_order++, QPointer<QObject>(context), std::move(fn)});
    }
    // Moves time on, running every wait that falls due in order (including ones they start).
    void advance(qint64 ms) {
        const qint64 target = m_now + ms;
        for (;;) {
            auto next =
                std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                    return a.due != b.due ? a.due < b.due : a.order < b.order;
                });
            if (next == m_pending.end() || next->due > target)
                break;
            Pending p = std::move(*next);
            m_pending.erase(next);
            m_now = p.due;
            if (p.context)
                p.fn();
        }
        m_now = target;
    }
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    qint64 m_now = 0;
    quint64 m_order = 0;
    QList<Pending> m_pending;
};

} // namespace velmo::test
