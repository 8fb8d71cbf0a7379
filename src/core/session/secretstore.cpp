/*
 * Keeps secrets in an in-memory hash and, in `KeychainSecretStore`, mirrors that hash to a
 * `CredentialBackend`. Reads are answered from memory, writes go to memory first and then to the
 * backend, and `preload` fills memory once from the backend. The default backend wraps each call
 * in a self-deleting QtKeychain job owned by the given context. A per-key change counter lets
 * `preload` discard answers that arrive after a write or remove of the same key. A timer started
 * through `m_wait` ends the preload if the backend is slow. A refused write or an unavailable read
 * clears `m_available`, which stops later writes but not removes.
 */
#include "core/session/secretstore.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "velmo.secrets")

namespace velmo::core {

std::optional<QString> MemorySecretStore::read(const QString &key) const {
    auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    // An empty string is a present value, distinct from `std::nullopt` for an absent key.
    return *it;
}

void MemorySecretStore::write(const QString &key, const QString &value) {
    m_values.insert(key, value);
}

void MemorySecretStore::remove(const QString &key) {
    m_values.remove(key);
}

namespace {

class QtKeychainBackend final : public CredentialBackend {
public:
    explicit QtKeychainBackend(const QString &service)
        : m_service(service) {}

    void read(const QString &key, QObject *context, ReadDone done) override {
        // The job is parented to `context`, and `context` is also the connection receiver, so the
        // callback cannot run after `context` is destroyed. Auto-delete frees the job once it
        // finishes.
        auto *job = new QKeychain::ReadPasswordJob(m_service, context);
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, context, [done](QKeychain::Job *finished) {
            auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
            // NoError means Found with the text, EntryNotFound means NotFound, and any other error
            // means Unavailable, which the store treats as having no credential store.
            if (read->error() == QKeychain::NoError)
                done(ReadOutcome::Found, read->textData());
            else if (read->error() == QKeychain::EntryNotFound)
                done(ReadOutcome::NotFound, {});
            else
                done(ReadOutcome::Unavailable, {});
        });
        job->start();
    }

    void write(const QString &key, const QString &value, QObject *context, WriteDone done) override {
        auto *job = new QKeychain::WritePasswordJob(m_service, context);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, context,
                         [done](QKeychain::Job *finished) { done(finished->error() == QKeychain::NoError); });
        job->start();
    }

    void remove(const QString &key, QObject *context) override {
        auto *job = new QKeychain::DeletePasswordJob(m_service, context);
        job->setAutoDelete(true);
        job->setKey(key);
        // Deletion has no completion callback, so its outcome is never observed.
        job->start();
    }

private:
    QString m_service;
};

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service, QObject *parent,
                                         std::shared_ptr<CredentialBackend> backend)
    : QObject(parent)
    , m_backend(backend ? std::move(backend) : std::make_shared<QtKeychainBackend>(service))
    , m_wait([](QObject *context, int ms, std::function<void()> elapsed) {
        QTimer::singleShot(ms, context, std::move(elapsed));
    }) {}

void KeychainSecretStore::write(const QString &key, const QString &value) {
    // Memory is updated first so that `read` returns the new value at once, whether or not the
    // backend accepts it.
    MemorySecretStore::write(key, value);
    // The counter is bumped even when the backend is skipped, so a preload answer still pending
    // for this key is ignored.
    ++m_changes[key];
    if (!m_available)
        return;
    m_backend->write(key, value, this, [this, key](bool stored) {
        if (!stored) {
            qCWarning(lcSecrets) << "credential store refused" << key << "- kept for this run only";
            // After one refusal, later writes return before reaching the backend; nothing in this
            // file sets `m_available` back to true.
            m_available = false;
        }
    });
}

void KeychainSecretStore::remove(const QString &key) {
    MemorySecretStore::remove(key);
    ++m_changes[key];
    // Removed even when writes were refused: an entry of an earlier run must not sign anyone in.
    m_backend->remove(key, this);
}

void KeychainSecretStore::preload(const QStringList &keys, std::function<void()> done) {
    if (keys.isEmpty()) {
        // With no keys, `done` runs synchronously and no timer is started.
        done();
        return;
    }
    // Shared between the timer and every read callback. `over` makes `done` run exactly once,
    // whichever side finishes first.
    struct Wait {
        int remaining = 0;
        bool over = false;
        std::function<void()> done;
    };
    auto wait = std::make_shared<Wait>();
    // For example, with two keys `remaining` starts at 2. Each answer decrements it, and the
    // second answer calls `done` unless the timer already has.
    wait->remaining = int(keys.size());
    wait->done = std::move(done);
    // A credential store that never answers (a bus without its service) must not hold up the
    // start: after a short wait the program goes on without the stored secrets. Answers that come
    // later are dropped: by then the login view is showing, and nobody may be signed in behind it.
    // The store stays in use for writing, since a slow store is still a store.
    m_wait(this, PreloadWaitMs, [wait] {
        // If every read has already answered, the timer finds `over` set and does nothing.
        if (wait->over)
            return;
        qCInfo(lcSecrets) << "credential store did not answer in time; starting signed out";
        wait->over = true;
        wait->done();
    });
    for (const QString &key : keys) {
        // A snapshot of the key's change count. If it is 0 now and the user signs in (a write
        // makes it 1) before the answer arrives, a Found answer no longer matches and is not
        // loaded over the new token.
        const quint64 changesAtStart = m_changes.value(key);
        m_backend->read(
            key, this,
            [this, key, wait, changesAtStart](CredentialBackend::ReadOutcome outcome, const QString &value) {
                if (wait->over)
                    return;
                if (outcome == CredentialBackend::ReadOutcome::Found &&
                    m_changes.value(key) == changesAtStart)
                    MemorySecretStore::write(key, value);
                else if (outcome == CredentialBackend::ReadOutcome::Unavailable) {
                    qCInfo(lcSecrets) << "no credential store available; secrets are kept for this run only";
                    m_available = false;
                }
                // Every outcome counts toward completion, including stale and Unavailable answers.
                if (--wait->remaining == 0) {
                    wait->over = true;
                    wait->done();
                }
            });
    }
}

} // namespace velmo::core
