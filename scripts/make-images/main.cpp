// Draws the product's pictures into assets/images: the logo, the small logo, the default profile
// picture and the sidebar/button pictures the menu names, from the embedded icon font.
// Build: cmake -S scripts/make-images -B /tmp/make-images -G Ninja && ninja -C /tmp/make-images
// Run:   QT_QPA_PLATFORM=offscreen /tmp/make-images/make-images assets/images

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// The shared palette: teal and soft recur in every picture, deep and amber in the mark and
// wordmark.
static const QColor teal(0x0f, 0x76, 0x6e), deep(0x0b, 0x3b, 0x38), amber(0xf5, 0x9e, 0x0b),
    soft(0xcc, 0xfb, 0xf1);

// Draws the square mark into r, scaled only by r's width, so r should be square; the tile's
// gradient runs from lightened teal at the top left to deep at the bottom right.
static void mark(QPainter &p, const QRectF &r) {
    QPainterPath box;
    // The corner radius is 24% of the width, e.g. 28.8 px for the 120 px mark in the logo.
    box.addRoundedRect(r, r.width() * 0.24, r.width() * 0.24);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, teal.lighter(115));
    g.setColorAt(1, deep);
    p.fillPath(box, g);
    // A white cross, the pharmacy sign, with an amber capsule across its lower right.
    const qreal u = r.width() / 10;
    // u is a tenth of the width, so the mark sits on a 10 by 10 grid: the upright bar spans
    // columns 4 to 6 and rows 2 to 8, the crossbar columns 2 to 8 and rows 4 to 6.
    QPainterPath cross;
    cross.addRoundedRect(QRectF(r.left() + 4 * u, r.top() + 2 * u, 2 * u, 6 * u), u * 0.4, u * 0.4);
    cross.addRoundedRect(QRectF(r.left() + 2 * u, r.top() + 4 * u, 6 * u, 2 * u), u * 0.4, u * 0.4);
    // simplified() merges the overlapping bars into one outline; under the path's default odd-even
    // fill the shared centre square would otherwise be left empty.
    p.fillPath(cross.simplified(), Qt::white);
    // save and restore keep the translate, rotate and pen below to the capsule, so the caller's
    // painter comes back unchanged.
    p.save();
    // The capsule is centred on grid point (7, 7.2); a rotation of -40 degrees raises its right
    // end.
    p.translate(r.left() + 7 * u, r.top() + 7.2 * u);
    p.rotate(-40);
    QPainterPath capsule;
    // A 3.8u by 1.5u rectangle centred on the origin; a radius of 0.75u, half its height, makes
    // both ends round.
    capsule.addRoundedRect(QRectF(-1.9 * u, -0.75 * u, 3.8 * u, 1.5 * u), 0.75 * u, 0.75 * u);
    p.fillPath(capsule, amber);
    p.setPen(QPen(deep, u * 0.18));
    p.drawLine(QPointF(0, -0.75 * u), QPointF(0, 0.75 * u));
    p.restore();
}

