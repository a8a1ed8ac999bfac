// The customer page's procedures: the offer bundle by its public token, and the customer's acceptance
// or refusal. Anonymous callers reach them only through the server's page routes, never /rest/v1/rpc.

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/json_text.h"
#include "backend/notifier.h"
#include "backend/procedures.h"
#include "backend/rate_limit.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"
#include "engine/quote_status.h"
#include "l10n/formats.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace mirovel::backend {

namespace {

// Limits of one client address on the page's requests (page, PDF and decisions alike).
constexpr int kPortalWindowSeconds = 60;
constexpr int kPortalRequestsPerWindow = 60;
constexpr int kUnknownWindowSeconds = 600;
constexpr int kUnknownTokensPerWindow = 20;

constexpr qsizetype kPortalTokenLength = 43;
constexpr qsizetype kPortalMaxName = 120;
constexpr qsizetype kPortalMaxSignatureBytes = 300'000;
constexpr qsizetype kPortalMaxReason = 500;

const char *const kPortalQuoteKeys[] = {
    "id",          "number",         "status",          "total",       "subtotal",      "discount",
    "vat",         "vat_rate",       "discount_pct",    "created_at",  "title",         "valid_until",
    "notes",       "intro_text",     "language",        "template",    "services",      "accepted_name",
    "accepted_at", "signature_data", "rejected_reason", "rejected_at", "accepted_total"};
// An earlier acceptance as the page names it: never its signature, which stood for other figures.
const char *const kPortalEarlierKeys[] = {"accepted_name", "accepted_at", "accepted_total"};
const char *const kPortalCustomerKeys[] = {"id",    "name",    "kind", "phone",
                                           "email", "address", "city", "business_no"};
const char *const kPortalItemKeys[] = {"id",     "position",   "sort",       "kind",  "name",        "qty",
                                       "design", "unit_price", "line_total", "notes", "manual_price"};
// Columns of the company row that say nothing a customer needs, or that are the company's own business.
const char *const kPortalCompanyHidden[] = {"status",      "trade",  "onboarding",
                                            "quote_texts", "locale", "quote_valid_days"};
// What a customer decides on besides the positions, the customer and the company's terms: the offer's
// figures and texts. Its title, language and design are how it is shown, not what is offered.
const char *const kPortalOfferKeys[] = {"number", "total",      "subtotal",     "discount",
                                        "vat",    "vat_rate",   "discount_pct", "valid_until",
                                        "notes",  "intro_text", "services"};

/** A token as the service makes them: 43 characters of base64url. Anything else is unknown without a
 *  look-up. */
bool isPortalToken(const QString &token)
{
    if (token.size() != kPortalTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
               u == '_';
    });
}

const char *const kPortalSystemKeys[] = {"id", "name", "brand", "material", "geometry", "uf"};
const char *const kPortalColorKeys[] = {"id", "name", "hex"};
const char *const kPortalGlassKeys[] = {"id", "name", "ug"};

template <std::size_t N> Json portalPicked(const Json &row, const char *const (&keys)[N])
{
    Json out = Json::object();
    for (const char *key : keys)
        out[key] = row.contains(key) ? row[key] : Json();
    return out;
}

/** The ids a stored design names: glass types and colours anywhere in it, and the articles of its
 *  shutters. */
void collectPortalIds(const Json &value, QSet<QString> &glass, QSet<QString> &colors, QSet<QString> &articles,
                      int depth = 0)
{
    if (depth > 64)
        return;
    if (value.is_object()) {
        for (const auto &[key, child] : value.items()) {
            if (child.is_string()) {
                if (key == "glass_id")
                    glass.insert(textOf(child));
                else if (key == "color_id")
                    colors.insert(textOf(child));
                else if (key == "article_id")
                    articles.insert(textOf(child));
            } else {
                collectPortalIds(child, glass, colors, articles, depth + 1);
            }
        }
    } else if (value.is_array()) {
        for (const Json &child : value)
            collectPortalIds(child, glass, colors, articles, depth + 1);
    }
}

