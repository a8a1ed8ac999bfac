// quote_from_measurement: a site measurement sent from the field becomes a priced draft quote in one
// transaction. The app prices the lines (it holds the catalogue and the engine); the service finds or
// records the customer over every customer of the company, makes the quote, writes the positions with
// their cost rows under the caller's rights, recalculates and links the visit. A failure anywhere
// writes nothing, and a repeat (an answer lost after the commit) answers the quote already made.

#include "backend/api_error.h"
#include "backend/crypto.h"
#include "backend/ilike.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/row_writer.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"
#include "engine/design_ops.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace mirovel::backend {

namespace {

const QString kFromMeasurement = QStringLiteral("quote_from_measurement");

// The positions one call brings at most: as many as a quote holds.
constexpr std::size_t kMaxMeasuredItems = 500;

std::string measuredText(const QString &text)
{
    return text.toStdString();
}

Json measuredTextOrNull(const QString &text)
{
    return text.isEmpty() ? Json() : Json(measuredText(text));
}

QString phoneDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

/** The customer recorded from a visit's trimmed contact and address (the customers row without its
 *  company): the name (the phone when there is none), phone and address, each null when empty. A name
 *  or phone longer than the customer's column is cut at its bound, and the whole texts are kept in the
 *  customer's notes. */
Json customerFromContact(const QString &name, const QString &phone, const QString &address)
{
    const QString customers = QStringLiteral("customers");
    const QString named = name.isEmpty() ? phone : name;
    // Trimmed again after a cut: a name is compared trimmed when it is looked for.
    const QString keptName = fittedTo(customers, QStringLiteral("name"), named).trimmed();
    const QString keptPhone = fittedTo(customers, QStringLiteral("phone"), phone).trimmed();
    QStringList whole;
    if (keptName != named)
        whole << named;
    if (keptPhone != phone && phone != named)
        whole << phone;
    const QString notes = fittedTo(customers, QStringLiteral("notes"), whole.join(QLatin1Char('\n')));
    return Json{{"name", measuredText(keptName)},
                {"phone", measuredTextOrNull(keptPhone)},
                {"address", measuredTextOrNull(fittedTo(customers, QStringLiteral("address"), address))},
                {"notes", measuredTextOrNull(notes)}};
}

ApiError badMeasuredItems(const QString &what)
{
    return ApiError::validationFailed(QStringLiteral("p_items: ") + what);
}

/** Refuses a position of another shape than the app sends: the writer then checks the values. */
void checkItemShape(const Json &item)
{
    if (!item.is_object())
        throw badMeasuredItems(QStringLiteral("each position must be an object"));
    const auto has = [&](const char *key, auto test) {
        const auto it = item.find(key);
        return it != item.end() && test(*it);
    };
    const auto isText = [](const Json &v) { return v.is_string(); };
    const auto isTextOrNull = [](const Json &v) { return v.is_string() || v.is_null(); };
    const auto isWhole = [](const Json &v) { return v.is_number_integer(); };
    const auto isWholeOrNull = [](const Json &v) { return v.is_number_integer() || v.is_null(); };
    const auto isNumber = [](const Json &v) { return v.is_number(); };
    const auto isObject = [](const Json &v) { return v.is_object(); };
    const auto isList = [](const Json &v) { return v.is_array(); };
    if (!has("id", isText) || !crypto::isUuid(textOf(item, "id")) || !has("kind", isText) ||
        !has("name", isText) || !has("qty", isWhole) || !has("design", isObject) ||
        !has("width_mm", isWholeOrNull) || !has("height_mm", isWholeOrNull) || !has("unit_price", isNumber) ||
        !has("notes", isTextOrNull) || !has("extras", isList) || !has("unit_cost", isNumber) ||
        !has("bom", isList))
        throw badMeasuredItems(QStringLiteral("a position lacks a value or has one of another type"));
    for (const auto &entry : item.items()) {
        static const char *const known[] = {"id",     "kind",     "name",      "qty",
                                            "design", "width_mm", "height_mm", "unit_price",
                                            "notes",  "extras",   "unit_cost", "bom"};
        const std::string &key = entry.key();
        if (std::none_of(std::begin(known), std::end(known), [&](const char *k) { return key == k; }))
            throw badMeasuredItems(QStringLiteral("unknown key ") + QString::fromStdString(key));
    }
}

} // namespace

