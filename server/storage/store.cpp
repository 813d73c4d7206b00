#include "store.h"

#include "schemamigrations.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("repair-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// SQLite's code for a lock held by another connection.
bool isBusy(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("5");
}

QString busyWait(int milliseconds)
{
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds);
}

// How often a serializable transaction is tried before it is given up.
constexpr int TransactionAttempts = 8;

// PostgreSQL's codes for a transaction that lost a race with another one and
// may simply be run again: serialization failure, deadlock.
bool isConflict(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

// Whether the last statement that failed on this thread lost such a race.
thread_local bool lastFailureWasConflict = false;

const QString Postgres = QStringLiteral("QPSQL");

} // namespace

Store::Store(const QString &connectionName, const QString &driver)
    : firstConnection(connectionName)
    , driver(driver)
{
    connections[QThread::currentThreadId()].name = connectionName;
}

Store::~Store()
{
    for (const auto &[thread, local] : connections) {
        {
            QSqlDatabase db = QSqlDatabase::database(local.name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(local.name);
    }
}

bool Store::run(QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error)
        *error = QStringLiteral("%1 failed: %2").arg(statement, query.lastError().text());
    return false;
}

// SQLite: write-ahead logging lets readers go on while a write commits;
// FULL makes each commit survive a power cut; the busy timeout makes every
// statement wait for another process (a backup, the sqlite3 shell) instead
// of failing at once. PostgreSQL: several servers may share the database,
// so every transaction sees the others as if they ran one after another,
// and a lock is waited for as long as on SQLite.
bool Store::configure(QSqlDatabase &db, const QString &driver, QString *error)
{
    if (driver == Postgres)
        return run(db, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL SERIALIZABLE"), error)
               && run(db, QStringLiteral("SET lock_timeout = %1").arg(LockWaitMs), error)
               && run(db, QStringLiteral("SET client_min_messages = WARNING"), error);
    return run(db, QStringLiteral("PRAGMA journal_mode = WAL"), error)
           && run(db, QStringLiteral("PRAGMA synchronous = FULL"), error)
           && run(db, QStringLiteral("PRAGMA foreign_keys = ON"), error) && run(db, busyWait(LockWaitMs), error);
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
    // Taking the write lock at the start means a transaction never finds,
    // halfway, that another writer got in first: it waits for it instead.
    store->beginStatement = QStringLiteral("BEGIN IMMEDIATE");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = QStringLiteral("cannot open the database %1: %2").arg(path, db.lastError().text());
            return nullptr;
        }
        if (!configure(db, store->driver, error))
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
    if (!url.isValid() || !isPostgresAddress(url.scheme() + QLatin1Char(':'))) {
        *error = QStringLiteral("\"%1\" is not a postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME address")
                     .arg(url.toDisplayString(QUrl::RemovePassword));
        return nullptr;
    }
    const QString name = newConnectionName();
    std::unique_ptr<Store> store(new Store(name, Postgres));
    store->beginStatement = QStringLiteral("BEGIN");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Postgres, name);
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
        if (!configure(db, store->driver, error))
            return nullptr;
        // Servers starting together bring the schema up to date one at a time.
        if (!run(db, QStringLiteral("SELECT pg_advisory_lock(4242001)"), error))
            return nullptr;
    }
    const bool migrated = SchemaMigrations::apply(*store, error);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        run(db, QStringLiteral("SELECT pg_advisory_unlock(4242001)"));
    }
    if (!migrated)
        return nullptr;
    return store;
}

Store::ThreadConnection &Store::threadConnection() const
{
    QMutexLocker lock(&connectionsLock);
    ThreadConnection &local = connections[QThread::currentThreadId()];
    if (local.name.isEmpty()) {
        local.name = newConnectionName();
        QSqlDatabase db = QSqlDatabase::cloneDatabase(firstConnection, local.name);
        QString error;
        if (!db.open() || !configure(db, driver, &error))
            qWarning().noquote() << "cannot open a database connection:" << db.lastError().text() << error;
    }
    return local;
}

void Store::releaseThreadConnection()
{
    QString name;
    {
        QMutexLocker lock(&connectionsLock);
        const auto local = connections.find(QThread::currentThreadId());
        if (local == connections.end())
            return;
        name = local->second.name;
        connections.erase(local);
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Store::Turn::Turn(Store &store)
    : store(store)
{
    store.turn.lock();
    store.threadConnection().holdsTurn = true;
}

Store::Turn::~Turn()
{
    store.threadConnection().holdsTurn = false;
    store.turn.unlock();
}

QSqlQuery Store::prepare(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(threadConnection().name, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        qWarning().noquote() << "cannot prepare" << sql << ":" << query.lastError().text();
    return query;
}

bool Store::define(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(threadConnection().name, false));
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

// A handler first tries without waiting; when another writer holds the
// lock, it gives up its turn for the wait, so that other handlers are
// served meanwhile, and takes its turn back before going on.
bool Store::begin(QSqlDatabase &db, ThreadConnection &local)
{
    QSqlQuery begin(db);
    // PostgreSQL takes row locks as a transaction goes, not at its start.
    if (local.holdsTurn && driver != Postgres) {
        run(db, busyWait(0));
        const bool begun = begin.exec(beginStatement);
        run(db, busyWait(LockWaitMs));
        if (begun)
            return true;
        if (!isBusy(begin.lastError())) {
            qWarning().noquote() << "cannot begin a transaction:" << begin.lastError().text();
            return false;
        }
        turn.unlock();
        const bool begunAfterWait = begin.exec(beginStatement);
        turn.lock();
        if (begunAfterWait)
            return true;
    } else if (begin.exec(beginStatement)) {
        return true;
    }
    qWarning().noquote() << "cannot begin a transaction:" << begin.lastError().text();
    return false;
}

bool Store::transaction(const std::function<bool()> &work)
{
    ThreadConnection &local = threadConnection();
    if (local.transactionDepth > 0) {
        ++local.transactionDepth;
        const bool done = work();
        --local.transactionDepth;
        return done;
    }

    for (int attempt = 1; attempt <= TransactionAttempts; ++attempt) {
        bool retry = false;
        if (runTransaction(work, local, &retry))
            return true;
        if (!retry)
            return false;
    }
    qWarning().noquote() << "a transaction kept conflicting with other servers' and was given up";
    return false;
}

bool Store::runTransaction(const std::function<bool()> &work, ThreadConnection &local, bool *retry)
{
    QSqlDatabase db = QSqlDatabase::database(local.name, false);
    if (!begin(db, local))
        return false;
    lastFailureWasConflict = false;
    ++local.transactionDepth;
    const bool done = work();
    --local.transactionDepth;
    QSqlQuery commit(db);
    if (done && commit.exec(QStringLiteral("COMMIT")))
        return true;
    if (done && isConflict(commit.lastError()))
        lastFailureWasConflict = true;
    else if (done)
        qWarning().noquote() << "cannot commit:" << commit.lastError().text();
    run(db, QStringLiteral("ROLLBACK"));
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
