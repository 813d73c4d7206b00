#include "store.h"

#include "logcopier.h"
#include "schemamigrations.h"
#include "sqlitedriver.h"
#include "walflusher.h"
#include "walwritegathering.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <thread>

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

// The page cache of each SQLite connection: the indexes a worker's screens
// walk on a shop of many years stay in memory (SQLite's 2 MiB default holds
// a fraction, so every command read its pages again from the file).
constexpr int PageCacheKiB = 32 * 1024;

// The log is copied back into the file once it grows past this many pages
// (40 MiB; see LogCopier). SQLite's 1,000 pages made that happen several
// times a second under a shift's writes; the same index pages, written
// again and again, are also copied once per checkpoint instead of ten times.
constexpr int CheckpointPages = 10000;

// How long a serializable transaction that keeps losing races is tried
// again before it is given up. PostgreSQL may refuse every attempt for as
// long as a long transaction elsewhere in the cluster runs (another
// server's longest list, a backup): it then judges conflicts coarsely.
constexpr std::chrono::milliseconds ConflictRetryTime{3000};
constexpr std::chrono::milliseconds LongestConflictPause{100};

// The pause before trying a transaction again: at once the first time,
// then growing, and spread at random, so that servers that lost the same
// race do not meet again.
std::chrono::microseconds conflictPause(int retry)
{
    if (retry == 0)
        return {};
    const std::chrono::microseconds longest = std::min<std::chrono::milliseconds>(
        std::chrono::milliseconds(1 << std::min(retry - 1, 7)), LongestConflictPause);
    const int most = int(longest.count());
    return std::chrono::microseconds(QRandomGenerator::global()->bounded(most / 2, most + 1));
}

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

// Copies of one statement kept per connection: enough for a statement used
// again while a result of it is still being read; more are prepared afresh.
constexpr std::size_t CachedCopiesPerStatement = 4;

// Takes back the statements a connection handed out in this turn since
// the first `kept` of them, the last first: a statement that has not read
// to its end keeps the connection's read snapshot.
template<typename Connection>
void resetLeasedStatements(Connection &local, std::size_t kept = 0)
{
    while (local.leased.size() > kept) {
        auto *statement = local.leased.back();
        statement->copies[--statement->leased].finish();
        local.leased.pop_back();
    }
}

} // namespace

Store::Store(const QString &connectionName, const QString &driver)
    : firstConnection(connectionName)
    , driver(driver)
{
    connections[QThread::currentThreadId()].name = connectionName;
}

Store::~Store()
{
    flusher.reset();
    logCopier.reset();
    for (auto &[thread, local] : connections) {
        local.forgetStatements();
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
// NORMAL writes the log at each commit and syncs it before checkpoints,
// and the WalFlusher syncs it before a commit is reported durable, so
// that what was reported survives a power cut (the LogCopier puts the log
// back into the file); the busy timeout makes every statement wait for
// another process (a backup, the sqlite3 shell) instead of failing at
// once. PostgreSQL: a lock is waited for as long as on SQLite
// (transactions are serializable: see openPostgres()).
bool Store::configure(QSqlDatabase &db, const QString &driver, QString *error)
{
    if (driver == Postgres)
        return run(db, QStringLiteral("SET lock_timeout = %1").arg(LockWaitMs), error)
               && run(db, QStringLiteral("SET client_min_messages = WARNING"), error);
    return run(db, QStringLiteral("PRAGMA journal_mode = WAL"), error)
           && run(db, QStringLiteral("PRAGMA synchronous = NORMAL"), error)
           && run(db, QStringLiteral("PRAGMA cache_size = -%1").arg(PageCacheKiB), error)
           && run(db, QStringLiteral("PRAGMA foreign_keys = ON"), error) && run(db, busyWait(LockWaitMs), error);
}

std::unique_ptr<Store> Store::openSqlite(const QString &path, QString *error)
{
    const QFileInfo file(path);
    if (!file.dir().exists()) {
        *error = QStringLiteral("the folder of the database %1 does not exist").arg(path);
        return nullptr;
    }

    SqliteDriver::registerDriver();
    if (!WalWriteGathering::install())
        qWarning("the write-ahead log's writes are made one by one: SQLite refused to gather them");
    const QString name = newConnectionName();
    std::unique_ptr<Store> store(new Store(name, SqliteDriver::Name));
    // Taking the write lock at the start means a transaction never finds,
    // halfway, that another writer got in first: it waits for it instead.
    store->beginStatement = QStringLiteral("BEGIN IMMEDIATE");
    store->turnBeginStatement = store->beginStatement;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(SqliteDriver::Name, name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = QStringLiteral("cannot open the database %1: %2").arg(path, db.lastError().text());
            return nullptr;
        }
        if (!configure(db, store->driver, error))
            return nullptr;
        store->logCopier = std::make_unique<LogCopier>(QFile::encodeName(path), CheckpointPages);
        store->watchLog(db);
    }
    store->flusher = std::make_unique<WalFlusher>(WalFlusher::sqliteLog(path));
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
    // Handlers and other servers write side by side: every transaction sees
    // the others as if they ran one after another, and one that cannot is
    // tried again (transaction()). A read outside a transaction is one
    // statement, which sees the commits made before it; it is never refused.
    store->beginStatement = QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
    // A handler's commit does not wait for PostgreSQL's log to reach the
    // disk: its reply waits for the flusher's commit, which does (see
    // flushPostgresLog()).
    store->turnBeginStatement
        = QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE; SET LOCAL synchronous_commit = off");
    Store *flushed = store.get();
    store->flusher = std::make_unique<WalFlusher>([flushed] { return flushed->flushPostgresLog(); },
                                                  [flushed] { flushed->releaseThreadConnection(); });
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
        watchLog(db);
    }
    return local;
}

