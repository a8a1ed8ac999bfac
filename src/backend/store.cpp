#include "backend/store.h"

#include "backend/api_error.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <stdexcept>

namespace mirovel::backend {

namespace {

QAtomicInt s_connectionCount;

QString nullText(const QString &column, const char *expected)
{
    return QStringLiteral("invalid input for column \"%1\": %2 expected").arg(column, QLatin1String(expected));
}

QVariant typedNull(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Bool:
        return QVariant(QMetaType::fromType<qlonglong>());
    case ColumnKind::Real:
        return QVariant(QMetaType::fromType<double>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

QString fromJsonText(const Json &value)
{
    const auto &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::unique_ptr<Store> Store::open(const QString &dbUrl)
{
    if (dbUrl.startsWith(QLatin1String("postgresql://")) || dbUrl.startsWith(QLatin1String("postgres://")))
        return openPostgres(dbUrl);
    if (!dbUrl.startsWith(QLatin1String("sqlite:")))
        throw std::runtime_error("unsupported database address (expected sqlite:<path>, sqlite::memory: or "
                                 "postgresql://user@host:port/db)");
    QString path = dbUrl.mid(int(qstrlen("sqlite:")));
    if (path.isEmpty())
        throw std::runtime_error("the sqlite: address names no file");
    if (path != QLatin1String(":memory:")) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the database folder " + folder.toStdString());
    }
    const QString name = QStringLiteral("mirovel-store-%1").arg(s_connectionCount.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // A writer waits up to 10 s for another connection's lock; past that the request answers 503.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    return finishOpen(db, SqlDialect(SqlDialect::Kind::Sqlite), name, {});
}

std::unique_ptr<Store> Store::openPostgres(const QString &dbUrl)
{
    const QUrl url(dbUrl);
    const QString database = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || database.isEmpty())
        throw std::runtime_error("the PostgreSQL address needs a host and a database: postgresql://user@host:port/db");
    // An optional schema keeps several services (or test runs) apart in one database.
    const QString schema = QUrlQuery(url).queryItemValue(QStringLiteral("schema"));
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!schema.isEmpty() && !identifier.match(schema).hasMatch())
        throw std::runtime_error("the schema of the PostgreSQL address must be a lower-case identifier");
    const QString name = QStringLiteral("mirovel-store-%1").arg(s_connectionCount.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host());
    db.setPort(url.port(5432));
    db.setDatabaseName(database);
    db.setUserName(url.userName());
    // The password comes from the environment (PGPASSWORD) or the password file, never from the address.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=mirovel"));
    return finishOpen(db, SqlDialect(SqlDialect::Kind::Postgres), name, schema);
}

std::unique_ptr<Store> Store::finishOpen(QSqlDatabase db, SqlDialect dialect, const QString &name,
                                         const QString &schema)
{
    if (!db.open()) {
        const std::string reason = db.lastError().text().toStdString();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw std::runtime_error("cannot open the database: " + reason);
    }
    std::unique_ptr<Store> store(new Store(db, dialect, name));
    for (const QString &statement : store->m_dialect.connectionSetup())
        store->exec(statement);
    for (const QString &statement : store->m_dialect.useSchema(schema))
        store->exec(statement);
    return store;
}

Store::Store(QSqlDatabase database, SqlDialect dialect, QString connectionName)
    : m_db(std::move(database)), m_dialect(dialect), m_connectionName(std::move(connectionName))
{
}

Store::~Store()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Store::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // A statement without values runs as it is: PostgreSQL cannot prepare transaction, schema or
    // setting statements, and nothing of the caller's reaches such text.
    if (binds.isEmpty()) {
        if (!query.exec(sql))
            throw m_dialect.translate(query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        throw m_dialect.translate(query.lastError());
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec())
        throw m_dialect.translate(query.lastError());
    return query;
}

void Store::begin()
{
    if (m_depth == 0)
        exec(m_dialect.beginWrite());
    else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    ++m_depth;
}

void Store::commit()
{
    --m_depth;
    if (m_depth == 0)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
}

void Store::rollback()
{
    --m_depth;
    // A failed rollback leaves nothing to undo; the original failure is what the caller needs.
    QSqlQuery query(m_db);
    if (m_depth == 0)
        query.exec(QStringLiteral("ROLLBACK"));
    else
        query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
}

bool Store::listen(const QString &channel, std::function<void(const QString &payload)> onMessage)
{
    if (m_dialect.notifySql().isEmpty())
        return false;
    QSqlDriver *driver = m_db.driver();
    if (!driver->subscribeToNotification(channel))
        throw std::runtime_error("cannot listen to " + channel.toStdString());
    QObject::connect(driver, &QSqlDriver::notification, driver,
                     [channel, onMessage = std::move(onMessage)](const QString &name, QSqlDriver::NotificationSource source,
                                                                  const QVariant &payload) {
                         // Messages of this very connection were handled where they were sent.
                         if (name == channel && source == QSqlDriver::OtherSource)
                             onMessage(payload.toString());
                     });
    return true;
}

void Store::notify(const QString &channel, const QString &payload)
{
    const QString sql = m_dialect.notifySql();
    if (!sql.isEmpty())
        exec(sql, {channel, payload});
}

int Store::version()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
    QSqlQuery query = exec(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

void Store::migrate(const QList<Migration> &steps)
{
    const int current = version();
    for (const Migration &step : steps) {
        if (step.version <= current)
            continue;
        transaction([&] {
            // Several servers may start at once on one database: the first to take the lock migrates,
            // the others find the step done once they get it.
            const QString lock = m_dialect.migrationLock();
            if (!lock.isEmpty()) {
                exec(lock);
                QSqlQuery done = exec(QStringLiteral("SELECT 1 FROM schema_version WHERE version = ?"), {step.version});
                if (done.next())
                    return;
            }
            step.apply(*this);
            exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {step.version});
        });
    }
}

QDateTime Store::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QString Store::timestampText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QVariant Store::toSql(const Column &column, const Json &value) const
{
    if (value.is_null())
        return typedNull(column.kind);
    switch (column.kind) {
    case ColumnKind::Text:
        if (!value.is_string())
            throw ApiError::invalidValue(nullText(column.name, "text"));
        return fromJsonText(value);
    case ColumnKind::Integer:
        if (value.is_number_integer())
            return QVariant(qlonglong(value.get<std::int64_t>()));
        if (value.is_number_float()) {
            const double number = value.get<double>();
            if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
                return QVariant(qlonglong(number));
        }
        throw ApiError::invalidValue(nullText(column.name, "integer"));
    case ColumnKind::Real:
        if (!value.is_number())
            throw ApiError::invalidValue(nullText(column.name, "number"));
        return QVariant(value.get<double>());
    case ColumnKind::Bool:
        if (!value.is_boolean())
            throw ApiError::invalidValue(nullText(column.name, "true or false"));
        return boolValue(value.get<bool>());
    case ColumnKind::Json: {
        const std::string text = value.dump();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case ColumnKind::Timestamp: {
        static const QRegularExpression zoned(
            QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}(:?\d{2})?)$)"));
        if (!value.is_string() || !zoned.match(fromJsonText(value)).hasMatch())
            throw ApiError::invalidValue(nullText(column.name, "timestamp with Z or an offset"));
        QString text = fromJsonText(value);
        text.replace(QLatin1Char(' '), QLatin1Char('T'));
        // Qt reads at most milliseconds; finer digits are cut, not rounded, so a time never moves forward.
        static const QRegularExpression fine(QStringLiteral(R"((\.\d{3})\d+)"));
        text.replace(fine, QStringLiteral("\\1"));
        const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!time.isValid())
            throw ApiError::invalidValue(nullText(column.name, "timestamp with Z or an offset"));
        return timestampText(time);
    }
    case ColumnKind::Date: {
        static const QRegularExpression dateForm(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
        if (!value.is_string() || !dateForm.match(fromJsonText(value)).hasMatch() ||
            !QDate::fromString(fromJsonText(value), Qt::ISODate).isValid())
            throw ApiError::invalidValue(nullText(column.name, "date YYYY-MM-DD"));
        return fromJsonText(value);
    }
    }
    return typedNull(column.kind);
}

QVariant Store::boolValue(bool value) const
{
    if (m_dialect.kind() == SqlDialect::Kind::Postgres)
        return QVariant(value);
    return QVariant(qlonglong(value ? 1 : 0));
}

Json Store::fromSql(const Column &column, const QVariant &value) const
{
    if (value.isNull())
        return nullptr;
    switch (column.kind) {
    case ColumnKind::Integer:
        return std::int64_t(value.toLongLong());
    case ColumnKind::Real:
        return value.toDouble();
    case ColumnKind::Bool:
        return value.toLongLong() != 0 || value.toString() == QLatin1String("true");
    case ColumnKind::Json: {
        const QByteArray text = value.toString().toUtf8();
        Json parsed = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        if (parsed.is_discarded())
            return text.toStdString(); // written outside the service; handed back as it is
        return parsed;
    }
    case ColumnKind::Timestamp:
        // PostgreSQL hands a timestamptz back as a time; SQLite keeps the stored text.
        if (value.typeId() == QMetaType::QDateTime)
            return timestampText(value.toDateTime()).toStdString();
        break;
    case ColumnKind::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate).toStdString();
        break;
    case ColumnKind::Text:
        break;
    }
    return value.toString().toStdString();
}

} // namespace mirovel::backend