// Every file name below is relative to the folder given as the first argument.
int main(int argc, char **argv) {
    // The application object must exist before fonts are loaded or text is painted.
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    // argv[1]: assets/images; the icon font is read from the assets folder beside it.
    QFontDatabase::addApplicationFont(out + QStringLiteral("/../fonts/MaterialIcons-Regular.ttf"));

    // The wide logo: 720 by 180, transparent outside a white pill.
    QImage logo(720, 180, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The pill is inset 4 px at the sides and 14 px at top and bottom, with a corner radius of
        // 40.
        pill.addRoundedRect(QRectF(4, 14, 712, 152), 40, 40);
        p.fillPath(pill, Qt::white);
        // A 120 px mark, centred vertically in the 180 px image (30 + 120 + 30).
        mark(p, QRectF(26, 30, 120, 120));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(70);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(deep);
        // The words start at x = 168, 22 px right of the mark's edge at 146.
        p.drawText(QRectF(168, 30, 300, 120), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmo"));
        // Measured with the bold font, trailing space included, so the second word starts one bold
        // space after the first.
        const int w = QFontMetrics(f).horizontalAdvance(QStringLiteral("Velmo "));
        // Only the weight changes, so both words share size and vertical centring in the same 120
        // px band.
        f.setWeight(QFont::Normal);
        p.setFont(f);
        p.setPen(teal);
        p.drawText(QRectF(168 + w, 30, 400, 120), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Billing"));
    }
    logo.save(out + QStringLiteral("/logo.png"));

    // The small logo: the mark alone on a 160 px square with an 8 px transparent margin.
    QImage small(160, 160, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        mark(p, QRectF(8, 8, 144, 144));
    }
    small.save(out + QStringLiteral("/logo1.png"));

    // No alpha channel, as the picture is saved as JPEG; the soft fill becomes its background.
    QImage avatar(256, 256, QImage::Format_RGB32);
    avatar.fill(soft);
    {
        QPainter p(&avatar);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(teal.lighter(110));
        p.setPen(Qt::NoPen);
        // The head: a circle of radius 50 centred at (128, 100).
        p.drawEllipse(QPointF(128, 100), 50, 50);
        QPainterPath body;
        // The shoulders: an ellipse centred at y = 262, below the 256 px edge, so only the part
        // from y = 172 down shows.
        body.addEllipse(QPointF(128, 262), 100, 90);
        p.fillPath(body, teal);
    }
    // Saved as JPEG at quality 90.
    avatar.save(out + QStringLiteral("/default-profile.jpg"), "JPG", 90);
    // One tile per entry: a path under the output folder and the icon font code point drawn on it.
    struct Pic {
        const char *path;
        uint code;
    };
    const Pic pics[] = {
        {"speedometer.png", 0xe9e4},          {"sidebar/sales.png", 0xf17e},
        {"sidebar/purchase.png", 0xe854},     {"sidebar/inventory.png", 0xe1a1},
        {"sidebar/sup-new.png", 0xe558},      {"sidebar/customer.png", 0xf233},
        {"sidebar/tax.png", 0xe90e},          {"sidebar/doctor-new.png", 0xf109},
        {"sidebar/customer-new.png", 0xe7fe}, {"sidebar/report.png", 0xe873},
        {"sidebar/tax-report.png", 0xe85c},   {"sidebar/finance.png", 0xe84f},
        {"sidebar/hr.png", 0xea67},           {"sidebar/settings.png", 0xe8b8},
        {"sidebar/Billing.png", 0xef6e},      {"sidebar/sales-inv.png", 0xf1b6},
        {"sidebar/return.png", 0xe860},       {"sidebar/pur-order.png", 0xe8cc},
        {"sidebar/create-new.png", 0xea20},   {"sidebar/stock-list.png", 0xe0ee},
        {"sidebar/invoice.png", 0xe8b0},      {"icons/payment.png", 0xef63},
        {"sidebar/loyel.png", 0xe89a},        {"sidebar/staff.png", 0xea3d},
        {"sidebar/expense.png", 0xe850},      {"sidebar/cash.png", 0xeaf7},
        {"sidebar/roles.png", 0xef3d},
    };
    // A pixel size of 60 keeps the glyph inside the 88 px box.
    QFont iconFont(QStringLiteral("Material Icons"));
    iconFont.setPixelSize(60);
    for (const Pic &pic : pics) {
        // Each tile is a fresh transparent 96 px image with a soft box inset 4 px and a corner
        // radius of 22.
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(4, 4, 88, 88), 22, 22);
        p.fillPath(box, soft);
        p.setFont(iconFont);
        p.setPen(teal);
        // fromUcs4 takes a char32_t pointer, so the code point is copied into one to build a
        // one-character string.
        const char32_t code = pic.code;
        p.drawText(QRectF(4, 4, 88, 88), Qt::AlignCenter, QString::fromUcs4(&code, 1));
        // The painter is ended before saving so that everything drawn is in the image.
        p.end();
        const QString file = out + QStringLiteral("/") + QString::fromLatin1(pic.path);
        // Creates sidebar or icons under the output folder when missing, so that save has a folder
        // to write into.
        QDir().mkpath(QFileInfo(file).path());
        image.save(file);
    }
    return 0;
}
