// Fills a database with the history of a shop through the server's own
// store code: 60 users in 4 departments, and for every working day (Monday
// to Friday) 120 bin orders and 20 custom jobs with their repair lines,
// time stamps and checks, and two clock periods per user (morning and
// afternoon). Orders of the last days are still open or waiting for review; older ones are confirmed. The
// accounts follow ShopAccounts, so shop-load can log in as any of them.

#include "shopaccounts.h"

#include "auth/passwordhasher.h"
#include "storage/binorders.h"
#include "storage/binrepairlines.h"
#include "storage/clockrecords.h"
#include "storage/customorders.h"
#include "storage/departments.h"
#include "storage/ordertimestamps.h"
#include "storage/repaircodes.h"
#include "storage/store.h"
#include "storage/useraccounts.h"

#include "wire/customjobstatus.h"
#include "wire/orderstatus.h"
#include "wire/passworddigest.h"
#include "wire/permissionlevel.h"
#include "wire/worktypes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

constexpr int BinOrdersPerDay = 120;
constexpr int CustomJobsPerDay = 20;
// Orders of the last working days are still in the shop: open, or waiting
// for a check or a confirmation.
constexpr int OpenDays = 2;
constexpr int ReviewDays = 8;

struct Account
{
    qint64 id = 0;
    QString name;
};

class ShopHistory
{
public:
    explicit ShopHistory(Store &store)
        : store(store)
    { }

    bool addShop(qint64 now);
    bool addDay(const QDate &day, int daysBeforeEnd);

private:
    bool addUser(const QString &name, int level, const QString &department, qint64 now);
    bool addBinOrder(const QString &workType, qint64 start, int daysBeforeEnd);
    bool addCustomJob(qint64 start, int daysBeforeEnd);
    bool addClockPeriod(const Account &user, qint64 start, qint64 end);
    // Opens and closes stamps of the user on the order from start on; the
    // time after the last one.
    std::optional<qint64> bookTime(const TimedOrder &order, qint64 userId, qint64 start, int stamps);
    int finalStatus(int daysBeforeEnd, bool frontEnd);
    const Account &anyWorker() { return workers.at(int(random.bounded(int(workers.size())))); }
    const RepairCode &anyCode(const QString &codeList);
    QString binId(const QString &workType);

    Store &store;
    QRandomGenerator random{2024};
    QList<Account> workers;
    QList<Account> everyone;
    QHash<QString, QList<RepairCode>> codes;
    QHash<QString, QStringList> knownBins; // by work type: bins without an open order
};

// Code lists as a shop keeps them: the work type's own list and the
// bin-type list "KD".
QList<RepairCode> catalogue()
{
    QList<RepairCode> codes;
    const QStringList parts{QStringLiteral("Lid"),   QStringLiteral("Hinge"), QStringLiteral("Wheel"),
                            QStringLiteral("Floor"), QStringLiteral("Wall"),  QStringLiteral("Chain"),
                            QStringLiteral("Rod"),   QStringLiteral("Pocket")};
    const QStringList actions{QStringLiteral("weld"), QStringLiteral("replace"), QStringLiteral("straighten")};
    const QStringList lists{QStringLiteral("FER"), QStringLiteral("ROR"), QStringLiteral("KD")};
    for (const QString &list : lists) {
        int number = 100;
        for (const QString &part : parts)
            for (const QString &action : actions)
                codes.append({list, QStringLiteral("%1%2").arg(list.left(1)).arg(++number), action,
                              part + QLatin1Char(' ') + action});
    }
    return codes;
}

bool ShopHistory::addUser(const QString &name, int level, const QString &department, qint64 now)
{
    NewUserAccount account;
    account.userName = name;
    account.firstName = name.toUpper();
    account.lastName = QStringLiteral("Shop");
    account.department = department;
    account.permissionLevel = level;
    account.passwordHash = PasswordHasher::hash(wire::passwordDigest(ShopAccounts::password(name)));
    UserAccounts users(store);
    if (users.add(account, now) != UserAccounts::AddResult::Added)
        return false;
    const Account added{users.find(name)->id, name};
    everyone.append(added);
    if (level == PermissionLevel::Standard)
        workers.append(added);
    return true;
}