void Store::watchLog(QSqlDatabase &db) const
{
    const auto *sqlite = dynamic_cast<const SqliteDriver *>(db.driver());
    if (logCopier && sqlite && sqlite->connection())
        logCopier->watch(sqlite->connection());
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
        local->second.forgetStatements();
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
    const bool alone = store.turnsExcludeEachOther();
    if (alone)
        store.turn.lock();
    ThreadConnection &local = store.threadConnection();
    local.holdsTurn = true;
    // A turn that runs alone runs its handlers as one group. Its reads
    // share one transaction, so that SQLite takes its read lock once for
    // them rather than for every statement; the lock is taken at the first
    // read.
    local.grouping = alone;
    if (alone) {
        QSqlDatabase db = QSqlDatabase::database(local.name, false);
        local.readBegun = store.control(db, local, QStringLiteral("BEGIN"));
    }
}

Store::Turn::~Turn()
{
    commitGroup();
    store.threadConnection().endTurn();
    if (store.turnsExcludeEachOther())
        store.turn.unlock();
}

void Store::Turn::nextHandler()
{
    ThreadConnection &local = store.threadConnection();
    local.handlerWrote = false;
    resetLeasedStatements(local);
}

bool Store::Turn::groupWriting() const
{
    const ThreadConnection &local = store.threadConnection();
    return local.groupBegun || local.committedInTurn;
}

bool Store::Turn::handlerWrote() const
{
    return store.threadConnection().handlerWrote;
}

bool Store::Turn::commitGroup()
{
    ThreadConnection &local = store.threadConnection();
    local.committedInTurn = false;
    if (!local.groupBegun && !local.readBegun)
        return true;
    resetLeasedStatements(local);
    QSqlDatabase db = QSqlDatabase::database(local.name, false);
    if (!local.groupBegun) {
        store.endRead(db, local);
        return true;
    }
    local.groupBegun = false;
    QSqlError error;
    if (!local.groupBroken && store.control(db, local, QStringLiteral("COMMIT"), &error))
        return true;
    if (!local.groupBroken)
        qWarning().noquote() << "cannot commit a group of handlers:" << error.text();
    store.control(db, local, QStringLiteral("ROLLBACK"));
    local.groupBroken = false;
    return false;
}

Store::ReadAside::ReadAside(Store &store)
    : store(store)
{
    ThreadConnection &local = store.threadConnection();
    local.holdsTurn = true;
    local.readingAside = true;
}

Store::ReadAside::~ReadAside()
{
    ThreadConnection &local = store.threadConnection();
    local.readingAside = false;
    local.endTurn();
}

bool Store::mayWrite() const
{
    return !threadConnection().readingAside;
}

