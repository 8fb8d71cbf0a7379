/*
 * Stands up a recording HTTP server with canned answers for the counter's endpoints, and points an
 * API client at it through an auth service that is already signed in, so no login request is ever
 * made. `start` must run first; with its default argument it also builds a PosController over a
 * PosService and the fixture's mock clock, and puts the controller's bill and search models under
 * the model checker. `openCounter` then drives the controller's opening sequence against those
 * canned routes. `requests` and `batch` let a test inspect what was sent and the stock being
 * served.
 */
#pragma once

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "mockclock.h"
#include "modelcheck.h"
#include "recordinghttpserver.h"
#include "sales/posbillmodel.h"
#include "sales/poscontroller.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A counter signed in against a recording server: company 3, counter 9, shift 77, employee 21.
namespace velmo::sales::fixtures {

using velmo::test::RecordingHttpServer;

// A stock batch row as the stock search returns it: a strip of 10 tablets with a fixed expiry and
// purchase cost, where only the id, name, barcode, stock and prices vary. For example,
// batchJson(11, ...) gives product_id 1011 and batch_no "B11".
inline QJsonObject batchJson(qint64 id, const QString &name, const QString &barcode, double stock = 100,
                             double mrp = 50, double selling = 50) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("product_id"), 1000 + id},
                       {QStringLiteral("product_name"), name},
                       {QStringLiteral("generic_name"), QStringLiteral("Paracetamol")},
                       {QStringLiteral("manufacturer"), QStringLiteral("Micro Labs")},
                       {QStringLiteral("batch_no"), QString(QStringLiteral("B") + QString::number(id))},
                       {QStringLiteral("expiry_date"), QStringLiteral("2027-08-31")},
                       {QStringLiteral("barcode"), barcode},
                       {QStringLiteral("current_quantity"), stock},
                       {QStringLiteral("pack_type"), QStringLiteral("Strip")},
                       {QStringLiteral("pack_size"), 10},
                       {QStringLiteral("base_unit"), QStringLiteral("Tablet")},
                       {QStringLiteral("purchased_unit"), QStringLiteral("Strip")},
                       {QStringLiteral("mrp_per_unit"), mrp},
                       {QStringLiteral("selling_price_per_unit"), selling},
                       {QStringLiteral("purchase_price_per_unit"), 30},
                       {QStringLiteral("landed_cost"), 30},
                       {QStringLiteral("gst_percent"), 12},
                       {QStringLiteral("hsn_code"), QStringLiteral("3004")}};
}

// A single page holding every row, with total set to the row count, so paging code never asks for
// a second page.
inline RecordingHttpServer::Response page(const QJsonArray &rows) {
    return RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("data"), rows},
                                                     {QStringLiteral("total"), rows.size()},
                                                     {QStringLiteral("current_page"), 1},
                                                     {QStringLiteral("last_page"), 1}});
}

struct PosFixture {
    RecordingHttpServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    std::unique_ptr<core::ApiClient> api;
    std::unique_ptr<core::LocalStorageService> storage;
    core::MemorySecretStore secrets;
    std::unique_ptr<core::AuthService> auth;
    std::unique_ptr<PosService> pos;
    // The controller takes its time from this clock rather than the system clock.
    velmo::test::MockClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    std::unique_ptr<PosController> controller;
    // The handler for /pos/stock/batches reads this array at request time, so a test that edits it
    // after `start` changes what later searches return.
    QJsonArray batches;
    // It is incremented before use, so the first saved sale gets id 501 and invoice "MAIN-000501".
    qint64 nextSaleId = 500;

