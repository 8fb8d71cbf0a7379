/*
 * Sets a widget's visibility from elementAllowed for the signed-in user. It uses the application's
 * auth service when none is passed, and applies the rule again on each userChanged.
 */
#include "core/shell/views/permissionbinding.h"

#include "core/appservices.h"
#include "core/session/authservice.h"
#include "core/shell/permissions.h"

#include <QPointer>
#include <QWidget>

namespace velmo::core {

void bindPermission(QWidget *widget, const QStringList &keys, AuthService *auth) {
    if (!auth)
        auth = services().auth;
    if (!widget)
        return;
    if (!auth) {
        widget->setVisible(false);
        return;
    }
    // The guarded pointer makes the lambda do nothing once the widget is gone; the connection's
    // context also ends with the widget.
    QPointer<QWidget> target(widget);
    auto apply = [target, keys, auth] {
        if (target)
            target->setVisible(elementAllowed(*auth, keys));
    };
    apply();
    QObject::connect(auth, &AuthService::userChanged, widget, apply);
}

} // namespace velmo::core
