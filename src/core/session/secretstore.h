#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

// Where secrets (the bearer token) live. Reads are answered from memory; the platform store is
// read once at start (asynchronously) and written behind.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> read(const QString &key) const = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Loads the given keys from the backing store, then calls `done` (on the calling thread).
    virtual void preload(const QStringList &keys, std::function<void()> done) = 0;
};

// For the process only: tests, and machines without a credential store.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QString> read(const QString &key) const override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void preload(const QStringList &, std::function<void()> done) override { done(); }

protected:
    QHash<QString, QString> m_values;
};

// The operating system's credential store, asynchronous like the platform's own. The default
// one goes through QtKeychain; tests give one that answers when they say.
class CredentialBackend {
public:
    enum class ReadOutcome { Found, NotFound, Unavailable };
    using ReadDone = std::function<void(ReadOutcome outcome, const QString &value)>;
    using WriteDone = std::function<void(bool stored)>;

    virtual ~CredentialBackend() = default;
    // `done` runs on `context`'s thread and never after `context` is gone.
    virtual void read(const QString &key, QObject *context, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &value, QObject *context, WriteDone done) = 0;
    virtual void remove(const QString &key, QObject *context) = 0;
};

// The credential store behind memory. When there is none (a headless machine), secrets stay in
// memory for this run and the user signs in again next start. A store that is only slow keeps
// receiving writes, so the token still survives the next restart.
class KeychainSecretStore : public QObject, public MemorySecretStore {
    Q_OBJECT
public:
    // Starts the wait for the first reads and runs `elapsed` when it is over; tests end it by hand.
    using WaitStarter = std::function<void(QObject *context, int ms, std::function<void()> elapsed)>;
    static constexpr int PreloadWaitMs = 3000;

    // `backend` null: the platform's store through QtKeychain.
    explicit KeychainSecretStore(const QString &service, QObject *parent = nullptr,
                                 std::shared_ptr<CredentialBackend> backend = {});

    void setWaitStarter(WaitStarter starter) { m_wait = std::move(starter); }

    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void preload(const QStringList &keys, std::function<void()> done) override;

    bool isAvailable() const { return m_available; }

private:
    std::shared_ptr<CredentialBackend> m_backend;
    WaitStarter m_wait;
    bool m_available = true;
    // Bumped by every write and remove: a read answer older than the last change of its key is
    // stale (the user signed in or out meanwhile) and must never overwrite it.
    QHash<QString, quint64> m_changes;
};

} // namespace velmo::core
