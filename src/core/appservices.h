#pragma once

#include "core/environment.h"

namespace velmo::core {

class ApiClient;
class AuthService;
class LanguageService;
class LocalStorageService;
class NotificationCenter;
class SessionContextService;
class Clock;

// The application-wide services, built once by the host before the first view. Views reach the
// server only through services built on `api`.
struct AppServices {
    Environment environment;
    ApiClient *api = nullptr;
    AuthService *auth = nullptr;
    LocalStorageService *storage = nullptr;
    LanguageService *language = nullptr;
    NotificationCenter *notifications = nullptr;
    SessionContextService *context = nullptr;
    const Clock *clock = nullptr;

    static AppServices &get();
};

inline AppServices &services() {
    return AppServices::get();
}

} // namespace velmo::core