/** The company's rows of `table` whose id is among `ids`, in catalogue order. */
QList<Json> portalRowsNamed(Store &store, const QString &table, const QString &companyId,
                            const QSet<QString> &ids)
{
    if (ids.isEmpty())
        return {};
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    QVariantList binds{companyId};
    for (const QString &id : sorted)
        binds.append(id);
    return selectRows(store, table,
                      QStringLiteral("company_id = ? AND id IN (") +
                          QStringList(sorted.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                          QLatin1Char(')'),
                      binds, QStringLiteral("sort, id"));
}

/** Whether `text` is base64 of a PNG of at most the signature's size. */
bool isPortalSignature(const QString &text)
{
    const QByteArray ascii = text.toLatin1();
    if (ascii.size() > (kPortalMaxSignatureBytes + 2) / 3 * 4 || ascii.size() % 4 != 0)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    static const QByteArray pngMagic("\x89PNG\r\n\x1a\n", 8);
    return decoded.decoded.size() <= kPortalMaxSignatureBytes && decoded.decoded.startsWith(pngMagic);
}

/** The version of the offer a bundle shows: a digest of its figures and texts, its positions, its
 *  customer and the company's terms, so that any change of what the customer reads gives another. */
QString offerVersion(const Json &bundle)
{
    Json shown = Json::object();
    for (const char *key : kPortalOfferKeys)
        shown[key] = bundle.at("quote").value(key, Json());
    shown["customer"] = bundle.at("customer");
    shown["items"] = bundle.at("items");
    shown["terms"] = bundle.at("company").value("quote_terms", Json());
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(shown.dump()), QCryptographicHash::Sha256)
            .toHex());
}

/** A refusal's reason kept within its bound: one cut short ends in "…", so that whoever reads it
 *  knows the customer wrote more. */
QString boundedReason(const QString &reason)
{
    if (cutToBound(reason, kPortalMaxReason).size() == reason.size())
        return reason;
    return cutToBound(reason, kPortalMaxReason - 1).trimmed() + QChar(0x2026);
}

QString portalText(const Json &params, const char *name)
{
    const Json &value = params[name];
    if (value.is_null())
        return QString();
    if (!value.is_string())
        throw ApiError::invalidValue(
            QStringLiteral("invalid input for parameter \"%1\": text expected").arg(QLatin1String(name)));
    return textOf(value);
}

/** The parameters of each customer page procedure, required unless marked "?"; null for another
 *  name. A decision's `p_version` is the offer's version as the page showed it: one without it is
 *  refused as a decision on an offer that has changed, never taken for the offer as it stands. */
const QStringList *portalParameters(const QString &name)
{
    static const QHash<QString, QStringList> parameters{
        {QStringLiteral("portal_quote"), {QStringLiteral("p_token")}},
        {QStringLiteral("portal_accept"),
         {QStringLiteral("p_token"), QStringLiteral("p_name"), QStringLiteral("p_signature"),
          QStringLiteral("p_version?")}},
        {QStringLiteral("portal_decline"),
         {QStringLiteral("p_token"), QStringLiteral("p_reason"), QStringLiteral("p_version?")}},
    };
    const auto names = parameters.constFind(name);
    return names == parameters.constEnd() ? nullptr : &*names;
}

} // namespace

Json Procedures::portalDecisionParameters(const Json &body, bool accept)
{
    if (!body.is_object())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                   QStringLiteral("The body must be a JSON object"));
    const QStringList &names =
        *portalParameters(accept ? QStringLiteral("portal_accept") : QStringLiteral("portal_decline"));
    Json params = Json::object();
    for (const auto &[key, value] : body.items()) {
        const QString param = QStringLiteral("p_") + QString::fromStdString(key);
        if (!names.contains(param) && !names.contains(param + QLatin1Char('?')))
            throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                       QStringLiteral("Unknown field %1").arg(QString::fromStdString(key)));
        params["p_" + key] = value;
    }
    // An absent signature is none, an absent reason the empty text.
    if (accept && !params.contains("p_signature"))
        params["p_signature"] = nullptr;
    if (!accept && !params.contains("p_reason"))
        params["p_reason"] = "";
    for (const QString &name : names)
        if (!name.endsWith(QLatin1Char('?')) && !params.contains(name.toStdString()))
            throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                       QStringLiteral("A field is missing"));
    return params;
}

