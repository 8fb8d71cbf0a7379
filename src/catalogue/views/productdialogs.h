#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;

namespace velmo::core {
class AuthService;
}

namespace velmo::widgets {
class DynamicForm;
}

namespace velmo::catalogue {

class CategoryService;
class ProductDuplicateCheck;
class ProductService;

// app-add-product-inline-dialog: the product form in a dialog, opened from a search with the typed
// name. Ctrl+S saves, Escape closes (neither while a save runs); it closes with the created
// product (createdProduct()) or with nothing.
class AddProductInlineDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int FocusDelayMs = 400;

    AddProductInlineDialog(const QString &productName, ProductService *service, QWidget *parent = nullptr);

    widgets::DynamicForm *form() const { return m_form; }
    ProductDuplicateCheck *duplicateCheck() const { return m_check; }
    QLabel *message() const { return m_message; }
    QJsonObject createdProduct() const { return m_created; }
    bool isSaving() const { return m_saving; }

    void save();
    void reject() override;

Q_SIGNALS:
    void created(const QJsonObject &product);

private:
    void showMessage(const QString &title, const QString &text);

    ProductService *m_service;
    ProductDuplicateCheck *m_check;
    widgets::DynamicForm *m_form;
    QLabel *m_message;
    QPushButton *m_saveButton;
    QJsonObject m_created;
    bool m_saving = false;
};

// A text box with a drop-down of categories filtered by name, and a clear button.
class CategoryPickerBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int CloseDelayMs = 150;

    CategoryPickerBox(const QString &placeholder, QWidget *parent = nullptr);
    void setRecords(const QJsonArray &records);
    void setCurrent(const QJsonObject &record);
    QJsonObject current() const { return m_current; }
    QLineEdit *input() const { return m_input; }
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void picked(const QJsonObject &record);
    void cleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();

    QLineEdit *m_input;
    QPushButton *m_clear;
    QListWidget *m_list;
    QTimer *m_closeTimer;
    QJsonArray m_records;
    QJsonArray m_shown;
    QJsonObject m_current;
};

// app-product-correction-modal: corrects the pack and category data of a product picked during
// purchase entry, and hands back the corrected product (corrected) or nothing (closed).
class ProductCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    ProductCorrectionDialog(const QJsonObject &product, ProductService *products, CategoryService *categories,
                            QWidget *parent = nullptr);

    QJsonObject product() const { return m_product; }
    QSpinBox *packSize() const { return m_packSize; }
    CategoryPickerBox *mainPicker() const { return m_main; }
    CategoryPickerBox *subPicker() const { return m_sub; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *message() const { return m_message; }

    void save();

Q_SIGNALS:
    void corrected(const QJsonObject &product);
    void closed();

private:
    void fill();
    void loadCategories();
    void syncSave();
    QJsonObject values() const;

    ProductService *m_products;
    CategoryService *m_categories;
    QJsonObject m_product;
    QSpinBox *m_packSize;
    QComboBox *m_packType;
    QComboBox *m_baseUnit;
    QLineEdit *m_packLabel;
    QLineEdit *m_name;
    QLineEdit *m_description;
    CategoryPickerBox *m_main;
    CategoryPickerBox *m_sub;
    QLabel *m_message;
    QPushButton *m_save;
    bool m_saving = false;
};

} // namespace velmo::catalogue
