#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmo::core {

// Where secrets (the bearer token) live. Reads are answered from memory; the platform store is
// read once at start (asynchronously) and written behind.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> read(const QString &key) const = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Loads the given keys from the backing store, then calls `done` (on the calling thread).
    virtual void preload(const QStringList &keys, std::function<void()> done) = 0;
};

// For the process only: tests, and machines without a credential store.
class MemorySecretStore : public SecretStore
{
public:
    std::optional<QString> read(const QString &key) const override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void preload(const QStringList &, std::function<void()> done) override { done(); }

protected:
    QHash<QString, QString> m_values;
};

// The operating system's credential store through QtKeychain. When there is none (a headless
// machine), secrets stay in memory for this run and the user signs in again next start.
class KeychainSecretStore : public QObject, public MemorySecretStore
{
    Q_OBJECT
public:
    explicit KeychainSecretStore(const QString &service, QObject *parent = nullptr);

    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;
    void preload(const QStringList &keys, std::function<void()> done) override;

private:
    QString m_service;
    bool m_available = true;
};

} // namespace velmo::core
