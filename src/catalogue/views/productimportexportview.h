#pragma once

#include "catalogue/productimport.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velmo::core {
class AuthService;
struct ApiResult;
} // namespace velmo::core

namespace velmo::catalogue {

class ProductService;

// /dashboard/products/import-export: the catalogue out as a report file, and products in from a
// CSV file — read and checked line by line on screen before anything is sent, then stored in one
// bulk call whose refusals are shown against their lines.
class ProductImportExportView : public QWidget {
    Q_OBJECT
public:
    ProductImportExportView(ProductService *service, core::AuthService *auth, QWidget *parent = nullptr);

    const ProductImportPlan &plan() const { return m_plan; }
    QTableWidget *preview() const { return m_preview; }
    QLabel *summary() const { return m_summary; }
    QPushButton *importButton() const { return m_import; }

public Q_SLOTS:
    void chooseFile();
    void loadFile(const QString &path);
    void runImport();
    void clear();
    void saveTemplate();
    void openReport();

Q_SIGNALS:
    void navigateRequested(const QString &path);
    // The file was read and checked (the preview is filled).
    void planReady();
    // The bulk store answered; `created` products were stored.
    void imported(int created);

private:
    QWidget *card(const QString &title, const QString &text, QWidget *content);
    void showPlan();
    void showStatus(const QString &text, const char *role);
    void onStored(const core::ApiResult &result);

    ProductService *m_service;
    core::AuthService *m_auth;
    ProductImportPlan m_plan;
    QString m_fileName;
    QLabel *m_file = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_preview = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_clear = nullptr;
    bool m_busy = false;
};

} // namespace velmo::catalogue