bool Procedures::isPortalProcedure(const QString &name)
{
    return name == QLatin1String("portal_quote") || name == QLatin1String("portal_accept") ||
           name == QLatin1String("portal_decline");
}

Json Procedures::callPortal(const QString &name, const Json &params, const QString &peer)
{
    const QStringList *names = portalParameters(name);
    if (!names)
        throw ApiError::notFound(QStringLiteral("Unknown procedure"));
    const Json args = checkedArguments(params, *names);

    // The limits come first, in their own transaction, so that a refused request reads nothing.
    const QString requestKey = QStringLiteral("portal:") + peer;
    const QString unknownKey = QStringLiteral("portal-unknown:") + peer;
    const auto retryAfter = [this](const QString &key, int window) {
        StoreQuery oldest = m_store.exec(
            QStringLiteral("SELECT MIN(window_start) FROM rate_counters WHERE key = ? AND window_start > ?"),
            {key, Store::timestampText(m_store.now().addSecs(-window))});
        if (!oldest.next() || oldest.value(0).isNull())
            return window;
        const QDateTime first = Store::timestampFrom(oldest.value(0).toString());
        const qint64 left = first.isValid() ? m_store.now().secsTo(first.addSecs(window)) : window;
        return int(std::clamp<qint64>(left + 1, 1, window));
    };
    // Every request takes a place among the address's unknown tokens before its token is looked up,
    // and gives it back once the token is found: requests arriving together cannot all pass the
    // limit while each one's look-up is still under way.
    const std::optional<QString> unknownPlace =
        RateLimit::take(m_store, unknownKey, {{kUnknownWindowSeconds, kUnknownTokensPerWindow}});
    if (!unknownPlace)
        throw PortalLimited(retryAfter(unknownKey, kUnknownWindowSeconds));
    if (!RateLimit::take(m_store, requestKey, {{kPortalWindowSeconds, kPortalRequestsPerWindow}})) {
        RateLimit::giveBack(m_store, unknownKey, *unknownPlace);
        throw PortalLimited(retryAfter(requestKey, kPortalWindowSeconds));
    }

    Notifier notifier(m_store, m_realtime);
    const Caller anonymous;
    const Request request;
    Context context{args, anonymous, request, notifier, {}, {}};
    bool known = false;
    Json reply;
    try {
        reply = m_store.transaction([&] {
            if (name == QLatin1String("portal_quote"))
                return portalQuote(context, known);
            return portalDecision(context, known, name == QLatin1String("portal_accept"));
        });
    } catch (...) {
        if (known)
            RateLimit::giveBack(m_store, unknownKey, *unknownPlace);
        throw;
    }
    if (known)
        RateLimit::giveBack(m_store, unknownKey, *unknownPlace);
    notifier.publish();
    return reply;
}

Json Procedures::expireIfPast(Json quote)
{
    const auto status = engine::quoteStatusFromName(textOf(quote, "status").toStdString());
    const QString validUntil = textOf(quote, "valid_until");
    const bool open = status == engine::QuoteStatus::sent || status == engine::QuoteStatus::viewed;
    if (!open || validUntil.isEmpty() || validUntil >= today().toString(Qt::ISODate))
        return quote;
    const QString id = textOf(quote, "id");
    updateRows(m_store, QStringLiteral("quotes"),
               Json{{"status", engine::name(engine::QuoteStatus::expired)}}, QStringLiteral("id = ?"), {id});
    logActivity(Caller(), textOf(quote, "company_id"), "quote", "updated", id);
    quote["status"] = engine::name(engine::QuoteStatus::expired);
    return quote;
}

