/*
 * Keeps one online flag fed by three sources: the platform's reachability, the outcomes of real
 * calls, and a retry probe. All of them go through setOnline, which signals only on an actual
 * change, runs the probe timer while offline and stops it once online. The flag starts online;
 * with Ignore, or with no reachability backend, only the calls and the probe change it.
 */
#include "sales/offline/networkstatusservice.h"

#include "core/api/apiresult.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_LOGGING_CATEGORY(lcNetworkStatus, "velmo.sales.offline.network")

namespace velmo::sales::offline {

NetworkStatusService::NetworkStatusService(Platform platform, QObject *parent)
    : QObject(parent) {
    m_probeTimer.setInterval(ProbeIntervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &NetworkStatusService::probe);
    // The probe timer is wired before this return, so detecting offline from calls and probing
    // back work even without the platform.
    if (platform == Platform::Ignore)
        return;
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcNetworkStatus) << "no platform reachability; following the calls only";
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    // Only a lost link counts as offline: "local" or "site" reachability may still reach a server
    // on the premises, and the calls themselves say whether it does.
    const auto reachable = [](QNetworkInformation::Reachability r) {
        return r != QNetworkInformation::Reachability::Disconnected;
    };
    m_online = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this, reachable](QNetworkInformation::Reachability r) { setPlatformOnline(reachable(r)); });
}

void NetworkStatusService::observe(const core::ApiResult &result) {
    // Any positive HTTP status, an error status included, shows the server was reached; a result
    // with neither a status nor a network failure changes nothing.
    if (result.status > 0)
        reportSuccess();
    else if (result.networkFailed())
        reportFailure();
}

void NetworkStatusService::reportFailure() {
    setOnline(false);
}

void NetworkStatusService::reportSuccess() {
    setOnline(true);
}

void NetworkStatusService::setPlatformOnline(bool online) {
    setOnline(online);
}

void NetworkStatusService::probe() {
    // m_probing keeps timer ticks from starting a second probe while one is outstanding; with no
    // probe set, the timer runs but does nothing.
    if (m_online || m_probing || !m_probe)
        return;
    m_probing = true;
    m_probe(this, [this](bool reached) {
        m_probing = false;
        // A probe that reaches nothing leaves the flag offline and the timer running for the next
        // try.
        if (reached)
            setOnline(true);
    });
}

void NetworkStatusService::setOnline(bool online) {
    if (online == m_online)
        return;
    m_online = online;
    qCInfo(lcNetworkStatus) << (online ? "online" : "offline");
    if (online)
        m_probeTimer.stop();
    else
        m_probeTimer.start();
    Q_EMIT onlineChanged(online);
}

} // namespace velmo::sales::offline