bool ShopHistory::addShop(qint64 now)
{
    Departments departments(store);
    for (const QString &name : ShopAccounts::departments())
        if (!departments.ensure(name))
            return false;
    const QString office = ShopAccounts::departments().last();
    for (int n = 1; n <= ShopAccounts::Workers; ++n)
        if (!addUser(ShopAccounts::worker(n), PermissionLevel::Standard, ShopAccounts::departmentOfWorker(n), now))
            return false;
    for (int n = 1; n <= ShopAccounts::Checkers; ++n)
        if (!addUser(ShopAccounts::checker(n), PermissionLevel::Management, office, now))
            return false;
    for (int n = 1; n <= ShopAccounts::Managers; ++n)
        if (!addUser(ShopAccounts::manager(n), PermissionLevel::Office, office, now))
            return false;
    RepairCodes catalogueTable(store);
    for (const RepairCode &code : catalogue()) {
        if (catalogueTable.add(code) != RepairCodes::AddResult::Added)
            return false;
        codes[code.codeList].append(code);
    }
    return true;
}

const RepairCode &ShopHistory::anyCode(const QString &codeList)
{
    const QList<RepairCode> &list = codes[codeList];
    return list.at(int(random.bounded(int(list.size()))));
}

// A worker's day from about 7:00 to about 15:30 with half an hour's lunch
// clocked out, so two clock periods (UTC, which is all the history needs).
bool ShopHistory::addDay(const QDate &day, int daysBeforeEnd)
{
    const qint64 morning = QDateTime(day, QTime(7, 0), Qt::UTC).toSecsSinceEpoch();
    return store.transaction([&] {
        for (const Account &user : everyone) {
            const qint64 in = morning + random.bounded(20 * 60);
            const qint64 lunch = in + 4 * 3600 + random.bounded(30 * 60);
            const qint64 out = lunch + 30 * 60 + 4 * 3600 + random.bounded(30 * 60);
            if (!addClockPeriod(user, in, lunch) || !addClockPeriod(user, lunch + 30 * 60, out))
                return false;
        }
        for (int n = 0; n < BinOrdersPerDay; ++n) {
            const QString workType = random.bounded(10) < 7 ? WorkType::frontEnd() : WorkType::rollOff();
            if (!addBinOrder(workType, morning + 30 * 60 + n * 200, daysBeforeEnd))
                return false;
        }
        for (int n = 0; n < CustomJobsPerDay; ++n)
            if (!addCustomJob(morning + 45 * 60 + n * 1200, daysBeforeEnd))
                return false;
        return true;
    });
}

bool ShopHistory::addClockPeriod(const Account &user, qint64 start, qint64 end)
{
    ClockRecords clock(store);
    const QString terminal = QStringLiteral("127.0.0.1");
    return clock.clockIn(user.id, {terminal, user.name, start}) == ClockRecords::Change::Done
           && clock.clockOut(user.id, {terminal, user.name, end}) == ClockRecords::Change::Done;
}

// Half the bins that come in have been repaired here before.
QString ShopHistory::binId(const QString &workType)
{
    QStringList &known = knownBins[workType];
    if (known.size() > 50 && random.bounded(2) == 0) {
        const int index = int(random.bounded(int(known.size())));
        return known.takeAt(index);
    }
    BinOrders orders(store);
    return orders.proposeBinId(WorkType::binIdPrefix(workType)).value_or(QString());
}

std::optional<qint64> ShopHistory::bookTime(const TimedOrder &order, qint64 userId, qint64 start, int stamps)
{
    OrderTimeStamps times(store);
    qint64 at = start;
    for (int n = 0; n < stamps; ++n) {
        const std::optional<OrderTimeStamps::Opened> opened = times.open(order, userId, at);
        at += 10 * 60 + random.bounded(40 * 60);
        if (!opened || times.close(opened->stampId, at) != OrderTimeStamps::Close::Closed)
            return std::nullopt;
        at += random.bounded(15 * 60);
    }
    return at;
}

// Confirmed, except the orders of the last days: open on the last ones,
// then waiting for a check or a confirmation.
int ShopHistory::finalStatus(int daysBeforeEnd, bool frontEnd)
{
    if (daysBeforeEnd < OpenDays) {
        static const QList<int> frontEndStatuses{OrderStatus::Started, OrderStatus::LinesRecorded,
                                                 OrderStatus::FrontEndSheetSubmitted, OrderStatus::WaitingForCheck};
        static const QList<int> rollOffStatuses{OrderStatus::Started, OrderStatus::LinesRecorded,
                                                OrderStatus::WaitingForCheck};
        const QList<int> &statuses = frontEnd ? frontEndStatuses : rollOffStatuses;
        return statuses.at(int(random.bounded(int(statuses.size()))));
    }
    if (daysBeforeEnd < ReviewDays)
        return int(random.bounded(OrderStatus::WaitingForCheck, OrderStatus::Confirmed + 1));
    return OrderStatus::Confirmed;
}

