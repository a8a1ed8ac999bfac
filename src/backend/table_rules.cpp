#include "backend/table_rules.h"

#include "backend/activity.h"
#include "backend/api_error.h"
#include "backend/bounded_values.h"
#include "backend/json_text.h"
#include "backend/notifier.h"
#include "backend/permissions.h"
#include "backend/quote_acceptance.h"
#include "backend/quote_link.h"
#include "backend/rest_query.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/service_day.h"
#include "backend/settings.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"
#include "backend/team.h"
#include "engine/invoice_money.h"
#include "engine/notification_kind.h"
#include "engine/order_status.h"
#include "engine/quote_status.h"
#include "engine/rounding.h"
#include "l10n/service_texts.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace mirovel::backend::table_rules {

namespace {

// Decoded sizes of company images: brand images are small, photos larger.
constexpr qsizetype maxBrandImageBytes = 700'000;
constexpr qsizetype maxPhotoBytes = 2'000'000;

bool isNull(const Json &row, const char *key)
{
    const auto it = row.find(key);
    return it == row.end() || it->is_null();
}

double number(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

RoleSet roleOf(const WriteContext &context, const Json &row)
{
    return context.permissions.roleIn(textOf(row, "company_id"));
}

/** The statuses of a social post that anyone but the publisher writes. */
const QStringList &writtenPostStatuses()
{
    static const QStringList statuses{QStringLiteral("planned"), QStringLiteral("published"),
                                      QStringLiteral("skipped")};
    return statuses;
}

bool is(const Table &table, const char *name)
{
    return table.name == QLatin1String(name);
}

ApiError quoteConverted()
{
    return ApiError::conflict(QStringLiteral("quote_converted"),
                              QStringLiteral("The quote is converted and read-only"));
}

/** The row `id` of a company's table when it is that company's; null when it is absent or another
 *  company's. A row a write names is read this way before its reference is checked, so that another
 *  company's row answers as the reference check answers a missing one, whatever its state. */
Json rowOfCompany(const WriteContext &context, const QString &table, const QString &id,
                  const QString &companyId)
{
    return selectRow(context.store, table, QStringLiteral("id = ? AND company_id = ?"), {id, companyId})
        .value_or(Json());
}

/** rowOfCompany, the row locked in the same statement against other writers (lockedCompanyRow). */
Json lockedRowOfCompany(const WriteContext &context, const QString &table, const QString &id,
                        const QString &companyId)
{
    return lockedCompanyRow(context.store, table, id, companyId).value_or(Json());
}

/** The quote of a position or cost row as read (null when it is none of the company's quotes); refuses
 *  a change of a converted quote's positions or costs. */
Json requireOpen(Json quote)
{
    if (!quote.is_null() &&
        engine::quoteStatusFromName(textOf(quote, "status").toStdString()) == engine::QuoteStatus::converted)
        throw quoteConverted();
    return quote;
}

/** The quote of a cost row of the company, null when it is none of the company's quotes; refuses a
 *  change of a converted quote's costs. */
Json requireQuoteOpen(const WriteContext &context, const QString &quoteId, const QString &companyId)
{
    return requireOpen(rowOfCompany(context, QStringLiteral("quotes"), quoteId, companyId));
}

/** The quote of a position of the company, locked as it is read: an online acceptance committed
 *  meanwhile is seen (quote_acceptance::guardQuote), and none lands before the write. Null when it is
 *  none of the company's quotes; refuses a change of a converted quote's positions. */
Json lockedOpenQuote(const WriteContext &context, const QString &quoteId, const QString &companyId)
{
    return requireOpen(lockedRowOfCompany(context, QStringLiteral("quotes"), quoteId, companyId));
}

/** Refuses a position for a converted quote or one that would take the quote past
 *  maxPositionsPerQuote; the quote as locked and read, null when it is none of the company's. */
Json checkRoomForPosition(const WriteContext &context, const QString &quoteId, const QString &companyId)
{
    // Positions added to one quote at once are counted one after the other (SQLite's write
    // transaction already excludes every other writer).
    Json quote = lockedOpenQuote(context, quoteId, companyId);
    if (quote.is_null())
        return quote; // the reference check refuses it
    StoreQuery count =
        context.store.exec(QStringLiteral("SELECT COUNT(*) FROM quote_items WHERE quote_id = ?"), {quoteId});
    if (count.next() && count.value(0).toLongLong() >= maxPositionsPerQuote)
        throw ApiError::checkViolation(QStringLiteral("quote_items"),
                                       QStringLiteral("quote_items_per_quote_check"));
    return quote;
}

QString quoteOfItem(const WriteContext &context, const QString &itemId, const QString &companyId)
{
    return textOf(rowOfCompany(context, QStringLiteral("quote_items"), itemId, companyId), "quote_id");
}

/** Σ qty × cost of the bill of materials, by the company's article cost, else glass cost, else 0; in cents.
 */
double costOfBom(const WriteContext &context, const QString &companyId, const Json &bom)
{
    if (!bom.is_array())
        return 0;
    double total = 0;
    for (const Json &line : bom) {
        if (!line.is_object())
            continue;
        const Json articleId = line.value("article_id", Json());
        if (!articleId.is_string())
            continue;
        double cost = 0;
        const Json article = selectRowBy(context.store, QStringLiteral("article_costs"),
                                         QStringLiteral("article_id"), articleId);
        if (!article.is_null() && textOf(article, "company_id") == companyId) {
            cost = number(article["cost_price"]);
        } else {
            const Json glass = selectRowBy(context.store, QStringLiteral("glass_costs"),
                                           QStringLiteral("glass_id"), articleId);
            if (!glass.is_null() && textOf(glass, "company_id") == companyId)
                cost = number(glass["cost_m2"]);
        }
        total += number(line.value("qty", Json())) * cost;
    }
    return engine::round2(total);
}

/** A cost row of an open quote; without cost rights the unit cost is the bill of materials' own. */
void checkCostRow(const WriteContext &context, const QString &itemId, RoleSet role, Json &row)
{
    const QString companyId = textOf(row, "company_id");
    requireQuoteOpen(context, quoteOfItem(context, itemId, companyId), companyId);
    if (!(role & roles::COST))
        row["unit_cost"] = costOfBom(context, textOf(row, "company_id"), row["bom"]);
}

/** The kinds a company's images are stored under: its three brand images, the two photos of one of its
 *  own systems ("sys:<id>:1", ":2") and the photo of one of its own articles ("art:<id>:1"). */
void checkAssetKind(const WriteContext &context, const Json &row)
{
    const QString kind = textOf(row, "kind");
    if (kind == QLatin1String("logo") || kind == QLatin1String("signature") || kind == QLatin1String("stamp"))
        return;
    static const QRegularExpression photo(QStringLiteral("^(sys|art):([^:]+):([12])$"));
    const QRegularExpressionMatch match = photo.match(kind);
    const bool system = match.hasMatch() && match.captured(1) == QLatin1String("sys");
    if (match.hasMatch() && (system || match.captured(3) == QLatin1String("1"))) {
        StoreQuery owned = context.store.exec(
            (system ? QStringLiteral("SELECT 1 FROM systems") : QStringLiteral("SELECT 1 FROM articles")) +
                QStringLiteral(" WHERE id = ? AND company_id = ?"),
            {match.captured(2), textOf(row, "company_id")});
        if (owned.next())
            return;
    }
    throw ApiError::validationFailed(QStringLiteral("Unknown image kind"));
}

void checkAsset(const WriteContext &context, const Json &row)
{
    checkAssetKind(context, row);
    const QString kind = textOf(row, "kind");
    const QByteArray data = textOf(row, "data").toLatin1();
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || data.size() % 4 != 0 || !base64.match(QString::fromLatin1(data)).hasMatch())
        throw ApiError::validationFailed(QStringLiteral("The image data is not base64"));
    const bool brand =
        kind == QLatin1String("logo") || kind == QLatin1String("signature") || kind == QLatin1String("stamp");
    if (decoded.decoded.size() > (brand ? maxBrandImageBytes : maxPhotoBytes))
        throw ApiError::validationFailed(QStringLiteral("The image is too large"));
}

/** The status of a purchase order row; nullopt for a word that is no status. */
std::optional<engine::PurchaseOrderStatus> purchaseStatusOf(const Json &order)
{
    return engine::purchaseOrderStatusFromName(textOf(order, "status").toStdString());
}

ApiError purchaseOrderClosed()
{
    return ApiError::conflict(QStringLiteral("po_closed"), QStringLiteral("The purchase order is closed"));
}

/** Locks a purchase order of the company against its receipts and the changes of its lines, which
 *  then take turns (PostgreSQL; SQLite's write transaction already excludes every other writer); the
 *  order, null when it is none of the company's. */
Json lockPurchaseOrder(const WriteContext &context, const QString &poId, const QString &companyId)
{
    return lockedRowOfCompany(context, QStringLiteral("purchase_orders"), poId, companyId);
}

void checkPurchaseOrderOpen(const WriteContext &context, const QString &poId, const QString &companyId)
{
    const Json order = lockPurchaseOrder(context, poId, companyId);
    if (order.is_null())
        return; // the reference check refuses a line of no order of the company
    const auto status = purchaseStatusOf(order);
    if (!status || !engine::takesLineChanges(*status))
        throw purchaseOrderClosed();
}

/** A purchase move against an order: the order must take goods, and no more than its lines for the article.
 *  The order is locked before anything is read, so the moves and receipts of one order are checked and
 *  written one after the other and never book more than its lines hold together. Another company's
 *  order is as absent as a missing one: the reference check refuses both. */
void checkReceipt(const WriteContext &context, const Json &move)
{
    const QString poId = textOf(move, "po_id");
    const Json order = lockPurchaseOrder(context, poId, textOf(move, "company_id"));
    if (order.is_null())
        return;
    const auto status = purchaseStatusOf(order);
    if (!status || !engine::takesGoods(*status))
        throw purchaseOrderClosed();
    // Stored quantities count within their bound, so rows written before it cannot overflow the sums.
    // Summed by the store, not read row by row: each of a thousand moves of one order in one request
    // is checked against the moves before it at the cost of one sum.
    const auto stockSum = [&](const char *table, const char *where) {
        StoreQuery sum = context.store.exec(
            QStringLiteral("SELECT SUM(") + boundedSql(QStringLiteral("qty"), bounds::stock) +
                QStringLiteral(") FROM %1 WHERE po_id = ? AND article_id = ?%2")
                    .arg(QLatin1String(table), QLatin1String(where)),
            {poId, textOf(move, "article_id")});
        return sum.next() ? sum.value(0).toDouble() : 0.0;
    };
    const double ordered = stockSum("purchase_order_lines", "");
    const double received =
        boundedValue(number(move["qty"]), bounds::stock) + stockSum("stock_moves", " AND kind = 'purchase'");
    // A thousandth of a unit absorbs the binary remainders of decimal quantities.
    if (received > ordered + 1e-3)
        throw ApiError::conflict(QStringLiteral("over_receipt"),
                                 QStringLiteral("More received than ordered"));
}

bool isFieldOwnVisit(const WriteContext &context, const Json &visit)
{
    const QString me = context.permissions.caller().userId;
    if (textOf(visit, "created_by") == me)
        return true;
    const Json &assignees = visit.contains("assignees") ? visit["assignees"] : Json();
    if (assignees.is_array()) {
        for (const Json &id : assignees) {
            if (id.is_string() && QString::fromStdString(id.get<std::string>()) == me)
                return true;
        }
    }
    return false;
}

void logActivity(const WriteContext &context, const char *entity, const char *action, const Json &row)
{
    backend::logActivity(context.store, context.permissions.caller(), textOf(row, "company_id"), entity,
                         action, textOf(row, "id"));
}

const char *entityOf(const Table &table)
{
    static const std::pair<const char *, const char *> entities[] = {{"quotes", "quote"},
                                                                     {"orders", "order"},
                                                                     {"invoices", "invoice"},
                                                                     {"customers", "customer"},
                                                                     {"payments", "payment"}};
    for (const auto &[name, entity] : entities) {
        if (table.name == QLatin1String(name))
            return entity;
    }
    return nullptr;
}

/** The invoice's paid sum and status after a payment: refunds count against it, a cancelled invoice keeps its
 * status. */
void recomputeInvoice(const WriteContext &context, const QString &invoiceId)
{
    const Json invoice =
        selectRowBy(context.store, QStringLiteral("invoices"), QStringLiteral("id"), invoiceId.toStdString());
    if (invoice.is_null())
        return;
    // Summed by the store: an invoice of many payments is not read row by row.
    StoreQuery sum = context.store.exec(
        QStringLiteral(
            "SELECT SUM(CASE WHEN kind = 'refund' THEN -ABS(amount) ELSE amount END) FROM payments "
            "WHERE invoice_id = ?"),
        {invoiceId});
    const double paid = engine::round2(sum.next() ? sum.value(0).toDouble() : 0.0);
    Json changes{{"paid", paid}, {"updated_at", context.now.toStdString()}};
    if (textOf(invoice, "status") != QLatin1String("cancelled")) {
        const double total = number(invoice["total"]);
        changes["status"] = paid >= total - engine::kInvoiceTolerance ? "paid"
                            : paid > engine::kInvoiceTolerance        ? "partial"
                                                                      : "open";
    }
    updateRows(context.store, QStringLiteral("invoices"), changes, QStringLiteral("id = ?"), {invoiceId});
}

/** The language a user reads what the service writes to them in, by their profile. */
l10n::Lang readerLangOf(const WriteContext &context, const QString &userId)
{
    return l10n::readerLang(textOf(
        selectRowBy(context.store, QStringLiteral("profiles"), QStringLiteral("id"), userId.toStdString()),
        "locale"));
}

/** Writes one notification to `userId` in the request's transaction; it reaches the open apps once
 *  that commits. */
void notify(const WriteContext &context, const QString &userId, const QString &companyId,
            engine::NotificationKind kind, const QString &title, const QString &body, const Json &data)
{
    const Json notification = insertRow(context.store, QStringLiteral("notifications"),
                                        notificationRow(userId, companyId, kind, title, body, data));
    if (context.notification)
        context.notification(notification);
}

/** A measurement sent from the field tells the office: owners, admins and sales but the sender. */
void notifyMeasurementSent(const WriteContext &context, const Json &visit)
{
    const QString sender = context.permissions.caller().userId;
    const Json senderProfile =
        selectRowBy(context.store, QStringLiteral("profiles"), QStringLiteral("id"), sender.toStdString());
    QString senderName = textOf(senderProfile, "full_name").trimmed();
    if (senderName.isEmpty())
        senderName = textOf(senderProfile, "email");
    if (senderName.isEmpty())
        senderName = context.permissions.caller().email;
    QString place = textOf(visit, "contact_name").trimmed();
    if (place.isEmpty())
        place = textOf(visit, "address");
    const QString body = senderName + QStringLiteral(" · ") + place;

    const QString companyId = textOf(visit, "company_id");
    for (const Json &member : selectRowsBy(context.store, QStringLiteral("memberships"),
                                           QStringLiteral("company_id"), companyId.toStdString())) {
        const QString userId = textOf(member, "user_id");
        const RoleSet role = roles::fromName(textOf(member, "role"));
        if (userId == sender || member["is_active"] != true ||
            !(role & (roles::Owner | roles::Admin | roles::Sales)))
            continue;
        notify(context, userId, companyId, engine::NotificationKind::measurementSent,
               l10n::measurementSentTitle(readerLangOf(context, userId)), body,
               Json{{"visit_id", visit["id"]}});
    }
}

/** A member whose access was switched on again is told so on their own channel, which is what their
 *  open app follows while it has no company to show: the title in their language, the body the
 *  company's name as it is now. */
void notifyAccessRestored(const WriteContext &context, const Json &membership)
{
    const QString userId = textOf(membership, "user_id");
    const QString companyId = textOf(membership, "company_id");
    const QString company = textOf(selectRowBy(context.store, QStringLiteral("companies"),
                                               QStringLiteral("id"), companyId.toStdString()),
                                   "name");
    notify(context, userId, companyId, engine::NotificationKind::accessRestored,
           l10n::accessRestoredTitle(readerLangOf(context, userId)), company,
           Json{{"company_id", companyId.toStdString()}});
}

/** Top-level keys of the sent object over the stored one, so concurrent savers keep each other's keys. */
void mergeObject(const Json &old, Json &row, const Json &patch, const char *column)
{
    if (!patch.contains(column) || !patch[column].is_object() || !old[column].is_object())
        return;
    Json merged = old[column];
    for (auto it = patch[column].begin(); it != patch[column].end(); ++it)
        merged[it.key()] = it.value();
    row[column] = std::move(merged);
}

/** The money a quote or position carries inside its JSON (services, extras, a glass price per square
 *  metre): finite and within the bound of any price, so its recalculation stays finite. */
void checkMoneyInJson(const Table &table, const Json &row)
{
    const auto withinBound = [](const Json &object, const char *key) {
        const auto it = object.find(key);
        return it == object.end() || !it->is_number() ||
               (std::isfinite(it->get<double>()) && std::abs(it->get<double>()) <= bounds::money);
    };
    const auto checkList = [&](const char *column, const QString &check) {
        const Json &list = row.value(column, Json());
        if (!list.is_array())
            return;
        for (const Json &entry : list) {
            if (entry.is_object() &&
                !(withinBound(entry, "price") && withinBound(entry, "qty") && withinBound(entry, "cost")))
                throw ApiError::checkViolation(table.name, check);
        }
    };
    if (is(table, "quotes")) {
        checkList("services", QStringLiteral("quotes_services_check"));
    } else if (is(table, "quote_items")) {
        checkList("extras", QStringLiteral("quote_items_extras_check"));
        const Json &design = row.value("design", Json());
        if (design.is_object() && !(withinBound(design, "m2_price") && withinBound(design, "width") &&
                                    withinBound(design, "height")))
            throw ApiError::checkViolation(table.name, QStringLiteral("quote_items_design_check"));
    }
}

} // namespace

