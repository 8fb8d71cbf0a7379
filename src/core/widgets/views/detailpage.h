#pragma once

#include "core/api/apiresult.h"
#include "core/views/theme.h"
#include "core/widgets/views/pageheader.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo::core {
class ApiRequest;
}

namespace velmo::widgets {

class ScrollPage;

// The page of one record: a header with a back action, the title and the record's actions; one
// alert line; and the record's own content, which shows once the record is loaded. While it loads
// the page says so; a failed load shows the failure's text and a Retry button instead of the
// content. Keys: Esc or Alt+B go back, Alt+Z loads again.
class DetailPage : public QWidget {
    Q_OBJECT
public:
    enum class State { Idle, Loading, Failed, Ready };
    // Where the back action sits: a link above the header, or the last button of the header.
    enum class BackPlacement { LinkAbove, HeaderButton };
    // Starts the load of the record; the page owns what it returns.
    using Loader = std::function<core::ApiRequest *(QObject *owner)>;

    struct Options {
        QString backCaption = QStringLiteral("Back"); // a translation key
        QString backName = QStringLiteral("detailBack");
        BackPlacement back = BackPlacement::HeaderButton;
        QString failureTitle; // a translation key over a failed load's text ("Failed to load …")
        PageHeader::Options header;
        int margin = core::theme::SpaceXl;  // round the page; -1: the style's
        int spacing = core::theme::SpaceLg; // between its parts
    };

    explicit DetailPage(QWidget *parent = nullptr);
    DetailPage(const Options &options, QWidget *parent);

    PageHeader *header() const { return m_header; }
    // The record's parts go here; they show once a load has succeeded.
    QVBoxLayout *content() const { return m_content; }
    QWidget *contentWidget() const { return m_contentWidget; }
    ScrollPage *scrollPage() const { return m_scroll; }

    void setLoader(Loader loader);
    // Loads the record again (Alt+Z, Retry); an earlier load still running is dropped.
    void reload();
    State state() const { return m_state; }
    // Shows the failed state with `text` (an answer that arrived but cannot be shown).
    void showFailure(const QString &text);

    // The alert line under the header: status "error", "warning", "info" or "success"; the text
    // as it is shown. An empty text hides the line.
    void setAlert(const QString &status, const QString &text);
    void clearAlert() { setAlert({}, {}); }
    QLabel *alertLine() const { return m_alert; }

Q_SIGNALS:
    void backRequested();
    // The record arrived: the page fills its content from `result`.
    void loaded(const velmo::core::ApiResult &result);
    void loadFailed(const velmo::core::ApiResult &result);

private:
    static QString failureText(const core::ApiResult &result);
    void setState(State state);

    PageHeader *m_header;
    ScrollPage *m_scroll;
    QLabel *m_alert;
    QLabel *m_loading;
    QWidget *m_failure;
    QLabel *m_failureTitle;
    QLabel *m_failureText;
    QPushButton *m_retry;
    QWidget *m_contentWidget;
    QVBoxLayout *m_content;
    Loader m_loader;
    QPointer<core::ApiRequest> m_request;
    State m_state = State::Idle;
    std::optional<core::ApiResult> m_failedResult; // the failed load's answer, worded again on a switch
};

} // namespace velmo::widgets
