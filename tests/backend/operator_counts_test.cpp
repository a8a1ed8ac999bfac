/*
 * Checks the figures that the store keeps in company_counts, company_sign_ins and
 * person_memberships against SQL that goes over the rows themselves. The helpers at the top read
 * both sides into maps by id; expectKeptIsRecount() compares the tables, and
 * expectRepliesAreRecount() goes on to the admin_overview and admin_insights replies. The tests
 * write rows in different ways and compare between groups of writes, so a failure points to the
 * writes since the last comparison. The tests with threads compare after the threads are joined,
 * because the two sides are read by separate statements and a write between them would look like a
 * difference. The last test runs the migration step over rows that are there already.
 */
#include "backend/rows.h"
#include "backend/stored_values.h"
#include "engine/rounding.h"
#include "lock_waiters.h"
#include "migration_steps.h"
#include "procedures_fixture.h"
#include "shared_store.h"

#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace kept_operator_counts {

std::string text(const QString &value)
{
    // toStdString() gives UTF-8, so a name with letters outside ASCII passes into Json unchanged.
    return value.toStdString();
}

/** Rows of `sql` (a key, then values) as a map from the key to the values, each as `read` makes it. */
std::map<QString, Json> keyed(Store &store, const QString &sql,
                              const std::function<Json(const StoreQuery &)> &read)
{
    std::map<QString, Json> rows;
    StoreQuery query = store.exec(sql);
    // `read` gets the query standing on the current row and takes its values from column 1 on, as
    // column 0 is the key. A second row with the same key would replace the first, so a statement
    // passed here must give one row per key.
    while (query.next())
        rows[query.value(0).toString()] = read(query);
    return rows;
}

/** A map of keyed values as one JSON object. */
Json asJson(const std::map<QString, Json> &rows)
{
    Json object = Json::object();
    // One object gives one dump, so two whole maps can be compared in a single expectation that
    // shows both on a failure.
    for (const auto &[key, value] : rows)
        object[text(key)] = value;
    return object;
}

/** The value of a key in either map, `none` where a map holds no row for it: the keys of both,
 *  each with its two values. */
std::map<QString, std::pair<Json, Json>> side(const std::map<QString, Json> &expected,
                                              const std::map<QString, Json> &actual, const Json &none)
{
    std::map<QString, std::pair<Json, Json>> both;
    // The first of the pair is the expected value, the second the actual one. Expected {a: 1, b:
    // 2} against actual {b: 2, c: 3} with none 0 gives a: {1, 0}, b: {2, 2} and c: {0, 3}, so a
    // row missing on either side is still compared.
    for (const auto &[key, value] : expected)
        both[key] = {value, none};
    for (const auto &[key, value] : actual) {
        const auto found = both.find(key);
        // A key already there keeps its expected value and has `none` replaced by the actual one;
        // a key seen for the first time was not expected, so its first value is `none`.
        both[key] = {found == both.end() ? none : found->second.first, value};
    }
    return both;
}

/** Each company's figures as the overview counted them before the store kept them, each from a
 *  statement over every row or membership, with the reply's rounding and time text. */
std::map<QString, Json> recountedCompanies(Store &store)
{
    // Each of these statements gives a company id and a count. A company without matching rows
    // gets no group and so no key in the map; `of` below puts the zero in.
    const auto counts = [&](const char *sql) {
        return keyed(store, QLatin1String(sql),
                     [](const StoreQuery &q) { return Json(q.value(1).toLongLong()); });
    };
    // The two dialects differ in how the flag is stored: Postgres takes a boolean column as a
    // condition, and the other branch compares it with 1.
    const std::map<QString, Json> members =
        counts(store.dialect().kind() == SqlDialect::Kind::Postgres
                   ? "SELECT company_id, COUNT(*) FROM memberships WHERE is_active GROUP BY company_id"
                   : "SELECT company_id, COUNT(*) FROM memberships WHERE is_active = 1 GROUP BY company_id");
    const std::map<QString, Json> orders =
        counts("SELECT company_id, COUNT(*) FROM orders GROUP BY company_id");
    // A cancelled invoice is left out here, while the orders and customers above and below are
    // counted whatever they hold.
    const std::map<QString, Json> invoices =
        counts("SELECT company_id, COUNT(*) FROM invoices WHERE status <> 'cancelled' GROUP BY company_id");
    const std::map<QString, Json> customers =
        counts("SELECT company_id, COUNT(*) FROM customers GROUP BY company_id");
    // The sign of a stored refund does not matter: 120 and -120 both take 120 off. Other kinds,
    // deposits among them, are added as they stand.
    const std::map<QString, Json> revenue =
        keyed(store,
              QStringLiteral("SELECT company_id, SUM(CASE WHEN kind = 'refund' THEN -ABS(amount) ELSE amount "
                             "END) FROM payments GROUP BY company_id"),
              [](const StoreQuery &q) { return Json(q.value(1).toDouble()); });
    // There is no test of is_active here, unlike in the member count: someone who left a company
    // still counts for its latest sign-in. MAX passes over accounts with a null time.
    const std::map<QString, Json> signIns = keyed(
        store,
        QStringLiteral("SELECT m.company_id, ") +
            wireTimeSql(store, QStringLiteral("MAX(u.last_sign_in_at)")) +
            QStringLiteral(" FROM memberships m JOIN auth_users u ON u.id = m.user_id GROUP BY m.company_id"),
        [&](const StoreQuery &q) { return storedTime(store, q.value(1)); });

    // The oldest active owner: the first row of each company in this order.
    std::map<QString, Json> owners;
    StoreQuery ownerRows = store.exec(
        QStringLiteral(
            "SELECT m.company_id, u.email FROM memberships m JOIN auth_users u ON u.id = m.user_id "
            "WHERE m.role = 'owner' AND m.is_active = ? ORDER BY m.created_at, m.user_id"),
        {sqlBool(store, true)});
    // try_emplace leaves a key that is taken alone, so later owners of the same company are
    // ignored. Assigning with [] would end with the newest owner instead. Equal created_at values
    // are settled by user_id, which keeps the choice the same from run to run.
    while (ownerRows.next())
        owners.try_emplace(ownerRows.value(0).toString(), text(ownerRows.value(1).toString()));
    // Fills the gap for a company that a grouped statement gave no row for; the caller chooses
    // whether that reads as zero or as null.
    const auto of = [](const std::map<QString, Json> &figures, const QString &id, const Json &none) {
        const auto found = figures.find(id);
        return found == figures.end() ? none : found->second;
    };
    std::map<QString, Json> companies;
    StoreQuery ids = store.exec(QStringLiteral("SELECT id FROM companies"));
    while (ids.next()) {
        const QString id = ids.value(0).toString();
        // The field names are those of the overview's rows, since the comparison looks each one up
        // there. The replies are compared as text, so the type counts too: revenue is rounded as a
        // double, and its default is 0.0 rather than 0.
        companies[id] = Json{{"members", of(members, id, 0)},
                             {"orders", of(orders, id, 0)},
                             {"invoices", of(invoices, id, 0)},
                             {"customers", of(customers, id, 0)},
                             {"revenue", engine::round2(of(revenue, id, 0.0).get<double>())},
                             {"last_sign_in", of(signIns, id, Json())},
                             {"owner_email", of(owners, id, Json())}};
    }
    return companies;
}

