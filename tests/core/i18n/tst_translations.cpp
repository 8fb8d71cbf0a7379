// Proves the lookup rules against the shipped translation tables: the whole key wins over a group
// named after the start of a sentence, Tamil falls back to English and then to the key, parameters
// are filled in; and that the two tables stay in step (same keys but for the documented
// differences, every Tamil text really Tamil, every placeholder kept).

#include "core/i18n/languageservice.h"
#include "core/session/localstorageservice.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;

namespace {

// Directory holding the "en" and "ta" tables, taken from the VELMO_I18N_DIR macro; Service hands
// the same path to each LanguageService, so the table checks and the lookups read the same files.
const QString kDir = QStringLiteral(VELMO_I18N_DIR);

// Returns the table's top-level object, or an empty object when the file cannot be opened; a parse
// error is only warned about, and because QJsonDocument::object() on a failed parse yields an
// empty object, tablesAreReadable still catches it.
QJsonObject readTable(const QString &code) {
    QFile file(kDir + QLatin1Char('/') + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << code << error.errorString() << "at" << error.offset;
    return document.object();
}

// "GROUP/KEY" for texts inside groups, the key itself at the top level.
QMap<QString, QString> flatten(const QJsonObject &table, const QString &prefix = {}) {
    // Recurses into nested objects, so {"HEADER": {"NOTIFICATIONS": "..."}} becomes
    // "HEADER/NOTIFICATIONS"; any value that is not an object goes through toString(), so a number
    // or array would read as an empty text.
    QMap<QString, QString> texts;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('/') + it.key();
        if (it.value().isObject())
            texts.insert(flatten(it.value().toObject(), key));
        else
            texts.insert(key, it.value().toString());
    }
    return texts;
}

// True once any UTF-16 unit lies in U+0B80..U+0BFF, the Tamil block, so one Tamil letter among
// Latin words is enough.
bool hasTamil(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x0B80 && c.unicode() <= 0x0BFF)
            return true;
    }
    return false;
}

// Every word (placeholders aside) three characters or shorter, or written in capitals: "GST %",
// "Bcc", "HSN: {{hsn}}"; "HSN Code" is not.
bool isCodeLike(QString text) {
    // Placeholders are removed first, so a lower-case name such as {{hsn}} does not count as a
    // long word; "HSN: {{hsn}}" leaves only "HSN:", four characters but all capitals, so it
    // passes.
    static const QRegularExpression placeholders(QStringLiteral("\\{\\{\\w+\\}\\}"));
    text.remove(placeholders);
    // Splits on single spaces with empty pieces skipped; an empty or placeholder-only text has no
    // words and so counts as code-like.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Keys are labelled as printed on the keyboard.
        static const QStringList keys{"Shift", "Ctrl",   "Enter",     "Delete", "Escape", "Space", "Home",
                                      "End",   "Insert", "Backspace", "Down",   "Left",   "Right"};
        // Example "HSN Code": "HSN" passes on length, but "Code" has four characters, differs from
        // "CODE" and is no key name, so the result is false.
        if (word.size() > 3 && word != word.toUpper() && !keys.contains(word))
            return false;
    }
    return true;
}

// Owns a temporary state file, a storage over it and a LanguageService, and makes that service the
// global instance the free t() reads; members are built in declaration order, so dir exists before
// storage takes a path inside it.
struct Service {
    QTemporaryDir dir;
    LocalStorageService storage{dir.filePath(QStringLiteral("state.ini"))};
    LanguageService language{&storage};