void Store::ThreadConnection::endTurn()
{
    holdsTurn = false;
    grouping = false;
    handlerWrote = false;
    committedInTurn = false;
    resetLeasedStatements(*this);
}

void Store::ThreadConnection::forgetStatements()
{
    leased.clear();
    statements.clear();
    controls.clear();
}

QSqlQuery Store::freshStatement(const ThreadConnection &local, const QString &sql, bool *prepared) const
{
    QSqlQuery query(QSqlDatabase::database(local.name, false));
    query.setForwardOnly(true);
    const bool done = query.prepare(sql);
    if (!done)
        qWarning().noquote() << "cannot prepare" << sql << ":" << query.lastError().text();
    if (prepared)
        *prepared = done;
    return query;
}

// The copy handed out shares its prepared statement with the one kept.
QSqlQuery Store::prepare(const QString &sql) const
{
    ThreadConnection &local = threadConnection();
    if (!local.holdsTurn)
        return freshStatement(local, sql);
    // A changed schema may change what a statement answers; copies in use
    // stay valid for their holders.
    if (local.schemaGeneration != schemaGeneration) {
        local.forgetStatements();
        local.schemaGeneration = schemaGeneration;
    }
    CachedStatement &statement = local.statements[sql];
    if (statement.leased == statement.copies.size()) {
        if (statement.copies.size() == CachedCopiesPerStatement)
            return freshStatement(local, sql);
        bool prepared = false;
        QSqlQuery query = freshStatement(local, sql, &prepared);
        if (!prepared)
            return query;
        statement.copies.push_back(query);
    }
    local.leased.push_back(&statement);
    return statement.copies[statement.leased++];
}

bool Store::define(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(threadConnection().name, false));
    ++schemaGeneration;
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
    QSqlError error;
    // PostgreSQL takes row locks as a transaction goes, not at its start.
    if (local.holdsTurn && driver != Postgres) {
        control(db, local, busyWait(0));
        const bool begun = control(db, local, beginStatement, &error);
        control(db, local, busyWait(LockWaitMs));
        if (begun)
            return true;
        if (!isBusy(error)) {
            qWarning().noquote() << "cannot begin a transaction:" << error.text();
            return false;
        }
        // A read this turn left open would keep the connection on the
        // snapshot from before the other writer's commit, which can never
        // take the write lock.
        resetLeasedStatements(local);
        bool begunAfterWait = false;
        stepAside([&] { begunAfterWait = control(db, local, beginStatement, &error); });
        if (begunAfterWait)
            return true;
    } else if (control(db, local, local.holdsTurn ? turnBeginStatement : beginStatement, &error)) {
        return true;
    }
    qWarning().noquote() << "cannot begin a transaction:" << error.text();
    return false;
}

// Transaction control and settings run around every write: SQLite keeps
// them prepared, PostgreSQL cannot prepare them.
bool Store::control(QSqlDatabase &db, ThreadConnection &local, const QString &statement, QSqlError *error) const
{
    if (driver == Postgres) {
        QSqlQuery query(db);
        if (query.exec(statement))
            return true;
        if (error)
            *error = query.lastError();
        return false;
    }
    auto prepared = local.controls.find(statement);
    if (prepared == local.controls.end()) {
        QSqlQuery query(db);
        if (!query.prepare(statement)) {
            if (error)
                *error = query.lastError();
            return false;
        }
        prepared = local.controls.emplace(statement, query).first;
    }
    if (prepared->second.exec())
        return true;
    if (error)
        *error = prepared->second.lastError();
    return false;
}

bool Store::transaction(const std::function<bool()> &work)
{
    ThreadConnection &local = threadConnection();
    if (local.readingAside) {
        qWarning() << "a write was refused to a read answered aside";
        return false;
    }
    if (local.transactionDepth > 0) {
        ++local.transactionDepth;
        const bool done = work();
        --local.transactionDepth;
        return done;
    }

    if (local.grouping)
        return runInGroup(work, local);

    const auto givingUp = std::chrono::steady_clock::now() + ConflictRetryTime;
    for (int retry = 0;; ++retry) {
        const std::chrono::microseconds pause = conflictPause(retry);
        if (std::chrono::steady_clock::now() + pause > givingUp)
            break;
        const auto sleep = [pause] { std::this_thread::sleep_for(pause); };
        if (local.holdsTurn && pause.count() > 0)
            stepAside(sleep);
        else
            sleep();
        const std::size_t leasedBefore = local.leased.size();
        bool conflicted = false;
        if (runTransaction(work, local, &conflicted))
            return true;
        if (!conflicted)
            return false;
        // The attempt's statements are done with: the next one takes them
        // again rather than preparing new ones.
        resetLeasedStatements(local, leasedBefore);
    }
    qWarning().noquote() << "a transaction kept conflicting with other transactions and was given up";
    return false;
}