int Procedures::expireQuotes()
{
    return m_store.transaction([&] {
        const QList<Json> past = selectRows(
            m_store, QStringLiteral("quotes"),
            QStringLiteral("status IN ('sent', 'viewed') AND valid_until IS NOT NULL AND valid_until < ?"),
            {today().toString(Qt::ISODate)});
        for (const Json &quote : past)
            expireIfPast(quote);
        return int(past.size());
    });
}

std::optional<Json> Procedures::portalQuoteRow(const QString &token, bool &known, bool lock)
{
    if (!isPortalToken(token))
        return std::nullopt;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
    // Two decisions at once: the second waits here for the first to commit, then sees its status.
    // SQLite's write transaction already holds every other writer off.
    step(QStringLiteral("portal:look_up"));
    if (lock)
        lockRow(m_store, QStringLiteral("quotes"), QStringLiteral("public_token_hash"), hash);
    const auto quote =
        selectRow(m_store, QStringLiteral("quotes"), QStringLiteral("public_token_hash = ?"), {hash});
    if (!quote)
        return std::nullopt;
    known = true;
    return expireIfPast(*quote);
}

Json Procedures::portalQuote(Context &context, bool &known)
{
    const auto found = portalQuoteRow(portalText(context.params, "p_token"), known, false);
    if (!found)
        return nullptr;
    Json quote = *found;
    const auto status = engine::quoteStatusFromName(textOf(quote, "status").toStdString());
    if (!status || *status == engine::QuoteStatus::draft)
        return nullptr;
    if (*status == engine::QuoteStatus::sent) {
        const QString now = Store::timestampText(m_store.now());
        updateRows(
            m_store, QStringLiteral("quotes"),
            Json{{"status", engine::name(engine::QuoteStatus::viewed)}, {"viewed_at", now.toStdString()}},
            QStringLiteral("id = ?"), {textOf(quote, "id")});
        logActivity(Caller(), textOf(quote, "company_id"), "quote", "updated", textOf(quote, "id"));
        quote =
            *selectRow(m_store, QStringLiteral("quotes"), QStringLiteral("id = ?"), {textOf(quote, "id")});
    }
    return portalBundle(quote);
}

