/*
 * Implements a label that shows a status as a coloured pill. setStatus looks up the status's tone
 * in the named table, sets the caption as a kept translation key, and builds a style sheet from
 * the tone's colour. tr::follow re-translates the caption on each language switch.
 */
#include "core/widgets/views/statuschip.h"

#include "core/widgets/statustones.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/retranslate.h"

namespace velmo::widgets {

StatusChip::StatusChip(const QString &table, QWidget *parent)
    : QLabel(parent)
    , m_table(table) {
    setObjectName(QStringLiteral("statusChip"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Starts with an empty status: no text, but styled with whatever tone the table gives an empty
    // status.
    setStatus(QString());
    tr::follow(this);
}

void StatusChip::setStatus(const QString &status, const QString &captionKey) {
    m_status = status;
    m_tone = statustones::tone(m_table, status);
    const QColor c = statusColour(m_tone);
    // With no caption key, the status itself is used as the translation key.
    const QString caption = captionKey.isEmpty() ? status : captionKey;
    if (caption.isEmpty())
        tr::plain(this, QString());
    else
        tr::text(this, caption);
    // The text is the tone's colour darkened (factor 130, so brightness divided by 1.3). The
    // background is the same colour at alpha 36 out of 255.
    setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; "
                       "font-weight: 600; }")
            .arg(c.darker(130).name(), QColor(c.red(), c.green(), c.blue(), 36).name(QColor::HexArgb)));
}

} // namespace velmo::widgets
