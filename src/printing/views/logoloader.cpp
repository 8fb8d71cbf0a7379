/*
 * Resolves a logo address to an image. Data URLs are decoded on the spot. http and https addresses
 * are downloaded through one shared network manager and kept in a run-wide cache keyed by the
 * address. Each path calls the caller's callback no more than once, with a null image on failure;
 * a download answers later, and only if the context object still exists.
 */
#include "printing/views/logoloader.h"

#include "printing/printlog.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace velmo::printing {

namespace {

// A function-local static, made on first use; it lasts the whole run, and clearCache is the only
// thing that empties it.
QHash<QString, QImage> &cache() {
    static QHash<QString, QImage> images;
    return images;
}

QNetworkAccessManager *network() {
    // Made once and never deleted, so it outlives every reply it hands out.
    static QNetworkAccessManager *manager = new QNetworkAccessManager();
    return manager;
}

// Logos are small; a bigger answer is not a logo and is not read.
constexpr qint64 MaxLogoBytes = 4 * 1024 * 1024;

} // namespace

QImage LogoLoader::decodeDataUrl(const QString &address) {
    if (!address.startsWith(QLatin1String("data:image"), Qt::CaseInsensitive))
        return {};
    // The first comma splits the media header from the payload; any later commas belong to the
    // payload.
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString header = address.left(comma);
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    // Only a header ending in ;base64 is read as base64; anything else is read as percent-encoded
    // text.
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                                 ? QByteArray::fromBase64(payload)
                                 : QByteArray::fromPercentEncoding(payload);
    QImage image;
    // The limit applies to the decoded bytes, so a payload over 4 MiB is refused before any image
    // decoding.
    if (bytes.size() > MaxLogoBytes || !image.loadFromData(bytes))
        return {};
    return image;
}

void LogoLoader::load(const QString &address, QObject *context, std::function<void(const QImage &)> done) {
    if (address.isEmpty()) {
        done({});
        return;
    }
    if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const QImage image = decodeDataUrl(address);
        if (image.isNull())
            qCInfo(lcPrint) << "The logo is not a readable image; printing without it";
        done(image);
        return;
    }
    // The cache is checked only after data URLs have returned, so those are never stored; only
    // fetched web images are cached.
    const auto cached = cache().constFind(address);
    if (cached != cache().cend()) {
        done(*cached);
        return;
    }
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        qCInfo(lcPrint) << "The logo address is not a web address; printing without it";
        done({});
        return;
    }
    QNetworkRequest request(url);
    // The 8 second transfer timeout ends a stalled download; finished still fires, and the invoice
    // prints without the logo.
    request.setTransferTimeout(8000);
    QNetworkReply *reply = network()->get(request);
    // Aborting once more than MaxLogoBytes have arrived makes finished fire with an error, so a
    // large answer is never read.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxLogoBytes)
            reply->abort();
    });
    QPointer<QObject> guard(context);
    // Both lambdas use the reply as their context. deleteLater takes effect only after this
    // handler returns, so the reply can still be read below.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, address, guard, done = std::move(done)] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        if (image.isNull())
            qCInfo(lcPrint) << "The logo could not be loaded (" << reply->errorString()
                            << "); printing without it";
        if (!image.isNull()) // a failed fetch is tried again at the next print
            cache().insert(address, image);
        // The cache is filled even when the context is gone, so a later print can still use the
        // image.
        if (guard)
            done(image);
    });
}

void LogoLoader::clearCache() {
    cache().clear();
}

} // namespace velmo::printing
