#pragma once

#include "printing/printconfig.h"
#include "printing/printdata.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmo::core {
class AuthService;
class Clock;
} // namespace velmo::core

namespace velmo::printing {

// What every invoice needs besides the bill itself: the business's header, how the counter prints
// and the empty print data. The bill's own figures come from the module that made the bill (a
// sale's from sales/saleprint.h), so printing only renders what it is given. One instance for the
// application; it holds no state of its own besides what it reads from the session.
class PosPrintService {
public:
    // `auth` gives the session's counter and branch (may be null: no session); `imageUrl` is the
    // base address of stored files; `clock` gives "now" for a bill without a time.
    PosPrintService(const core::AuthService *auth, QString imageUrl, const core::Clock *clock = nullptr);

    BrandInfo prepareBrandInfo(const QJsonObject &company, const QJsonObject &counter) const;
    PrintConfig getPrintConfig() const;
    static PrintData getDefaultPrintData();
    // "Now", for a bill saved without a time.
    QDateTime now() const;

    // A stored path as a printable address: as is when it is a data: URL or an http(s) address,
    // else the image base + "storage/" + the path. Empty stays empty.
    QString resolveImage(const QString &path) const;

    // The current counter and branch of the session (the branch unwrapped from a stored
    // {branch: …} or {company: …} record).
    QJsonObject currentCounter() const;
    QJsonObject currentBranch() const;

private:
    QString imageBase() const;

    const core::AuthService *m_auth;
    QString m_imageUrl;
    const core::Clock *m_clock;
};

// A stored business record as it is kept ({branch: …}, {company: …} or the record itself).
QJsonObject unwrapCompany(const QJsonObject &stored);

} // namespace velmo::printing
