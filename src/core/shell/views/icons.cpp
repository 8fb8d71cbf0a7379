/*
 * Draws named icons from an embedded icon font. A table built once maps icon names to font code
 * points. iconGlyph looks a name up in that table, and icon() wraps the glyph, or the bare name
 * when the lookup fails, in a FontIconEngine. That engine paints the character in the family
 * returned by iconFontFamily at the size of whatever rect it is given. The table and the family
 * are each computed on first use and kept in function-local statics.
 */
#include "core/shell/views/icons.h"

#include "core/views/theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>

namespace velmo::core {

namespace {

const QString kFontFile = QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf");
const QString kCodepoints = QStringLiteral(":/assets/fonts/MaterialIcons-Regular.codepoints");

// The file is read at most once per process. If it cannot be opened, the table stays empty for
// good and every lookup takes the fallback in icon().
const QHash<QString, char32_t> &codepoints() {
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> map;
        QFile file(kCodepoints);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return map;
        QTextStream in(&file);
        QString name, hex;
        while (!in.atEnd()) {
            in >> name >> hex;
            bool ok = false;
            const uint code = hex.toUInt(&ok, 16);
            // A pair whose second token is not hexadecimal (such as "zz") or whose name is empty,
            // as happens when trailing whitespace is read at the end, is skipped.
            if (ok && !name.isEmpty())
                map.insert(name, char32_t(code));
        }
        return map;
    }();
    return table;
}

class FontIconEngine : public QIconEngine {
public:
    FontIconEngine(QString glyph, QColor color)
        : m_glyph(std::move(glyph))
        , m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        // A default-constructed (invalid) colour means the theme text colour. The disabled mode
        // overrides any colour.
        QColor color = m_color.isValid() ? m_color : theme::Text;
        if (mode == QIcon::Disabled)
            color = theme::TextMuted.lighter(130);
        QFont font(iconFontFamily());
        // The glyph fills the shorter side, so a 24x16 rect draws at 16 px. An empty rect still
        // gets a legal size of 1.
        font.setPixelSize(qMax(1, qMin(rect.width(), rect.height())));
        // This stops Qt from drawing a glyph from some other font when this font lacks the
        // character.
        font.setStyleStrategy(QFont::NoFontMerging);
        // Saving and restoring keeps the font and pen changes from leaking into the caller's
        // painter.
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(rect, Qt::AlignCenter, m_glyph);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The copy carries the same glyph and colour, so copied QIcons draw identically.
    QIconEngine *clone() const override { return new FontIconEngine(m_glyph, m_color); }

private:
    QString m_glyph;
    QColor m_color;
};

} // namespace

QString iconFontFamily() {
    static const QString family = [] {
        // The host loads the embedded fonts at start; load it here too for tools and tests that
        // run without the host.
        const QStringList loaded = QFontDatabase::families();
        // The font is registered only when no loaded family has this name and the resource exists.
        // The name is returned either way.
        if (!loaded.contains(QStringLiteral("Material Icons")) && QFile::exists(kFontFile))
            QFontDatabase::addApplicationFont(kFontFile);
        return QStringLiteral("Material Icons");
    }();
    return family;
}

QString iconGlyph(const QString &name) {
    const auto it = codepoints().constFind(name);
    if (it == codepoints().cend())
        return {};
    const char32_t code = it.value();
    // A code point above 0xFFFF becomes two UTF-16 units in the QString.
    return QString::fromUcs4(&code, 1);
}

QIcon icon(const QString &name, const QColor &color) {
    // Without the code point table the font's own ligatures turn the name into the picture.
    QString glyph = iconGlyph(name);
    if (glyph.isEmpty())
        glyph = name;
    return QIcon(new FontIconEngine(glyph, color));
}

} // namespace velmo::core
