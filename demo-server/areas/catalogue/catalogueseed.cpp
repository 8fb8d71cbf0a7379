// The catalogue's part of the demo pharmacy: the shared master of tax classes, the tenant's own
// classes, and products drawn from generic names, pack forms and price bands, each with one to three
// batches of stock (a few expired, some close to expiry).
#include "areas.h"
#include "schema.h"
#include "seeder.h"

#include <QJsonArray>

namespace velmo::demo {

namespace {

// Product forms that templates draw from. shapeOf turns each form into its pack type, the pack
// sizes on offer, the base unit and the word added to product names. Insulin and Injection share
// the name word "Injection" but are packed as VIAL and AMPOULE.
enum class Form {
    Tablet,
    Capsule,
    Syrup,
    Suspension,
    Drops,
    Cream,
    Ointment,
    Gel,
    Lotion,
    Injection,
    Insulin,
    Inhaler,
    Sachet,
    Powder,
    Piece,
    Roll,
    Box,
    Toothpaste,
    Shampoo,
    Soap,
    Spray
};

// product() picks one entry of sizes uniformly by index, so a repeated size is drawn more often:
// Tablet's {10, 10, 15} gives 10 two times in three. The first entry is the reference size for
// price scaling. packType and baseUnit decide the pack label, the name suffix, loose sale and the
// allowed units.
struct PackShape {
    QString packType;
    QList<int> sizes;
    QString baseUnit;
    QString word; // shown in the product name
};

// Every enumerator has its own case. The return after the switch is reached only if form holds a
// value outside the enumerators, and it yields a single loose piece with no name word.
PackShape shapeOf(Form form) {
    switch (form) {
    case Form::Tablet:
        return {QStringLiteral("STRIP"), {10, 10, 15}, QStringLiteral("TABLET"), QStringLiteral("Tablet")};
    case Form::Capsule:
        return {QStringLiteral("STRIP"), {10, 15}, QStringLiteral("CAPSULE"), QStringLiteral("Capsule")};
    case Form::Syrup:
        return {QStringLiteral("BOTTLE"), {60, 100, 200}, QStringLiteral("ML"), QStringLiteral("Syrup")};
    case Form::Suspension:
        return {QStringLiteral("BOTTLE"), {30, 60, 100}, QStringLiteral("ML"), QStringLiteral("Suspension")};
    case Form::Drops:
        return {QStringLiteral("BOTTLE"), {10, 15, 30}, QStringLiteral("ML"), QStringLiteral("Drops")};
    case Form::Cream:
        return {QStringLiteral("TUBE"), {15, 20, 30}, QStringLiteral("GM"), QStringLiteral("Cream")};
    case Form::Ointment:
        return {QStringLiteral("TUBE"), {10, 15, 20}, QStringLiteral("GM"), QStringLiteral("Ointment")};
    case Form::Gel:
        return {QStringLiteral("TUBE"), {20, 30, 50}, QStringLiteral("GM"), QStringLiteral("Gel")};
    case Form::Lotion:
        return {QStringLiteral("BOTTLE"), {50, 100}, QStringLiteral("ML"), QStringLiteral("Lotion")};
    case Form::Injection:
        return {QStringLiteral("AMPOULE"), {1}, QStringLiteral("AMPOULE"), QStringLiteral("Injection")};
    case Form::Insulin:
        return {QStringLiteral("VIAL"), {1}, QStringLiteral("VIAL"), QStringLiteral("Injection")};
    case Form::Inhaler:
        return {QStringLiteral("INHALER"), {120, 200}, QStringLiteral("PUFF"), QStringLiteral("Inhaler")};
    case Form::Sachet:
        return {QStringLiteral("SACHET"), {1}, QStringLiteral("PIECE"), QStringLiteral("Sachet")};
    case Form::Powder:
        return {QStringLiteral("JAR"), {200, 500, 1000}, QStringLiteral("GM"), QStringLiteral("Powder")};
    case Form::Piece:
        // An empty word means product() appends no form word to the name, so these articles are
        // named by brand and article only.
        return {QStringLiteral("PIECE"), {1}, QStringLiteral("PIECE"), QString()};
    case Form::Roll:
        return {QStringLiteral("ROLL"), {1}, QStringLiteral("PIECE"), QString()};
    case Form::Box:
        return {QStringLiteral("BOX"), {10, 25, 50}, QStringLiteral("PIECE"), QString()};
    case Form::Toothpaste:
        return {QStringLiteral("TUBE"), {70, 100, 150}, QStringLiteral("GM"), QStringLiteral("Toothpaste")};
    case Form::Shampoo:
        return {QStringLiteral("BOTTLE"), {100, 180, 340}, QStringLiteral("ML"), QStringLiteral("Shampoo")};
    case Form::Soap:
        return {QStringLiteral("PIECE"), {1}, QStringLiteral("PIECE"), QStringLiteral("Soap")};
    case Form::Spray:
        return {QStringLiteral("BOTTLE"), {50, 100}, QStringLiteral("ML"), QStringLiteral("Spray")};
    }
    return {QStringLiteral("PIECE"), {1}, QStringLiteral("PIECE"), QString()};
}

// The checks run in order and the first match wins, so a strip is labelled before the ML/GM test.
// Examples: a Tablet of size 15 gives "15 tablets per strip", a Syrup of 100 gives "100 ml
// bottle", a Box of 25 gives "25 pieces per box", and an Inhaler of 200 gives "200 metered doses".
// Every other shape falls through to "1 ampoule", "1 vial", "1 sachet" or "1 piece", which ignores
// size; those shapes offer only size 1.
QString packLabel(const PackShape &shape, int size) {
    const QString base = shape.baseUnit.toLower();
    if (shape.packType == u"STRIP")
        return QStringLiteral("%1 %2s per strip").arg(size).arg(base);
    if (shape.baseUnit == u"ML" || shape.baseUnit == u"GM")
        return QStringLiteral("%1 %2 %3").arg(size).arg(base, shape.packType.toLower());
    if (shape.packType == u"BOX")
        return QStringLiteral("%1 pieces per box").arg(size);
    if (shape.packType == u"INHALER")
        return QStringLiteral("%1 metered doses").arg(size);
    return QStringLiteral("1 %1").arg(shape.packType.toLower());
}

// main must match a name in kMainCategories exactly. categories() finds the parent id by that
// text, and QHash::value returns 0 for a name it does not hold. gst is the subcategory's own rate,
// and products and batches take their rate and HSN code from here.
struct SubCategory {
    const char *main;
    const char *name;
    const char *hsn;
    double gst;
};

// Main category -> default rate; each subcategory is a tax class with its HSN code and rate.
const QList<QPair<QString, double>> kMainCategories{
    {QStringLiteral("Allopathic Medicines"), 12},   {QStringLiteral("Ayurvedic & Herbal"), 12},
    {QStringLiteral("Surgical & Dressings"), 12},   {QStringLiteral("Personal Care"), 18},
    {QStringLiteral("Health Devices"), 12},         {QStringLiteral("Mother & Baby Care"), 18},
    {QStringLiteral("Women's Hygiene"), 0},         {QStringLiteral("Family Planning"), 0},
    {QStringLiteral("Nutrition & Supplements"), 18}};

// Each name is unique, and it is the key that Template::sub refers to. A subcategory's rate can
// differ from its main's default: Life-saving Drugs and Insulins are 5 under a 12 main, Herbal
// Supplements is 18 under a 12 main, and Diapers is 12 under an 18 main.
const QList<SubCategory> kSubCategories{
    {"Allopathic Medicines", "Analgesics & Antipyretics", "30049099", 12},
    {"Allopathic Medicines", "Antibiotics & Anti-infectives", "30042019", 12},
    {"Allopathic Medicines", "Antidiabetics", "30049099", 12},
    {"Allopathic Medicines", "Cardiovascular", "30049099", 12},
    {"Allopathic Medicines", "Gastrointestinal", "30049099", 12},
    {"Allopathic Medicines", "Respiratory & Anti-allergics", "30049099", 12},
    {"Allopathic Medicines", "Dermatologicals", "30049099", 12},
    {"Allopathic Medicines", "Vitamins & Minerals", "30045090", 12},
    {"Allopathic Medicines", "Central Nervous System", "30049099", 12},
    {"Allopathic Medicines", "Life-saving Drugs", "30049099", 5},
    {"Allopathic Medicines", "Insulins", "30043110", 5},
    {"Ayurvedic & Herbal", "Ayurvedic Medicines", "30049011", 12},
    {"Ayurvedic & Herbal", "Herbal Supplements", "21069099", 18},
    {"Surgical & Dressings", "Bandages & Dressings", "30059040", 12},
    {"Surgical & Dressings", "Syringes & Needles", "90183100", 12},
    {"Surgical & Dressings", "Gloves & Masks", "40151900", 12},
    {"Surgical & Dressings", "Cotton & Gauze", "30051010", 12},
    {"Personal Care", "Skin Care", "33049990", 18},
    {"Personal Care", "Oral Care", "33061020", 18},
    {"Personal Care", "Hair Care", "33051090", 18},
    {"Personal Care", "Soaps & Body Wash", "34011190", 18},
    {"Health Devices", "BP Monitors & Thermometers", "90189099", 12},
    {"Health Devices", "Glucometers & Test Strips", "38220090", 12},
    {"Mother & Baby Care", "Baby Food", "19011010", 18},
    {"Mother & Baby Care", "Diapers", "96190090", 12},
    {"Women's Hygiene", "Sanitary Napkins", "96190010", 0},
    {"Family Planning", "Contraceptives", "40141010", 0},
    {"Nutrition & Supplements", "Protein Supplements", "21061000", 18},
    {"Nutrition & Supplements", "Health Drinks", "19019090", 18},
};

// Each row is one generic in one form. product() draws a row with probability weight divided by
// the sum of all weights. sub must name a row of kSubCategories; that row supplies the tax class,
// and its main category decides whether the product counts as a medicine.
struct Template {
    const char *sub;
    const char *generic;   // salt name; for non-medicines the article
    // product() splits this on '|' and picks one part at random. An empty string yields no parts
    // and therefore an empty strength.
    const char *strengths; // "500 mg|650 mg"; empty for articles
    Form form;
    const char *schedule;
    double mrpLow, mrpHigh; // per pack of the smallest size
    int weight;             // how often the template is drawn
};

// For a drawn row, the order here matters only for the cumulative weight walk in product().
// Weights are relative: a row of weight 8 is drawn eight times as often as a row of weight 1.
const QList<Template> kTemplates{
    {"Analgesics & Antipyretics", "Paracetamol", "500 mg|650 mg", Form::Tablet, "OTC", 12, 35, 8},
    {"Analgesics & Antipyretics", "Paracetamol", "125 mg/5 ml|250 mg/5 ml", Form::Syrup, "OTC", 30, 70, 3},
    {"Analgesics & Antipyretics", "Ibuprofen", "200 mg|400 mg", Form::Tablet, "NONE", 15, 40, 4},
    {"Analgesics & Antipyretics", "Diclofenac Sodium", "50 mg|100 mg SR", Form::Tablet, "H", 20, 60, 4},
    {"Analgesics & Antipyretics", "Diclofenac Diethylamine", "1% w/w", Form::Gel, "NONE", 60, 140, 3},
    {"Analgesics & Antipyretics", "Aceclofenac + Paracetamol", "100 mg/325 mg", Form::Tablet, "H", 40, 95, 4},
    {"Analgesics & Antipyretics", "Tramadol", "50 mg", Form::Capsule, "H1", 45, 110, 1},
    {"Antibiotics & Anti-infectives", "Amoxicillin", "250 mg|500 mg", Form::Capsule, "H", 40, 110, 4},
    {"Antibiotics & Anti-infectives", "Amoxicillin + Clavulanic Acid", "625 mg", Form::Tablet, "H", 120, 230,
     4},
    {"Antibiotics & Anti-infectives", "Azithromycin", "250 mg|500 mg", Form::Tablet, "H", 70, 140, 4},
    {"Antibiotics & Anti-infectives", "Azithromycin", "200 mg/5 ml", Form::Suspension, "H", 60, 110, 2},
    {"Antibiotics & Anti-infectives", "Cefixime", "200 mg", Form::Tablet, "H1", 90, 180, 3},
    {"Antibiotics & Anti-infectives", "Ciprofloxacin", "250 mg|500 mg", Form::Tablet, "H", 35, 95, 3},
    {"Antibiotics & Anti-infectives", "Levofloxacin", "500 mg", Form::Tablet, "H1", 60, 130, 2},
    {"Antibiotics & Anti-infectives", "Metronidazole", "400 mg", Form::Tablet, "H", 15, 35, 3},
    {"Antibiotics & Anti-infectives", "Fluconazole", "150 mg", Form::Tablet, "H", 15, 40, 2},
    {"Antibiotics & Anti-infectives", "Ceftriaxone", "1 g", Form::Injection, "H", 45, 90, 2},
    {"Antidiabetics", "Metformin", "500 mg|850 mg|1000 mg SR", Form::Tablet, "H", 15, 55, 6},
    {"Antidiabetics", "Glimepiride", "1 mg|2 mg", Form::Tablet, "H", 40, 120, 4},
    {"Antidiabetics", "Glimepiride + Metformin", "1 mg/500 mg|2 mg/500 mg", Form::Tablet, "H", 60, 150, 4},
    {"Antidiabetics", "Sitagliptin", "50 mg|100 mg", Form::Tablet, "H", 150, 320, 2},
    {"Antidiabetics", "Vildagliptin", "50 mg", Form::Tablet, "H", 140, 260, 2},
    {"Cardiovascular", "Amlodipine", "2.5 mg|5 mg|10 mg", Form::Tablet, "H", 15, 60, 5},
    {"Cardiovascular", "Telmisartan", "20 mg|40 mg|80 mg", Form::Tablet, "H", 40, 140, 5},
    {"Cardiovascular", "Atorvastatin", "10 mg|20 mg|40 mg", Form::Tablet, "H", 40, 170, 5},
    {"Cardiovascular", "Metoprolol Succinate", "25 mg|50 mg", Form::Tablet, "H", 40, 120, 3},
    {"Cardiovascular", "Clopidogrel", "75 mg", Form::Tablet, "H", 40, 110, 3},
    {"Cardiovascular", "Aspirin", "75 mg|150 mg", Form::Tablet, "NONE", 5, 25, 3},
    {"Gastrointestinal", "Pantoprazole", "40 mg", Form::Tablet, "H", 40, 140, 6},
    {"Gastrointestinal", "Rabeprazole + Domperidone", "20 mg/30 mg SR", Form::Capsule, "H", 70, 160, 4},
    {"Gastrointestinal", "Omeprazole", "20 mg", Form::Capsule, "H", 30, 80, 3},
    {"Gastrointestinal", "Ondansetron", "4 mg", Form::Tablet, "H", 25, 70, 3},
    {"Gastrointestinal", "Aluminium Hydroxide + Magnesium Hydroxide", "", Form::Suspension, "OTC", 70, 140,
     3},
    {"Gastrointestinal", "Oral Rehydration Salts", "21.8 g", Form::Sachet, "OTC", 18, 25, 3},
    {"Gastrointestinal", "Lactulose", "10 g/15 ml", Form::Syrup, "NONE", 120, 260, 2},
    {"Respiratory & Anti-allergics", "Cetirizine", "10 mg", Form::Tablet, "OTC", 15, 35, 5},
    {"Respiratory & Anti-allergics", "Levocetirizine", "5 mg", Form::Tablet, "H", 25, 70, 4},
    {"Respiratory & Anti-allergics", "Montelukast + Levocetirizine", "10 mg/5 mg", Form::Tablet, "H", 90, 210,
     4},
    {"Respiratory & Anti-allergics", "Chlorpheniramine Maleate", "4 mg", Form::Tablet, "G", 8, 20, 2},
    {"Respiratory & Anti-allergics", "Dextromethorphan + Chlorpheniramine", "10 mg/2 mg per 5 ml",
     Form::Syrup, "H", 80, 140, 3},
    {"Respiratory & Anti-allergics", "Ambroxol + Guaifenesin", "15 mg/50 mg per 5 ml", Form::Syrup, "OTC", 80,
     130, 3},
    {"Respiratory & Anti-allergics", "Salbutamol", "100 mcg", Form::Inhaler, "H", 130, 220, 2},
    {"Respiratory & Anti-allergics", "Budesonide + Formoterol", "200 mcg/6 mcg", Form::Inhaler, "H", 350, 620,
     2},
    {"Dermatologicals", "Clotrimazole", "1% w/w", Form::Cream, "NONE", 55, 110, 3},
    {"Dermatologicals", "Mupirocin", "2% w/w", Form::Ointment, "H", 90, 180, 2},
    {"Dermatologicals", "Betamethasone + Neomycin", "0.12%/0.5%", Form::Cream, "H", 25, 70, 2},
    {"Dermatologicals", "Calamine", "8% w/v", Form::Lotion, "OTC", 60, 130, 2},
    {"Dermatologicals", "Ketoconazole", "2% w/v", Form::Shampoo, "NONE", 180, 330, 2},
    {"Vitamins & Minerals", "Vitamin B Complex", "", Form::Capsule, "OTC", 25, 60, 4},
    {"Vitamins & Minerals", "Calcium Carbonate + Vitamin D3", "500 mg/250 IU", Form::Tablet, "OTC", 70, 160,
     4},
    {"Vitamins & Minerals", "Ferrous Ascorbate + Folic Acid", "100 mg/1.5 mg", Form::Tablet, "NONE", 80, 160,
     3},
    {"Vitamins & Minerals", "Multivitamin + Multimineral", "", Form::Capsule, "OTC", 90, 220, 3},
    {"Vitamins & Minerals", "Cholecalciferol", "60000 IU", Form::Capsule, "OTC", 25, 60, 3},
    {"Vitamins & Minerals", "Zinc Sulphate", "20 mg/5 ml", Form::Syrup, "OTC", 40, 80, 2},
    {"Central Nervous System", "Alprazolam", "0.25 mg|0.5 mg", Form::Tablet, "H1", 20, 50, 1},
    {"Central Nervous System", "Phenobarbitone", "30 mg|60 mg", Form::Tablet, "X", 10, 30, 1},
    {"Central Nervous System", "Escitalopram", "10 mg|20 mg", Form::Tablet, "H", 60, 160, 2},
    {"Central Nervous System", "Pregabalin + Methylcobalamin", "75 mg/750 mcg", Form::Capsule, "H", 110, 240,
     2},
    {"Central Nervous System", "Levetiracetam", "500 mg", Form::Tablet, "H", 90, 190, 1},
    {"Life-saving Drugs", "Rifampicin + Isoniazid", "450 mg/300 mg", Form::Tablet, "H1", 60, 120, 1},
    {"Life-saving Drugs", "Enoxaparin", "40 mg", Form::Injection, "H", 280, 450, 1},
    {"Insulins", "Human Insulin (Regular)", "40 IU/ml", Form::Insulin, "H", 140, 200, 2},
    {"Insulins", "Insulin Glargine", "100 IU/ml", Form::Insulin, "H", 650, 900, 1},
    {"Ayurvedic Medicines", "Ashwagandha Extract", "300 mg", Form::Capsule, "NONE", 120, 260, 2},
    {"Ayurvedic Medicines", "Triphala Churna", "", Form::Powder, "NONE", 60, 140, 2},
    {"Ayurvedic Medicines", "Pain Relief Balm", "", Form::Ointment, "OTC", 35, 90, 2},
    {"Herbal Supplements", "Tulsi + Giloy Drops", "", Form::Drops, "NONE", 90, 180, 1},
    {"Bandages & Dressings", "Crepe Bandage 10 cm", "", Form::Roll, "NONE", 60, 140, 2},
    {"Bandages & Dressings", "Adhesive Bandage Strips", "", Form::Box, "NONE", 30, 90, 2},
    {"Bandages & Dressings", "Povidone Iodine", "5% w/v", Form::Lotion, "OTC", 50, 120, 2},
    {"Syringes & Needles", "Disposable Syringe 2 ml", "", Form::Box, "NONE", 60, 120, 1},
    {"Syringes & Needles", "Insulin Syringe 40 IU", "", Form::Box, "NONE", 90, 160, 1},
    {"Gloves & Masks", "Nitrile Examination Gloves", "", Form::Box, "NONE", 150, 420, 1},
    {"Gloves & Masks", "Three-ply Face Mask", "", Form::Box, "NONE", 40, 150, 1},
    {"Cotton & Gauze", "Absorbent Cotton Roll 100 g", "", Form::Roll, "NONE", 45, 90, 2},
    {"Skin Care", "Moisturising Lotion", "", Form::Lotion, "NONE", 150, 380, 2},
    {"Skin Care", "Sunscreen SPF 50", "", Form::Gel, "NONE", 280, 620, 1},
    {"Oral Care", "Fluoride Toothpaste", "", Form::Toothpaste, "NONE", 60, 150, 2},
    {"Oral Care", "Chlorhexidine Mouthwash", "0.2% w/v", Form::Lotion, "NONE", 90, 180, 1},
    {"Hair Care", "Anti-dandruff Shampoo", "", Form::Shampoo, "NONE", 140, 360, 2},
    {"Soaps & Body Wash", "Antiseptic Soap", "", Form::Soap, "NONE", 30, 70, 2},
    {"Soaps & Body Wash", "Hand Sanitizer", "70% alcohol", Form::Spray, "NONE", 50, 140, 2},
    {"BP Monitors & Thermometers", "Digital Thermometer", "", Form::Piece, "NONE", 180, 450, 1},
    {"BP Monitors & Thermometers", "Digital BP Monitor", "", Form::Piece, "NONE", 1600, 3200, 1},
    {"Glucometers & Test Strips", "Blood Glucose Test Strips", "", Form::Box, "NONE", 650, 1400, 2},
    {"Baby Food", "Infant Milk Formula Stage 1", "", Form::Powder, "NONE", 380, 720, 2},
    {"Diapers", "Baby Diaper Pants Medium", "", Form::Box, "NONE", 350, 900, 2},
    {"Sanitary Napkins", "Sanitary Napkins XL", "", Form::Box, "NONE", 40, 220, 2},
    {"Contraceptives", "Latex Condoms", "", Form::Box, "NONE", 30, 160, 2},
    {"Protein Supplements", "Whey Protein", "", Form::Powder, "NONE", 900, 2600, 1},
    {"Health Drinks", "Malted Health Drink", "", Form::Powder, "NONE", 220, 480, 2},
};

// Position matters. The index plus 100 gives three barcode digits, from 100 for the first name up
// to 119 for the last. The first letters of a name's first two words give the batch prefix, so
// "Kaveri Pharma Ltd" becomes "KP".
const QStringList kManufacturers{
    QStringLiteral("Kaveri Pharma Ltd"),        QStringLiteral("Nilgiri Lifesciences"),
    QStringLiteral("Coromandel Remedies"),      QStringLiteral("Vaigai Laboratories"),
    QStringLiteral("Palar Healthcare"),         QStringLiteral("Deccan Formulations"),
    QStringLiteral("Malabar Biotech"),          QStringLiteral("Sahyadri Drugs & Chemicals"),
    QStringLiteral("Ganga Generics"),           QStringLiteral("Narmada Therapeutics"),
    QStringLiteral("Thamirabarani Pharma"),     QStringLiteral("Konkan Medica"),
    QStringLiteral("Pennar Life Care"),         QStringLiteral("Vindhya Wellness"),
    QStringLiteral("Bhavani Surgicals"),        QStringLiteral("Mahanadi Pharmaceuticals"),
    QStringLiteral("Aravalli Consumer Health"), QStringLiteral("Godavari Biologicals"),
    QStringLiteral("Cauvery Ayurveda"),         QStringLiteral("Sindhu Nutrition"),
};

// brandName appends one of these to the first three to five letters of a medicine's generic name.
const QStringList kBrandSuffixes{
    QStringLiteral("nil"),  QStringLiteral("cip"), QStringLiteral("dol"), QStringLiteral("zen"),
    QStringLiteral("vex"),  QStringLiteral("tra"), QStringLiteral("lin"), QStringLiteral("cure"),
    QStringLiteral("mox"),  QStringLiteral("fen"), QStringLiteral("zol"), QStringLiteral("pin"),
    QStringLiteral("cor"),  QStringLiteral("med"), QStringLiteral("gen"), QStringLiteral("lex"),
    QStringLiteral("ron"),  QStringLiteral("sia"), QStringLiteral("vin"), QStringLiteral("zan"),
    QStringLiteral("plus"), QStringLiteral("ex"),  QStringLiteral("ol"),  QStringLiteral("a")};

// Non-medicine products take one of these whole as their brand, and it leads the product name, as
// in "Carewell Fluoride Toothpaste".
const QStringList kConsumerBrands{
    QStringLiteral("Softel"),   QStringLiteral("Carewell"),  QStringLiteral("Nila"),
    QStringLiteral("Mithra"),   QStringLiteral("Thendral"),  QStringLiteral("Vaanam"),
    QStringLiteral("Pournami"), QStringLiteral("Marutham"),  QStringLiteral("Aruvi"),
    QStringLiteral("Kurinji"),  QStringLiteral("Sevvanthi"), QStringLiteral("Mullai")};

// Each batch picks one of these at random for its supplier_name.
const QStringList kSuppliers{QStringLiteral("Sri Murugan Pharma Distributors"),
                             QStringLiteral("Chennai Medical Agencies"),
                             QStringLiteral("Balaji Drug House"),
                             QStringLiteral("Anbu Pharma Traders"),
                             QStringLiteral("Kongu Medical Distributors"),
                             QStringLiteral("Meenakshi Surgicals"),
                             QStringLiteral("Velan Healthcare Supplies"),
                             QStringLiteral("Pandian Pharma Agencies")};

// categories() must run before catalogue(). product() looks up m_subs, which categories() fills,
// and a missed lookup yields a default SubInfo with id 0 and medicine false. seedCatalogue keeps
// that order.
class CatalogueSeed : public SeedStep {
public:
    explicit CatalogueSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    // Main categories are inserted before subcategories so their ids exist to serve as parent_id.
    // Each insert returns the new id, and 0 is treated as failure and handed to fail(). Shared
    // rows carry kSharedTenant, a null company and is_master 1. The two tenant rows at the end
    // carry m_tenant, m_retail and is_master 0.
    bool categories() {
        Inserter categories(
            m_db, QStringLiteral("categories"),
            {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("name"),
             QStringLiteral("slug"), QStringLiteral("gst_percent"), QStringLiteral("hsn_code"),
             QStringLiteral("category_type"), QStringLiteral("parent_id"), QStringLiteral("is_master"),
             QStringLiteral("status"), QStringLiteral("created_at"), QStringLiteral("updated_at")});
        // Lowercases the name, drops '&' and apostrophes, collapses the runs of spaces that
        // dropping '&' leaves, and joins the words with hyphens. "Mother & Baby Care" becomes
        // "mother  baby care", then "mother-baby-care". "Women's Hygiene" becomes
        // "womens-hygiene".
        auto slug = [](QString name) {
            name = name.toLower();
            name.replace(QStringLiteral("&"), QString());
            name.replace(QStringLiteral("'"), QString());
            return name.simplified().replace(u' ', u'-');
        };
        // Maps each main name to its new id, and is used only to resolve SubCategory::main to a
        // parent id below.
        QHash<QString, qint64> mains;
        for (const auto &[name, gst] : kMainCategories) {
            const qint64 id = categories.insert({kSharedTenant, QVariant(), name, slug(name), gst, QVariant(),
                                                 QStringLiteral("maincategory"), QVariant(), 1,
                                                 QStringLiteral("active"), m_stamp, m_stamp});
            if (!id)
                return fail(categories);
            mains.insert(name, id);
        }
        for (const SubCategory &sub : kSubCategories) {
            const QString name = QString::fromUtf8(sub.name);
            // If main named no inserted row, this would be 0 and the subcategory would be stored
            // with parent 0.
            const qint64 parent = mains.value(QString::fromUtf8(sub.main));
            const qint64 id = categories.insert({kSharedTenant, QVariant(), name, slug(name), sub.gst,
                                                 QString::fromLatin1(sub.hsn), QStringLiteral("subcategory"),
                                                 parent, 1, QStringLiteral("active"), m_stamp, m_stamp});
            if (!id)
                return fail(categories);
            const QString main = QString::fromUtf8(sub.main);
            // Medicine status follows the main category, so every subcategory under Allopathic
            // Medicines or Ayurvedic & Herbal counts, Herbal Supplements included. It decides
            // brand style, generic labelling and whether generic_name and a description are
            // stored.
            const bool medicine = main == u"Allopathic Medicines" || main == u"Ayurvedic & Herbal";
            m_subs.insert(name, {id, parent, QString::fromLatin1(sub.hsn), sub.gst, medicine});
            // Also publishes the subcategory id on the shared Seeder under the same name.
            m_seeder.subcategories.insert(name, id);
        }
        // The tenant's own classes beside the shared master.
        const qint64 own = categories.insert({m_tenant, m_retail, QStringLiteral("Store Specials"),
                                              QStringLiteral("store-specials"), 18.0, QVariant(),
                                              QStringLiteral("maincategory"), QVariant(), 0,
                                              QStringLiteral("active"), m_stamp, m_stamp});
        // If the main row failed, own is 0 and the short-circuit skips the subcategory insert;
        // either failure reaches fail(). The subcategory's parent is own, which ties it to the
        // tenant's main rather than the shared master.
        if (!own || !categories.insert({m_tenant, m_retail, QStringLiteral("Gift Hampers"),
                                        QStringLiteral("gift-hampers"), 18.0, QStringLiteral("33079090"),
                                        QStringLiteral("subcategory"), own, 0, QStringLiteral("active"),
                                        m_stamp, m_stamp}))
            return fail(categories);
        return true;
    }