    // Returns false only when the server cannot listen. With `withController` false, `pos` and
    // `controller` stay null, so `openCounter` needs a prior `start(true)`.
    bool start(bool withController = true) {
        if (!server.listen())
            return false;
        api = std::make_unique<core::ApiClient>(server.apiUrl(), &network);
        storage = std::make_unique<core::LocalStorageService>(dir.filePath(QStringLiteral("state.ini")));
        auth = std::make_unique<core::AuthService>(api.get(), storage.get(), &secrets);
        api->setCredentialsProvider([this] { return auth->credentials(); });
        // Token, user, company, branch, counter and shift are set directly, so every request
        // carries the credentials of an open shift.
        auth->setToken(QStringLiteral("token-1"));
        auth->setUser(QJsonObject{{QStringLiteral("id"), 5},
                                  {QStringLiteral("name"), QStringLiteral("Karthik Raja")},
                                  {QStringLiteral("employee_id"), 21}});
        auth->setCompanyId(3);
        auth->setBranchId(3);
        auth->setCounterId(9);
        auth->setShiftSessionId(77);
        auth->setShiftSession(QJsonObject{{QStringLiteral("id"), 77},
                                          {QStringLiteral("start_time"), QStringLiteral("09:15:00")}});

        // Batch 13 has no price, and batch 14 holds exactly one strip (10 units), for the edge
        // cases of pricing and stock.
        batches = QJsonArray{
            batchJson(11, QStringLiteral("Dolo 650"), QStringLiteral("8901234567897")),
            batchJson(12, QStringLiteral("Crocin Advance"), QStringLiteral("8901030865278")),
            batchJson(13, QStringLiteral("No Price Syrup"), QStringLiteral("8900000000017"), 20, 0, 0),
            batchJson(14, QStringLiteral("Last Strip"), QStringLiteral("8900000000024"), 10)};
        server.on("POST", QStringLiteral("/pos/shifts/validate"),
                  RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("valid"), true}}));
        server.on("GET", QStringLiteral("/pos/sessions/current"),
                  RecordingHttpServer::envelope(
                      QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("items"), QJsonArray()}}));
        server.on(
            "GET", QStringLiteral("/pos/bulk-sync"),
            RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("customers"), QJsonArray()},
                                                      {QStringLiteral("doctors"), QJsonArray()},
                                                      {QStringLiteral("discount_policies"), QJsonArray()},
                                                      {QStringLiteral("pos_settings"), QJsonObject()}}));
        // A row matches when its product name contains the search text in any case, or its barcode
        // contains it exactly. An empty search matches every row, because any string contains the
        // empty string.
        server.on("GET", QStringLiteral("/pos/stock/batches"),
                  [this](const RecordingHttpServer::Request &request) {
                      const QString search =
                          request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
                      QJsonArray rows;
                      for (const QJsonValue &v : std::as_const(batches)) {
                          const QJsonObject b = v.toObject();
                          if (b.value(QStringLiteral("product_name"))
                                  .toString()
                                  .contains(search, Qt::CaseInsensitive) ||
                              b.value(QStringLiteral("barcode")).toString().contains(search))
                              rows.append(b);
                      }
                      return page(rows);
                  });
        // Echoes the posted sale back with a new id and an invoice number zero-padded to six
        // digits, as a 201 answer.
        server.on("POST", QStringLiteral("/pos/sales"), [this](const RecordingHttpServer::Request &request) {
            QJsonObject sale = request.json();
            sale.insert(QStringLiteral("id"), ++nextSaleId);
            sale.insert(QStringLiteral("invoice_no"),
                        QStringLiteral("MAIN-%1").arg(nextSaleId, 6, 10, QLatin1Char('0')));
            return RecordingHttpServer::envelope(sale, QStringLiteral("Sale saved successfully."), 201);
        });
        // Any route without its own handler answers success with null data, so calls the test does
        // not care about still complete.
        server.setFallback([](const RecordingHttpServer::Request &) {
            return RecordingHttpServer::envelope(QJsonValue::Null);
        });
        if (!withController)
            return true;
        pos = std::make_unique<PosService>(api.get());
        controller = std::make_unique<PosController>(pos.get(), auth.get(), &clock);
        test::checkModel(controller->model());
        test::checkModel(controller->searchZone());
        // The controller's random source counts up from 4242, so anything it draws is the same on
        // every run.
        quint32 seed = 4242;
        controller->setRandom([seed]() mutable { return seed++; });
        return true;
    }

    bool openCounter() {
        // The spy exists before `open()`, so an `openingFinished` emitted synchronously inside
        // `open()` is already counted; otherwise it waits up to 5 s.
        QSignalSpy finished(controller.get(), &PosController::openingFinished);
        controller->open();
        return finished.count() > 0 || finished.wait(5000);
    }

    // The server records requests by path; this keeps only those whose method matches.
    QList<RecordingHttpServer::Request> requests(const QByteArray &method, const QString &path) const {
        QList<RecordingHttpServer::Request> out;
        for (const auto &r : server.requestsTo(path)) {
            if (r.method == method)
                out.append(r);
        }
        return out;
    }

    // Returns an empty object when no batch has that id.
    QJsonObject batch(qint64 id) const {
        for (const QJsonValue &v : batches) {
            if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
                return v.toObject();
        }
        return {};
    }
};

// The last message of a spy on PosController::message.
inline PosMessage lastMessage(const QSignalSpy &spy) {
    // The first argument of the last emission, or a default PosMessage when nothing was emitted.
    return spy.isEmpty() ? PosMessage() : spy.last().first().value<PosMessage>();
}

// Each emission's title, in the order they were emitted.
inline QStringList titles(const QSignalSpy &spy) {
    QStringList out;
    for (const auto &args : spy)
        out << args.first().value<PosMessage>().title;
    return out;
}

} // namespace velmo::sales::fixtures
