#pragma once

#include "core/widgets/views/genericcrudform.h"

#include <QFrame>
#include <QJsonObject>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velmo::widgets {
class FormModel;
}

namespace velmo::core {
class AuthService;
}

namespace velmo::catalogue {

class ProductDuplicateCheck;
class ProductService;

// "Existing Products": what the duplicate check found for the typed name and manufacturer.
class ProductDuplicatePanel : public QFrame {
    Q_OBJECT
public:
    ProductDuplicatePanel(ProductDuplicateCheck *check, bool inlineDialog, QWidget *parent = nullptr);

private:
    void refresh();

    ProductDuplicateCheck *m_check;
    bool m_inline;
    QLabel *m_title;
    QLabel *m_text;
    QVBoxLayout *m_rows;
};

// The static guide beside the form: how a pack's printed facts map onto the fields.
class ProductGuidePanel : public QFrame {
    Q_OBJECT
public:
    explicit ProductGuidePanel(QWidget *parent = nullptr);
};

// Keeps a product form's custom-unit fields and duplicate check in step with what is typed.
// Shared by the product page and the inline "Add Product" dialog.
void wireProductForm(widgets::FormModel *model, ProductDuplicateCheck *check);

// app-add-new-product: the product form for create (no id), edit and correction (an id), on the
// shared create/edit page (Save, Cancel, "Saving...", leave protection).
class ProductFormView : public widgets::GenericCrudForm {
    Q_OBJECT
public:
    ProductFormView(const QString &productId, ProductService *service, QWidget *parent = nullptr);

    ProductDuplicateCheck *duplicateCheck() const { return m_check; }

private:
    void load();

    QString m_id;
    ProductService *m_service;
    ProductDuplicateCheck *m_check;
};

} // namespace velmo::catalogue
