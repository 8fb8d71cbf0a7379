#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace velmo::printing {

// Turns a brand logo address into an image for the layouts. A data: URL is decoded at once; an
// http(s) address is fetched once per run and kept. Anything that fails — no address, a download
// error, bytes that are no image — gives a null image, and the invoice prints without a logo.
class LogoLoader {
public:
    // Calls `done` with the image (possibly null) — at once when it is known, else later, and only
    // while `context` lives.
    static void load(const QString &address, QObject *context, std::function<void(const QImage &)> done);
    // Decodes a data:image URL (base64 or plain); null when it is not one or does not decode.
    static QImage decodeDataUrl(const QString &address);
    // Forgets what was fetched (tests).
    static void clearCache();
};

} // namespace velmo::printing
