#pragma once

#include "printing/views/pageddrawing.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmo::printing {

class Canvas;

// The prescription (schedule) register as printed for the drug inspector: monospace bold on
// 10 × 12 inch paper with 0.5 × 0.8 inch margins, the shop's header and the table head on every
// page, one row per scheduled-drug sale.
class ScheduleRegisterLayout final : public PagedDrawing {
public:
    // `data`: `entries`, `branch`, `filters` (range, from, to, schedule), `generatedAt`.
    explicit ScheduleRegisterLayout(const QJsonObject &data);

    int pageCount() const override { return int(m_pageStarts.size()); }
    QSizeF pageSize() const override;
    void drawPage(QPainter *painter, int index) const override;
    QString documentTitle() const override { return title(); }

    // "Prescription Register", or "Prescription Register Schedule H1" for one schedule.
    QString title() const;
    // "for the period 01/12/26 to 15/12/26" (a custom range) or "for the period THIS_MONTH".
    QString periodText() const;
    // A wire date ("2026-12-15", "2026-12-15 10:42:00") as dd/MM/yy; other text as it is.
    static QString shortDate(const QString &date);

    int rowsPerPage() const { return m_rowsPerPage; }

private:
    double paintHeader(const Canvas &canvas, int index) const;

    QJsonObject m_branch;
    QJsonObject m_filters;
    QJsonArray m_entries;
    QList<int> m_pageStarts;
    int m_rowsPerPage = 1;
};

} // namespace velmo::printing