void checkJsonMoney(const Table &table, const Json &row)
{
    checkMoneyInJson(table, row);
}

void beforeInsert(const WriteContext &context, const Table &table, Json &row)
{
    const RoleSet role = roleOf(context, row);
    checkMoneyInJson(table, row);
    if (is(table, "quote_items")) {
        quote_acceptance::guardQuote(
            context, checkRoomForPosition(context, textOf(row, "quote_id"), textOf(row, "company_id")));
    } else if (is(table, "quote_item_costs")) {
        checkCostRow(context, textOf(row, "item_id"), role, row);
    } else if (is(table, "company_assets")) {
        checkAsset(context, row);
    } else if (is(table, "stock_moves")) {
        const bool receipt = textOf(row, "kind") == QLatin1String("purchase") && !isNull(row, "po_id");
        if (!(role & roles::MAKE) && !receipt)
            throw ApiError::permissionDenied(table.name);
        if (receipt)
            checkReceipt(context, row);
    } else if (is(table, "offcuts")) {
        if (!isNull(row, "used_at"))
            row["used_at"] = context.now.toStdString();
        // The code printed on the piece: the company's next offcut number, never one given before.
        const qint64 number =
            nextCounter(context.store, textOf(row, "company_id"), QStringLiteral("offcut"), 0);
        row["code"] = QStringLiteral("M-%1").arg(number, 4, 10, QLatin1Char('0')).toStdString();
    } else if (is(table, "purchase_order_lines")) {
        checkPurchaseOrderOpen(context, textOf(row, "po_id"), textOf(row, "company_id"));
    } else if (is(table, "social_posts")) {
        // Posts arrive planned or already done; "publishing" and "failed" are the publisher's alone.
        if (!writtenPostStatuses().contains(textOf(row, "status")))
            throw ApiError::checkViolation(table.name, QStringLiteral("social_posts_status_check"))
                .inColumn(QStringLiteral("status"));
    } else if (is(table, "visits")) {
        if (!(role & ~roles::Field & roles::MEAS) && textOf(row, "kind") != QLatin1String("measurement"))
            throw ApiError::permissionDenied(table.name);
        keepMembersAssigned(context.store, Json(), row);
    } else if (is(table, "payments")) {
        if (isNull(row, "paid_at")) {
            // "Today" is the service's day, in its configured time zone.
            row["paid_at"] = dayIn(Store::timestampFrom(context.now), context.settings.timeZone)
                                 .toString(Qt::ISODate)
                                 .toStdString();
        }
        // The invoice row is locked before it is read: two payments at once then sum each other's
        // amounts in afterInserts, and a cancellation committed meanwhile is seen here (SQLite's write
        // transaction already excludes every other writer). Another company's invoice is neither
        // locked nor read: the reference check refuses it as a missing one.
        const Json invoice = lockedRowOfCompany(context, QStringLiteral("invoices"),
                                                textOf(row, "invoice_id"), textOf(row, "company_id"));
        if (!invoice.is_null()) {
            if (textOf(invoice, "status") == QLatin1String("cancelled"))
                throw ApiError::conflict(QStringLiteral("invoice_cancelled"),
                                         QStringLiteral("The invoice is cancelled"));
            row["customer_id"] = invoice["customer_id"];
            row["order_id"] = invoice["order_id"];
        }
    }
}

