#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class LogCopier;
class WalFlusher;

// The server's database. Every statement is prepared and takes its values
// as bound parameters; every write runs in a transaction, which waits a
// bounded time for another writer (another process) to finish. SQL written
// against it runs on SQLite and PostgreSQL alike: what only one of them
// understands is confined to this class.
//
// Each thread that uses the store gets a connection of its own. Command
// handlers run in turns (Turn). On SQLite, which has one writer, turns
// exclude each other: one handler runs at a time, as if there were one
// thread, except that a handler waiting for another writer's lock steps
// aside so that the others go on meanwhile. On PostgreSQL turns run side
// by side, each handler in serializable transactions of its own, as the
// handlers of several servers do. In its turn a handler's statements are
// prepared once per connection and kept for the next turns.
//
// A commit outside a turn reaches the disk before transaction() returns.
// A turn's commit only reaches the operating system (SQLite) or
// PostgreSQL's server; it becomes durable with the next flush of the
// write-ahead log, one flush for every commit made meanwhile, and what must
// wait for that (a reply saying "stored") waits through whenDurable().
// Other connections see a commit at once, as before.
//
// Reads in the record classes over this store answer std::nullopt (or a
// failed Lookup) when the database reports an error, and log that error;
// "not found" is an ordinary answer, never a failure.
class Store
{
public:
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens the SQLite file at path (created when missing) and brings its
    // schema up to date. On failure returns nothing and says why in error.
    static std::unique_ptr<Store> openSqlite(const QString &path, QString *error);

    // Opens the PostgreSQL database a postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME
    // address names; what it leaves out comes from the PG* environment
    // variables, as for psql. Brings the schema up to date, one server at a
    // time when several start together.
    static std::unique_ptr<Store> openPostgres(const QString &address, QString *error);

    // A PostgreSQL address or else an SQLite file.
    static bool isPostgresAddress(const QString &location);
    static std::unique_ptr<Store> open(const QString &location, QString *error);

    // The right to run command handlers: on SQLite held by one thread at a
    // time. The statements prepared in a turn are reset when it ends.
    //
    // On SQLite a turn runs its handlers as a group in one transaction:
    // each handler's transaction() becomes a savepoint in it, undone alone
    // when its work fails, and the group commits once (commitGroup()), so
    // that a commit's locks and log pages serve many writes. Until the
    // first write the group's reads share one read transaction, which takes
    // SQLite's read lock once for all of them. On PostgreSQL
    // another server's conflict would undo a whole group: there each
    // handler commits alone, and groupWriting() says that one of them
    // committed in this turn.
    class Turn
    {
    public:
        explicit Turn(Store &store);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

        // Between two handlers: resets the statements the last one used.
        void nextHandler();
        // Whether the group has written something not yet on disk (not
        // committed yet on SQLite, not flushed yet on PostgreSQL), and
        // whether the handler running now has.
        bool groupWriting() const;
        bool handlerWrote() const;
        // Commits what the group wrote; false when that failed and nothing
        // of it is stored. True when there was nothing to commit.
        bool commitGroup();

    private:
        Store &store;
    };

    // Lets the calling thread read outside the turns while it lives: the
    // network thread answers a few one-row reads itself while writers keep
    // the turns busy, rather than queue them behind the writers. Its
    // statements are kept as in a turn, and it may not write: transaction()
    // refuses, since a write would wait for the turns' write lock.
    class ReadAside
    {
    public:
        explicit ReadAside(Store &store);
        ~ReadAside();
        ReadAside(const ReadAside &) = delete;
        ReadAside &operator=(const ReadAside &) = delete;

    private:
        Store &store;
    };

    // False while the calling thread reads aside.
    bool mayWrite() const;

    // Called with true when a handler gives up its turn to wait (for another
    // process's write lock, or before trying again a transaction that lost
    // a race), and with false when it has its turn again.
    void setStepAsideListener(std::function<void(bool aside)> listener) { stepAsideListener = std::move(listener); }

    // Closes the calling thread's connection; for threads that end before
    // the store does.
    void releaseThreadConnection();

    // A prepared statement on the calling thread's connection. In a turn it
    // is the one prepared for the same SQL in an earlier turn, unless that
    // is still in use in this turn.
    QSqlQuery prepare(const QString &sql) const;

    // Calls then(true) once every commit made so far is on disk, or
    // then(false) when the disk refused them; on the flushing thread.
    void whenDurable(std::function<void(bool durable)> then);

    // Whether turns exclude each other (SQLite) or run side by side
    // (PostgreSQL).
    bool turnsExcludeEachOther() const;

    // Whether the disk is busy making earlier commits durable: what commits
    // now waits for the flush after it anyway.
    bool flushing() const;