bool ShopHistory::addBinOrder(const QString &workType, qint64 start, int daysBeforeEnd)
{
    const bool frontEnd = workType == WorkType::frontEnd();
    const QString codeList = frontEnd ? QStringLiteral("FER") : QStringLiteral("ROR");
    const Account &worker = anyWorker();
    BinOrders orders(store);
    NewBinOrder order;
    order.binId = binId(workType);
    order.repairId = orders.nextRepairId(order.binId).value_or(0);
    order.ownerId = worker.id;
    order.workType = workType;
    order.codeList = codeList;
    order.binSize = QString::number(2 + 2 * random.bounded(4));
    if (orders.start(order, start) != BinOrders::StartResult::Started)
        return false;
    const qint64 id = orders.find(order.binId, order.repairId)->id;
    const int status = finalStatus(daysBeforeEnd, frontEnd);
    const auto done = [&] {
        knownBins[workType].append(order.binId);
        return true;
    };
    if (!orders.savePreChecks(id, {random.bounded(4) > 0, random.bounded(4) > 0, random.bounded(3) > 0}, worker.id,
                              start))
        return false;
    if (status == OrderStatus::Started)
        return true; // the bin stays in progress
    BinRepairLines lines(store);
    const int lineCount = 2 + int(random.bounded(5));
    for (int n = 0; n < lineCount; ++n) {
        const QString list = random.bounded(4) == 0 ? QStringLiteral("KD") : codeList;
        const BinRepairEntry entry{anyCode(list).code, n % 2 ? QStringLiteral("Steel plate") : QString(),
                                   QStringLiteral("%1:%2").arg(random.bounded(2)).arg(5 * random.bounded(12))};
        if (!lines.add(id, entry, worker.id, start + n * 60))
            return false;
    }
    const std::optional<qint64> worked
        = bookTime(TimedOrder::bin(id), worker.id, start, 2 + int(random.bounded(4)) + (frontEnd ? 1 : 0));
    if (!worked || !orders.markLinesRecorded(id))
        return false;
    if (status == OrderStatus::LinesRecorded)
        return true;
    const int submitted = frontEnd ? OrderStatus::FrontEndSheetSubmitted : OrderStatus::WaitingForCheck;
    if (orders.setStatus(id, submitted, {OrderStatus::LinesRecorded}, *worked) != BinOrders::Move::Done)
        return false;
    if (frontEnd && status >= OrderStatus::WaitingForCheck
        && orders.saveFinalChecks(id, {QStringLiteral("34"), QStringLiteral("2.5")}, OrderStatus::WaitingForCheck,
                                  {OrderStatus::FrontEndSheetSubmitted}, worker.id, *worked)
               != BinOrders::Move::Done)
        return false;
    for (int next = OrderStatus::Checked; next <= status; ++next)
        if (orders.setStatus(id, next, {next - 1}, *worked + (next - OrderStatus::WaitingForCheck) * 3600 * 24)
            != BinOrders::Move::Done)
            return false;
    return status < OrderStatus::WaitingForCheck || done();
}

bool ShopHistory::addCustomJob(qint64 start, int daysBeforeEnd)
{
    static const QStringList jobTypes{QStringLiteral("Tank_repair"), QStringLiteral("Trailer_weld"),
                                      QStringLiteral("Gate_fix"), QStringLiteral("Compactor_service")};
    const Account &worker = anyWorker();
    const QDate day = QDateTime::fromSecsSinceEpoch(start, Qt::UTC).date();
    NewCustomJob job;
    job.date = QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
    job.worker = worker.name;
    job.jobType = jobTypes.at(int(random.bounded(int(jobTypes.size()))));
    job.customer = QStringLiteral("Customer_%1").arg(random.bounded(300));
    job.contactName = QStringLiteral("Front desk");
    job.phone = QStringLiteral("555-0100");
    CustomOrders jobs(store);
    const std::optional<qint64> id = jobs.start(job, worker.id, start);
    if (!id)
        return false;
    const int status = daysBeforeEnd < OpenDays     ? int(random.bounded(CustomJobStatus::Started, 3))
                       : daysBeforeEnd < ReviewDays ? CustomJobStatus::Submitted
                                                    : CustomJobStatus::Confirmed;
    if (status == CustomJobStatus::Started)
        return true;
    const int lineCount = 2 + int(random.bounded(4));
    for (int n = 0; n < lineCount; ++n) {
        const CustomLine line{QStringLiteral("Repair step %1").arg(n + 1), QStringLiteral("Steel"),
                              int(random.bounded(4)), 15 * int(random.bounded(4))};
        if (jobs.addLine(*id, line, worker.id, CustomJobStatus::LinesSaved,
                         {CustomJobStatus::Started, CustomJobStatus::LinesSaved}, start)
            != CustomOrders::Change::Done)
            return false;
    }
    const std::optional<qint64> worked
        = bookTime(TimedOrder::custom(*id), worker.id, start, 2 + int(random.bounded(4)));
    if (!worked)
        return false;
    if (status == CustomJobStatus::LinesSaved)
        return true;
    // Submitting records when the worker completed the job: then, not now.
    if (jobs.setStatus(*id, CustomJobStatus::Submitted, {CustomJobStatus::LinesSaved}) != CustomOrders::Change::Done)
        return false;
    QSqlQuery completed = store.prepare(QStringLiteral("UPDATE custom_orders SET completed_at = :at WHERE id = :id"));
    completed.bindValue(QStringLiteral(":at"), *worked);
    completed.bindValue(QStringLiteral(":id"), *id);
    if (!Store::execute(completed))
        return false;
    return status == CustomJobStatus::Submitted
           || jobs.setStatus(*id, CustomJobStatus::Confirmed, {CustomJobStatus::Submitted}, *worked + 2 * 24 * 3600)
                  == CustomOrders::Change::Done;
}

