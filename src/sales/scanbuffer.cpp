/*
 * Runs the keystroke buffer. A key after too long a gap restarts the text, and Enter hands back
 * the trimmed text only when it is all digits of an allowed length.
 */
#include "sales/scanbuffer.h"

namespace velmo::sales {

void ScanBuffer::feed(QChar c, qint64 ms) {
    if (!continues(ms))
        m_text.clear();
    m_text.append(c);
    m_lastMs = ms;
}

std::optional<QString> ScanBuffer::enter() {
    const QString code = m_text.trimmed();
    m_text.clear();
    if (isScanCode(code))
        return code;
    return std::nullopt;
}

bool ScanBuffer::isScanCode(const QString &text) {
    if (text.size() < MinDigits || text.size() > MaxDigits)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace velmo::sales
