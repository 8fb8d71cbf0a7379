#pragma once

#include <QString>

namespace velmo::core {

// Texts from the server have no length limit; a product name of a megabyte laid out in a table
// cell or a tooltip stalls the window and draws as noise. Cells show the start of a long text (the
// view elides it to the width) and the tooltip carries it whole up to a page of reading.
inline constexpr qsizetype CellTextLimit = 256;
inline constexpr qsizetype TipTextLimit = 4096;

// `text` cut to at most `limit` characters, ending in "…" when cut; a surrogate pair is never split.
inline QString cutText(const QString &text, qsizetype limit) {
    if (text.size() <= limit || limit < 2)
        return text;
    qsizetype keep = limit - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace velmo::core
