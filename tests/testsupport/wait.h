#pragma once

// The one wait of the tests: events run until a condition holds or the time is up. Tests never
// sleep for a fixed time; they wait for what they expect and say what never came.

#include "core/api/apiclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTest>

#include <functional>
#include <optional>

namespace velmo::test {

// Lets events run until `done` holds or `timeoutMs` pass; the answer is whether it held.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// The answer of a server call, waited for the same way; an empty result when none came in time.
inline core::ApiResult resultOf(core::ApiRequest *request, int timeoutMs = 30000) {
    std::optional<core::ApiResult> answer;
    QObject guard; // the connection ends with this wait, whatever the request does later
    QObject::connect(request, &core::ApiRequest::finished, &guard,
                     [&answer](const core::ApiResult &result) { answer = result; });
    if (!waitFor([&answer] { return answer.has_value(); }, timeoutMs))
        return {};
    return *answer;
}

} // namespace velmo::test