/** The accounts without any membership, operators aside, as the overview listed them before. */
Json recountedStuck(Store &store, const QString &operatorEmail)
{
    Json stuck = Json::array();
    // A membership of any state keeps an account off this list, even an inactive one. The LEFT
    // JOIN keeps accounts that have no profile. The order is part of what is compared, so u.id
    // settles accounts created at the same moment.
    StoreQuery rows = store.exec(
        QStringLiteral("SELECT u.id, p.full_name, u.email, ") +
            wireTimeSql(store, QStringLiteral("u.created_at")) +
            QStringLiteral(", u.email_confirmed_at, p.emails, ") +
            wireTimeSql(store, QStringLiteral("p.emailed_at")) +
            QStringLiteral(
                " FROM auth_users u LEFT JOIN profiles p ON p.id = u.id WHERE NOT EXISTS (SELECT 1 "
                "FROM memberships m WHERE m.user_id = u.id) AND u.email <> ? "
                "ORDER BY u.created_at DESC, u.id LIMIT 1000"),
        {operatorEmail});
    while (rows.next()) {
        const QString name = rows.value(1).toString().trimmed();
        // A name that is missing or only spaces becomes null rather than an empty string. Without
        // a profile, `emails` is a null value, which toLongLong() turns into 0.
        stuck.push_back(Json{{"id", text(rows.value(0).toString())},
                             {"name", name.isEmpty() ? Json() : Json(text(name))},
                             {"email", text(rows.value(2).toString())},
                             {"created_at", storedTime(store, rows.value(3))},
                             {"confirmed", !rows.value(4).isNull()},
                             {"emails", rows.value(5).toLongLong()},
                             {"emailed_at", storedTime(store, rows.value(6))}});
    }
    return stuck;
}

/** What the store keeps is what every row counted again gives: each company's counts and money
 *  (no row, or zeros, where it has none), its latest sign-in (no row where none signed in) and each
 *  person's account and memberships. */
