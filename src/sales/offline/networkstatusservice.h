#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace velmo::core {
struct ApiResult;
}

namespace velmo::sales::offline {

// Online or offline, as the counter should act on it. Two sources: the platform's reachability
// (QNetworkInformation, where this system offers it: a lost link says offline at once) and the
// evidence of real calls, because a link can be up while the server is not — a call that fails in
// the transport says offline, any answer from the server says online.
//
// While offline on evidence alone the platform will not announce the server's return, so a probe
// (one cheap call, given by the owner) runs every ProbeIntervalMs until something answers.
class NetworkStatusService : public QObject {
    Q_OBJECT
public:
    // Calls the server once and reports through `reached` whether anything answered.
    using Probe = std::function<void(QObject *context, std::function<void(bool reached)> reached)>;

    static constexpr int ProbeIntervalMs = 10'000;

    enum class Platform { Follow, Ignore };
    explicit NetworkStatusService(Platform platform = Platform::Follow, QObject *parent = nullptr);

    bool isOnline() const { return m_online; }
    void setProbe(Probe probe) { m_probe = std::move(probe); }
    QTimer *probeTimer() { return &m_probeTimer; }

    // The outcome of a server call: a transport failure (no HTTP status) is evidence of being
    // offline; any HTTP answer is evidence of being online. An aborted call says nothing.
    void observe(const core::ApiResult &result);
    void reportFailure();
    void reportSuccess();
    // The platform's word (also what tests drive).
    void setPlatformOnline(bool online);
    // Runs the probe now (the timer calls this).
    void probe();

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    void setOnline(bool online);

    bool m_online = true;
    bool m_probing = false;
    Probe m_probe;
    QTimer m_probeTimer;
};

} // namespace velmo::sales::offline