Json Procedures::portalBundle(const Json &quote)
{
    const QString companyId = textOf(quote, "company_id");
    const QString quoteId = textOf(quote, "id");
    Json bundle = Json::object();
    bundle["quote"] = portalPicked(quote, kPortalQuoteKeys);
    // The acceptance last taken back by a change, which the page names as an earlier one: its named
    // columns alone, never the signature; and only one given through this link, never another
    // customer's.
    QStringList earlierColumns;
    for (const char *key : kPortalEarlierKeys)
        earlierColumns << QLatin1String(key);
    const QList<Json> earlier = selectColumns(m_store, QStringLiteral("quote_acceptances"), earlierColumns,
                                              QStringLiteral("quote_id = ? AND public_token_hash = ?"),
                                              {quoteId, textOf(quote, "public_token_hash")},
                                              QStringLiteral("taken_back_at DESC, id LIMIT 1"));
    bundle["earlier_acceptance"] =
        earlier.isEmpty() ? Json() : portalPicked(earlier.first(), kPortalEarlierKeys);

    bundle["customer"] = nullptr;
    if (const QString customerId = textOf(quote, "customer_id"); !customerId.isEmpty()) {
        if (const auto customer =
                selectRow(m_store, QStringLiteral("customers"), QStringLiteral("id = ? AND company_id = ?"),
                          {customerId, companyId}))
            bundle["customer"] = portalPicked(*customer, kPortalCustomerKeys);
    }

    const auto company =
        selectRow(m_store, QStringLiteral("companies"), QStringLiteral("id = ?"), {companyId});
    Json companyOut = company ? *company : Json::object();
    // What the page needs of the company's state, and no more: whether an answer can be taken now.
    bundle["paused"] = company && textOf(*company, "status") == QLatin1String("suspended");
    for (const char *key : kPortalCompanyHidden)
        companyOut.erase(key);
    bundle["company"] = companyOut;

    QSet<QString> systemIds, glassIds, colorIds, articleIds;
    Json items = Json::array();
    for (const Json &row : selectRows(m_store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                                      {quoteId}, QStringLiteral("sort, created_at, id"))) {
        Json item = portalPicked(row, kPortalItemKeys);
        Json extras = Json::array();
        if (row.contains("extras") && row["extras"].is_array()) {
            for (Json extra : row["extras"]) {
                if (extra.is_object()) {
                    extra.erase("cost");
                    if (textOf(extra, "kind") == QLatin1String("shutter") &&
                        !textOf(extra, "article_id").isEmpty())
                        articleIds.insert(textOf(extra, "article_id"));
                }
                extras.push_back(std::move(extra));
            }
        }
        item["extras"] = std::move(extras);
        const Json &design = row.contains("design") ? row["design"] : Json();
        if (design.is_object() && design.contains("meta") && design["meta"].is_object()) {
            const Json &meta = design["meta"];
            if (!textOf(meta, "system").isEmpty())
                systemIds.insert(textOf(meta, "system"));
            if (!textOf(meta, "glass").isEmpty())
                glassIds.insert(textOf(meta, "glass"));
            for (const char *key : {"color_in", "color_out"})
                if (!textOf(meta, key).isEmpty())
                    colorIds.insert(textOf(meta, key));
        }
        collectPortalIds(design, glassIds, colorIds, articleIds);
        items.push_back(std::move(item));
    }
    bundle["items"] = std::move(items);

    Json systems = Json::array();
    for (const Json &row : portalRowsNamed(m_store, QStringLiteral("systems"), companyId, systemIds))
        systems.push_back(portalPicked(row, kPortalSystemKeys));
    bundle["systems"] = std::move(systems);
    Json colors = Json::array();
    for (const Json &row : portalRowsNamed(m_store, QStringLiteral("colors"), companyId, colorIds))
        colors.push_back(portalPicked(row, kPortalColorKeys));
    bundle["colors"] = std::move(colors);
    Json glass = Json::array();
    for (const Json &row : portalRowsNamed(m_store, QStringLiteral("glass_types"), companyId, glassIds))
        glass.push_back(portalPicked(row, kPortalGlassKeys));
    bundle["glass"] = std::move(glass);

    // Only the images the offer prints: what the print options hide stays behind.
    const Json options = companyOut.contains("print_options") && companyOut["print_options"].is_object()
                             ? companyOut["print_options"]
                             : Json::object();
    const auto hidden = [&](const char *key) { return options.contains(key) && options[key] == Json(true); };
    QSet<QString> shutterArticles;
    for (const QString &id : articleIds)
        shutterArticles.insert(id);
    Json assets = Json::object();
    for (const Json &row :
         selectRows(m_store, QStringLiteral("company_assets"), QStringLiteral("company_id = ?"), {companyId},
                    QStringLiteral("kind"))) {
        const QString kind = textOf(row, "kind");
        bool wanted = false;
        if (kind == QLatin1String("logo"))
            wanted = !hidden("hide_logo");
        else if (kind == QLatin1String("signature") || kind == QLatin1String("stamp"))
            wanted = !hidden("hide_signature");
        else if (kind.startsWith(QLatin1String("sys:")))
            wanted = systemIds.contains(kind.section(QLatin1Char(':'), 1, 1));
        else if (kind.startsWith(QLatin1String("art:")))
            wanted = shutterArticles.contains(kind.section(QLatin1Char(':'), 1, 1)) &&
                     kind.section(QLatin1Char(':'), 2) == QLatin1String("1");
        if (wanted)
            assets[kind.toStdString()] = row["data"];
    }
    bundle["assets"] = std::move(assets);
    bundle["version"] = offerVersion(bundle).toStdString();
    return bundle;
}