void expectKeptIsRecount(Store &store)
{
    const bool pg = store.dialect().kind() == SqlDialect::Kind::Postgres;
    const QString active = pg ? QStringLiteral("is_active") : QStringLiteral("is_active = 1");
    // Makes a reader that takes columns 1 to n as an array of integers: integers(3) on a row (id,
    // 1, 2, 1) gives [1, 2, 1].
    const auto integers = [](int n) {
        return [n](const StoreQuery &q) {
            Json values = Json::array();
            for (int i = 1; i <= n; ++i)
                values.push_back(q.value(i).toLongLong());
            return values;
        };
    };
    // Counts, then the money, compared within a rounding residue (the store keeps whole cents).
    const auto companyCounts = [&](const StoreQuery &q) {
        // The counts sit in an array of their own at [0] and the money at [1], so that the counts
        // can be compared exactly and the money with a tolerance.
        return Json{integers(4)(q), q.value(5).toDouble()};
    };
    // The kept money is split in two columns: 38062 cents and 0 subcents read as 380.62, and 1001
    // cents with 5000 subcents as (1001 + 0.5) / 100 = 10.015. The result has the same shape as
    // companyCounts gives, which the comparison below relies on.
    const auto keptCompanyCounts = [&](const StoreQuery &q) {
        return Json{integers(4)(q), (q.value(5).toDouble() + q.value(6).toDouble() / 10'000) / 100};
    };
    // Starting from companies with a subquery for each figure gives a row to a company that has
    // nothing, with zeros. COALESCE is there because SUM over no rows is null.
    const std::map<QString, Json> recounted = keyed(
        store,
        QStringLiteral(
            "SELECT c.id, (SELECT COUNT(*) FROM memberships m WHERE m.company_id = c.id AND m.%1), "
            "(SELECT COUNT(*) FROM orders o WHERE o.company_id = c.id), "
            "(SELECT COUNT(*) FROM invoices i WHERE i.company_id = c.id AND i.status <> 'cancelled'), "
            "(SELECT COUNT(*) FROM customers k WHERE k.company_id = c.id), "
            "(SELECT COALESCE(SUM(CASE WHEN p.kind = 'refund' THEN -ABS(p.amount) ELSE p.amount END), 0) "
            "FROM payments p WHERE p.company_id = c.id) FROM companies c")
            .arg(active),
        companyCounts);
    const std::map<QString, Json> kept =
        keyed(store,
              QStringLiteral(
                  "SELECT company_id, members, orders, invoices, customers, revenue_cents, revenue_subcents "
                  "FROM company_counts"),
              keptCompanyCounts);
    // The last argument is what a missing row stands for, in the shape the readers give. A company
    // with no kept row passes if its recount is zeros, and a kept row for a company that is gone
    // passes only if it holds zeros.
    for (const auto &[id, values] : side(recounted, kept, Json{Json{0, 0, 0, 0}, 0.0})) {
        SCOPED_TRACE("company " + text(id));
        EXPECT_EQ(values.second[0], values.first[0]);
        // One unit of revenue_subcents is 1 / 10,000 / 100 = 0.000001, the same size as the
        // tolerance. Sums of doubles may leave a smaller residue than that.
        EXPECT_NEAR(values.second[1].get<double>(), values.first[1].get<double>(), 1e-6);
    }

    // Null times are left out before grouping, so a company whose people have not signed in gives
    // no row at all. The kept table must then have none either, as these maps are compared without
    // a default.
    const std::map<QString, Json> signIns =
        keyed(store,
              QStringLiteral("SELECT m.company_id, ") +
                  wireTimeSql(store, QStringLiteral("MAX(u.last_sign_in_at)")) +
                  QStringLiteral(" FROM memberships m JOIN auth_users u ON u.id = m.user_id "
                                 "WHERE u.last_sign_in_at IS NOT NULL GROUP BY m.company_id"),
              [&](const StoreQuery &q) { return storedTime(store, q.value(1)); });
    const std::map<QString, Json> keptSignIns =
        keyed(store,
              QStringLiteral("SELECT company_id, ") + wireTimeSql(store, QStringLiteral("last_sign_in")) +
                  QStringLiteral(" FROM company_sign_ins"),
              [&](const StoreQuery &q) { return storedTime(store, q.value(1)); });
    // Both the set of companies and the text of each time must match here; an extra row with a
    // null time would fail.
    EXPECT_EQ(asJson(keptSignIns).dump(), asJson(signIns).dump());

    // Every person with an account or a membership.
    const std::map<QString, Json> people =
        keyed(store,
              QStringLiteral("SELECT x.id, (SELECT COUNT(*) FROM auth_users u WHERE u.id = x.id), "
                             "(SELECT COUNT(*) FROM memberships m WHERE m.user_id = x.id), "
                             "(SELECT COUNT(*) FROM memberships m WHERE m.user_id = x.id AND m.%1) "
                             "FROM (SELECT id FROM auth_users UNION SELECT user_id FROM memberships) x")
                  .arg(active),
              integers(3));
    // Read in the order of the recount's columns: accounts, memberships, active memberships. The
    // UNION above gives a person once, also one whose account is deleted and whose memberships are
    // still there, as 0, n, m.
    const std::map<QString, Json> keptPeople =
        keyed(store, QStringLiteral("SELECT user_id, accounts, memberships, active FROM person_memberships"),
              integers(3));
    // As with the companies, a kept row of zeros and no kept row mean the same.
    for (const auto &[id, values] : side(people, keptPeople, Json{0, 0, 0})) {
        SCOPED_TRACE("person " + text(id));
        EXPECT_EQ(values.second, values.first);
    }
}

/** The back office's figures against a recount. */
class OperatorCountsTest : public OperatorProceduresTest
{
protected:
    /** The operator's call, with a session renewed first, as the clock moves on by hours. */
    Json admin(const char *name)
    {
        // The renewed session replaces `boss`, so the next call renews from the newest refresh
        // token and not from one used before.
        const Response renewed = refresh(boss.refreshToken);
        EXPECT_EQ(renewed.status, 200) << renewed.body.toStdString();
        boss = fromSession(renewed.bodyJson());
        const Response answer = rpc(QLatin1String(name), Json::object(), boss);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and this method
        // gives back Json. The body is printed, since the status alone would not tell why a call
        // was refused.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.bodyJson();
    }

    /** The kept rows are a recount, and the overview's every company, its stuck sign-ups and the
     *  insights' count of people without a company are, to the byte, what counting every row gives. */
    void expectRepliesAreRecount()
    {
        // The tables come first: if they are wrong, the failures name the company or person before
        // the replies built on them are looked at.
        expectKeptIsRecount(store());
        const std::map<QString, Json> recounted = recountedCompanies(store());
        const Json overview = admin("admin_overview");
        // ASSERT leaves this method and not the test that called it, so a test goes on with its
        // next write after a failure here.
        ASSERT_EQ(overview["companies"].size(), recounted.size());
        for (const Json &row : overview["companies"]) {
            SCOPED_TRACE(row.dump());
            // at() throws for an id that the recount does not have, which fails the test instead
            // of comparing with an empty value.
            const Json &expected = recounted.at(QString::fromStdString(row["id"].get<std::string>()));
            // The loop runs over the recount's fields, so a field that only the reply has is not
            // compared. A new figure in the overview needs its line in recountedCompanies() to be
            // covered.
            for (const auto &[field, value] : expected.items())
                EXPECT_EQ(row[field].dump(), value.dump()) << field;
        }
        EXPECT_EQ(overview["stuck"].dump(), recountedStuck(store(), boss.email).dump());

        const Json counts = admin("admin_insights")["people_counts"];
        // Counts accounts with an active membership in a company that exists. Someone whose
        // memberships are all inactive is therefore without a company here, yet is not in the
        // stuck list, which asks for no membership at all.
        StoreQuery members = store().exec(
            QStringLiteral(
                "SELECT COUNT(*) FROM auth_users u WHERE EXISTS (SELECT 1 FROM memberships m "
                "JOIN companies c ON c.id = m.company_id WHERE m.user_id = u.id AND m.is_active = ?)"),
            {sqlBool(store(), true)});
        ASSERT_TRUE(members.next());
        // The total is taken from the reply itself, so what is checked is that the two numbers
        // agree with the recount of the difference.
        EXPECT_EQ(counts["noCompany"].get<qint64>(),
                  counts["all"].get<qint64>() - members.value(0).toLongLong());
    }

    /** A row written straight into the store; its id. */
    QString row(const char *table, Json values)
    {
        return QString::fromStdString(
            insertRow(store(), QLatin1String(table), values)["id"].get<std::string>());
    }

    void exec(const QString &sql, const QVariantList &binds = {}) { store().exec(sql, binds); }
};

// Goes through inserts, updates and deletes of the counted tables, singly and many rows at a time,
// with two companies so that a figure credited to the wrong one shows. The state builds up: later
// steps rely on the rows that earlier ones left.
TEST_F(OperatorCountsTest, EveryWriteOfTheCountedRowsKeepsEachCompanysFigures)
{
    const TestUser otherOwner = confirmedUser(QStringLiteral("other@c.co"));
    const QString other = companyOf(otherOwner, QStringLiteral("Xham"));
    const TestUser sales = memberWith(QStringLiteral("sales@b.co"), "sales");
    memberWith(QStringLiteral("gone@b.co"), "field", false);
    // An account without a company, so that the stuck list and the noCompany figure have someone
    // in them from the start.
    confirmedUser(QStringLiteral("lone@b.co"));
    expectRepliesAreRecount();

    // Customers, orders, invoices and payments one at a time and in arrays across companies.
    const QString ana = row("customers", Json{{"company_id", text(company)}, {"name", "Ana"}});
    // One array for both companies: i = 0, 3, 6 and 9 go to the other company and the remaining
    // eight to the first, so a single batch has to raise two companies by different numbers.
    QList<Json> customers;
    for (int i = 0; i < 12; ++i)
        customers.append(
            Json{{"company_id", text(i % 3 ? company : other)}, {"name", "Klient " + std::to_string(i)}});
    insertRows(store(), QStringLiteral("customers"), customers);
    QList<Json> orders;
    // Three orders go to each company, the even numbers to the other one.
    for (int i = 0; i < 6; ++i)
        orders.append(
            Json{{"company_id", text(i % 2 ? company : other)}, {"number", "P-" + std::to_string(i)}});
    insertRows(store(), QStringLiteral("orders"), orders);
    const QString order =
        row("orders", Json{{"company_id", text(company)}, {"number", "P-9"}, {"customer_id", text(ana)}});
    const QString open =
        row("invoices", Json{{"company_id", text(company)}, {"total", 600}, {"status", "open"}});
    const QString elsewhere =
        row("invoices", Json{{"company_id", text(other)}, {"total", 80}, {"status", "paid"}});
    row("invoices", Json{{"company_id", text(company)}, {"total", 90}, {"status", "cancelled"}});
    // These come to 200.1 + 300.45 - 120 + 0.07 = 380.62 for the first company. The amounts have
    // cents that doubles cannot hold exactly, and the refund is written as a positive number.
    QList<Json> payments;
    for (const auto &[kind, amount] : {std::pair{"deposit", 200.1}, std::pair{"payment", 300.45},
                                       std::pair{"refund", 120.0}, std::pair{"payment", 0.07}})
        payments.append(Json{{"company_id", text(company)},
                             {"invoice_id", text(open)},
                             {"amount", amount},
                             {"method", "cash"},
                             {"kind", kind},
                             {"paid_at", "2026-03-07"}});
    insertRows(store(), QStringLiteral("payments"), payments);
    const QString paid = row("payments", Json{{"company_id", text(other)},
                                              {"invoice_id", text(elsewhere)},
                                              {"amount", 80},
                                              {"method", "bank"},
                                              {"kind", "payment"},
                                              {"paid_at", "2026-03-08"}});
    expectRepliesAreRecount();

    // Changed by hand: a cancellation and its undoing, a payment made a refund and its amount past
    // the bound, rows moved to the other company, a column nothing counts.
    exec(QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE id = ?"), {open});
    // Any status but 'cancelled' counts, so the invoice is back in the count although it is not
    // 'open' as before.
    exec(QStringLiteral("UPDATE invoices SET status = 'partial' WHERE id = ?"), {open});
    exec(QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE id = ?"), {elsewhere});
    // The other company's 80 becomes -80. The change is 160: the old amount has to be taken out as
    // well as the refund taken off.
    exec(QStringLiteral("UPDATE payments SET kind = 'refund' WHERE id = ?"), {paid});
    // Two rows change in one statement, 300.45 to 301.70 and 0.07 to 1.32, which moves the first
    // company from 380.62 to 383.12. The deposit and the refund stay as they are.
    exec(QStringLiteral(
             "UPDATE payments SET amount = amount + 1.25 WHERE company_id = ? AND kind = 'payment'"),
         {company});
    // A move has to lower one company's count and raise the other's: of the orders written here,
    // the first goes from four to three and the other from three to four.
    exec(QStringLiteral("UPDATE orders SET company_id = ? WHERE id = ?"), {other, order});
    exec(QStringLiteral("UPDATE customers SET company_id = ? WHERE name IN ('Klient 1', 'Klient 2')"),
         {other});
    exec(QStringLiteral("UPDATE customers SET city = 'Vlorë'"));
    expectRepliesAreRecount();

    // Members who leave and come back, change role, move to the other company; a membership removed.
    exec(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"),
         {sqlBool(store(), false), sales.id});
    expectRepliesAreRecount();
    // Two columns change at once, and the flag alone moves the active count; the number of
    // memberships stays the same.
    exec(QStringLiteral("UPDATE memberships SET is_active = ?, role = 'admin' WHERE user_id = ?"),
         {sqlBool(store(), true), sales.id});
    exec(QStringLiteral("UPDATE memberships SET company_id = ? WHERE user_id = ?"), {other, sales.id});
    expectRepliesAreRecount();
    // A second owner, then the first one leaves: the overview names the oldest active owner.
    exec(QStringLiteral("UPDATE memberships SET role = 'owner' WHERE user_id = ?"), {sales.id});
    // This leaves sales as the other company's one active owner, so owner_email has to change
    // while the membership that was first remains in the table.
    exec(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ? AND company_id = ?"),
         {sqlBool(store(), false), otherOwner.id, other});
    expectRepliesAreRecount();
    // The other company now has no active owner and its owner_email is null, while sales, left
    // without a membership, has to turn up in the stuck list.
    exec(QStringLiteral("DELETE FROM memberships WHERE user_id = ?"), {sales.id});
    expectRepliesAreRecount();

    // Deletions of one and of many, and a company with everything it wrote.
    exec(QStringLiteral("DELETE FROM payments WHERE id = ?"), {paid});
    // Removes the six customers named Klient that are still in the first company; Ana stays, so
    // the count must not simply drop to zero.
    exec(QStringLiteral("DELETE FROM customers WHERE company_id = ? AND name LIKE 'Klient%'"), {company});
    exec(QStringLiteral("DELETE FROM orders WHERE company_id = ?"), {other});
    expectRepliesAreRecount();
    // A kept row left behind with counts in it would be found, as side() also takes the keys that
    // only the kept table has.
    exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {other});
    expectRepliesAreRecount();
}

/** A write that may move a company's latest sign-in. */
struct SignInCase
{
    const char *name;
    std::function<void()> write;
};

// The cases run in order on one store, each starting from what the one before left, so moving or
// removing one changes what the later ones test. A latest time is harder to keep than a count:
// when the person who holds it goes, the next one has to be found among those who remain.
TEST_F(OperatorCountsTest, EveryWriteThatMovesASignInKeepsEachCompanysLatest)
{
    const TestUser otherOwner = confirmedUser(QStringLiteral("other@c.co"));
    const QString other = companyOf(otherOwner, QStringLiteral("Xham"));
    // The clock moves on between the accounts so that their times differ; with equal times, a
    // wrong choice of the latest would not show.
    advance(3600);
    const TestUser sales = memberWith(QStringLiteral("sales@b.co"), "sales");
    advance(3600);
    const TestUser field = memberIn(other, QStringLiteral("field@c.co"), QStringLiteral("field"));
    const TestUser lone = confirmedUser(QStringLiteral("lone@b.co"));
    const auto signInTime = [&](const TestUser &user) {
        const auto account =
            selectRow(store(), QStringLiteral("auth_users"), QStringLiteral("id = ?"), {user.id});
        return (*account)["last_sign_in_at"];
    };
    // Writes the column directly, past the sign-in call, so a time can also go backwards or, with
    // a null Json, be cleared.
    const auto setSignIn = [&](const TestUser &user, const Json &at) {
        updateRows(store(), QStringLiteral("auth_users"), Json{{"last_sign_in_at", at}},
                   QStringLiteral("id = ?"), {user.id});
    };
    // Read before the cases run, to have a time older than the sign-ins they make.
    const Json early = signInTime(owner);
    const std::vector<SignInCase> cases{
        {"a member signs in again later",
         [&] {
             // Two hours on, sales becomes the latest of the first company, which the next two
             // cases need.
             advance(7200);
             ASSERT_EQ(signIn(QStringLiteral("sales@b.co"), QStringLiteral("password-123")).status, 200);
         }},
        {"a member who signed in last leaves (a membership that is not active still counts)",
         [&] {
             exec(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"),
                  {sqlBool(store(), false), sales.id});
         }},
        {"the latest one's membership is removed",
         [&] { exec(QStringLiteral("DELETE FROM memberships WHERE user_id = ?"), {sales.id}); }},
        {"an account that signed in later joins",
         [&] {
             // The sign-in comes before the membership, so it is the insert that has to raise the
             // company's latest, not the update of the account.
             advance(600);
             ASSERT_EQ(signIn(QStringLiteral("lone@b.co"), QStringLiteral("password-123")).status, 200);
             insertRow(store(), QStringLiteral("memberships"),
                       Json{{"company_id", text(company)}, {"user_id", text(lone.id)}, {"role", "sales"}});
         }},
        {"a membership moves to the other company",
         [&] {
             exec(QStringLiteral("UPDATE memberships SET company_id = ? WHERE user_id = ?"),
                  {other, lone.id});
         }},
        {"a membership moves to another person",
         [&] {
             // Sales signed in before lone did, so the other company's latest must go down,
             // without a change to an account or to the number of memberships.
             exec(QStringLiteral("UPDATE memberships SET user_id = ? WHERE user_id = ? AND company_id = ?"),
                  {sales.id, lone.id, other});
         }},
        {"a time set back by hand", [&] { setSignIn(sales, early); }},
        {"a time cleared by hand, then set later",
         [&] {
             // With both cleared, sales is the other company's member with a time left, the early
             // one set in the case before; otherOwner's new time then has to take over from an
             // empty value.
             setSignIn(field, Json());
             setSignIn(otherOwner, Json());
             setSignIn(otherOwner, signInTime(boss));
         }},
        {"several memberships at once, then removed at once",
         [&] {
             QList<Json> many;
             for (const TestUser *user : std::initializer_list<const TestUser *>{&lone, &boss})
                 many.append(
                     Json{{"company_id", text(company)}, {"user_id", text(user->id)}, {"role", "partner"}});
             insertRows(store(), QStringLiteral("memberships"), many);
             // Compared between the two statements too, or an error in the joint insert could be
             // cancelled out by the joint delete.
             expectRepliesAreRecount();
             exec(QStringLiteral("DELETE FROM memberships WHERE role = 'partner'"));
         }},
        {"an account deleted, its memberships left behind",
         [&] { exec(QStringLiteral("DELETE FROM auth_users WHERE id = ?"), {otherOwner.id}); }},
        {"an account deleted with its memberships",
         [&] {
             // The call deletes the account of whoever makes it, so field needs a session. The
             // sign-in also gives back the time that an earlier case cleared, so there is
             // something to lose.
             const Response session = signIn(QStringLiteral("field@c.co"), QStringLiteral("password-123"));
             ASSERT_EQ(session.status, 200);
             ASSERT_EQ(
                 rpc(QStringLiteral("delete_my_account"), Json::object(), fromSession(session.bodyJson()))
                     .status,
                 200);
         }},
        {"a company deleted", [&] { exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {other}); }},
    };
    expectRepliesAreRecount();
    for (const SignInCase &c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT that fails within a case ends that case's function; the recount after it still
        // runs.
        c.write();
        expectRepliesAreRecount();
    }
    StoreQuery left = store().exec(QStringLiteral("SELECT COUNT(*) FROM company_sign_ins"));
    ASSERT_TRUE(left.next());
    // With the other company deleted, the first one is left with a sign-in; a row that stayed
    // behind would make this 2.
    EXPECT_EQ(left.value(0).toInt(), 1);
}

TEST(OperatorCountsTogetherTest, SignInsBesideMembershipsAddedRemovedAndMovedKeepEachCompanysLatest)
{
    // Several connections of one database, as a server's threads are: people sign in again and again
    // while others add, move and remove their memberships at the same time. A sign-in and a membership
    // written at once must not leave the company's latest sign-in behind the recount (or past it), and
    // neither may wait on the other for ever.
    SharedStore shared;
    Store &store = shared.store();
    const QStringList companies = companiesNamed(store, {"Dritare", "Dyer", "Bosh", "Xham"});
    constexpr int people = 4;
    // p0 and p2 start in the first company, p1 and p3 in the second, none with a sign-in time. Two
    // people sharing a company means that their sign-ins compete for the same kept row.
    for (int u = 0; u < people; ++u) {
        const std::string id = "p" + std::to_string(u);
        insertRow(store, QStringLiteral("auth_users"), Json{{"id", id}, {"email", id + "@x.co"}});
        insertRow(store, QStringLiteral("profiles"), Json{{"id", id}, {"email", id + "@x.co"}});
        insertRow(store, QStringLiteral("memberships"),
                  Json{{"company_id", text(companies[u % 2])}, {"user_id", id}, {"role", "sales"}});
    }

    constexpr int rounds = 40;
    const QDateTime start(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc());
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    const auto run = [&](const char *who, const std::function<void(Store &, int)> &step) {
        // `who` and `step` are copied because they are parameters of `run`, which returns while
        // the thread is still going. What is taken by reference, such as `shared` and `failures`,
        // lives until the threads are joined.
        threads.emplace_back([&, who, step] {
            // An exception that left a thread's function would end the whole program, so it is
            // turned into a test failure here, a lock error included.
            try {
                auto connection = shared.connect();
                for (int r = 0; r < rounds; ++r)
                    connection->transaction([&] { step(*connection, r); });
            } catch (const std::exception &error) {
                ++failures;
                ADD_FAILURE() << who << ": " << error.what();
            }
        });
    };
    // Each person signs in on a connection of their own, a minute later each round.
    for (int u = 0; u < people; ++u)
        run("sign-in", [&, u](Store &connection, int r) {
            // Minute r * 4 + u differs for each person and round: p0 writes 09:00, 09:04 and so
            // on, and the last is p3 in round 39 at minute 159, 11:39. With no two times equal,
            // the recount has one right answer per company.
            connection.exec(
                QStringLiteral("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?"),
                {Store::timestampText(start.addSecs((r * people + u) * 60)), QStringLiteral("p%1").arg(u)});
        });
    // Meanwhile the same people, one after another, join a third company, move to a fourth and leave
    // it, each write a transaction of its own.
    run("memberships", [&](Store &connection, int r) {
        // Three rounds belong to one person: 0 to 2 are p0 joining, moving and leaving, 3 to 5 are
        // p1, and round 12 starts with p0 again. Round 39 is a join with nothing after it, so p1
        // ends as a member of the third company, whose latest has to be p1's last time, 11:37.
        const QString person = QStringLiteral("p%1").arg((r / 3) % people);
        if (r % 3 == 0)
            insertRow(connection, QStringLiteral("memberships"),
                      Json{{"company_id", text(companies[2])}, {"user_id", text(person)}, {"role", "sales"}});
        else if (r % 3 == 1)
            connection.exec(QStringLiteral("UPDATE memberships SET company_id = ? WHERE company_id = ? AND "
                                           "user_id = ?"),
                            {companies[3], companies[2], person});
        else
            connection.exec(QStringLiteral("DELETE FROM memberships WHERE company_id = ? AND user_id = ?"),
                            {companies[3], person});
    });
    // The recount below needs the writers to be finished, and a std::thread must be joined before
    // it is destroyed.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    expectKeptIsRecount(store);
}

/** The writes of a sign-in and of a membership on a connection: the person, the company the person
 *  is in, a company the person is not in and the time of a later sign-in. */
struct PersonsWrites
{
    // A reference, so the connection has to outlive this struct. Each method is a single statement
    // and opens no transaction; the caller decides how long its locks are held.
    Store &store;
    QString person;
    QString memberOf;
    QString other;
    QString later;

    void signIn() const
    {
        store.exec(QStringLiteral("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?"), {later, person});
    }
    void join() const
    {
        insertRow(store, QStringLiteral("memberships"),
                  Json{{"company_id", text(other)}, {"user_id", text(person)}, {"role", "sales"}});
    }
    void leave() const
    {
        store.exec(QStringLiteral("DELETE FROM memberships WHERE company_id = ? AND user_id = ?"),
                   {memberOf, person});
    }
    void move() const
    {
        // One UPDATE and not a delete and an insert, so the old and the new company both have to
        // be put right by the same write.
        store.exec(
            QStringLiteral("UPDATE memberships SET company_id = ? WHERE company_id = ? AND user_id = ?"),
            {other, memberOf, person});
    }
};

/** A write held open in its transaction while another connection makes the other one. */
struct HeldWriteCase
{
    const char *name;
    void (PersonsWrites::*held)() const;
    void (PersonsWrites::*beside)() const;
};

TEST(OperatorCountsTogetherTest, ASignInAndAMembershipWrittenAtOnceCountAsIfOneCameFirst)
{
    // The first write is made and held uncommitted for a moment while a second connection makes the
    // other; whichever waits for which, the company's latest sign-in is then the recount's.
    const std::vector<HeldWriteCase> cases{
        {"a sign-in held while the person joins a company", &PersonsWrites::signIn, &PersonsWrites::join},
        {"a membership added while its person signs in", &PersonsWrites::join, &PersonsWrites::signIn},
        {"a membership removed while its person signs in", &PersonsWrites::leave, &PersonsWrites::signIn},
        {"a sign-in held while the person's membership is removed", &PersonsWrites::signIn,
         &PersonsWrites::leave},
        {"a membership moved while its person signs in", &PersonsWrites::move, &PersonsWrites::signIn},
        {"a sign-in held while the person's membership moves", &PersonsWrites::signIn, &PersonsWrites::move},
    };
    // The times are built from this one: the colleague signs in at 09:00, the person at 09:10 and
    // then, in signIn(), at 10:00.
    const QDateTime early(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc());
    for (const HeldWriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A store for each case, as the same ids are inserted again every time round.
        SharedStore shared;
        Store &store = shared.store();
        const QStringList companies = companiesNamed(store, {"Dritare", "Dyer"});
        // The person signed in last in the first company; a colleague signed in earlier in both.
        for (const std::string id : {"person", "colleague"}) {
            const bool person = id == "person";
            insertRow(store, QStringLiteral("auth_users"),
                      Json{{"id", id},
                           {"email", id + "@x.co"},
                           {"last_sign_in_at", text(Store::timestampText(early.addSecs(person ? 600 : 0)))}});
            insertRow(store, QStringLiteral("profiles"), Json{{"id", id}, {"email", id + "@x.co"}});
            // The person joins the first company and the colleague both. When the person leaves or
            // moves away, the first company must fall back to the colleague's 09:00 and not lose
            // its row; a person who moves and signs in brings the second one to 10:00.
            for (int company = 0; company < (person ? 1 : 2); ++company)
                insertRow(store, QStringLiteral("memberships"),
                          Json{{"company_id", text(companies[company])}, {"user_id", id}, {"role", "sales"}});
        }
        // Both threads use the same values on their own connection, so the two writes concern the
        // same person and companies.
        const auto writesOn = [&](Store &connection) {
            return PersonsWrites{connection, QStringLiteral("person"), companies[0], companies[1],
                                 Store::timestampText(early.addSecs(3600))};
        };
        // Declared outside the transaction because it has to be joined after the commit: the other
        // write may be waiting for a lock that this transaction holds, and a join inside would
        // then wait for ever.
        std::thread beside;
        std::atomic<bool> failed = false;
        store.transaction([&] {
            (writesOn(store).*c.held)();
            // Started after the held write is made, which fixes the order of the two: the second
            // connection meets a change that is not committed yet.
            beside = std::thread([&] {
                try {
                    auto connection = shared.connect();
                    connection->transaction([&] { (writesOn(*connection).*c.beside)(); });
                } catch (const std::exception &error) {
                    failed = true;
                    ADD_FAILURE() << error.what();
                }
            });
            // Until the other connection waits for this one (or, where it would not, has written).
            waitForLockWaiters(store, 1);
        });
        beside.join();
        EXPECT_FALSE(failed);
        // Both transactions have ended by now, so the recount sees both writes, whichever had to
        // wait.
        expectKeptIsRecount(store);
    }
}

TEST(OperatorCountsMigrationTest, TheStepCountsTheRowsThereAre)
{
    // A store at the step before, holding companies with members, orders, invoices, customers,
    // payments and sign-ins, and accounts without a company, then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("each company's figures and latest sign-in"));
    ASSERT_LT(step, migrations().size());
    // mid(0, step) stops just before the step under test, so the rows below are written while its
    // tables and triggers are not there yet.
    store->migrate(migrations().mid(0, step));
    const auto insert = [&](const char *table, const Json &values) {
        return QString::fromStdString(
            insertRow(*store, QLatin1String(table), values)["id"].get<std::string>());
    };
    const QDateTime at(QDate(2026, 5, 4), QTime(9, 30), QTimeZone::utc());
    QStringList companies;
    for (const char *name : {"Dritare", "Dyer", "Bosh"})
        companies << insert("companies", Json{{"name", name}});
    // u0, u4 and u8 have no sign-in time. u0 to u6 are shared out by odd and even between the
    // first two companies, u3 being inactive, and u7 and u8 belong to none. The third company
    // stays empty.
    for (int u = 0; u < 9; ++u) {
        const std::string id = "u" + std::to_string(u);
        insertRow(*store, QStringLiteral("auth_users"),
                  Json{{"id", id},
                       {"email", id + "@x.co"},
                       {"last_sign_in_at",
                        u % 4 ? Json(text(Store::timestampText(at.addSecs(u * 3600)))) : Json()}});
        insertRow(*store, QStringLiteral("profiles"), Json{{"id", id}, {"email", id + "@x.co"}});
        if (u < 7)
            insertRow(*store, QStringLiteral("memberships"),
                      Json{{"company_id", text(companies[u % 2])},
                           {"user_id", id},
                           {"role", u < 2 ? "owner" : "sales"},
                           {"is_active", u != 3}});
    }
    // Even numbers go to the first company. Refunds fall on 0, 4 and 8, so its money is 30.03 +
    // 70.07 - 10.01 - 50.05 - 90.09 = -50.05, a total below zero that the step has to carry over.
    for (int i = 0; i < 10; ++i) {
        const QString customer =
            insert("customers", Json{{"company_id", text(companies[i % 2])}, {"name", "K"}});
        insert(
            "orders",
            Json{{"company_id", text(companies[i % 2])}, {"number", "P"}, {"customer_id", text(customer)}});
        const QString invoice = insert("invoices", Json{{"company_id", text(companies[i % 2])},
                                                        {"total", 100},
                                                        {"status", i % 3 ? "open" : "cancelled"}});
        insert("payments", Json{{"company_id", text(companies[i % 2])},
                                {"invoice_id", text(invoice)},
                                {"amount", 10.01 * (i + 1)},
                                {"method", "cash"},
                                {"kind", i % 4 ? "payment" : "refund"},
                                {"paid_at", "2026-05-04"}});
    }

    // Run twice, as a store whose record of its steps was lost runs them again: the same counts.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The second run finds the kept tables filled. A step that added to what is there instead
        // of starting afresh would give 8 members rather than 4.
        runStepsFrom(*store, step);
        expectKeptIsRecount(*store);
        StoreQuery first = store->exec(
            QStringLiteral(
                "SELECT members, orders, invoices, customers FROM company_counts WHERE company_id = ?"),
            {companies[0]});
        ASSERT_TRUE(first.next());
        // The members are u0, u2, u4 and u6; the inactive u3 is in the second company.
        EXPECT_EQ(first.value(0).toInt(), 4);
        EXPECT_EQ(first.value(1).toInt(), 5);
        // Of the invoices 0, 2, 4, 6 and 8, numbers 0 and 6 are cancelled, being multiples of
        // three.
        EXPECT_EQ(first.value(2).toInt(), 3);
        EXPECT_EQ(first.value(3).toInt(), 5);
        StoreQuery stuck = store->exec(
            QStringLiteral("SELECT COUNT(*) FROM person_memberships WHERE accounts > 0 AND memberships = 0"));
        ASSERT_TRUE(stuck.next());
        // u7 and u8 have an account and no membership.
        EXPECT_EQ(stuck.value(0).toInt(), 2);
        StoreQuery signIns = store->exec(QStringLiteral("SELECT COUNT(*) FROM company_sign_ins"));
        ASSERT_TRUE(signIns.next());
        // The third company has no members and must have no row here, not one with an empty time.
        EXPECT_EQ(signIns.value(0).toInt(), 2);
    }
    // The triggers made again keep the counts.
    insert("orders", Json{{"company_id", text(companies[2])}, {"number", "P"}});
    // u8 has not signed in, so the third company gains a member but still no latest sign-in.
    insertRow(*store, QStringLiteral("memberships"),
              Json{{"company_id", text(companies[2])}, {"user_id", "u8"}, {"role", "owner"}});
    // u5 was the second company's latest, at 14:30. The time falls back to 12:30, that of u3, who
    // is inactive and counts all the same.
    store->exec(QStringLiteral("DELETE FROM memberships WHERE user_id = 'u5'"));
    // Three refunds go in one statement, and the first company's money rises from -50.05 to
    // 100.10.
    store->exec(QStringLiteral("DELETE FROM payments WHERE kind = 'refund'"));
    expectKeptIsRecount(*store);
}

} // namespace kept_operator_counts