    // Sets the table directory before choosing the language, then registers the service, so each
    // t() call in a test body goes through this language.
    explicit Service(const QString &code) {
        language.setTableDirectory(kDir);
        language.setLanguage(code);
        LanguageService::setInstance(&language);
    }
    // The instance is cleared in the destructor body, which runs before the members are destroyed,
    // so the global never points at a destroyed service.
    ~Service() { LanguageService::setInstance(nullptr); }
};

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty object stands for both a missing file and a parse error, so this one check covers
    // both.
    void tablesAreReadable() {
        QVERIFY(!readTable(QStringLiteral("en")).isEmpty());
        QVERIFY(!readTable(QStringLiteral("ta")).isEmpty());
    }

    // Compares the flattened key sets in both directions: English alone must hold exactly the six
    // listed keys, and Tamil alone exactly three, all inside the COMPONENTS group.
    void tablesDifferOnlyWhereDocumented() {
        const auto en = flatten(readTable(QStringLiteral("en")));
        const auto ta = flatten(readTable(QStringLiteral("ta")));
        QStringList onlyEnglish, onlyTamil;
        for (auto it = en.begin(); it != en.end(); ++it) {
            if (!ta.contains(it.key()))
                onlyEnglish << it.key();
        }
        for (auto it = ta.begin(); it != ta.end(); ++it) {
            if (!en.contains(it.key()))
                onlyTamil << it.key();
        }
        // These names hold dots, not the slash that flatten puts between group and key, so they
        // are top-level keys whose names contain a dot; the lookup rows expect two of them to fall
        // back to English under "ta".
        QStringList expectedEnglish{"COMMON.EXPORT_CSV",
                                    "GENERAL.CANCEL",
                                    "GENERAL.DISCARD",
                                    "GENERAL.SAVE_AS_DRAFT",
                                    "GENERAL.UNSAVED_CHANGES_MSG",
                                    "GENERAL.UNSAVED_CHANGES_TITLE"};
        // onlyEnglish already comes out in QMap key order; sorting both lists makes the comparison
        // independent of the order written here.
        onlyEnglish.sort();
        expectedEnglish.sort();
        QCOMPARE(onlyEnglish, expectedEnglish);
        QCOMPARE(onlyTamil.size(), 3);
        for (const QString &key : std::as_const(onlyTamil))
            QVERIFY2(key.startsWith(QLatin1String("COMPONENTS/")), qPrintable(key));
    }

    // For each non-empty Tamil text: it must hold a Tamil letter unless it is the product name or
    // code-like, and each {{name}} found in the English text under the same key must appear in it.
    void tamilTextsAreTamilAndKeepTheirPlaceholders() {
        const auto en = flatten(readTable(QStringLiteral("en")));
        const auto ta = flatten(readTable(QStringLiteral("ta")));
        static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\w+\\}\\}"));
        for (auto it = ta.begin(); it != ta.end(); ++it) {
            // A key missing from English gives an empty text here, so it brings no placeholders to
            // check.
            const QString english = en.value(it.key());
            if (it.value().isEmpty())
                continue;
            // The product's name, codes and short abbreviations ("GST %", "Cc", "ID") stay as written.
            const bool codeLike = it.value() == QLatin1String("Velmo Billing") || isCodeLike(it.value());
            QVERIFY2(hasTamil(it.value()) || codeLike,
                     qPrintable(QStringLiteral("not translated: ") + it.key()));
            // The check runs one way only: placeholders that appear only in the Tamil text are not
            // looked at.
            auto names = placeholder.globalMatch(english);
            while (names.hasNext()) {
                const QString name = names.next().captured();
                QVERIFY2(it.value().contains(name), qPrintable(it.key() + QStringLiteral(" lost ") + name));
            }
        }
    }

    // Each row gives a language, the key passed to t() and the text expected. Whole sentences work
    // as keys, dotted keys reach texts inside groups, English-only keys fall back to English under
    // "ta", and an unknown key, sentence or language code is shown as the key itself.
    void lookup_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole key in English") << "en"
                                              << "Please enter your credentials to access your account."
                                              << "Please enter your credentials to access your account.";
        QTest::newRow("whole key in Tamil") << "ta"
                                            << "Please enter your credentials to access your account."
                                            << "உங்கள் கணக்கை அணுக உள்நுழைவு விவரங்களை உள்ளிடவும்.";
        QTest::newRow("unsaved-changes title falls back to English") << "ta"
                                                                     << "GENERAL.UNSAVED_CHANGES_TITLE"
                                                                     << "Unsaved Changes";
        QTest::newRow("export falls back to English") << "ta"
                                                      << "COMMON.EXPORT_CSV"
                                                      << "Export CSV";
        QTest::newRow("grouped key") << "ta"
                                     << "HEADER.NOTIFICATIONS"
                                     << "அறிவிப்புகள்";
        QTest::newRow("grouped key in English") << "en"
                                                << "HEADER.ALL_CAUGHT_UP"
                                                << "You're all caught up!";
        QTest::newRow("unknown key shown as itself") << "ta"
                                                     << "HEADER.NO_SUCH_TEXT"
                                                     << "HEADER.NO_SUCH_TEXT";
        QTest::newRow("unknown sentence shown as itself") << "en"
                                                          << "Nothing like this. Anywhere."
                                                          << "Nothing like this. Anywhere.";
        QTest::newRow("unknown language shows keys") << "fr"
                                                     << "Sign In"
                                                     << "Sign In";
    }

    // Builds a fresh Service for every row, so the language chosen by one row never carries over
    // to the next.
    void lookup() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        Service s(language);
        QCOMPARE(t(key), shown);
    }

    void parameters_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << "en"
                                 << "Paracetamol has expired!";
        QTest::newRow("Tamil") << "ta"
                               << "Paracetamol காலாவதியாகிவிட்டது!";
    }

    // The first call replaces the one placeholder in each language's text; the second checks only
    // that the value 12 appears somewhere in the result, whatever the sentence around it.
    void parameters() {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        Service s(language);
        QCOMPARE(t("{{product}} has expired!", {{QStringLiteral("product"), QStringLiteral("Paracetamol")}}),
                 shown);
        // "days" is given as an int, so the substitution has to turn values that are not strings
        // into text for "12" to appear.
        QCOMPARE(t("{{product}} expiring in {{days}} days",
                   {{QStringLiteral("product"), QStringLiteral("Dolo 650")}, {QStringLiteral("days"), 12}})
                     .contains(QLatin1String("12")),
                 true);
    }

    void wholeKeyWinsOverASentenceGroup() {
        // A group named after the sentence up to its first full stop, holding an empty text, is
        // what the tables' production left behind; the whole key must still win.
        QJsonObject english = readTable(QStringLiteral("en"));
        // Adds a group named after the sentence without its final full stop, holding one empty key
        // with an empty text, next to the whole-sentence key already in the table.
        english.insert(QStringLiteral("Please enter your credentials to access your account"),
                       QJsonObject{{QString(), QString()}});
        // With both present, lookup returns the whole-sentence text rather than descending into
        // the group.
        QCOMPARE(
            LanguageService::lookup(english,
                                    QStringLiteral("Please enter your credentials to access your account.")),
            std::optional<QString>(QStringLiteral("Please enter your credentials to access your account.")));
        // Once the whole key is gone, lookup reaches the group and returns its empty text as a
        // present value: an empty string that was found differs from std::nullopt.
        english.remove(QStringLiteral("Please enter your credentials to access your account."));
        QCOMPARE(LanguageService::lookup(
                     english, QStringLiteral("Please enter your credentials to access your account.")),
                 std::optional<QString>(QString()));
    }

    // One setLanguage call must emit languageChanged exactly once, store the code under
    // "app_lang", change what t() returns at once (s.language is the global instance), and make a
    // new LanguageService over the same storage start in "ta".
    void languageIsStoredAndAnnounced() {
        Service s(QStringLiteral("en"));
        QSignalSpy changed(&s.language, &LanguageService::languageChanged);
        s.language.setLanguage(QStringLiteral("ta"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(s.storage.getText(QStringLiteral("app_lang")), QStringLiteral("ta"));
        QCOMPARE(t("Sign In"), QStringLiteral("உள்நுழை"));
        LanguageService restarted(&s.storage);
        QCOMPARE(restarted.getCurrentLanguage(), QStringLiteral("ta"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