// Gives up the turn while wait runs, so that other handlers run meanwhile.
void Store::stepAside(const std::function<void()> &wait)
{
    if (turnsExcludeEachOther())
        turn.unlock();
    if (stepAsideListener)
        stepAsideListener(true);
    wait();
    if (stepAsideListener)
        stepAsideListener(false);
    if (turnsExcludeEachOther())
        turn.lock();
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
    QSqlError error;
    if (done && control(db, local, QStringLiteral("COMMIT"), &error)) {
        if (driver != Postgres)
            return flusher->flush();
        // Outside a turn PostgreSQL committed durably; in a turn the
        // handler's reply waits for the next flush.
        if (local.holdsTurn) {
            local.handlerWrote = true;
            local.committedInTurn = true;
        }
        return true;
    }
    if (done && isConflict(error))
        lastFailureWasConflict = true;
    else if (done)
        qWarning().noquote() << "cannot commit:" << error.text();
    // PostgreSQL has ended a transaction whose commit failed.
    if (!done || driver != Postgres)
        control(db, local, QStringLiteral("ROLLBACK"));
    *retry = lastFailureWasConflict;
    return false;
}

// Ends the read transaction the turn's reads shared. Reads still running
// keep their snapshot until they are reset, as when each read was a
// transaction of its own.
void Store::endRead(QSqlDatabase &db, ThreadConnection &local) const
{
    if (!local.readBegun)
        return;
    local.readBegun = false;
    control(db, local, QStringLiteral("COMMIT"));
}

// The group's transaction begins with its first writer, once the shared
// read has ended. A failed statement may make SQLite end the transaction
// itself; then rolling back to the savepoint fails too, and the rest of
// the group is refused rather than run outside a transaction.
bool Store::runInGroup(const std::function<bool()> &work, ThreadConnection &local)
{
    QSqlDatabase db = QSqlDatabase::database(local.name, false);
    if (local.groupBroken)
        return false;
    if (!local.groupBegun) {
        endRead(db, local);
        if (!begin(db, local))
            return false;
        local.groupBegun = true;
    }
    local.handlerWrote = true;
    if (!control(db, local, QStringLiteral("SAVEPOINT handler"))) {
        local.groupBroken = true;
        return false;
    }
    ++local.transactionDepth;
    const bool done = work();
    --local.transactionDepth;
    if (done && control(db, local, QStringLiteral("RELEASE handler")))
        return true;
    if (!control(db, local, QStringLiteral("ROLLBACK TO handler"))
        || !control(db, local, QStringLiteral("RELEASE handler")))
        local.groupBroken = true;
    return false;
}

// Any commit that waits for the disk flushes PostgreSQL's log up to itself,
// and so every commit before it: this one commits a transaction id and
// nothing else.
bool Store::flushPostgresLog()
{
    ThreadConnection &local = threadConnection();
    QSqlDatabase db = QSqlDatabase::database(local.name, false);
    QString error;
    if (run(db, QStringLiteral("BEGIN; SET LOCAL synchronous_commit = on; SELECT txid_current(); COMMIT"), &error))
        return true;
    qWarning().noquote() << "cannot flush PostgreSQL's log:" << error;
    run(db, QStringLiteral("ROLLBACK"));
    return false;
}

void Store::whenDurable(std::function<void(bool)> then)
{
    flusher->whenDurable(std::move(then));
}

bool Store::turnsExcludeEachOther() const
{
    return driver != Postgres;
}

bool Store::flushing() const
{
    return flusher->flushing();
}

bool Store::readsOwnUncommittedWrites() const
{
    const ThreadConnection &local = threadConnection();
    return local.groupBegun || local.transactionDepth > 0;
}

bool Store::sharedByServers() const
{
    return driver == QLatin1String("QPSQL");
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
