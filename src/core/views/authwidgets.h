#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmo::core {

// The centred card the sign-in pages share: a soft background with a white card in the middle.
class AuthPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthPage(QWidget *parent = nullptr);
    QVBoxLayout *cardLayout() const { return m_cardLayout; }

private:
    QVBoxLayout *m_cardLayout;
};

// The product mark drawn in code so it scales on every screen.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A labelled field with an error line under it.
struct FieldRow {
    QLabel *label = nullptr;
    QLineEdit *edit = nullptr;
    QLabel *error = nullptr;
    void addTo(QVBoxLayout *layout);
    void setError(const QString &text);
};

FieldRow makeFieldRow(QWidget *parent);

} // namespace velmo::core
