#pragma once

#include <QStringList>

class QWidget;

namespace velmo::core {

class AuthService;

// The element rule for widgets: `widget` is shown only while the user may see it (privileged, or
// holding any of `keys`; with no keys only owner, admin, super admin and root admin). It follows
// the signed-in user as it changes.
void bindPermission(QWidget *widget, const QStringList &keys, AuthService *auth = nullptr);

} // namespace velmo::core