Json Procedures::quoteFromMeasurement(Context &context)
{
    const QString visitId = textOf(context.params["p_visit"]);
    if (!context.params["p_visit"].is_string() || visitId.isEmpty())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"), QStringLiteral("p_visit is required"));
    // Another company's visit is as absent as a missing one: its existence is not told, nor is its row
    // locked.
    const QString companyId = textOf(
        memberRow(context.caller, QStringLiteral("visits"), visitId, QStringLiteral("Visit not found")),
        "company_id");
    requireRole(context.caller, companyId, roles::SELL, kFromMeasurement);
    // Two conversions of one visit at once: the second waits here for the first and then answers its
    // quote (SQLite's write transaction already excludes every other writer).
    lockCompanyRow(m_store, QStringLiteral("visits"), visitId, companyId);
    const auto visit = selectRow(m_store, QStringLiteral("visits"), QStringLiteral("id = ?"), {visitId});
    if (!visit)
        throw ApiError::notFound(QStringLiteral("Visit not found"));
    const Permissions permissions(m_store, context.caller);
    if (textOf(*visit, "kind") != QLatin1String("measurement") || (*visit)["sent_at"].is_null())
        throw ApiError::conflict(QStringLiteral("not_sent"),
                                 QStringLiteral("Only a measurement sent from the field becomes a quote"));
    if (const QString made = textOf(*visit, "quote_id"); !made.isEmpty())
        return measuredText(made);

    const Json &quoteParam = context.params["p_quote"];
    if (!quoteParam.is_string() || !crypto::isUuid(textOf(quoteParam)))
        throw ApiError::invalidValue(QStringLiteral("invalid input syntax for type uuid"));
    const QString quoteId = textOf(quoteParam).toLower();
    const Json &titleParam = context.params["p_title"];
    if (!titleParam.is_null() && !titleParam.is_string())
        throw ApiError::invalidValue(
            QStringLiteral("invalid input for parameter \"p_title\": text expected"));
    const Json &items = context.params["p_items"];
    if (!items.is_array())
        throw badMeasuredItems(QStringLiteral("a list of positions expected"));
    if (items.size() > kMaxMeasuredItems)
        throw ApiError::checkViolation(QStringLiteral("quote_items"),
                                       QStringLiteral("quote_items_per_quote_check"));
    for (const Json &item : items) {
        checkItemShape(item);
        // A position larger than any system makes is priced for nothing the workshop can build: the
        // app leaves such lines out and names them, and no other caller writes one.
        if (numberOf(item, "width_mm") > engine::kMaxOuterWidth ||
            numberOf(item, "height_mm") > engine::kMaxOuterHeight)
            throw ApiError::checkViolation(QStringLiteral("quote_items"),
                                           QStringLiteral("quote_items_size_check"));
    }

    const WriteContext write{m_store, permissions, m_settings, Store::timestampText(m_store.now()),
                             [](const Json &) {}};

    // The customer: the first of all the company's customers, newest first, whose phone ends with the
    // last eight digits of the visit's phone or, where either phone has no digit, whose name is the
    // visit's name; else one recorded from the visit's contact.
    const QString phone = textOf(*visit, "contact_phone").trimmed();
    const QString name = textOf(*visit, "contact_name").trimmed();
    QString customerId;
    if (!phone.isEmpty() || !name.isEmpty()) {
        const QString visitDigits = phoneDigits(phone);
        const QString tail = visitDigits.right(8);
        // A contact stored before it was bound as a customer's is recorded cut at that bound, and so
        // is found again by what was recorded.
        const Json recorded = customerFromContact(name, phone, textOf(*visit, "address").trimmed());
        const std::u32string foldedName = foldForIlike(textOf(recorded, "name"));
        StoreQuery customers =
            m_store.exec(QStringLiteral("SELECT id, name, phone FROM customers WHERE company_id = ? "
                                        "ORDER BY created_at DESC, id DESC"),
                         {companyId});
        while (customers.next()) {
            const QString theirDigits = phoneDigits(customers.value(2).toString());
            const bool matches =
                !tail.isEmpty() && !theirDigits.isEmpty()
                    ? theirDigits.endsWith(tail)
                    : !name.isEmpty() && foldForIlike(customers.value(1).toString().trimmed()) == foldedName;
            if (matches) {
                customerId = customers.value(0).toString();
                break;
            }
        }
        if (customerId.isEmpty()) {
            const Table &table = *Schema::instance().find(QStringLiteral("customers"));
            Json row = recorded;
            row["company_id"] = measuredText(companyId);
            const QList<Json> keys = RowWriter(write, table).insert(Json::array({row}));
            customerId = textOf(keys.front()["id"]);
        }
    }
    step(QStringLiteral("quote_from_measurement:customer"));

    // The title names the visit's address, a free text as long as the title's bound: it is cut there.
    insertQuote(context.caller, companyId, quoteId, customerId,
                titleParam.is_string()
                    ? fittedTo(QStringLiteral("quotes"), QStringLiteral("title"), textOf(titleParam))
                    : QString());

    const Table &itemsTable = *Schema::instance().find(QStringLiteral("quote_items"));
    const Table &costsTable = *Schema::instance().find(QStringLiteral("quote_item_costs"));
    RowWriter itemWriter(write, itemsTable);
    RowWriter costWriter(write, costsTable);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json &item = items[i];
        Json row = Json::object();
        for (const char *key : {"id", "kind", "name", "qty", "design", "width_mm", "height_mm", "unit_price",
                                "notes", "extras"})
            row[key] = item[key];
        row["company_id"] = measuredText(companyId);
        row["quote_id"] = measuredText(quoteId);
        row["position"] = "P" + std::to_string(i + 1);
        row["sort"] = qint64(i);
        itemWriter.insert(Json::array({row}));
        costWriter.insert(Json::array({Json{{"item_id", item["id"]},
                                            {"company_id", measuredText(companyId)},
                                            {"unit_cost", item["unit_cost"]},
                                            {"bom", item["bom"]}}}));
        step(QStringLiteral("quote_from_measurement:item"));
    }

    recalculate(quoteId);
    updateRows(m_store, QStringLiteral("visits"), Json{{"quote_id", measuredText(quoteId)}},
               QStringLiteral("id = ?"), {visitId});
    return measuredText(quoteId);
}

} // namespace mirovel::backend