/** A manager changes other members' rows but never an owner's; the owner role is given by owners alone.
 *  An owner's own row changes in one way: the owner steps down to another role, keeping access,
 *  while another active owner stays. The company row is locked first, so that two owners stepping
 *  down at once (or one while the other deletes their account) cannot both go. */
void checkMembershipChange(const WriteContext &context, const Table &table, const Json &old, const Json &row,
                           RoleSet callerRole)
{
    const bool own = textOf(old, "user_id") == context.permissions.caller().userId;
    const bool ownerRow = textOf(old, "role") == QLatin1String("owner");
    const bool toOwner = textOf(row, "role") == QLatin1String("owner");
    if (!own) {
        if (ownerRow || (toOwner && !(callerRole & roles::Owner)))
            throw ApiError::permissionDenied(table.name);
        return;
    }
    if (!ownerRow || toOwner || !(callerRole & roles::Owner) || row["is_active"] != old["is_active"])
        throw ApiError::permissionDenied(table.name);
    const QString companyId = textOf(old, "company_id");
    lockRow(context.store, QStringLiteral("companies"), QStringLiteral("id"), companyId);
    if (!hasOtherActiveOwner(context.store, companyId, textOf(old, "user_id")))
        throw ApiError::transferOwnershipFirst();
}

void beforeUpdate(const WriteContext &context, const Table &table, const Json &old, Json &row,
                  const Json &patch)
{
    const RoleSet role = roleOf(context, old);
    const QString me = context.permissions.caller().userId;
    auto changed = [&](const char *column) { return patch.contains(column) && patch[column] != old[column]; };
    checkMoneyInJson(table, row);

    if (is(table, "companies")) {
        mergeObject(old, row, patch, "onboarding");
        mergeObject(old, row, patch, "quote_texts");
    } else if (is(table, "memberships")) {
        checkMembershipChange(context, table, old, row, role);
    } else if (is(table, "profiles")) {
        if (textOf(old, "id") != me)
            throw ApiError::permissionDenied(table.name);
    } else if (is(table, "quotes")) {
        const QString from = textOf(old, "status");
        const auto fromStatus = engine::quoteStatusFromName(from.toStdString());
        if (fromStatus == engine::QuoteStatus::converted) {
            for (auto it = patch.begin(); it != patch.end(); ++it) {
                if (it.key() != "template" && it.value() != old[it.key()])
                    throw quoteConverted();
            }
        }
        if (changed("status")) {
            const QString to = textOf(row, "status");
            const auto toStatus = engine::quoteStatusFromName(to.toStdString());
            if (!fromStatus || !toStatus || !engine::isUserTransition(*fromStatus, *toStatus))
                throw ApiError::conflict(QStringLiteral("bad_transition"),
                                         QStringLiteral("A quote cannot go from %1 to %2").arg(from, to));
            // A user's change either sends the quote or records the customer's acceptance.
            row[toStatus == engine::QuoteStatus::sent ? "sent_at" : "accepted_at"] =
                context.now.toStdString();
        }
        // The validity the customer accepted within is part of what was accepted; moved, it could
        // end before the day the acceptance was given.
        if (fromStatus == engine::QuoteStatus::accepted && patch.contains("valid_until") &&
            textOf(row, "valid_until").left(10) != textOf(old, "valid_until").left(10))
            throw ApiError::conflict(QStringLiteral("not_editable"),
                                     QStringLiteral("An accepted quote keeps the validity it was accepted "
                                                    "within"));
        quote_acceptance::guardChange(context, textOf(old, "id"), textOf(old, "company_id"), patch);
        // The link, and what was seen and answered through it, went to the customer the quote had:
        // given to another, the quote answers under a new link only, which goes out when it is sent to
        // that customer, who has not seen or answered it yet.
        if (changed("customer_id"))
            giveQuoteToAnotherCustomer(context, old, row);
    } else if (is(table, "quote_items")) {
        const Json quote = lockedOpenQuote(context, textOf(old, "quote_id"), textOf(old, "company_id"));
        const bool moved = changed("quote_id");
        const Json target =
            moved ? checkRoomForPosition(context, textOf(row, "quote_id"), textOf(row, "company_id"))
                  : Json();
        if (quote_acceptance::changesPosition(old, row)) {
            quote_acceptance::guardQuote(context, quote);
            if (moved)
                quote_acceptance::guardQuote(context, target);
        }
    } else if (is(table, "quote_item_costs")) {
        checkCostRow(context, textOf(old, "item_id"), role, row);
    } else if (is(table, "sketch_reads")) {
        if (changed("status") && textOf(old, "status") != QLatin1String("open"))
            throw ApiError::permissionDenied(table.name);
    } else if (is(table, "company_assets")) {
        checkAsset(context, row);
    } else if (is(table, "offcuts")) {
        if (changed("used_at") && !isNull(row, "used_at"))
            row["used_at"] = context.now.toStdString();
    } else if (is(table, "purchase_orders")) {
        const auto to = purchaseStatusOf(row);
        if (changed("status") && !(to && engine::isUserWritten(*to)))
            throw ApiError::permissionDenied(table.name);
    } else if (is(table, "purchase_order_lines")) {
        checkPurchaseOrderOpen(context, textOf(old, "po_id"), textOf(old, "company_id"));
        if (changed("po_id"))
            checkPurchaseOrderOpen(context, textOf(row, "po_id"), textOf(row, "company_id"));
    } else if (is(table, "visits")) {
        if (!isNull(old, "sent_at") && isNull(row, "sent_at"))
            throw ApiError::checkViolation(table.name, QStringLiteral("visits_sent_at_kept"));
        // Field users change only their own unsent measurements.
        const bool office = role & ~roles::Field & (roles::MEAS | roles::SELL);
        if (!office && (!isFieldOwnVisit(context, old) || !isNull(old, "sent_at") ||
                        textOf(row, "kind") != QLatin1String("measurement")))
            throw ApiError::permissionDenied(table.name);
        keepMembersAssigned(context.store, old, row);
    } else if (is(table, "invoices")) {
        if (changed("status") && textOf(row, "status") != QLatin1String("cancelled"))
            throw ApiError::permissionDenied(table.name);
    } else if (is(table, "social_posts")) {
        // "publishing" and "failed" are the publisher's alone.
        if (patch.contains("status") && !writtenPostStatuses().contains(textOf(row, "status")))
            throw ApiError::checkViolation(table.name, QStringLiteral("social_posts_status_check"));
    }
}

