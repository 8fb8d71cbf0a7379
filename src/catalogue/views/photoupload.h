#pragma once

#include "catalogue/photouploadmodel.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace velmo::catalogue {

// app-photo-upload: a drop zone (click or Enter opens the file picker; files may be dropped on it),
// previews with a remove button, the refusal message and "<current> / <limit> uploaded".
class PhotoUpload : public QFrame {
    Q_OBJECT
public:
    explicit PhotoUpload(QWidget *parent = nullptr);

    PhotoUploadModel &model() { return m_model; }
    void setLimit(int limit);
    void setImages(const QStringList &storedUrls);
    void setAccept(const QString &accept);
    void setMaxFileSize(qint64 bytes) { m_model.setMaxFileSize(bytes); }
    // Adds files as if picked (drops and tests).
    void addFiles(const QStringList &paths);
    QString message() const;

Q_SIGNALS:
    void imagesChange(const QVector<velmo::catalogue::PhotoUploadModel::Item> &items);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void openPicker();
    void rebuild();

    PhotoUploadModel m_model;
    QLabel *m_zone;
    QLabel *m_counter;
    QLabel *m_message;
    QHBoxLayout *m_previews;
};

} // namespace velmo::catalogue
