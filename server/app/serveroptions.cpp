#include "serveroptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

constexpr int MaximumSessionHours = 365 * 24;

} // namespace

QString defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("repair-server.sqlite"));
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the bin repair shop's clients: accounts, clock records, work orders, repair codes.\n"
                       "Listens on TCP port 1234 of every interface unless told otherwise."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("SQLite database file, created with its schema when missing, or a PostgreSQL database as "
                       "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME (parts left out come from the PG* "
                       "environment variables). Default: %1")
            .arg(defaultDatabasePath()),
        QStringLiteral("PATH"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to listen on. Default: every interface."),
                                    QStringLiteral("ADDRESS"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("TCP port to listen on (0: any free port). Default: 1234."),
                                  QStringLiteral("N"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("On a database without users, add a small demo shop: the accounts manager, checker and "
                       "worker, two departments and a few repair codes. Prints the passwords once."));
    const QCommandLineOption addUser(
        QStringLiteral("add-user"),
        QStringLiteral("Add an account named NAME, reading its password from the first line of standard "
                       "input, then exit. Needs --permission."),
        QStringLiteral("NAME"));
    const QCommandLineOption permission(
        QStringLiteral("permission"),
        QStringLiteral("Permission level of the account added: 1 standard, 2 management, 3 office."),
        QStringLiteral("1|2|3"));
    const QCommandLineOption department(
        QStringLiteral("department"),
        QStringLiteral("Department of the account added; added to the departments when new."), QStringLiteral("D"));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections served at once, all clients together. Default: as many as the process may open "
                       "files, less a reserve."),
        QStringLiteral("N"));
    const QCommandLineOption perAddress(QStringLiteral("max-connections-per-address"),
                                        QStringLiteral("Connections served at once from one IP address. Default: %1.")
                                            .arg(ServerLimits().connectionsPerAddress),
                                        QStringLiteral("N"));
    const QCommandLineOption requestTimeout(
        QStringLiteral("request-timeout"),
        QStringLiteral("Seconds a client may take to send a request once it has begun. Default: %1.")
            .arg(ServerLimits().frameTimeoutMs / 1000),
        QStringLiteral("S"));
    const QCommandLineOption idleTimeout(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a connection may stay silent unless a user is logged in at its address. "
                       "Default: %1.")
            .arg(ServerLimits().idleTimeoutMs / 1000),
        QStringLiteral("S"));
    const QCommandLineOption replyTimeout(
        QStringLiteral("reply-timeout"),
        QStringLiteral("Seconds a client may leave a reply unread before it is disconnected. Default: %1.")
            .arg(ServerLimits().replyTimeoutMs / 1000),
        QStringLiteral("S"));
    const QCommandLineOption sessionHours(
        QStringLiteral("session-hours"),
        QStringLiteral("Hours a terminal stays logged in while unused (1 to 8760). Default: 12."), QStringLiteral("N"));
    const QCommandLineOption tlsCertificate(
        QStringLiteral("tls-cert"),
        QStringLiteral("Serve TLS only, with this certificate (PEM; the server's first, then intermediate ones). "
                       "Needs --tls-key."),
        QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                                    QStringLiteral("The unencrypted private key (PEM) of the --tls-cert certificate."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption backup(
        QStringLiteral("backup"),
        QStringLiteral("Write a consistent copy of the database to the new file FILE, also while a server runs on it, "
                       "check the copy, then exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption restore(
        QStringLiteral("restore"),
        QStringLiteral("Put the backup FILE in place of the database, then exit. Refused while a server runs on "
                       "the database; the replaced database is kept beside it."),
        QStringLiteral("FILE"));
    const QCommandLineOption exportHours(
        QStringLiteral("export-hours"),
        QStringLiteral("Write the clock periods that start between the days FROM and TO (YYYY-MM-DD, both "
                       "included) as CSV, with each user's hours clocked and booked on orders per day, then "
                       "exit. --department D limits it to one department."));
    const QCommandLineOption exportOrders(
        QStringLiteral("export-orders"),
        QStringLiteral("Write the orders finished between the days FROM and TO (YYYY-MM-DD, both included) as "
                       "CSV, with their lines, materials and hours, then exit."));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("The CSV file an export writes. Default: standard output."),
                                    QStringLiteral("FILE"));
    parser.addOptions({db,           listen,         port,    demo,           addUser,      permission,     department,
                       sessionHours, tlsCertificate, tlsKey,  maxConnections, perAddress,   requestTimeout, idleTimeout,
                       replyTimeout, backup,         restore, exportHours,    exportOrders, output});
    parser.addPositionalArgument(QStringLiteral("FROM TO"),
                                 QStringLiteral("The first and last day of an export, as YYYY-MM-DD."));

    ParsedCommandLine result;
    if (!parser.parse(arguments)) {
        result.text = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.outcome = ParsedCommandLine::Outcome::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = ParsedCommandLine::Outcome::ShowVersion;
        result.text
            = QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
        return result;
    }
    const bool exporting = parser.isSet(exportHours) || parser.isSet(exportOrders);
    if (!exporting && !parser.positionalArguments().isEmpty()) {
        result.text = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return result;
    }
    const int actions = int(parser.isSet(addUser)) + int(parser.isSet(backup)) + int(parser.isSet(restore))
                        + int(parser.isSet(exportHours)) + int(parser.isSet(exportOrders));
    if (actions > 1) {
        result.text = QStringLiteral("--add-user, --backup, --restore, --export-hours and --export-orders go alone");
        return result;
    }

    ServerOptions &options = result.options;
    options.databasePath = parser.isSet(db) ? parser.value(db) : defaultDatabasePath();
    if (options.databasePath.isEmpty()) {
        result.text = QStringLiteral("--db needs a file name");
        return result;
    }
    if (parser.isSet(listen) && !options.listenAddress.setAddress(parser.value(listen))) {
        result.text = QStringLiteral("--listen: \"%1\" is not an IP address").arg(parser.value(listen));
        return result;
    }
    if (parser.isSet(port)) {
        bool isNumber = false;
        const uint value = parser.value(port).toUInt(&isNumber);
        if (!isNumber || value > 65535) {
            result.text = QStringLiteral("--port: \"%1\" is not a port number (0 to 65535)").arg(parser.value(port));
            return result;
        }
        options.port = quint16(value);
    }
    options.demo = parser.isSet(demo);
    options.tlsCertificatePath = parser.value(tlsCertificate);
    options.tlsKeyPath = parser.value(tlsKey);
    if (options.tlsCertificatePath.isEmpty() != options.tlsKeyPath.isEmpty()) {
        result.text = QStringLiteral("--tls-cert and --tls-key go together");
        return result;
    }
    if (parser.isSet(sessionHours)) {
        bool isNumber = false;
        options.sessionHours = parser.value(sessionHours).toInt(&isNumber);
        if (!isNumber || options.sessionHours < 1 || options.sessionHours > MaximumSessionHours) {
            result.text = QStringLiteral("--session-hours: \"%1\" is not a number of hours from 1 to %2")
                              .arg(parser.value(sessionHours))
                              .arg(MaximumSessionHours);
            return result;
        }
    }

    // A whole number from 1 to highest, or the reason it is not.
    const auto count = [&parser](const QCommandLineOption &option, int highest, int *value) -> QString {
        bool isNumber = false;
        const int number = parser.value(option).toInt(&isNumber);
        if (!isNumber || number < 1 || number > highest)
            return QStringLiteral("--%1: \"%2\" is not a number from 1 to %3")
                .arg(option.names().constFirst(), parser.value(option))
                .arg(highest);
        *value = number;
        return {};
    };
    constexpr int MaxSeconds = 24 * 3600;
    constexpr int MaxCount = 1000000;
    int seconds = 0;
    const std::pair<const QCommandLineOption *, int *> timeouts[] = {{&requestTimeout, &options.limits.frameTimeoutMs},
                                                                     {&idleTimeout, &options.limits.idleTimeoutMs},
                                                                     {&replyTimeout, &options.limits.replyTimeoutMs}};
    for (const auto &[option, milliseconds] : timeouts) {
        if (!parser.isSet(*option))
            continue;
        result.text = count(*option, MaxSeconds, &seconds);
        if (!result.text.isEmpty())
            return result;
        *milliseconds = seconds * 1000;
    }
    if (parser.isSet(perAddress)) {
        result.text = count(perAddress, MaxCount, &options.limits.connectionsPerAddress);
        if (!result.text.isEmpty())
            return result;
    }
    if (parser.isSet(maxConnections)) {
        int connections = 0;
        result.text = count(maxConnections, MaxCount, &connections);
        if (!result.text.isEmpty())
            return result;
        options.maxConnections = connections;
    }

    if (parser.isSet(addUser)) {
        ServerOptions::NewUser user;
        user.userName = parser.value(addUser);
        if (!parser.isSet(permission)) {
            result.text = QStringLiteral("--add-user needs --permission 1, 2 or 3");
            return result;
        }
        const QString level = parser.value(permission);
        if (level != QLatin1String("1") && level != QLatin1String("2") && level != QLatin1String("3")) {
            result.text = QStringLiteral("--permission: \"%1\" is not 1, 2 or 3").arg(level);
            return result;
        }
        user.permissionLevel = level.toInt();
        user.department = parser.value(department);
        options.addUser = user;
    } else if (parser.isSet(permission) || (parser.isSet(department) && !parser.isSet(exportHours))) {
        result.text = QStringLiteral("--permission and --department belong to --add-user (--department also to "
                                     "--export-hours)");
        return result;
    }
    options.backupPath = parser.value(backup);
    options.restorePath = parser.value(restore);
    if ((parser.isSet(backup) && options.backupPath.isEmpty())
        || (parser.isSet(restore) && options.restorePath.isEmpty())) {
        result.text = QStringLiteral("--backup and --restore need a file name");
        return result;
    }

    if (exporting) {
        ServerOptions::Export table;
        table.table
            = parser.isSet(exportHours) ? ServerOptions::Export::Table::Hours : ServerOptions::Export::Table::Orders;
        const QStringList days = parser.positionalArguments();
        if (days.size() != 2) {
            result.text = QStringLiteral("an export needs two days, FROM and TO");
            return result;
        }
        table.first = QDate::fromString(days.at(0), Qt::ISODate);
        table.last = QDate::fromString(days.at(1), Qt::ISODate);
        if (!table.first.isValid() || !table.last.isValid() || table.last < table.first) {
            result.text = QStringLiteral("an export's days are YYYY-MM-DD, FROM not after TO");
            return result;
        }
        table.department = parser.value(department);
        table.outputPath = parser.value(output);
        options.exportTable = table;
    } else if (parser.isSet(output)) {
        result.text = QStringLiteral("--output belongs to --export-hours and --export-orders");
        return result;
    }

    result.outcome = ParsedCommandLine::Outcome::Run;
    return result;
}