void beforeDelete(const WriteContext &context, const Table &table, const Json &old)
{
    const RoleSet role = roleOf(context, old);
    if (is(table, "memberships")) {
        if (textOf(old, "user_id") == context.permissions.caller().userId ||
            textOf(old, "role") == QLatin1String("owner"))
            throw ApiError::permissionDenied(table.name);
    } else if (is(table, "quote_items")) {
        quote_acceptance::guardQuote(
            context, lockedOpenQuote(context, textOf(old, "quote_id"), textOf(old, "company_id")));
    } else if (is(table, "purchase_order_lines")) {
        checkPurchaseOrderOpen(context, textOf(old, "po_id"), textOf(old, "company_id"));
    } else if (is(table, "visits")) {
        if (!(role & ~roles::Field & roles::MEAS) &&
            (!isFieldOwnVisit(context, old) || !isNull(old, "sent_at")))
            throw ApiError::permissionDenied(table.name);
    }
}

void afterWrite(const WriteContext &context, const Table &table, Write write, const Json &old,
                const Json &row)
{
    // Inserts are logged together once all of a request's rows are in (afterInserts).
    if (const char *entity = entityOf(table)) {
        if (write == Write::Delete)
            logActivity(context, entity, "deleted", old);
        else if ((is(table, "quotes") || is(table, "orders")) && old["status"] != row["status"])
            logActivity(context, entity, "updated", row);
    }
    if (is(table, "visits") && write != Write::Delete &&
        textOf(row, "kind") == QLatin1String("measurement") && !isNull(row, "sent_at") &&
        (write == Write::Insert || isNull(old, "sent_at")))
        notifyMeasurementSent(context, row);
    if (is(table, "memberships") && write == Write::Update && old["is_active"] != true &&
        row["is_active"] == true)
        notifyAccessRestored(context, row);
    if (is(table, "memberships") && write == Write::Delete)
        releaseVisits(context.store, textOf(old, "company_id"), textOf(old, "user_id"));
}

