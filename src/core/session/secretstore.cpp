#include "core/session/secretstore.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

Q_LOGGING_CATEGORY(lcSecrets, "velmo.secrets")

namespace velmo::core {

std::optional<QString> MemorySecretStore::read(const QString &key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::write(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void MemorySecretStore::remove(const QString &key)
{
    m_values.remove(key);
}

KeychainSecretStore::KeychainSecretStore(const QString &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void KeychainSecretStore::write(const QString &key, const QString &value)
{
    MemorySecretStore::write(key, value);
    if (!m_available)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [this, key](QKeychain::Job *finished) {
        if (finished->error() != QKeychain::NoError) {
            qCWarning(lcSecrets) << "credential store refused" << key << "- kept for this run only";
            m_available = false;
        }
    });
    job->start();
}

void KeychainSecretStore::remove(const QString &key)
{
    MemorySecretStore::remove(key);
    if (!m_available)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

void KeychainSecretStore::preload(const QStringList &keys, std::function<void()> done)
{
    if (keys.isEmpty()) {
        done();
        return;
    }
    auto remaining = std::make_shared<int>(int(keys.size()));
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    // A credential store that never answers (a bus without its service) must not hold up the
    // start: after a short wait the program goes on as if there were none.
    QTimer::singleShot(3000, this, [this, remaining, finish] {
        if (*remaining <= 0)
            return;
        qCInfo(lcSecrets) << "credential store did not answer; secrets are kept for this run only";
        m_available = false;
        *remaining = -1;
        (*finish)();
    });
    for (const QString &key : keys) {
        auto *job = new QKeychain::ReadPasswordJob(m_service, this);
        job->setAutoDelete(true);
        job->setKey(key);
        connect(job, &QKeychain::Job::finished, this, [this, key, remaining, finish](QKeychain::Job *finished) {
            auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
            if (read->error() == QKeychain::NoError) {
                MemorySecretStore::write(key, read->textData());
            } else if (read->error() != QKeychain::EntryNotFound) {
                qCInfo(lcSecrets) << "no credential store available; secrets are kept for this run only";
                m_available = false;
            }
            if (*remaining > 0 && --*remaining == 0)
                (*finish)();
        });
        job->start();
    }
}

} // namespace velmo::core
