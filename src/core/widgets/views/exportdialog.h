#pragma once

#include "core/widgets/exportcolumns.h"
#include "core/widgets/views/reportpainter.h"

#include <QDialog>
#include <QJsonObject>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velmo::widgets {

// The export dialog of a list: choose the columns (all checked at first, a master box for all),
// then download as PDF (default) or CSV, or print.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(const QString &title, const QVector<ColumnDef> &columns, const QVector<QJsonObject> &rows,
                 QWidget *parent = nullptr);

    ExportSelection &selection() { return m_selection; }
    QCheckBox *masterBox() const { return m_master; }
    QCheckBox *columnBox(int index) const { return m_boxes.value(index); }
    QString warningText() const;
    // The print dialog opens this long after the page is laid out (0 in tests).
    void setPrintDelayMs(int ms) { m_printDelayMs = ms; }

public Q_SLOTS:
    void run();

Q_SIGNALS:
    void exported(const QString &filePath);
    void printed();

private:
    void syncMaster();
    void showWarning(const QString &text);
    ReportContent content() const;

    QString m_title;
    QVector<QJsonObject> m_rows;
    ExportSelection m_selection;
    QCheckBox *m_master;
    QVector<QCheckBox *> m_boxes;
    QRadioButton *m_download;
    QRadioButton *m_print;
    QRadioButton *m_pdf;
    QRadioButton *m_csv;
    QLabel *m_warning;
    QPushButton *m_go;
    int m_printDelayMs = 500;
};

} // namespace velmo::widgets
