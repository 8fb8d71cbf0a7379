/*
 * Implements the image upload widget as a view over PhotoUploadModel. Each change (limit, stored
 * URLs, added or removed files) goes to the model first. Then rebuild() redraws the drop-zone
 * text, the counter and the preview tiles from the model's items. Files come from the file dialog,
 * opened by a click on the zone or by Enter, Return or Space, or from dropped local files. All of
 * them pass through addFiles, which shows the model's refusal text and emits imagesChange;
 * removing a tile also emits imagesChange.
 */
#include "catalogue/views/photoupload.h"

#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/views/dialogseams.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;

PhotoUpload::PhotoUpload(QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("app-photo-upload"));
    setAcceptDrops(true);
    // Strong focus lets the widget take keyboard focus, so keyPressEvent can open the picker
    // without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(t("Category Image"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(title);
    m_zone = new QLabel(this);
    m_zone->setObjectName(QStringLiteral("dropZone"));
    m_zone->setAlignment(Qt::AlignCenter);
    m_zone->setWordWrap(true);
    m_zone->setMinimumHeight(120);
    m_zone->setCursor(Qt::PointingHandCursor);
    m_zone->setStyleSheet(QStringLiteral("border: 2px dashed #94a3b8; border-radius: 12px; background: "
                                         "#f8fafc; color: #475569; padding: 12px;"));
    layout->addWidget(m_zone);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("uploadCounter"));
    m_counter->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_counter);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("uploadMessage"));
    m_message->setProperty("role", QStringLiteral("error"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    m_previews = new QHBoxLayout;
    m_previews->setSpacing(8);
    layout->addLayout(m_previews);
    layout->addStretch();
    // Run once here so the zone text and counter match the empty model before any call.
    rebuild();
}

void PhotoUpload::setLimit(int limit) {
    m_model.setLimit(limit);
    rebuild();
}

void PhotoUpload::setImages(const QStringList &storedUrls) {
    m_model.setStored(storedUrls);
    rebuild();
}

void PhotoUpload::setAccept(const QString &accept) {
    m_model.setAccept(accept);
}

QString PhotoUpload::message() const {
    // isVisibleTo(this) rather than isVisible(), so the message still reads correctly while the
    // widget itself is not shown.
    return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

void PhotoUpload::addFiles(const QStringList &paths) {
    // A drop of only non-local URLs ends here, with no model call and no signal.
    if (paths.isEmpty())
        return;
    QVector<PhotoUploadModel::PickedFile> files;
    for (const QString &path : paths)
        files.append(PhotoUploadModel::describe(path));
    // The model returns the refusal text, or an empty string when it has nothing to report. An
    // empty result also hides an old message.
    const QString problem = m_model.add(files);
    rebuild();
    m_message->setText(problem);
    m_message->setVisible(!problem.isEmpty());
    // Emitted even when every file was refused, so listeners always get the current items after an
    // add.
    Q_EMIT imagesChange(m_model.items());
}

void PhotoUpload::openPicker() {
    // A full model does not open the dialog at all.
    if (m_model.isFull())
        return;
    // The dialog answers through a callback that may run after this widget is deleted; the
    // QPointer skips it then.
    QPointer<PhotoUpload> self(this);
    widgets::DialogSeams::chooseOpenFile(this, t("Choose Image"),
                                         t("Images") + QStringLiteral(" (*.png *.jpg *.jpeg *.webp)"),
                                         [self](const QString &path) {
                                             // A cancelled dialog gives an empty path, which adds
                                             // nothing.
                                             if (self && !path.isEmpty())
                                                 self->addFiles({path});
                                         });
}

void PhotoUpload::rebuild() {
    m_zone->setText(m_model.isFull() ? t("Upload limit reached")
                                     : QStringLiteral("🖼\n") + t("Click or drop an image here") +
                                           QStringLiteral("\n") + t("PNG, JPEG or WebP up to 5 MB"));
    m_counter->setText(m_model.counterText());
    // With a limit of 0 or less the counter is hidden.
    m_counter->setVisible(m_model.limit() > 0);
    // Deletes the old tiles and the trailing stretch. The stretch has no widget, so deleting its
    // null widget does nothing.
    while (QLayoutItem *item = m_previews->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto &items = m_model.items();
    for (int i = 0; i < items.size(); ++i) {
        auto *tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("preview_%1").arg(i));
        auto *box = new QVBoxLayout(tile);
        box->setContentsMargins(0, 0, 0, 0);
        auto *image = new QLabel(tile);
        image->setFixedSize(96, 96);
        image->setAlignment(Qt::AlignCenter);
        image->setStyleSheet(
            QStringLiteral("border: 1px solid #d8dee6; border-radius: 8px; background: white;"));
        QPixmap pixmap;
        // Only local files are loaded as pixmaps. A stored image shows "Stored image", and a local
        // file that fails to load shows its file name.
        if (!items.at(i).isStored())
            pixmap.load(items.at(i).file.path);
        if (!pixmap.isNull())
            image->setPixmap(pixmap.scaled(92, 92, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            image->setText(items.at(i).isStored() ? t("Stored image") : items.at(i).file.name);
        image->setWordWrap(true);
        box->addWidget(image);
        auto *remove = new QPushButton(t("Remove"), tile);
        remove->setObjectName(QStringLiteral("removeImage"));
        remove->setProperty("role", QStringLiteral("link"));
        // Capturing the index is safe because every remove rebuilds all tiles, so each button's
        // index matches the model again.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            m_model.remove(i);
            m_message->hide();
            rebuild();
            Q_EMIT imagesChange(m_model.items());
        });
        box->addWidget(remove);
        m_previews->addWidget(tile);
    }
    // The stretch keeps the tiles packed to the left.
    m_previews->addStretch();
}

void PhotoUpload::mouseReleaseEvent(QMouseEvent *event) {
    // The zone is a direct child, so its geometry and the event position share this widget's
    // coordinates. A release outside the zone does nothing extra.
    if (m_zone->geometry().contains(event->position().toPoint()))
        openPicker();
    QFrame::mouseReleaseEvent(event);
}

void PhotoUpload::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        openPicker();
        // Handled keys do not reach the base class.
        return;
    }
    QFrame::keyPressEvent(event);
}

void PhotoUpload::dragEnterEvent(QDragEnterEvent *event) {
    // Drags without URLs, or onto a full model, are not accepted, so no drop follows.
    if (event->mimeData()->hasUrls() && !m_model.isFull())
        event->acceptProposedAction();
}

void PhotoUpload::dropEvent(QDropEvent *event) {
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Remote URLs are skipped without a message.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    addFiles(paths);
    event->acceptProposedAction();
}

} // namespace velmo::catalogue
