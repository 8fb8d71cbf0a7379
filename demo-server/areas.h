#pragma once

#include "database.h"

namespace velmo::demo {

class Backend;
class Seeder;

// One area of the server (sign-in, catalogue, stock, ...): its tables, its routes and its part of the
// demo pharmacy. Each lives in its own folder under areas/ and is listed once in areas.cpp; the server
// walks that list to type its tables, register its routes and seed. The tables themselves are created
// by the numbered steps in migrations.cpp.
struct Area {
    QString name;
    QList<TableSpec> tables;
    void (*registerRoutes)(Backend &) = nullptr;
    // Writes the area's part of the demo pharmacy; steps run in the order of the list, so a later area
    // may use the rows of an earlier one.
    bool (*seed)(Seeder &) = nullptr;
};

// Every area, in the order they are seeded and routed.
const QList<Area> &areas();

// The entries of the areas, each defined in its folder.
Area contextArea();
Area authArea();
Area catalogueArea();
Area stockArea();
Area peopleArea();
Area posArea();
Area salesDocsArea();
Area reportsArea();
Area customersArea();
Area purchasesArea();
Area complianceArea();

} // namespace velmo::demo