void afterInserts(const WriteContext &context, const Table &table, const QList<Json> &rows)
{
    if (const char *entity = entityOf(table)) {
        // One entry per row, as written; in one statement per company instead of one per row.
        QStringList companies;
        QHash<QString, QStringList> created;
        for (const Json &row : rows) {
            const QString companyId = textOf(row, "company_id");
            if (!created.contains(companyId))
                companies.append(companyId);
            created[companyId].append(textOf(row, "id"));
        }
        for (const QString &companyId : std::as_const(companies))
            logActivities(context.store, context.permissions.caller(), companyId, entity, "created",
                          created.value(companyId));
    }
    if (!is(table, "payments"))
        return;
    QStringList invoices;
    for (const Json &row : rows) {
        const QString invoiceId = textOf(row, "invoice_id");
        if (!invoices.contains(invoiceId))
            invoices.append(invoiceId);
    }
    for (const QString &invoiceId : std::as_const(invoices))
        recomputeInvoice(context, invoiceId);
}

bool changesOutgoing(const Table &table)
{
    return is(table, "quote_items") || is(table, "profiles") || is(table, "companies");
}

namespace {

/** What a member whose access to a company was switched off still reads of it. */
bool namesTheCompany(const QString &column)
{
    return column == QLatin1String("id") || column == QLatin1String("name");
}

/** Whether a read of companies is held to those the caller is active in, by an `eq` or `in` filter on
 *  their id. */
bool heldToOwnCompanies(const QList<Filter> &filters, const Permissions &permissions)
{
    for (const Filter &filter : filters) {
        if (!filter.column || filter.column->name != QLatin1String("id") ||
            (filter.op != Filter::Op::Eq && filter.op != Filter::Op::In))
            continue;
        bool own = !filter.values.isEmpty();
        for (const QVariant &value : filter.values)
            own = own && permissions.roleIn(value.toString()) != roles::None;
        if (own)
            return true;
    }
    return false;
}

} // namespace