Json Procedures::portalDecision(Context &context, bool &known, bool accept)
{
    const auto refused = [](const char *code) { return Json{{"ok", false}, {"code", code}}; };
    const QString name = accept ? portalText(context.params, "p_name").trimmed() : QString();
    const Json &signatureParam = accept ? context.params["p_signature"] : Json();
    const QString reason =
        accept ? QString() : boundedReason(portalText(context.params, "p_reason").trimmed());

    const auto found = portalQuoteRow(portalText(context.params, "p_token"), known, true);
    if (!found)
        return refused("not_found");
    const Json &quote = *found;
    const QString companyId = textOf(quote, "company_id");
    const QString quoteId = textOf(quote, "id");
    // The offer stays open while the company is suspended; only its answer waits until it is back.
    StoreQuery company =
        m_store.exec(QStringLiteral("SELECT status FROM companies WHERE id = ?"), {companyId});
    if (company.next() && company.value(0).toString() == QLatin1String("suspended"))
        return refused("paused");
    const auto status = engine::quoteStatusFromName(textOf(quote, "status").toStdString());
    if (status == engine::QuoteStatus::expired)
        return refused("expired");
    if (status != engine::QuoteStatus::sent && status != engine::QuoteStatus::viewed)
        return refused("not_open");
    // Taken only for the offer the page showed: changed since (or not said), the customer reads it
    // again. The version is made here as the page's bundle makes it, from the rows just locked.
    const auto version = context.params.find("p_version");
    if (version == context.params.end() || !version->is_string() ||
        textOf(*version) != textOf(portalBundle(quote), "version"))
        return refused("offer_changed");

    const QString now = Store::timestampText(m_store.now());
    const QString number = textOf(quote, "number");
    const QString author = textOf(quote, "created_by");
    if (accept) {
        if (name.isEmpty() || characterCount(name) > kPortalMaxName)
            throw ApiError::validationFailed(QStringLiteral("The name must hold 1 to 120 characters"));
        if (!signatureParam.is_null() &&
            !(signatureParam.is_string() && isPortalSignature(textOf(signatureParam))))
            throw ApiError::validationFailed(QStringLiteral("The signature must be a PNG image"));
        // The total the acceptance is given for, kept with it: the figures it stands for.
        const double total =
            quote.contains("total") && quote["total"].is_number() ? quote["total"].get<double>() : 0;
        updateRows(m_store, QStringLiteral("quotes"),
                   Json{{"status", engine::name(engine::QuoteStatus::accepted)},
                        {"accepted_name", name.toStdString()},
                        {"accepted_at", now.toStdString()},
                        {"signature_data", signatureParam},
                        {"accepted_total", total}},
                   QStringLiteral("id = ?"), {quoteId});
        context.notifier.quoteDecided(companyId, quoteId, author, true, number, [&](l10n::Lang lang) {
            return name + QStringLiteral(" · ") + l10n::moneyText(total, lang, l10n::Minus::trueMinus);
        });
    } else {
        updateRows(m_store, QStringLiteral("quotes"),
                   Json{{"status", engine::name(engine::QuoteStatus::rejected)},
                        {"rejected_reason", reason.isEmpty() ? Json() : Json(reason.toStdString())},
                        {"rejected_at", now.toStdString()}},
                   QStringLiteral("id = ?"), {quoteId});
        QString body = reason;
        if (body.isEmpty()) {
            StoreQuery customer = m_store.exec(QStringLiteral("SELECT name FROM customers WHERE id = ?"),
                                               {textOf(quote, "customer_id")});
            body = customer.next() ? customer.value(0).toString() : number;
        }
        context.notifier.quoteDecided(companyId, quoteId, author, false, number,
                                      [&](l10n::Lang) { return body; });
    }
    logActivity(Caller(), companyId, "quote", "updated", quoteId);
    return Json{{"ok", true}};
}

} // namespace mirovel::backend
