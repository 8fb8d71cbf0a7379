#pragma once

#include "core/api/apiclient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmo::catalogue {

class ProductService;

// app-product-search-zone: a text box with a drop-down of matching products, driven from the
// keyboard. Typing pauses 300 ms before asking the server for up to 50 products; Down and Up move
// the highlight, Enter picks (or, with nothing to pick, says so through enterPressed), Escape
// closes, F2 asks to create a product from the typed text.
class ProductSearchZone : public QWidget {
    Q_OBJECT
public:
    static constexpr int DebounceMs = 300;
    static constexpr int MaxRows = 50;
    static constexpr int NoProductsMinLength = 2;
    static inline const QString AddNewAction = QStringLiteral("ADD_NEW");

    explicit ProductSearchZone(ProductService *service, QWidget *parent = nullptr);
    ~ProductSearchZone() override;

    QLineEdit *input() const { return m_input; }
    QListWidget *list() const { return m_list; }
    QWidget *popup() const { return m_popup.data(); }
    QTimer *debounceTimer() { return &m_debounce; }
    bool isListOpen() const;
    int highlighted() const;
    const QJsonArray &rows() const { return m_rows; }
    bool isSearching() const { return m_request; }
    // Runs the pending search now instead of waiting (tests).
    void flush();
    void clear();

Q_SIGNALS:
    // A product record, or {action: "ADD_NEW", searchTerm} when the user asks to create one.
    void productSelected(const QJsonObject &product);
    // Enter with no list open (or nothing to pick): the host moves focus on.
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void render();
    void openList();
    void closeList();
    void placePopup();
    void highlight(int row);
    void pick(int row);
    void requestAddNew();

    ProductService *m_service;
    QLineEdit *m_input;
    // Owned by the window; gone first when the window goes first.
    QPointer<QWidget> m_popup;
    QLabel *m_count;
    QPushButton *m_addButton;
    QLabel *m_spinner;
    QListWidget *m_list;
    QWidget *m_empty;
    QLabel *m_emptyText;
    QTimer m_debounce;
    QString m_lastTerm;
    QJsonArray m_rows;
    QPointer<core::ApiRequest> m_request;
};

} // namespace velmo::catalogue