    // Non-medicines get a whole consumer brand word. For medicines, the loop collects lowercased
    // letters of the generic name and skips spaces, '+', digits and brackets. It stops at six
    // letters, then keeps three to five of them, never more than it collected, adds a random
    // suffix and capitalises the first character. "Paracetamol" gives "parace", then with four
    // kept and "dol" added it becomes "Paradol". "Human Insulin (Regular)" gives "humani".
    QString brandName(const Template &t, bool medicine) {
        const QString generic = QString::fromUtf8(t.generic);
        if (!medicine)
            return m_rng.pick(kConsumerBrands);
        QString letters;
        for (const QChar c : generic) {
            if (c.isLetter())
                letters += c.toLower();
            if (letters.size() >= 6)
                break;
        }
        const int keep = std::min<int>(int(letters.size()), m_rng.range(3, 5));
        QString brand = letters.left(keep) + m_rng.pick(kBrandSuffixes);
        brand[0] = brand[0].toUpper();
        return brand;
    }

    // Writes m_options.products products, each with its batches. The column lists fix the order in
    // which product() must supply values: 28 for products and 33 for batches. Products go out in
    // chunks of kChunk, each inside its own BEGIN/COMMIT. For 45000 products the chunks are [0,
    // 20000), [20000, 40000) and [40000, 45000). A count of 0 writes nothing and returns true. On
    // any failure it returns false with the current chunk's transaction still open, and
    // seedCatalogue rolls it back.
    bool catalogue() {
        const QStringList productColumns{
            QStringLiteral("tenant_id"),       QStringLiteral("company_id"),
            QStringLiteral("product_name"),    QStringLiteral("display_name"),
            QStringLiteral("generic_name"),    QStringLiteral("manufacturer"),
            QStringLiteral("brand_name"),      QStringLiteral("product_type"),
            QStringLiteral("drug_schedule"),   QStringLiteral("prescription_required"),
            QStringLiteral("pack_type"),       QStringLiteral("pack_size"),
            QStringLiteral("base_unit"),       QStringLiteral("allow_base_unit_sale"),
            QStringLiteral("pack_size_label"), QStringLiteral("allowed_units"),
            QStringLiteral("description"),     QStringLiteral("is_discontinued"),
            QStringLiteral("hsn_code"),        QStringLiteral("gst_percent"),
            QStringLiteral("category_id"),     QStringLiteral("subcategory_id"),
            QStringLiteral("is_global"),       QStringLiteral("barcode"),
            QStringLiteral("rack_number"),     QStringLiteral("reorder_level"),
            QStringLiteral("created_at"),      QStringLiteral("updated_at")};
        const QStringList batchColumns{QStringLiteral("tenant_id"),
                                       QStringLiteral("company_id"),
                                       QStringLiteral("branch_id"),
                                       QStringLiteral("product_id"),
                                       QStringLiteral("batch_no"),
                                       QStringLiteral("expiry_date"),
                                       QStringLiteral("manufacture_date"),
                                       QStringLiteral("received_quantity"),
                                       QStringLiteral("free_quantity"),
                                       QStringLiteral("opening_quantity"),
                                       QStringLiteral("current_quantity"),
                                       QStringLiteral("pack_type"),
                                       QStringLiteral("pack_size"),
                                       QStringLiteral("base_unit"),
                                       QStringLiteral("purchased_unit"),
                                       QStringLiteral("purchase_price_per_unit"),
                                       QStringLiteral("landed_cost"),
                                       QStringLiteral("ptr_per_unit"),
                                       QStringLiteral("mrp_per_unit"),
                                       QStringLiteral("selling_price_per_unit"),
                                       QStringLiteral("max_discount_percent"),
                                       QStringLiteral("gst_percent"),
                                       QStringLiteral("hsn_code"),
                                       QStringLiteral("rack_number"),
                                       QStringLiteral("barcode"),
                                       QStringLiteral("supplier_name"),
                                       QStringLiteral("supplier_invoice_number"),
                                       QStringLiteral("invoice_number"),
                                       QStringLiteral("invoice_date"),
                                       QStringLiteral("reorder_level"),
                                       QStringLiteral("status"),
                                       QStringLiteral("created_at"),
                                       QStringLiteral("updated_at")};

        // The sum of all template weights is computed once here and passed to every product() call
        // as the upper bound of the weighted draw.
        int totalWeight = 0;
        for (const Template &t : kTemplates)
            totalWeight += t.weight;

        constexpr int kChunk = 20000;
        for (int start = 0; start < m_options.products; start += kChunk) {
            if (!step(QStringLiteral("BEGIN")))
                return false;
            // A new pair of inserters is made for each chunk, within that chunk's transaction.
            Inserter products(m_db, QStringLiteral("products"), productColumns);
            Inserter batches(m_db, QStringLiteral("stock_batches"), batchColumns);
            const int end = std::min(m_options.products, start + kChunk);
            for (int i = start; i < end; ++i) {
                if (!product(i, totalWeight, products, batches))
                    return false;
            }
            if (!step(QStringLiteral("COMMIT")))
                return false;
        }
        return true;
    }

