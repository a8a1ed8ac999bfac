#include "backend/operator_commands.h"

#include "backend/activity.h"
#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/email_address.h"
#include "backend/json_input.h"
#include "backend/permissions.h"
#include "backend/row_writer.h"
#include "backend/schema.h"
#include "backend/store.h"
#include "backend/table_rules.h"

namespace mirovel::backend {

namespace {

/** What a refusal's code says, in words of the service's own: its message may quote the input. */
QString refusalWords(const ApiError &error)
{
    static const QList<std::pair<const char *, const char *>> words{
        {"42703", "a column the table does not have"},       {"22P02", "a value of the wrong kind"},
        {"22001", "a text longer than its column takes"},    {"23502", "a required value missing"},
        {"23514", "a value the column does not take"},       {"23505", "a row that is there already"},
        {"23503", "a reference to a row that is not there"},
    };
    for (const auto &[code, text] : words)
        if (error.code() == QLatin1String(code))
            return QString::fromLatin1(text);
    return QStringLiteral("refused");
}

} // namespace

const QStringList &importTables()
{
    static const QStringList tables{QStringLiteral("leads"), QStringLiteral("site_contacts"),
                                    QStringLiteral("social_posts")};
    return tables;
}

int importRows(Store &store, const Settings &settings, const QString &table, const QByteArray &json)
{
    if (!importTables().contains(table))
        throw ImportRefused("an import fills leads, site_contacts or social_posts only");
    Json rows;
    try {
        rows = parseJsonInput(json);
    } catch (const ApiError &) {
        throw ImportRefused("the file is nested deeper than the service reads");
    }
    if (rows.is_discarded() || !rows.is_array())
        throw ImportRefused("the file holds no JSON array of rows");

    const Caller nobody;
    const Permissions permissions(store, nobody);
    const WriteContext context{store, permissions, settings, Store::timestampText(store.now()), {}};
    RowWriter writer(context, *Schema::instance().find(table));
    int row = 0;
    try {
        store.transaction([&] {
            for (const Json &object : rows) {
                ++row;
                writer.insertImported(object);
            }
        });
    } catch (const ApiError &error) {
        // A declared column is named, never a value nor a key of the file that is no column.
        const QString where =
            error.column().isEmpty() ? QString() : QStringLiteral(" in column \"%1\"").arg(error.column());
        throw ImportRefused(QStringLiteral("row %1: %2%3 (%4); nothing was stored")
                                .arg(row)
                                .arg(refusalWords(error), where, error.code())
                                .toStdString());
    }
    return row;
}

bool suppressEmail(Store &store, const Caller &actor, const QString &address, const QString &reason)
{
    const std::optional<QString> email = normalizedEmail(address);
    if (!email)
        throw ApiError(422, QStringLiteral("email_address_bad"),
                       QStringLiteral("Unable to validate email address: bad format"));
    const QString why = reason.trimmed();
    const Column &reasonColumn =
        *Schema::instance().find(QStringLiteral("mail_suppressions"))->column(QStringLiteral("reason"));
    // Checked and bound as the column takes it: a reason past the column's bound is refused (22001).
    const QVariant boundReason = store.toSql(reasonColumn, why.isEmpty() ? Json() : Json(why.toStdString()));
    // One statement, so two suppressions of one address at once list it once and neither fails.
    const StoreQuery listed = store.exec(
        QStringLiteral("INSERT INTO mail_suppressions (email, reason, created_at) VALUES (?, ?, ?) "
                       "ON CONFLICT (email) DO NOTHING"),
        {*email, boundReason, Store::timestampText(store.now())});
    if (listed.numRowsAffected() != 1)
        return false;
    // Operator mails are the only mails that wait in the queue.
    store.exec(QStringLiteral("DELETE FROM mail_queue WHERE status = 'pending' AND to_address = ?"),
               {*email});
    logActivity(store, actor, QString(), "suppression", "created", *email);
    return true;
}

} // namespace mirovel::backend
