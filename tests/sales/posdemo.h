#pragma once

#include "contextchoice.h"
#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "demosession.h"
#include "modelcheck.h"
#include "sales/posbillmodel.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"

#include <QBuffer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// A counter signed in to the demo server over loopback, with the working context chosen as a
// person would on a fresh till. The network records what the client sends.
namespace velmo::sales::counterdemo {

// A reply whose answer never comes: the request itself went to the server (which acts on it), the
// answer is lost on the way back. It ends only when the client gives up on it (abort).
class LostReply : public QNetworkReply {
public:
    LostReply(const QNetworkRequest &request, QNetworkAccessManager::Operation op, QObject *parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setOperation(op);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
    }
    void abort() override {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        Q_EMIT errorOccurred(OperationCanceledError);
        Q_EMIT finished();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class RecordingNetwork : public QNetworkAccessManager {
public:
    struct Sent {
        QByteArray verb;
        QString path;
        QByteArray body;
    };
    QList<Sent> sent;
    // The next POST to a path ending so reaches the server, but its answer is lost.
    QString loseNextAnswerTo;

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
        QNetworkReply *real = QNetworkAccessManager::createRequest(op, request, data);
        if (!loseNextAnswerTo.isEmpty() && s.verb == "POST" && s.path.endsWith(loseNextAnswerTo)) {
            loseNextAnswerTo.clear();
            real->setParent(this); // kept alive so the request completes; its answer is never read
            return new LostReply(request, op, this);
        }
        return real;
    }
};

using test::resultOf;

struct DemoCounter {
    test::DemoSession session; // the server over its own data file, in a folder of its own
    RecordingNetwork network;
    std::unique_ptr<core::ApiClient> api;
    std::unique_ptr<core::LocalStorageService> storage;
    core::MemorySecretStore secrets;
    std::unique_ptr<core::AuthService> auth;
    QDate today; // the server's day: batches that expired before it are not sold

    // Seeds a small pharmacy, signs `username` in and picks the first company, branch and counter.
    // Empty on success, else what went wrong.
    QString start(const QDateTime &now, const QString &username) {
        qRegisterMetaType<core::ApiResult>();
        today = now.date();
        test::DemoSession::Options options;
        options.products = 300;
        options.clock = [now] { return now; };
        if (const QString error = session.start(options); !error.isEmpty())
            return error;
        api = std::make_unique<core::ApiClient>(session.apiUrl().toString(), &network);
        storage = std::make_unique<core::LocalStorageService>(session.filePath(QStringLiteral("state.ini")));
        auth = std::make_unique<core::AuthService>(api.get(), storage.get(), &secrets);
        api->setCredentialsProvider([this] { return auth->credentials(); });

        QObject owner;
        const core::ApiResult login = resultOf(
            auth->login(QJsonObject{{QStringLiteral("login_value"), username},
                                    {QStringLiteral("password"), test::DemoSession::passwordOf(username)}},
                        &owner));
        if (!login.success())
            return login.failureText();

        core::CompanyCounterSelector selector(auth.get());
        QSignalSpy confirmed(&selector, &core::CompanyCounterSelector::confirmed);
        velmo::test::chooseFirstContext(&selector);
        selector.start();
        if (confirmed.isEmpty() && !confirmed.wait(30000))
            return QStringLiteral("no working context");
        return {};
    }

    void stop() {
        auth.reset();
        api.reset();
        session.stop();
    }
};

// The counter screen's item models (the bill and the search zone) under the model checker for as
// long as they live. `View` is the counter's PosView.
template <class View>
void checkCounterModels(View *view) {
    test::checkModel(view->controller()->model());
    test::checkModel(view->controller()->searchZone());
}

// Money as the screen shows it ("₹1,234.50") or as stored, in whole paise.
inline qint64 paise(const QString &shown) {
    QString digits = shown;
    digits.remove(QStringLiteral("₹")).remove(u',');
    bool ok = false;
    const double value = digits.trimmed().toDouble(&ok);
    return ok ? qRound64(value * 100) : -1;
}

inline qint64 paise(double value) {
    return qRound64(value * 100);
}

// Batches of the demo pharmacy a test can sell by the pack: at least `packs` packs and `units` base
// units in stock, in date well past `after`, priced and unscheduled (no prescription asked).
inline QList<QJsonObject> sellableBatches(core::ApiClient *api,
                                          const QString &after = QStringLiteral("2027-06-30"),
                                          double packs = 4, double units = 40) {
    PosService lookup(api);
    QObject owner;
    const core::ApiResult page = resultOf(lookup.searchStockBatches(QString(), 1, 500, {}, &owner));
    QList<QJsonObject> out;
    for (const QJsonValue &v : page.list()) {
        const QJsonObject b = v.toObject();
        const double stock = b.value(QStringLiteral("current_quantity")).toDouble();
        if (stock >= units && stock >= packs * b.value(QStringLiteral("pack_size")).toDouble() &&
            b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
            b.value(QStringLiteral("drug_schedule")).toString() == QLatin1String("NONE") &&
            b.value(QStringLiteral("expiry_date")).toString() > after)
            out.append(b);
    }
    return out;
}

// The sale the server stored for the counter's open bill, compared with the bill on the screen row
// by row: quantity, unit, discount and amount of each line, the payable total and the bill number.
// `View` is the counter's PosView (a template so that helpers without windows can use this file).
template <class View>
void compareStoredWithScreen(View *view, core::ApiClient *api, const QString &status) {
    auto *c = view->controller();
    const qint64 id = c->saleId();
    QVERIFY(id > 0);
    PosService pos(api);
    QObject owner;
    const core::ApiResult stored = resultOf(pos.getPosEntryById(id, &owner));
    QVERIFY2(stored.success(), qPrintable(stored.failureText()));
    const QJsonObject sale = stored.data.toObject();
    QCOMPARE(sale.value(QStringLiteral("invoice_status")).toString(), status);
    const QJsonArray items = sale.value(QStringLiteral("items")).toArray();
    const QAbstractItemModel *screen = c->model();
    QCOMPARE(items.size(), screen->rowCount());
    for (int row = 0; row < screen->rowCount(); ++row) {
        const qint64 batch = c->lines().at(row).stock_batch_id;
        QJsonObject item;
        for (const QJsonValue &v : items) {
            if (v.toObject().value(QStringLiteral("stock_batch_id")).toInteger() == batch)
                item = v.toObject();
        }
        QVERIFY2(!item.isEmpty(), qPrintable(QString::number(batch)));
        const auto shown = [&](int column) { return screen->index(row, column).data().toString(); };
        QCOMPARE(item.value(QStringLiteral("quantity")).toDouble(),
                 shown(PosBillModel::QuantityColumn).toDouble());
        QCOMPARE(item.value(QStringLiteral("selected_unit")).toString(), shown(PosBillModel::PackColumn));
        QCOMPARE(paise(item.value(QStringLiteral("subtotal")).toDouble()),
                 paise(shown(PosBillModel::SubtotalColumn)));
        QCOMPARE(item.value(QStringLiteral("discount_percent")).toDouble(),
                 shown(PosBillModel::DiscountColumn).toDouble());
    }
    QCOMPARE(paise(sale.value(QStringLiteral("net_amount")).toDouble()),
             paise(view->bottomBar()->payableText()));
    const QObject *invoice = view->template findChild<QObject *>(QStringLiteral("posHeaderInvoice"));
    QVERIFY(invoice);
    QCOMPARE(invoice->property("text").toString(), sale.value(QStringLiteral("invoice_no")).toString());
}

} // namespace velmo::sales::counterdemo
