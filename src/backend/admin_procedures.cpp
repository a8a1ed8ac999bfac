/*
 * Serves the back office: the operator's overview and insights, push messages, suppressed
 * addresses, and the confirming or deleting of waiting sign-ups. Each admin procedure calls
 * requireOperator first, before it looks at a parameter or a row. Reads go straight to the store
 * and are built into JSON by column position, while account changes are handed to m_auth and then
 * written to the activity log under no company. A push is logged in sent_messages, which the
 * overview lists again. Work that reaches open connections waits in context.afterCommit.
 */
#include "backend/activity.h"
#include "backend/admin_people.h"
#include "backend/api_error.h"
#include "backend/auth.h"
#include "backend/bound_lists.h"
#include "backend/email_address.h"
#include "backend/json_text.h"
#include "backend/kept_sums.h"
#include "backend/notifier.h"
#include "backend/operator_commands.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/realtime.h"
#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "backend/stored_values.h"
#include "engine/notification_kind.h"

#include <QHash>

namespace mirovel::backend {

namespace {

// An empty or null QString comes out as "" and not as a JSON null, so a caller that wants null has
// to choose it itself, as the name of a stuck account does below.
std::string adminText(const QString &value)
{
    return value.toStdString();
}

/** The operator addresses of the settings, lower-cased. */
QStringList listedOperators(const Settings &settings)
{
    QStringList addresses;
    // SkipEmptyParts drops only parts of no characters, so a part of spaces needs the check after
    // trimming. "A, ,b" gives "a" and "b".
    for (const QString &entry : settings.operators.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty())
            addresses << entry.trimmed().toLower();
    return addresses;
}

} // namespace

// The flag is worked out by isOperatorAddress when Auth::readSession reads the session, and it is
// kept with the cached session. Every procedure here relies on the throw to stop it, as none looks
// at a result.
void Procedures::requireOperator(const Context &context)
{
    // From the session's address and the settings alone; no parameter or client flag counts.
    if (!context.caller.isOperator)
        throw ApiError::notOperator();
}

/** Every figure of a company is read from the rows the store keeps for it as its rows are written,
 *  so the work grows with the companies, not with their rows. Sums of money are rounded at the end. */
Json Procedures::adminOverview(Context &context)
{
    requireOperator(context);
    const QVariant yes = sqlBool(m_store, true);
    // Columns selected through this wrapper are read back with storedTime below. The two belong
    // together, so a time column added to a statement needs both.
    const auto wireTime = [this](const char *expression) {
        return wireTimeSql(m_store, QLatin1String(expression));
    };

    Json companies = Json::array();
    // Each company's latest activity is the first entry of its own range of the activity's index,
    // and its oldest active owner the first of its range of the owners' index, read company by
    // company instead of grouping every entry and membership of the store.
    StoreQuery rows = m_store.exec(
        QStringLiteral("SELECT c.id, c.name, c.city, c.phone, ") + wireTime("c.created_at") +
            QStringLiteral(", c.status, ") +
            wireTime("(SELECT MAX(a.created_at) FROM activity_log a WHERE a.company_id = c.id)") +
            QStringLiteral(", COALESCE(q.quotes, 0), COALESCE(q.quoted_cents, 0), COALESCE(n.members, 0), "
                           "COALESCE(n.orders, 0), COALESCE(n.invoices, 0), COALESCE(n.customers, 0), "
                           "COALESCE(n.revenue_cents, 0), ") +
            wireTime("s.last_sign_in") +
            QStringLiteral(
                ", (SELECT u.email FROM memberships m JOIN auth_users u ON u.id = m.user_id "
                "WHERE m.company_id = c.id AND m.role = 'owner' AND m.is_active = ? "
                "ORDER BY m.created_at, m.user_id LIMIT 1), COALESCE(q.quoted_subcents, 0), "
                "COALESCE(n.revenue_subcents, 0) "
                "FROM companies c LEFT JOIN company_quotes q ON q.company_id = c.id "
                "LEFT JOIN company_counts n ON n.company_id = c.id "
                "LEFT JOIN company_sign_ins s ON s.company_id = c.id ORDER BY c.created_at DESC, c.id"),
        {yes});
    // Values are read by position, and the select list is not in the order of the fields: the
    // owner's address is column 15 and the two subcent sums are 16 and 17. A column put in the
    // middle shifts every index after it, so a new one goes at the end.
    while (rows.next()) {
        const QString id = rows.value(0).toString();
        Json row = Json::object();
        // Fields are appended straight to the object's own list, with no look for a name already
        // there, so each name may be written once only. The 16 reserved below is the number of
        // fields appended.
        auto &fields = fieldList(row);
        fields.reserve(16);
        fields.emplace_back("id", adminText(id));
        fields.emplace_back("name", adminText(rows.value(1).toString()));
        fields.emplace_back("city", storedText(rows.value(2)));
        fields.emplace_back("phone", storedText(rows.value(3)));
        fields.emplace_back("created_at", storedTime(m_store, rows.value(4)));
        fields.emplace_back("status", adminText(rows.value(5).toString()));
        fields.emplace_back("owner_email", storedText(rows.value(15)));
        fields.emplace_back("members", rows.value(9).toLongLong());
        fields.emplace_back("quotes", rows.value(7).toLongLong());
        fields.emplace_back("orders", rows.value(10).toLongLong());
        fields.emplace_back("invoices", rows.value(11).toLongLong());
        fields.emplace_back("customers", rows.value(12).toLongLong());
        // A kept sum is split over two columns, cents at 8 and subcents at 16, and they must be
        // passed as a pair. Revenue has its own pair at 13 and 17.
        fields.emplace_back("quoted", moneyOfCents(rows.value(8).toLongLong(), rows.value(16).toLongLong()));
        fields.emplace_back("revenue",
                            moneyOfCents(rows.value(13).toLongLong(), rows.value(17).toLongLong()));
        fields.emplace_back("last_activity", storedTime(m_store, rows.value(6)));
        fields.emplace_back("last_sign_in", storedTime(m_store, rows.value(14)));
        companies.push_back(std::move(row));
    }

    // Accounts with no membership at all, active or not, so that each can be deleted from the list;
    // the operators' own accounts are never among them. They are found from the index of the kept
    // rows of people without any membership (a few among many), then their accounts by id.
    const QStringList operators = listedOperators(m_settings);
    // One bind for each listed address, matching the placeholders one for one. With no operators
    // both the NOT IN clause and the binds are left out, since an empty list is not standard SQL.
    QVariantList stuckBinds;
    for (const QString &address : operators)
        stuckBinds.append(address);
    Json stuck = Json::array();
    // The call to arg belongs to the last literal alone, so a percent sign in the text made by
    // wireTime is never taken for a place marker. The left join keeps an account without a
    // profile, whose name is then null and whose count of emails reads as 0. Past 1000 accounts
    // the oldest are cut off.
    StoreQuery accounts = m_store.exec(
        QStringLiteral("SELECT u.id, p.full_name, u.email, ") + wireTime("u.created_at") +
            QStringLiteral(", u.email_confirmed_at, p.emails, ") + wireTime("p.emailed_at") +
            QStringLiteral(" FROM person_memberships k CROSS JOIN auth_users u LEFT JOIN profiles p "
                           "ON p.id = u.id WHERE k.accounts > 0 AND k.memberships = 0 AND u.id = k.user_id%1 "
                           "ORDER BY u.created_at DESC, u.id LIMIT 1000")
                .arg(operators.isEmpty()
                         ? QString()
                         : QStringLiteral(" AND u.email NOT IN (%1)").arg(placeholders(operators.size()))),
        stuckBinds);
    while (accounts.next()) {
        // A name of spaces counts as none, and the list then shows null instead of a blank.
        const QString name = accounts.value(1).toString().trimmed();
        stuck.push_back(Json{{"id", adminText(accounts.value(0).toString())},
                             {"name", name.isEmpty() ? Json() : Json(adminText(name))},
                             {"email", adminText(accounts.value(2).toString())},
                             {"created_at", storedTime(m_store, accounts.value(3))},
                             {"confirmed", !accounts.value(4).isNull()},
                             {"emails", accounts.value(5).toLongLong()},
                             {"emailed_at", storedTime(m_store, accounts.value(6))}});
    }

    // The limit travels inside the order text. Ordering by id after the time settles ties, so the
    // cut at 500 falls on the same rows each time.
    Json contacts = Json::array();
    for (const Json &row : selectRows(m_store, QStringLiteral("site_contacts"), {}, {},
                                      QStringLiteral("created_at DESC, id LIMIT 500")))
        contacts.push_back(row);
    Json messages = Json::array();
    for (const Json &row : selectRows(m_store, QStringLiteral("sent_messages"), {}, {},
                                      QStringLiteral("created_at DESC, id LIMIT 200")))
        messages.push_back(row);

    return Json{{"companies", std::move(companies)},
                {"stuck", std::move(stuck)},
                {"contacts", std::move(contacts)},
                {"messages", std::move(messages)}};
}

// Extends the object of insightTotals with two keys. One clock is made for the call and shared by
// all the counts, so "today" and "the last 7 days" are measured from the same moment.
Json Procedures::adminInsights(Context &context)
{
    requireOperator(context);
    // The people themselves are read a page at a time (admin_people); here only their counts.
    Json insights = insightTotals();
    insights["people_counts"] =
        peopleCounts(m_store, peopleClock(context.params, m_store.now(), m_settings.timeZone));
    insights["ai_people"] = aiPeople(m_store);
    return insights;
}

// All parameters are checked before the first notification is inserted, so a refused call sends
// nothing. Then the recipients are gathered, notified one by one, and logged with their number,
// which is also the answer.
Json Procedures::adminSendPush(Context &context)
{
    requireOperator(context);
    const Json &list = context.params["p_companies"];
    if (!list.is_array())
        throw wrongKind("p_companies", "list");
    QStringList companies;
    for (const Json &entry : list) {
        if (!entry.is_string())
            throw wrongKind("p_companies", "list of texts");
        // Repeats are dropped and the first place is kept, since the place in the list decides
        // below which company a member of several gets. The list B, A, B becomes B, A.
        const QString id = textOf(entry);
        if (!companies.contains(id))
            companies << id;
    }
    const QString title = textParam(context.params, "p_title").trimmed();
    const QString body = textParam(context.params, "p_body").trimmed();
    const QString audience = textParam(context.params, "p_audience").trimmed();
    // Lengths are taken after trimming, so a title of spaces is refused as empty. The audience, in
    // contrast, may be empty.
    if (title.isEmpty() || characterCount(title) > 200)
        throw ApiError::validationFailed(QStringLiteral("The title must hold 1 to 200 characters"));
    if (body.isEmpty() || characterCount(body) > int(bounds::freeText))
        throw ApiError::validationFailed(QStringLiteral("The text must hold 1 to 20000 characters"));
    if (characterCount(audience) > 200)
        throw ApiError::validationFailed(QStringLiteral("The audience holds at most 200 characters"));

    // Each active member once, with the first of the listed companies they belong to.
    QHash<QString, QString> recipients;
    // A QHash has no dependable order of its own, so this list remembers in which order the
    // members were first met and gives the notifications that order.
    QStringList order;
    // The companies may be spread over several statements and the rows come unsorted, so a member
    // of two listed companies can turn up under the later one first.
    forEachChunk(
        m_store,
        QStringLiteral(
            "SELECT user_id, company_id FROM memberships WHERE is_active = ? AND company_id IN (%1)"),
        companies, {sqlBool(m_store, true)}, [&](StoreQuery &row) {
            const QString user = row.value(0).toString();
            const QString company = row.value(1).toString();
            // For the list C1, C2 a row with C2 stores C2. A later row with C1 has index 0, below
            // 1, and replaces it. In the opposite order the C2 row changes nothing, so the outcome
            // does not depend on the order of rows.
            const auto known = recipients.find(user);
            if (known == recipients.end()) {
                recipients.insert(user, company);
                order << user;
            } else if (companies.indexOf(company) < companies.indexOf(*known)) {
                *known = company;
            }
        });
    for (const QString &user : order)
        context.notifier.insert(user, recipients.value(user), engine::NotificationKind::message, title, body,
                                Json::object());
    logSentMessage(context, "push", title, audience, order.size());
    return Json{{"recipients", order.size()}};
}

// Both texts are handed on as they came, neither trimmed nor checked here. The caller goes along
// with them, and the answer is null.
Json Procedures::adminSuppressEmail(Context &context)
{
    requireOperator(context);
    suppressEmail(m_store, context.caller, textParam(context.params, "p_email"),
                  textParam(context.params, "p_reason"));
    return nullptr;
}

// Keeps the subject, the audience and the number of recipients, but not the body. A message that
// reached nobody is logged too, with 0.
void Procedures::logSentMessage(const Context &context, const char *channel, const QString &subject,
                                const QString &audience, qsizetype recipients)
{
    insertRow(m_store, QStringLiteral("sent_messages"),
              Json{{"channel", channel},
                   {"subject", adminText(subject)},
                   {"audience", adminText(audience)},
                   {"recipients", recipients},
                   {"created_by", adminText(context.caller.userId)}});
}

// Confirms an account without its mailed code and answers with the address it ended up with. An
// empty p_email keeps the present address, while p_user must be given.
Json Procedures::adminConfirmSignup(Context &context)
{
    requireOperator(context);
    const QString userId = requiredText(context.params, "p_user");
    const QString typed = textParam(context.params, "p_email").trimmed();
    // Held to ASCII before lower-casing, which makes a few other letters (the Kelvin sign) ASCII ones.
    if (!isAscii(typed))
        throw ApiError::emailAddressBad();
    const QString corrected = typed.toLower();
    // Throws when the account cannot be confirmed, so the log line after it is written only for a
    // change that took place.
    const QString email = m_auth.confirmWithoutCode(context.notifier, userId, corrected);
    logActivity(context.caller, QString(), "user", "updated", userId);
    return adminText(email);
}

// Deletes an account that belongs to no company and then cuts its open connections. The refusals
// for members and operators are made in Auth::deleteSignup.
Json Procedures::adminDeleteSignup(Context &context)
{
    requireOperator(context);
    const QString userId = requiredText(context.params, "p_user");
    // The ids come back from the deletion itself, as the account's sessions can no longer be
    // looked up afterwards.
    const QStringList sessions = m_auth.deleteSignup(userId);
    logActivity(context.caller, QString(), "user", "deleted", userId);
    // Waits for the commit, since a deletion rolled back later would otherwise have cut off
    // sessions that still stand. The ids are captured by value because the lambda outlives this
    // call, and m_realtime may be null.
    context.afterCommit.append([this, sessions](Json &) {
        if (m_realtime)
            for (const QString &sessionId : sessions)
                m_realtime->sessionRevoked(sessionId);
    });
    return nullptr;
}

} // namespace mirovel::backend