void outgoing(const Table &table, Json &row, const Permissions &permissions)
{
    if (is(table, "quote_items")) {
        if (permissions.roleIn(textOf(row, "company_id")) & roles::COST)
            return;
        const auto extras = row.find("extras");
        if (extras != row.end() && extras->is_array()) {
            for (Json &extra : *extras) {
                if (extra.is_object())
                    extra.erase("cost");
            }
        }
    } else if (is(table, "profiles")) {
        if (textOf(row, "id") == permissions.caller().userId)
            return;
        // Team mates are known by name and address only.
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.key() != "id" && it.key() != "email" && it.key() != "full_name")
                it.value() = nullptr;
        }
    } else if (is(table, "companies")) {
        if (permissions.roleIn(textOf(row, "id")) != roles::None)
            return;
        // A company whose owner switched the caller's access off: known by its name alone.
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!namesTheCompany(QString::fromStdString(it.key())))
                it.value() = nullptr;
        }
    }
}

void requireReadableTerms(const Table &table, const RestQuery &query, const Permissions &permissions,
                          bool write)
{
    QList<const Column *> named;
    for (const Filter &filter : query.filters) {
        if (filter.column)
            named.append(filter.column);
        for (const auto &pattern : filter.patterns)
            named.append(pattern.first);
    }
    for (const OrderKey &key : query.order)
        named.append(key.column);

    std::function<bool(const Column &)> readable;
    if (is(table, "quote_item_costs")) {
        // Sellers without cost rights update cost rows by key alone.
        if (!write || permissions.companiesWith(table.access.updateRoles() & ~roles::COST).isEmpty())
            return;
        readable = [&table](const Column &column) {
            return table.primaryKey.contains(column.name) || column.name == table.ownerColumn;
        };
    } else if (is(table, "profiles")) {
        // Private columns are the caller's own: terms on them need the request held to the own row.
        for (const Filter &filter : query.filters) {
            if (filter.op == Filter::Op::Eq && filter.column->name == QLatin1String("id") &&
                filter.values.first().toString() == permissions.caller().userId)
                return;
        }
        readable = [](const Column &column) {
            return column.name == QLatin1String("id") || column.name == QLatin1String("email") ||
                   column.name == QLatin1String("full_name");
        };
    } else if (is(table, "companies") && !write) {
        // A read may reach companies the caller's access to was switched off, known by name alone:
        // terms on their other columns need the request held to companies the caller is active in.
        if (heldToOwnCompanies(query.filters, permissions))
            return;
        readable = [](const Column &column) { return namesTheCompany(column.name); };
    } else {
        return;
    }
    for (const Column *column : named) {
        if (!readable(*column))
            throw ApiError::permissionDenied(table.name);
    }
}

} // namespace mirovel::backend::table_rules
