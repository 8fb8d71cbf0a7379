#pragma once

#include "database.h"

#include <QDateTime>

namespace velmo::demo {

// A demo sign-in. The passwords exist only for the demo pharmacy and are stored hashed like any other;
// this table is the one place they are written down in the code.
struct DemoAccount {
    QString username;
    QString password;
    QString name;
    QString role;     // role_slug
    QString phone;    // +91 and ten digits
    QString employee; // designation of the linked employee; empty: no employee (the root administrator)
};
const QList<DemoAccount> &demoAccounts();

class Backend;

struct SeedOptions {
    int products = 3000;
    QDateTime now;
    // The server whose routes the counter's bills and returns are made through; none: no bills.
    Backend *server = nullptr;
};

// The writer of the demo pharmacy (seeder.h); each area's seed step writes its part through it.
class Seeder;

// Fills an empty database with the demo pharmacy. The same options always give the same rows (a fixed
// seed, no clock-dependent choice beyond dates relative to `now`).
bool seedDemoData(Database &db, const SeedOptions &options, QString *error);

// The demo pharmacy is kept between runs. So that it stays believable on any later day, the seeded
// batches' expiry and manufacture dates move on by the whole months passed since the data was made
// (or last moved); stock entered by a user keeps the dates it was given. Runs on every start.
bool keepDemoDatesCurrent(Database &db, const QDate &today, QString *error);

// Check characters, exposed for the tests.
QChar gstinCheckCharacter(const QString &first14);
int ean13CheckDigit(const QString &first12);

} // namespace velmo::demo
