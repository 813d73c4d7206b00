#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The server's one database connection. Every statement is prepared and
// takes its values as bound parameters; every write runs in a transaction.
// SQL written against it runs on SQLite and PostgreSQL alike: what only one
// of them understands is confined to openSqlite() and openPostgres().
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

    // A prepared statement on this connection.
    QSqlQuery prepare(const QString &sql) const;

    // Runs a schema statement (CREATE, ALTER, DROP), which takes no values
    // and cannot be prepared on every database; logs and returns false on failure.
    bool define(const QString &sql);

    // Executes a prepared statement; logs and returns false on failure.
    static bool execute(QSqlQuery &query);

    // Executes a prepared "INSERT ... RETURNING id" and gives the new id.
    static std::optional<qint64> insertReturningId(QSqlQuery &query);

    // Runs work in one transaction, committed when work returns true and
    // rolled back otherwise. Nested calls join the outer transaction. On
    // PostgreSQL transactions are serializable: when another server's
    // transaction got in the way, work is rolled back and run again, so it
    // must set its results afresh on each run.
    bool transaction(const std::function<bool()> &work);

    // The column type of a generated integer primary key in this database.
    QString generatedKeyType() const;

    int schemaVersion() const;

private:
    Store(const QString &connectionName, const QString &driver);

    bool runTransaction(const std::function<bool()> &work, bool *retry);

    QString connection;
    QString driver;
    int transactionDepth = 0;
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
