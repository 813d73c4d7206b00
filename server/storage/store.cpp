#include "store.h"

#include "schemamigrations.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace {

// How often a serializable transaction is tried before it is given up.
constexpr int TransactionAttempts = 8;

// PostgreSQL's codes for a transaction that lost a race with another one and
// may simply be run again: serialization failure, deadlock.
thread_local bool lastFailureWasConflict = false;

bool isConflict(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("repair-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool runPragma(QSqlDatabase &db, const QString &pragma, QString *error)
{
    QSqlQuery query(db);
    if (!query.exec(pragma)) {
        *error = QStringLiteral("%1 failed: %2").arg(pragma, query.lastError().text());
        return false;
    }
    return true;
}

} // namespace

Store::Store(const QString &connectionName, const QString &driver)
    : connection(connectionName)
    , driver(driver)
{ }

Store::~Store()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

std::unique_ptr<Store> Store::openSqlite(const QString &path, QString *error)
{
    const QFileInfo file(path);
    if (!file.dir().exists()) {
        *error = QStringLiteral("the folder of the database %1 does not exist").arg(path);
        return nullptr;
    }

    const QString name = newConnectionName();
    std::unique_ptr<Store> store(new Store(name, QStringLiteral("QSQLITE")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = QStringLiteral("cannot open the database %1: %2").arg(path, db.lastError().text());
            return nullptr;
        }
        // Write-ahead logging lets readers go on while a write commits;
        // FULL makes each commit survive a power cut; the busy timeout
        // waits for another process (a backup, the sqlite3 shell) instead
        // of failing at once.
        if (!runPragma(db, QStringLiteral("PRAGMA journal_mode = WAL"), error)
            || !runPragma(db, QStringLiteral("PRAGMA synchronous = FULL"), error)
            || !runPragma(db, QStringLiteral("PRAGMA foreign_keys = ON"), error)
            || !runPragma(db, QStringLiteral("PRAGMA busy_timeout = 5000"), error))
            return nullptr;
    }
    if (!SchemaMigrations::apply(*store, error))
        return nullptr;
    return store;
}

bool Store::isPostgresAddress(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql:")) || location.startsWith(QLatin1String("postgres:"));
}

std::unique_ptr<Store> Store::open(const QString &location, QString *error)
{
    return isPostgresAddress(location) ? openPostgres(location, error) : openSqlite(location, error);
}

std::unique_ptr<Store> Store::openPostgres(const QString &address, QString *error)
{
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
        *error = QStringLiteral("\"%1\" is not a postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME address")
                     .arg(url.toDisplayString(QUrl::RemovePassword));
        return nullptr;
    }
    const QString name = newConnectionName();
    std::unique_ptr<Store> store(new Store(name, QStringLiteral("QPSQL")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isValid()) {
            *error = QStringLiteral("Qt's PostgreSQL driver is not installed (Debian: libqt5sql5-psql)");
            return nullptr;
        }
        // Left-out parts fall back to libpq's own defaults and PG* variables.
        if (!url.host().isEmpty())
            db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        if (!url.userName().isEmpty())
            db.setUserName(url.userName());
        if (!url.password().isEmpty())
            db.setPassword(url.password());
        const QString database = url.path().mid(1);
        if (!database.isEmpty())
            db.setDatabaseName(database);
        // A socket folder may be given as ?host=/run/postgresql, as libpq allows.
        const QUrlQuery options(url);
        if (options.hasQueryItem(QStringLiteral("host")))
            db.setHostName(options.queryItemValue(QStringLiteral("host")));
        if (!db.open()) {
            *error = QStringLiteral("cannot open the database %1: %2")
                         .arg(url.toDisplayString(QUrl::RemovePassword), db.lastError().text());
            return nullptr;
        }
        // Several servers may share the database: every transaction sees
        // the others as if they ran one after another.
        if (!runPragma(db, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL SERIALIZABLE"),
                       error)
            || !runPragma(db, QStringLiteral("SET lock_timeout = '5s'"), error)
            || !runPragma(db, QStringLiteral("SET client_min_messages = WARNING"), error))
            return nullptr;
    }
    // Servers starting together bring the schema up to date one at a time.
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!runPragma(db, QStringLiteral("SELECT pg_advisory_lock(4242001)"), error))
            return nullptr;
    }
    const bool migrated = SchemaMigrations::apply(*store, error);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        QString ignored;
        runPragma(db, QStringLiteral("SELECT pg_advisory_unlock(4242001)"), &ignored);
    }
    if (!migrated)
        return nullptr;
    return store;
}

QSqlQuery Store::prepare(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        qWarning().noquote() << "cannot prepare" << sql << ":" << query.lastError().text();
    return query;
}

bool Store::define(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (query.exec(sql))
        return true;
    qWarning().noquote() << "schema statement failed:" << sql << ":" << query.lastError().text();
    return false;
}

bool Store::execute(QSqlQuery &query)
{
    if (query.exec())
        return true;
    if (isConflict(query.lastError())) {
        lastFailureWasConflict = true;
        return false;
    }
    qWarning().noquote() << "database statement failed:" << query.lastQuery() << ":" << query.lastError().text();
    return false;
}

std::optional<qint64> Store::insertReturningId(QSqlQuery &query)
{
    if (!execute(query))
        return std::nullopt;
    if (!query.next()) {
        qWarning().noquote() << "no id returned by" << query.lastQuery();
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    // A statement left open would keep the transaction from committing.
    query.finish();
    return id;
}

bool Store::transaction(const std::function<bool()> &work)
{
    if (transactionDepth > 0) {
        ++transactionDepth;
        const bool done = work();
        --transactionDepth;
        return done;
    }

    for (int attempt = 1; attempt <= TransactionAttempts; ++attempt) {
        bool retry = false;
        if (runTransaction(work, &retry))
            return true;
        if (!retry)
            return false;
    }
    qWarning().noquote() << "a transaction kept conflicting with other servers' and was given up";
    return false;
}

bool Store::runTransaction(const std::function<bool()> &work, bool *retry)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction()) {
        qWarning().noquote() << "cannot begin a transaction:" << db.lastError().text();
        return false;
    }
    lastFailureWasConflict = false;
    ++transactionDepth;
    const bool done = work();
    --transactionDepth;
    if (done && db.commit())
        return true;
    if (done && isConflict(db.lastError()))
        lastFailureWasConflict = true;
    else if (done)
        qWarning().noquote() << "cannot commit:" << db.lastError().text();
    db.rollback();
    *retry = lastFailureWasConflict;
    return false;
}

QString Store::generatedKeyType() const
{
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // In SQLite exactly this spelling makes the column the row id.
    return QStringLiteral("INTEGER PRIMARY KEY");
}

int Store::schemaVersion() const
{
    QSqlQuery query = prepare(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    if (!execute(query) || !query.next())
        return 0;
    return query.value(0).toInt();
}
