#pragma once

#include <QString>

#include <optional>

namespace velmo::sales {

// Tells a barcode scanner from a person at the keyboard. A scanner types the whole code within a
// few milliseconds per key and ends it with Enter; a person is far slower. A letter or digit
// within 50 ms of the previous one continues the buffer, a slower one starts a new buffer; on
// Enter, 8 to 15 digits are a scanned code and anything else is discarded.
class ScanBuffer {
public:
    static constexpr qint64 MaxGapMs = 50;
    static constexpr int MinDigits = 8;
    static constexpr int MaxDigits = 15;

    // A letter or digit typed at `ms` (a monotonic keystroke clock).
    void feed(QChar c, qint64 ms);
    // Enter: the scanned code when the buffer holds one. The buffer is cleared either way.
    std::optional<QString> enter();
    void clear() { m_text.clear(); }

    QString text() const { return m_text; }
    // True when the next key at `ms` would continue the current buffer.
    bool continues(qint64 ms) const {
        return !m_text.isEmpty() && ms - m_lastMs <= MaxGapMs && ms >= m_lastMs;
    }

    static bool isScanCode(const QString &text);

private:
    QString m_text;
    qint64 m_lastMs = 0;
};

} // namespace velmo::sales