    // Runs a schema statement (CREATE, ALTER, DROP), which takes no values
    // and cannot be prepared on every database; logs and returns false on failure.
    bool define(const QString &sql);

    // Executes a prepared statement; logs and returns false on failure.
    static bool execute(QSqlQuery &query);

    // Executes a prepared "INSERT ... RETURNING id" and gives the new id.
    static std::optional<qint64> insertReturningId(QSqlQuery &query);

    // Runs work in one transaction, committed when work returns true and
    // rolled back otherwise. Nested calls join the outer transaction. On
    // SQLite the write lock is taken at the start, waiting at most
    // LockWaitMs for another writer. On PostgreSQL transactions are
    // serializable: when another server's transaction got in the way, work
    // is rolled back and run again, so it must set its results afresh on
    // each run.
    bool transaction(const std::function<bool()> &work);

    // Whether the calling thread's reads may now see its own writes that
    // are not committed yet.
    bool readsOwnUncommittedWrites() const;

    // Whether several servers may use this database at once (PostgreSQL);
    // an SQLite file is held by one server.
    bool sharedByServers() const;

    // The column type of a generated integer primary key in this database.
    QString generatedKeyType() const;

    int schemaVersion() const;

    static constexpr int LockWaitMs = 5000;

private:
    // The copies of one statement on a connection; the first `leased` are
    // in use in the current turn.
    struct CachedStatement
    {
        std::vector<QSqlQuery> copies;
        std::size_t leased = 0;
    };

    struct ThreadConnection
    {
        QString name;
        int transactionDepth = 0;
        bool holdsTurn = false;
        bool grouping = false; // in a turn on SQLite
        bool readBegun = false; // the turn's reads share a transaction until a handler writes
        bool groupBegun = false; // its transaction is open
        bool groupBroken = false; // SQLite ended it after a failure
        bool handlerWrote = false; // the handler running now wrote in the group
        bool committedInTurn = false; // PostgreSQL: a commit of this turn waits for a flush
        bool readingAside = false;
        int schemaGeneration = 0;
        std::unordered_map<QString, CachedStatement> statements; // elements stay put
        std::vector<CachedStatement *> leased; // one entry per copy handed out, in turn
        std::unordered_map<QString, QSqlQuery> controls; // SQLite's transaction control

        void endTurn();
        void forgetStatements();
    };

    Store(const QString &connectionName, const QString &driver);

    ThreadConnection &threadConnection() const;
    QSqlQuery freshStatement(const ThreadConnection &local, const QString &sql, bool *prepared = nullptr) const;
    bool begin(QSqlDatabase &db, ThreadConnection &local);
    void endRead(QSqlDatabase &db, ThreadConnection &local) const;
    bool control(QSqlDatabase &db, ThreadConnection &local, const QString &statement, QSqlError *error = nullptr) const;
    bool runTransaction(const std::function<bool()> &work, ThreadConnection &local, bool *retry);
    bool runInGroup(const std::function<bool()> &work, ThreadConnection &local);
    bool flushPostgresLog();
    void stepAside(const std::function<void()> &wait);
    static bool run(QSqlDatabase &db, const QString &statement, QString *error = nullptr);
    // Sets up a new connection of this store's database.
    static bool configure(QSqlDatabase &db, const QString &driver, QString *error);
    // SQLite: the connection's commits leave copying the log to logCopier.
    void watchLog(QSqlDatabase &db) const;

    const QString firstConnection; // opened by openSqlite() or openPostgres(), cloned for other threads
    const QString driver;
    QString beginStatement;
    QString turnBeginStatement; // a transaction in a turn
    mutable QMutex connectionsLock;
    mutable std::unordered_map<Qt::HANDLE, ThreadConnection> connections; // elements stay put
    QMutex turn;
    std::atomic<int> schemaGeneration{0}; // moves on when define() changes the schema
    std::unique_ptr<WalFlusher> flusher;
    std::unique_ptr<LogCopier> logCopier; // SQLite only
    std::function<void(bool aside)> stepAsideListener;
};

// Text to bind as a value: a null QString (which the wire can carry) would
// bind as SQL NULL, so it is bound as an empty text instead.
inline QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

// The outcome of looking something up: it failed, it found nothing, or it
// found a value.
template<typename T>
class Lookup
{
public:
    static Lookup failure() { return Lookup(true, std::nullopt); }
    static Lookup missing() { return Lookup(false, std::nullopt); }
    static Lookup of(T value) { return Lookup(false, std::move(value)); }

    bool failed() const { return error; }
    bool found() const { return value.has_value(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }

private:
    Lookup(bool error, std::optional<T> value)
        : error(error)
        , value(std::move(value))
    { }

    bool error;
    std::optional<T> value;
};
