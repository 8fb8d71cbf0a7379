#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

namespace velmo::widgets {

// A list report drawn on A4 landscape pages, PDF and print alike: the title at 16 pt at 14 mm /
// 15 mm, "Generated on: " and the time at 10 pt at 14 mm / 21 mm, then from 25 mm a grid table at
// 8 pt with a blue heading row (RGB 26, 115, 232, white bold) and light alternate rows (RGB 248,
// 249, 250). The heading row repeats on every page.
struct ReportContent {
    QString title; // already with " Report"
    QString generatedOn;
    QStringList headers;
    QVector<QStringList> rows;
};

namespace report {
// Positions in millimetres, as placed on the page.
constexpr double MarginMm = 14.0;
constexpr double TitleBaselineMm = 15.0;
constexpr double GeneratedBaselineMm = 21.0;
constexpr double TableTopMm = 25.0;
constexpr double ContinuedTopMm = 12.0;
constexpr double TitlePt = 16.0;
constexpr double GeneratedPt = 10.0;
constexpr double TablePt = 8.0;

// Paints on a device whose page is already set up; returns the number of pages.
int paint(QPagedPaintDevice *device, const ReportContent &content);
// Writes a PDF file (A4 landscape); false when it cannot be written.
bool writePdf(const QString &filePath, const ReportContent &content);
} // namespace report

} // namespace velmo::widgets
