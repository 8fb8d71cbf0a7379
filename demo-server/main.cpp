// velmo-demo-server: the demo back end as a program of its own.
#include "demoserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmo-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmo Billing demo server: a seeded pharmacy behind the REST API."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("SQLite data file."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption fresh(QStringLiteral("fresh"),
                                   QStringLiteral("Delete the data file and seed again."));
    const QCommandLineOption products(QStringLiteral("products"),
                                      QStringLiteral("Products to seed (default 3000)."), QStringLiteral("N"),
                                      QStringLiteral("3000"));
    const QCommandLineOption listenAny(
        QStringLiteral("listen-any"), QStringLiteral("Listen on every network address, not only 127.0.0.1."));
    parser.addOptions({port, data, fresh, products, listenAny});
    // process() handles --help and --version itself and exits on an unknown option, so the code
    // below always sees a parsed command line.
    parser.process(app);

    velmo::demo::DemoServerOptions options;
    bool ok = false;
    // toUInt fails on negatives and non-numbers, and the range check refuses values such as 70000,
    // so the quint16 cast below cannot wrap. Exit code 2 marks a bad command line, while 1 marks a
    // server that failed to start.
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        std::fprintf(stderr, "velmo-demo-server: --port must be a number from 0 to 65535\n");
        return 2;
    }
    options.port = quint16(portValue);
    options.products = parser.value(products).toInt(&ok);
    if (!ok || options.products < 0) {
        std::fprintf(stderr, "velmo-demo-server: --products must be a number of 0 or more\n");
        return 2;
    }
    options.fresh = parser.isSet(fresh);
    options.listenAny = parser.isSet(listenAny);
    options.dataFile = parser.value(data);
    // Without --data, the file goes in the per-user application data folder. The folder is created
    // first because SQLite can create a file but not its missing directories.
    if (options.dataFile.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        options.dataFile = folder + QStringLiteral("/demo-server.sqlite");
    }

    velmo::demo::DemoServer server;
    QString error;
    // start takes every option at once. On failure it fills error, which is printed before exiting
    // with 1.
    if (!server.start(options, &error)) {
        std::fprintf(stderr, "velmo-demo-server: %s\n", qPrintable(error));
        return 1;
    }
    // The seeding line appears only when the server reports a positive seeding time, so a start
    // that does not seed prints no count.
    if (server.seedMilliseconds() > 0)
        std::printf("Seeded %d products in %lld ms\n", options.products,
                    static_cast<long long>(server.seedMilliseconds()));
    std::printf("Data: %s\nAPI:  %s\n", qPrintable(options.dataFile), qPrintable(server.apiUrl().toString()));
    if (options.listenAny)
        std::printf("Listening on every address (port %u)\n", unsigned(server.port()));
    // stdout is usually block-buffered when piped, so it is flushed before the event loop starts
    // and a program reading the output sees the address at once.
    std::fflush(stdout);
    // The event loop runs until the application quits, and its result becomes the process exit
    // code.
    return app.exec();
}
