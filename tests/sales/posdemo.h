#pragma once

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "demoserver.h"
#include "seed.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A counter signed in to the demo server over loopback, with the working context chosen as a
// person would on a fresh till. The network records what the client sends.
namespace velmo::sales::counterdemo {

class RecordingNetwork : public QNetworkAccessManager {
public:
    struct Sent {
        QByteArray verb;
        QString path;
        QByteArray body;
    };
    QList<Sent> sent;

    QList<Sent> to(const QByteArray &verb, const QString &path) const {
        QList<Sent> out;
        for (const Sent &s : sent) {
            if (s.verb == verb && s.path.endsWith(path))
                out.append(s);
        }
        return out;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        Sent s;
        switch (op) {
        case GetOperation:
            s.verb = "GET";
            break;
        case PostOperation:
            s.verb = "POST";
            break;
        case PutOperation:
            s.verb = "PUT";
            break;
        case DeleteOperation:
            s.verb = "DELETE";
            break;
        default:
            s.verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        }
        s.path = request.url().path();
        if (data)
            s.body = data->peek(data->size());
        sent.append(s);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

inline core::ApiResult waitFor(core::ApiRequest *request, int ms = 30000) {
    QSignalSpy spy(request, &core::ApiRequest::finished);
    if (!spy.wait(ms))
        return {};
    return spy.first().first().value<core::ApiResult>();
}

struct DemoCounter {
    QTemporaryDir dir;
    std::unique_ptr<velmo::demo::DemoServer> server;
    RecordingNetwork network;
    std::unique_ptr<core::ApiClient> api;
    std::unique_ptr<core::LocalStorageService> storage;
    core::MemorySecretStore secrets;
    std::unique_ptr<core::AuthService> auth;

    // Seeds a small pharmacy into a temporary file, signs `username` in and picks the first
    // company, branch and counter. Empty on success, else what went wrong.
    QString start(const QDateTime &now, const QString &username) {
        qRegisterMetaType<core::ApiResult>();
        server = std::make_unique<velmo::demo::DemoServer>();
        server->setClock([now] { return now; });
        velmo::demo::DemoServerOptions options;
        options.dataFile = dir.filePath(QStringLiteral("demo.sqlite"));
        options.products = 300;
        QString error;
        if (!server->start(options, &error))
            return error;
        api = std::make_unique<core::ApiClient>(server->apiUrl().toString(), &network);
        storage = std::make_unique<core::LocalStorageService>(dir.filePath(QStringLiteral("state.ini")));
        auth = std::make_unique<core::AuthService>(api.get(), storage.get(), &secrets);
        api->setCredentialsProvider([this] { return auth->credentials(); });

        QString password;
        for (const auto &account : velmo::demo::demoAccounts()) {
            if (account.username == username)
                password = account.password;
        }
        QObject owner;
        const core::ApiResult login = waitFor(auth->login(
            QJsonObject{{QStringLiteral("login_value"), username}, {QStringLiteral("password"), password}},
            &owner));
        if (!login.success())
            return login.failureText();

        core::CompanyCounterSelector selector(auth.get());
        QSignalSpy confirmed(&selector, &core::CompanyCounterSelector::confirmed);
        QObject::connect(&selector, &core::CompanyCounterSelector::changed, &selector, [&selector] {
            if (selector.isLoading())
                return;
            if (selector.company().isEmpty() && !selector.companies().isEmpty())
                selector.chooseCompany(0);
            else if (selector.branch().isEmpty() && !selector.branches().isEmpty())
                selector.chooseBranch(0);
            else if (selector.counter().isEmpty() && !selector.counters().isEmpty())
                selector.chooseCounter(0);
            else if (selector.canConfirm())
                selector.confirm();
        });
        selector.start();
        if (confirmed.isEmpty() && !confirmed.wait(30000))
            return QStringLiteral("no working context");
        return {};
    }

    void stop() {
        auth.reset();
        api.reset();
        server.reset();
    }
};

} // namespace velmo::sales::counterdemo