    // Builds one product row and its batches. Returns false, through fail(), as soon as an insert
    // returns 0. index is the product's position across all chunks and feeds the barcode and the
    // m_firstProduct check.
    bool product(int index, int totalWeight, Inserter &products, Inserter &batches) {
        // Weighted draw: a number from 1 to totalWeight is reduced by each weight in order until
        // it reaches 0 or below. With the first weights 8, 3 and 4, draws 1–8 pick Paracetamol
        // tablets, 9–11 Paracetamol syrup and 12–15 Ibuprofen. t starts at the first template so
        // it always points at a row.
        int draw = m_rng.range(1, totalWeight);
        const Template *t = &kTemplates.first();
        for (const Template &candidate : kTemplates) {
            draw -= candidate.weight;
            if (draw <= 0) {
                t = &candidate;
                break;
            }
        }
        const PackShape shape = shapeOf(t->form);
        // Uniform over the size list, including repeated entries.
        const int sizeIndex = m_rng.range(0, int(shape.sizes.size()) - 1);
        const int packSize = shape.sizes.at(sizeIndex);
        const QStringList strengths = QString::fromUtf8(t->strengths).split(u'|', Qt::SkipEmptyParts);
        const QString strength = strengths.isEmpty() ? QString() : m_rng.pick(strengths);
        const QString generic = QString::fromUtf8(t->generic);
        // Keyed by subcategory name. A template whose sub is not a seeded subcategory gets id 0,
        // an empty HSN code, rate 0 and medicine false.
        const SubInfo sub = m_subs.value(QString::fromUtf8(t->sub));
        const bool medicine = sub.medicine;
        // A quarter of medicines are sold under their generic name. They get no brand,
        // product_type "generic" and a batch max discount of 20 instead of 10.
        const bool genericLabel = medicine && m_rng.chance(0.25);
        const QString manufacturer = m_rng.pick(kManufacturers);
        const QString brand = genericLabel ? QString() : brandName(*t, medicine);

        QString name;
        if (genericLabel) {
            // "Metformin" with "500 mg" gives "Metformin 500 mg", and the form word below turns it
            // into "Metformin 500 mg Tablet". An empty strength leaves a trailing space, which
            // simplified() removes.
            name = generic + u' ' + strength;
        } else if (medicine) {
            // Brand, the strength's leading figure, the form: "Paradol 650 Tablet".
            QString figure = strength.section(u' ', 0, 0).section(u'/', 0, 0);
            if (figure.contains(u'%'))
                figure.clear();
            name = brand + (figure.isEmpty() ? QString() : u' ' + figure);
        } else {
            // Non-medicines read as brand plus article, as in "Nila Antiseptic Soap". Here the
            // form word is already present, so it is not appended again.
            name = brand + u' ' + generic;
        }
        // The word is skipped if it already appears anywhere in the name, ignoring case, as with
        // "Anti-dandruff Shampoo". Otherwise it is appended: a Ketoconazole shampoo becomes brand
        // + " Shampoo", and "Hand Sanitizer" becomes "... Hand Sanitizer Spray".
        if (!shape.word.isEmpty() && !name.contains(shape.word, Qt::CaseInsensitive))
            name += u' ' + shape.word;
        // The name suffix records the pack size. ML and GM packs get the amount, as in " 100 ml".
        // Strips get "(15's)" only when not 10, so a 10-tablet strip carries no count. Boxes
        // always get a count, as in "(25's)".
        if (shape.baseUnit == u"ML" || shape.baseUnit == u"GM")
            name += QStringLiteral(" %1 %2").arg(packSize).arg(shape.baseUnit.toLower());
        else if (shape.packType == u"STRIP" && packSize != 10)
            name += QStringLiteral(" (%1's)").arg(packSize);
        else if (shape.packType == u"BOX")
            name += QStringLiteral(" (%1's)").arg(packSize);
        name = name.simplified();

        const QString schedule = QString::fromLatin1(t->schedule);
        // Schedules H, H1, X and G require a prescription. "OTC" and "NONE" do not.
        const bool prescription =
            schedule == u"H" || schedule == u"H1" || schedule == u"X" || schedule == u"G";
        // Loose sale of the base unit is allowed for tablets, capsules, ampoules, vials and pieces
        // out of a box. Measured units such as ML and GM never qualify, and loose also sets the
        // reorder level (30 against 5) and how stock is counted.
        const bool loose = shape.baseUnit == u"TABLET" || shape.baseUnit == u"CAPSULE" ||
                           shape.baseUnit == u"AMPOULE" || shape.baseUnit == u"VIAL" ||
                           (shape.baseUnit == u"PIECE" && shape.packType == u"BOX");
        // The base unit is a unit of sale only where loose sale is allowed (or it is the pack).
        QJsonArray allowed;
        // Examples: a tablet strip allows ["TABLET", "STRIP"], a syrup bottle ["BOTTLE"], an
        // ampoule ["AMPOULE"] (pack and base unit are equal, so it is added once), a box of pieces
        // ["PIECE", "BOX"], a roll ["ROLL"] and a sachet ["SACHET"].
        if (loose || shape.packType == shape.baseUnit)
            allowed.append(shape.baseUnit);
        if (shape.packType != shape.baseUnit)
            allowed.append(shape.packType);
        // About 15% of products go to the shared tenant with a null company and is_global 1. The
        // rest belong to the tenant's retail company.
        const bool global = m_rng.chance(0.15);
        QString barcode;
        // About 40% get a 13-digit code: "890", then three digits for the manufacturer's index
        // plus 100, then six digits of index modulo 1000000. Manufacturer 2 and product 42 give
        // "890102000042", and ean13CheckDigit supplies the thirteenth digit. The same barcode is
        // copied to every batch of the product.
        if (m_rng.chance(0.4)) {
            const QString first12 =
                QStringLiteral("890%1%2")
                    .arg(kManufacturers.indexOf(manufacturer) + 100, 3, 10, QLatin1Char('0'))
                    .arg(index % 1000000, 6, 10, QLatin1Char('0'));
            barcode = first12 + QString::number(ean13CheckDigit(first12));
        }
        // A shelf letter from A to H and a slot from 1 to 24, such as "C-17". The product and all
        // its batches share it.
        const QString rack =
            QStringLiteral("%1-%2").arg(QChar(u'A' + m_rng.range(0, 7))).arg(m_rng.range(1, 24));
        // The MRP band is for the smallest pack, so larger packs are scaled. Strips scale
        // linearly, while all other packs scale by the square root. A 15-tablet strip against a
        // first size of 10 has factor 1.5, so the band 12–35 becomes 18–52.5 before shelfPrice. A
        // 200 ml syrup against 60 has factor 3.33 and scales by about 1.83.
        const double sizeFactor = double(packSize) / double(shape.sizes.first());
        const double mrp = shelfPrice(m_rng.real(t->mrpLow, t->mrpHigh) *
                                      (shape.packType == u"STRIP" ? sizeFactor : std::sqrt(sizeFactor)));

        // Values follow productColumns in order. The description is "generic strength" trimmed,
        // for medicines only. About 2% of products are marked discontinued. category_id takes the
        // subcategory's parent and subcategory_id its own id.
        const qint64 productId =
            products.insert({global ? kSharedTenant : m_tenant,
                             global ? QVariant() : QVariant(m_retail),
                             name,
                             name,
                             medicine ? QVariant(generic) : QVariant(),
                             manufacturer,
                             brand.isEmpty() ? QVariant() : QVariant(brand),
                             genericLabel ? QStringLiteral("generic") : QStringLiteral("branded"),
                             schedule,
                             prescription ? 1 : 0,
                             shape.packType,
                             packSize,
                             shape.baseUnit,
                             loose ? 1 : 0,
                             packLabel(shape, packSize),
                             jsonText(allowed),
                             medicine ? QStringLiteral("%1 %2").arg(generic, strength).trimmed() : QVariant(),
                             m_rng.chance(0.02) ? 1 : 0,
                             sub.hsn,
                             sub.gst,
                             sub.parent,
                             sub.id,
                             global ? 1 : 0,
                             barcode.isEmpty() ? QVariant() : QVariant(barcode),
                             rack,
                             loose ? 30 : 5,
                             m_stamp,
                             m_stamp});
        // Batches are written only after the product row exists, because each batch refers to
        // productId.
        if (!productId)
            return fail(products);

        // About two batches per product, mostly at the retail company, a few at the wholesaler.
        const int count = m_rng.chance(0.3) ? 1 : (m_rng.chance(0.57) ? 2 : 3);
        // The first letter of the manufacturer plus the uppercased first letter of its second
        // word, e.g. "SD" for "Sahyadri Drugs & Chemicals".
        const QString prefix = manufacturer.left(1) + manufacturer.section(u' ', 1, 1).left(1).toUpper();
        for (int b = 0; b < count; ++b) {
            // 80% of batches go to the retail company, split 60/40 between its two branches: about
            // 48%, 32% and 20% for the wholesaler.
            const bool retail = m_rng.chance(0.8);
            const qint64 company = retail ? m_retail : m_wholesale;
            const qint64 branch =
                retail ? (m_rng.chance(0.6) ? m_retailBranch1 : m_retailBranch2) : m_wholesaleBranch;
            // Expiry from six months ago to three years ahead; a few already expired, some close.
            int months;
            // About 8% of batches are already expired, 12% expire within 0–3 months and the
            // remaining 80% within 4–36 months.
            const double roll = m_rng.real(0, 1);
            if (roll < 0.08)
                months = m_rng.range(-6, -1);
            else if (roll < 0.2)
                months = m_rng.range(0, 3);
            else
                months = m_rng.range(4, 36);
            const QDate expiry = m_now.date().addMonths(months);
            // Manufacture is 24–36 months before expiry, and the invoice 20–120 days after
            // manufacture. A far expiry can push that invoice into the future: an expiry 36 months
            // ahead with manufacture 24 months earlier puts it about a year ahead. Such dates are
            // replaced by a day 1–30 days before now.
            const QDate made = expiry.addMonths(-m_rng.range(24, 36));
            QDate invoiceDate = made.addDays(m_rng.range(20, 120));
            if (invoiceDate > m_now.date())
                invoiceDate = m_now.date().addDays(-m_rng.range(1, 30));
            // Quantities are in base units. 5 packs of 10 make 50 received, and a free pack adds
            // another 10 in about 20% of batches. received_quantity and opening_quantity both
            // store received + free.
            const int packs = m_rng.range(3, 40);
            const double received = double(packs * packSize);
            const double free = m_rng.chance(0.2) ? double(packSize) : 0.0;
            // About 7% of batches are left at 0. Otherwise, loose items hold any count from 1 to
            // received + free. Others hold whole packs from 1 to packs, never counting the free
            // pack: with 5 packs of 10, the choices are 10, 20, …, 50.
            double current = 0;
            if (!m_rng.chance(0.07)) {
                // Loose-sale items can be left with part of a pack; others are counted in whole packs.
                current = loose ? double(m_rng.range(1, int(received + free)))
                                : double(m_rng.range(1, packs) * packSize);
            }
            const double gst = sub.gst;
            // Purchase price is per pack, since purchased_unit is the pack type. It is 58–72% of
            // MRP with tax taken out, and landed cost adds the tax back. MRP 100 at 12% with a
            // factor of 0.64 gives 64 / 1.12 = 57.14 and a landed cost of 64.00, before money().
            const double purchase = money(mrp * m_rng.real(0.58, 0.72) / (1.0 + gst / 100.0));
            const double landed = money(purchase * (1.0 + gst / 100.0));
            // 70% of batches sell at MRP. The rest sell at 88–98% of it, passed through
            // shelfPrice.
            const double selling = m_rng.chance(0.7) ? mrp : shelfPrice(mrp * m_rng.real(0.88, 0.98));
            // Unlike purchase, this value is per base unit: 80% of MRP, less tax, divided by the
            // pack size. MRP 100, 12% tax and 10 per pack give 100 × 0.8 / 1.12 / 10 = 7.14.
            const double ptr = money(mrp * 0.8 / (1.0 + gst / 100.0) / packSize);
            // Prefix, two-digit year of manufacture, a month letter (month 1 gives 'A' and month
            // 12 gives 'L') and three random digits, e.g. "KP" + year + "C" + "512" for a
            // third-month batch.
            const QString batchNo = QStringLiteral("%1%2%3%4")
                                        .arg(prefix)
                                        .arg(made.year() % 100, 2, 10, QLatin1Char('0'))
                                        .arg(QChar(u'A' + (made.month() - 1)))
                                        .arg(m_rng.range(100, 999));
            // Values follow batchColumns in order. The batch always belongs to m_tenant, even when
            // the product was written to the shared tenant. The pack type fills both pack_type and
            // purchased_unit.
            if (!batches.insert(
                    {m_tenant,
                     company,
                     branch,
                     productId,
                     batchNo,
                     lastDayOfMonth(expiry),
                     made.toString(Qt::ISODate),
                     received + free,
                     free,
                     received + free,
                     current,
                     shape.packType,
                     packSize,
                     shape.baseUnit,
                     shape.packType,
                     purchase,
                     landed,
                     ptr,
                     mrp,
                     selling,
                     genericLabel ? 20.0 : 10.0,
                     gst,
                     sub.hsn,
                     rack,
                     barcode.isEmpty() ? QVariant() : QVariant(barcode),
                     m_rng.pick(kSuppliers),
                     QStringLiteral("SI/%1/%2").arg(invoiceDate.year()).arg(m_rng.range(1000, 99999)),
                     QStringLiteral("PI-%1").arg(m_rng.range(10000, 99999)),
                     invoiceDate.toString(Qt::ISODate),
                     loose ? 30 : 5,
                     QStringLiteral("active"),
                     m_stamp,
                     m_stamp}))
                return fail(batches);
        }
        // Only the product at index 0, written in the first chunk, is recorded.
        if (index == 0)
            m_firstProduct = productId;
        return true;
    }

private:
    // Defaults are what a lookup for an unknown subcategory name returns.
    struct SubInfo {
        qint64 id = 0;
        qint64 parent = 0;
        QString hsn;
        double gst = 0;
        bool medicine = false;
    };
    // Filled by categories() and read by product(), keyed by subcategory name.
    QHash<QString, SubInfo> m_subs;
};

} // namespace

// The classes in one transaction; the products in chunks, so that a very large catalogue never holds
// one huge transaction.
bool seedCatalogue(Seeder &seeder) {
    // The same step object runs both phases, so the m_subs filled by categories() is still there
    // for catalogue().
    CatalogueSeed step(seeder);
    // The categories run inside inTransaction. catalogue() issues its own BEGIN/COMMIT per chunk,
    // so it runs after that call has returned.
    if (!seeder.inTransaction([&step] { return step.categories(); }))
        return false;
    // Chunks committed before the failure stay in the database. This ROLLBACK discards only the
    // chunk that was open.
    if (!step.catalogue()) {
        seeder.db.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

} // namespace velmo::demo