QList<QDate> workingDays(const QDate &first, const QDate &end)
{
    QList<QDate> days;
    for (QDate day = first; day < end; day = day.addDays(1))
        if (day.dayOfWeek() <= 5)
            days.append(day);
    return days;
}

void printSizeAndRows(Store &store, const QString &location, QTextStream &out)
{
    if (Store::isPostgresAddress(location)) {
        QSqlQuery size = store.prepare(QStringLiteral("SELECT pg_database_size(current_database())"));
        if (Store::execute(size) && size.next())
            out << "database size: " << size.value(0).toLongLong() / (1 << 20) << " MiB\n";
    } else {
        const qint64 bytes = QFileInfo(location).size() + QFileInfo(location + QStringLiteral("-wal")).size();
        out << "database file: " << bytes / (1 << 20) << " MiB (with its write-ahead log)\n";
    }
    const QStringList tables{QStringLiteral("users"),
                             QStringLiteral("bin_orders"),
                             QStringLiteral("bin_repair_lines"),
                             QStringLiteral("order_time_stamps"),
                             QStringLiteral("clock_records"),
                             QStringLiteral("custom_orders"),
                             QStringLiteral("custom_repair_lines")};
    for (const QString &table : tables) {
        QSqlQuery count = store.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        if (Store::execute(count) && count.next())
            out << "  " << table << ": " << count.value(0).toLongLong() << " rows\n";
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills an empty database with the history of a shop of 60 users: 120 bin orders and 20 "
                       "custom jobs each working day. Users: workers w01..w56, checkers c01 c02 (level 2), "
                       "managers m01 m02 (level 3); each user's password is pw- and the user name (pw-w01)."));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("An SQLite file, or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME."),
                                QStringLiteral("PATH"));
    const QCommandLineOption years(QStringLiteral("years"), QStringLiteral("Years of history (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("The first day (default: N years before today)."),
                                   QStringLiteral("YYYY-MM-DD"));
    parser.addOptions({db, years, start});
    parser.process(application);
    QTextStream out(stdout);
    if (!parser.isSet(db)) {
        out << "shop-history: --db is needed\n";
        return 2;
    }
    const int yearCount = parser.value(years).toInt();
    const QDate first = parser.isSet(start) ? QDate::fromString(parser.value(start), Qt::ISODate)
                                            : QDate::currentDate().addYears(-yearCount);
    if (yearCount < 1 || !first.isValid()) {
        out << "shop-history: --years must be 1 or more and --start a date\n";
        return 2;
    }

    QString error;
    const QString location = parser.value(db);
    const std::unique_ptr<Store> store = Store::open(location, &error);
    if (!store) {
        out << "cannot open the database: " << error << "\n";
        return 1;
    }
    if (UserAccounts(*store).any().value_or(true)) {
        out << "shop-history: the database must be new (it has users)\n";
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    ShopHistory history(*store);
    if (!history.addShop(QDateTime(first, QTime(6, 0), Qt::UTC).toSecsSinceEpoch())) {
        out << "cannot add the users and repair codes\n";
        return 1;
    }
    const QList<QDate> days = workingDays(first, first.addYears(yearCount));
    for (int n = 0; n < days.size(); ++n) {
        if (!history.addDay(days.at(n), int(days.size()) - 1 - n)) {
            out << "cannot add the day " << days.at(n).toString(Qt::ISODate) << "\n";
            return 1;
        }
        if (n % 50 == 49)
            out << "  " << n + 1 << " of " << days.size() << " days, " << timer.elapsed() / 1000 << " s" << Qt::endl;
    }
    out << days.size() << " working days from " << first.toString(Qt::ISODate) << " generated in "
        << QString::number(double(timer.elapsed()) / 1000, 'f', 1) << " s\n";
    printSizeAndRows(*store, location, out);
    return 0;
}
