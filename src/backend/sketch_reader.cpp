/*
 * Reads a photographed, scanned or PDF sketch of windows and doors, or a glass order list, by
 * sending it to a chat model and cleaning the JSON that comes back. The work has three stages:
 * read() checks rights and file and takes a place and a share of the company's hour; the function
 * it leaves in `outside` makes the slow call without touching the store; the function which that
 * one returns records the usage and builds the answer. The model's text is not passed on as it is:
 * known keys of the right type are copied into new objects. The counts of running readings are
 * shared by the whole process under one mutex.
 */
#include "backend/sketch_reader.h"

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/json_input.h"
#include "backend/json_text.h"
#include "backend/outbound_http.h"
#include "backend/pdf_pages.h"
#include "backend/permissions.h"
#include "backend/rate_limit.h"
#include "backend/roles.h"
#include "backend/rows.h"
#include "backend/settings.h"
#include "backend/store.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcSketch, "mirovel.backend.sketch")

namespace {

/** The readings at the model in this process, all together and by company. */
struct ModelSlots
{
    // Guards both counts, which change together, so inFlight equals the sum over byCompany
    // whenever the lock is free.
    std::mutex lock;
    int inFlight = 0;
    QHash<QString, int> byCompany;
};

ModelSlots &modelSlots()
{
    // A single object for the process, so the limit holds across every SketchReader and thread,
    // not for each reader.
    static ModelSlots places;
    return places;
}

/** A place among the readings at the model; given back when dropped. */
class ModelSlot
{
public:
    /** Nothing when `limit` readings are at the model already, or half of them (at least one) are
     *  the company's: one company never holds every place. */
    static std::shared_ptr<ModelSlot> take(int limit, const QString &companyId)
    {
        ModelSlots &places = modelSlots();
        const std::lock_guard guard(places.lock);
        // The division is whole: a limit of 5 allows a company 2 places and a limit of 2 allows 1,
        // while max keeps a limit of 1 from allowing none. value() does not insert, so a refused
        // company leaves no entry behind.
        if (places.inFlight >= limit || places.byCompany.value(companyId) >= std::max(1, limit / 2))
            return nullptr;
        ++places.inFlight;
        ++places.byCompany[companyId];
        // The constructor is private, so that a slot exists only once it has been counted;
        // make_shared could not reach it.
        return std::shared_ptr<ModelSlot>(new ModelSlot(companyId));
    }
    // Takes the same lock as take(), and std::mutex is not recursive, so no slot may be dropped
    // while that lock is held. Removing a company at zero keeps the hash down to those with a
    // reading under way.
    ~ModelSlot()
    {
        ModelSlots &places = modelSlots();
        const std::lock_guard guard(places.lock);
        --places.inFlight;
        if (--places.byCompany[m_companyId] == 0)
            places.byCompany.remove(m_companyId);
    }
    // A copy would give the same place back twice; sharing goes through the shared_ptr instead.
    ModelSlot(const ModelSlot &) = delete;
    ModelSlot &operator=(const ModelSlot &) = delete;

private:
    explicit ModelSlot(QString companyId) : m_companyId(std::move(companyId)) {}

    QString m_companyId;
};

/** Texts of the model's answer are cut here; a sketch carries no longer ones. */
constexpr int kMaxModelText = 2000;
/** Entries of one list kept; a sketch or a glass list never holds more. */
constexpr std::size_t kMaxModelEntries = 500;

// The key names must match those in cleanModelSketch(), cleanModelPosition() and
// cleanModelColumn(): a key added only here is dropped from the answer. The cleaners check JSON
// types, so the words listed for values such as "kind" bind only the model.
const char *const kSketchPrompt =
    "You read photographed or scanned hand sketches of windows and doors for a joinery workshop. "
    "Answer with one JSON object and nothing else: {\"positions\": [...], \"system\": text, "
    "\"color_in\": text, \"color_out\": text, \"glass\": text, \"notes\": text, \"customer\": text}. "
    "Each position: {\"kind\": \"window\"|\"door\"|\"balcony_door\"|\"sliding\"|\"fixed\", "
    "\"width_mm\": number, \"height_mm\": number, \"qty\": number, \"label\": text, "
    "\"columns\": [{\"width_mm\": number, \"opening\": \"fixed\"|\"tilt\"|\"slide\"|\"turn\"|\"door\"|"
    "\"tilt_turn\", \"handle_side\": \"left\"|\"right\", \"fill\": \"glass\"|\"panel\", \"frosted\": bool}], "
    "\"shutter\": bool, \"motor_side\": \"left\"|\"right\", \"adapter\": bool, \"raff\": bool, "
    "\"ext_bottom_mm\": number, \"insect_net\": bool, \"outer_sill\": bool, \"uncertain\": [keys of values "
    "you are unsure of, among \"width\", \"height\", \"qty\", \"kind\", \"columns\", \"openings\", "
    "\"shutter\", \"extension\", \"extras\"], \"note\": text}. Sizes are millimetres; columns go left to "
    "right. Leave out what the sketch does not say.";

// Answers to this go through cleanModelGlass(), which reads the same key names and leaves out a
// row that lacks a width or a height.
const char *const kGlassPrompt =
    "You read photographed or scanned glass order lists for a glass trader. Answer with one JSON object "
    "and nothing else: {\"rows\": [{\"width_mm\": number, \"height_mm\": number, \"qty\": number, "
    "\"glass\": text, \"price_m2\": number}]}. Sizes are millimetres (convert centimetres), one row per "
    "line of the list, in its order. Leave out what the list does not say.";

/** Whether the bytes begin as files of the media type do. */
bool looksLike(const QByteArray &bytes, const QString &mediaType)
{
    if (mediaType == u"image/jpeg")
        return bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3));
    if (mediaType == u"image/png")
        return bytes.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8));
    // A WebP file is a RIFF container: "RIFF", four bytes of length, then "WEBP" at offset 8,
    // hence the minimum of 12 bytes.
    if (mediaType == u"image/webp")
        return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    if (mediaType == u"application/pdf")
        return bytes.startsWith("%PDF");
    // A media type not listed above is refused whatever the bytes are; the names are compared
    // exactly, so "image/jpg" is not accepted.
    return false;
}

// --- cleaning ------------------------------------------------------------------------------------

/** A number, or a text that is one ("1200", " 32.5 "); nothing for anything else. */
std::optional<double> modelNumber(const Json &value)
{
    double number = 0;
    if (value.is_number())
        number = value.get<double>();
    else if (value.is_string()) {
        bool ok = false;
        number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else
        return std::nullopt;
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// Writes whole numbers as JSON integers, so 1200.0 becomes 1200 and 32.5 stays as it is. The 1e15
// bound keeps the cast well inside long long and within the range where a double holds each whole
// number exactly.
Json modelNumberJson(double number)
{
    if (std::abs(number) < 1e15 && number == std::floor(number))
        return Json(static_cast<long long>(number));
    return Json(number);
}

/** A text, cut to kMaxModelText; nothing for anything else (a number where a text belongs is a value
 *  of the wrong type, not a text). */
std::optional<std::string> modelText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    // The length is counted on the QString, in UTF-16 units and not in bytes, so a letter such as
    // "ë" counts once and its UTF-8 bytes are not split.
    const QString text = QString::fromStdString(value.get<std::string>());
    return (text.size() > kMaxModelText ? text.left(kMaxModelText) : text).toStdString();
}

// The kinds of value that copyModelFields() can check for.
enum class ModelField { number, text, boolean };

/** Copies the keys of `shape` that `from` holds with (or convertible to) their kind. */
void copyModelFields(const Json &from, Json &to,
                     std::initializer_list<std::pair<const char *, ModelField>> shape)
{
    // A key that is missing or of the wrong kind is left out of `to`, not set to null, so whoever
    // reads the result sees "not said" in both cases. Keys of `from` outside the shape are
    // ignored.
    for (const auto &[key, kind] : shape) {
        const auto found = from.find(key);
        if (found == from.end())
            continue;
        switch (kind) {
        case ModelField::number:
            if (const std::optional<double> number = modelNumber(*found))
                to[key] = modelNumberJson(*number);
            break;
        case ModelField::text:
            if (const std::optional<std::string> text = modelText(*found))
                to[key] = *text;
            break;
        case ModelField::boolean:
            // Only a real JSON boolean counts; unlike numbers, a text such as "true" is not
            // converted.
            if (found->is_boolean())
                to[key] = found->get<bool>();
            break;
        }
    }
}

/** The objects of a list (others dropped), at most kMaxModelEntries; an empty list when it is no list. */
std::vector<const Json *> modelObjects(const Json &holder, const char *key)
{
    // The pointers lead into `holder`, which must outlive the list and stay unchanged while it is
    // used.
    std::vector<const Json *> objects;
    const auto found = holder.find(key);
    if (found == holder.end() || !found->is_array())
        return objects;
    for (const Json &entry : *found) {
        if (entry.is_object() && objects.size() < kMaxModelEntries)
            objects.push_back(&entry);
    }
    return objects;
}

// An object without any usable key still gives an empty column, so the columns after it keep their
// place from left to right.
Json cleanModelColumn(const Json &raw)
{
    Json column = Json::object();
    copyModelFields(raw, column,
                    {{"width_mm", ModelField::number},
                     {"opening", ModelField::text},
                     {"handle_side", ModelField::text},
                     {"fill", ModelField::text},
                     {"frosted", ModelField::boolean}});
    return column;
}

Json cleanModelPosition(const Json &raw)
{
    Json position = Json::object();
    copyModelFields(raw, position,
                    {{"kind", ModelField::text},
                     {"width_mm", ModelField::number},
                     {"height_mm", ModelField::number},
                     {"label", ModelField::text},
                     {"qty", ModelField::number},
                     {"shutter", ModelField::boolean},
                     {"motor_side", ModelField::text},
                     {"adapter", ModelField::boolean},
                     {"raff", ModelField::boolean},
                     {"ext_bottom_mm", ModelField::number},
                     {"insect_net", ModelField::boolean},
                     {"outer_sill", ModelField::boolean},
                     {"note", ModelField::text}});
    // An absent list stays absent, while one with nothing usable in it becomes an empty list, so
    // the two cases can be told apart in the result.
    if (const auto columns = raw.find("columns"); columns != raw.end() && columns->is_array()) {
        Json list = Json::array();
        for (const Json *column : modelObjects(raw, "columns"))
            list.push_back(cleanModelColumn(*column));
        position["columns"] = std::move(list);
    }
    if (const auto uncertain = raw.find("uncertain"); uncertain != raw.end() && uncertain->is_array()) {
        Json keys = Json::array();
        for (const Json &key : *uncertain) {
            // Entries that are not texts are skipped, and those past the bound are passed over
            // without being added.
            if (const std::optional<std::string> text = modelText(key);
                text && keys.size() < kMaxModelEntries)
                keys.push_back(*text);
        }
        position["uncertain"] = std::move(keys);
    }
    return position;
}

// The result holds "positions" even when the model gave none, so an answer of {} becomes
// {"positions": []} and still counts as a reading.
Json cleanModelSketch(const Json &raw)
{
    Json result = Json::object();
    Json positions = Json::array();
    for (const Json *position : modelObjects(raw, "positions"))
        positions.push_back(cleanModelPosition(*position));
    result["positions"] = std::move(positions);
    copyModelFields(raw, result,
                    {{"system", ModelField::text},
                     {"color_in", ModelField::text},
                     {"color_out", ModelField::text},
                     {"glass", ModelField::text},
                     {"notes", ModelField::text},
                     {"customer", ModelField::text}});
    return result;
}

Json cleanModelGlass(const Json &raw)
{
    Json rows = Json::array();
    for (const Json *entry : modelObjects(raw, "rows")) {
        Json row = Json::object();
        copyModelFields(*entry, row,
                        {{"width_mm", ModelField::number},
                         {"height_mm", ModelField::number},
                         {"price_m2", ModelField::number},
                         {"glass", ModelField::text},
                         {"qty", ModelField::number}});
        // A row needs both sizes after conversion: a width of "1200" counts as a number, but a
        // height of "tall" was not copied, and then the row is dropped. The other fields may be
        // missing.
        if (row.contains("width_mm") && row.contains("height_mm"))
            rows.push_back(std::move(row));
    }
    return Json{{"rows", std::move(rows)}};
}

/** The first JSON object written in the text: the first `{` whose balanced span parses as one. */
std::optional<Json> firstModelObject(const QByteArray &text)
{
    // Models may wrap their JSON in prose or code fences, so each `{` is tried in turn. In `{a}
    // {"x": "}"}` the span {a} is balanced but not JSON, so the search moves on to the second
    // brace, where the `}` inside quotes is not counted.
    for (qsizetype start = text.indexOf('{'); start >= 0; start = text.indexOf('{', start + 1)) {
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        for (qsizetype i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string and braces after it are still read as text.
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"')
                inString = true;
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0) {
                try {
                    const Json parsed = parseJsonInput(text.mid(start, i - start + 1));
                    if (parsed.is_object())
                        return parsed;
                } catch (const ApiError &) {
                    // Nested past the bound: no object this service reads.
                }
                // This start has failed. The outer loop goes on from the next `{`, which may lie
                // inside the span just rejected.
                break;
            }
        }
    }
    return std::nullopt;
}

/** What the model's call came to. */
struct ModelOutcome
{
    // After run() exactly one of `result` and `error` is set. `error` points to string literals,
    // so copies of the outcome may keep it.
    std::optional<Json> result;
    const char *error = nullptr;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    // True once the request is about to be sent. It decides whether the company's hour gets its
    // place back and whether a usage row is written.
    bool reached = false;
};

/** One reading's request to the model, made off the service's thread. */
struct ModelCall
{
    // Everything is held by value and run() uses neither the store nor the settings, which lets it
    // work on another thread.
    QUrl url;
    QString model;
    QByteArray key;
    std::chrono::milliseconds limit{120'000};
    bool glass = false;
    /** The picture to read, or for a PDF its pages, as JPEG. */
    QString mediaType;
    QByteArray file;

    ModelOutcome run() const
    {
        ModelOutcome outcome;
        QList<QByteArray> images;
        QString imageType = mediaType;
        if (mediaType == u"application/pdf") {
            const std::optional<QList<QByteArray>> pages = pdfPagesAsJpeg(file);
            // This returns before `reached` is set, so a PDF that cannot be opened costs the
            // company nothing.
            if (!pages) {
                outcome.error = "unreadable";
                return outcome;
            }
            images = *pages;
            imageType = QStringLiteral("image/jpeg");
        } else
            images << file;
        // One user message carries everything: a short text, then one image part for each picture,
        // in page order for a PDF. The pictures travel inside the JSON as base64 data URLs, so the
        // model fetches nothing.
        Json content = Json::array({Json{{"type", "text"}, {"text", "Read this."}}});
        for (const QByteArray &image : images) {
            const std::string url =
                "data:" + imageType.toStdString() + ";base64," + image.toBase64().toStdString();
            content.push_back(Json{{"type", "image_url"}, {"image_url", Json{{"url", url}}}});
        }
        // Temperature 0 asks for the least varied answer. The JSON response format is a request to
        // the model; cleanResult() copes with text around the object all the same.
        const Json body{{"model", model.toStdString()},
                        {"temperature", 0},
                        {"response_format", Json{{"type", "json_object"}}},
                        {"messages", Json::array({Json{{"role", "system"},
                                                       {"content", glass ? kGlassPrompt : kSketchPrompt}},
                                                  Json{{"role", "user"}, {"content", content}}})}};
        QList<std::pair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        // An endpoint that needs no key gets no Authorization header, rather than an empty one.
        if (!key.isEmpty())
            headers.append({"Authorization", "Bearer " + key});
        // Set before the call and not after it, so that a timeout or an error status counts as
        // reached too: the model may have done the work even when no answer arrives.
        outcome.reached = true;
        const OutboundReply reply = postOutbound(url, headers, QByteArray::fromStdString(body.dump()), limit);
        // Conditions that may pass, such as a timeout, a rate limit or a server error, are told
        // apart from a refusal of the request, which the next check reports as "failed".
        if (reply.timedOut || reply.status == 429 || reply.status >= 500) {
            outcome.error = "busy";
            return outcome;
        }
        if (reply.status < 200 || reply.status >= 300) {
            // The status alone: the answer may echo the request, the key included.
            qCWarning(lcSketch) << "the model refused a reading with status" << reply.status;
            outcome.error = "failed";
            return outcome;
        }
        Json answer;
        try {
            answer = parseJsonInput(reply.body);
        } catch (const ApiError &) {
            // A discarded value is no object, so the check below handles text that does not parse
            // and JSON of another shape alike.
            answer = Json::value_t::discarded;
        }
        if (!answer.is_object()) {
            outcome.error = "failed";
            return outcome;
        }
        if (const auto usage = answer.find("usage"); usage != answer.end() && usage->is_object()) {
            // A missing or unusable count becomes 0. The clamp turns negative counts into 0 and
            // keeps huge ones small enough for the cast to qint64.
            outcome.inputTokens =
                qint64(std::clamp(modelNumber(usage->value("prompt_tokens", Json())).value_or(0), 0.0, 1e12));
            outcome.outputTokens = qint64(
                std::clamp(modelNumber(usage->value("completion_tokens", Json())).value_or(0), 0.0, 1e12));
        }
        std::optional<std::string> text;
        // Each level is checked before it is entered, as value() throws on anything but an object.
        // A null content, or one that is a list of parts, leaves `text` empty and ends as
        // "failed".
        if (const auto choices = answer.find("choices"); choices != answer.end() && choices->is_array() &&
                                                         !choices->empty() && (*choices)[0].is_object()) {
            const Json message = (*choices)[0].value("message", Json());
            if (message.is_object() && message.contains("content") && message["content"].is_string())
                text = message["content"].get<std::string>();
        }
        if (!text) {
            outcome.error = "failed";
            return outcome;
        }
        outcome.result = SketchReader::cleanResult(QByteArray::fromStdString(*text), glass);
        // The token counts set above stay in the outcome, so an answer without a usable object is
        // still recorded with its cost.
        if (!outcome.result)
            outcome.error = "unreadable";
        return outcome;
    }
};

} // namespace

SketchReader::SketchReader(Store &store, const Settings &settings) : m_store(store), m_settings(settings) {}

// Counts the readings of the whole process, not of this reader. The number may have changed by the
// time the caller looks at it.
int SketchReader::inFlight()
{
    ModelSlots &places = modelSlots();
    const std::lock_guard guard(places.lock);
    return places.inFlight;
}

// Nothing is returned only when the text holds no JSON object. An object without any known key
// still gives a result, with an empty "positions" or "rows" list.
std::optional<Json> SketchReader::cleanResult(const QByteArray &content, bool glass)
{
    const std::optional<Json> raw = firstModelObject(content);
    if (!raw)
        return std::nullopt;
    return glass ? cleanModelGlass(*raw) : cleanModelSketch(*raw);
}

// Missing rights are thrown as errors, while refusals about the setup, the file or the load come
// back as status 200 with a reason in the body. The rights are checked first, so a caller without
// them learns nothing about the rest. The checks that cost nothing come before the place and the
// hour are taken.
Response SketchReader::read(const Request &request, const Caller &caller)
{
    const Json body = parseFunctionBody(request.body);
    // Rights come from the caller's membership in the named company, never from the request.
    const QString companyId = textOf(body, "company_id");
    const Permissions permissions(m_store, caller);
    if (companyId.isEmpty() || !(permissions.roleIn(companyId) & roles::SELL))
        throw ApiError(403, QStringLiteral("42501"),
                       QStringLiteral("permission denied for function read-sketch"));
    if (permissions.isSuspended(companyId))
        throw ApiError::companySuspended();

    if (m_settings.modelUrl.trimmed().isEmpty())
        return Response::json(200, functionRefusal("not_configured"));
    const bool glass = textOf(body, "mode") == u"glass";
    const QString mediaType = textOf(body, "media_type");
    const QByteArray encoded = textOf(body, "image").toLatin1();
    // Strict decoding refuses stray characters instead of skipping them, so a whole data URL is
    // refused for its colon. The client has to send the bare base64 text.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || !looksLike(decoded.decoded, mediaType))
        return Response::json(200, functionRefusal("unreadable"));
    // Measured on the decoded bytes, which are about three quarters of the length of the base64
    // text.
    if (decoded.decoded.size() > kMaxFileBytes)
        return Response::json(200, functionRefusal("too_large"));

    // A place at the model, then the company's hour, both taken before the slow call.
    std::shared_ptr<ModelSlot> slot = ModelSlot::take(std::max(1, m_settings.modelMaxConcurrent), companyId);
    // From here on, any return or exception drops `slot` and so frees the place. With the place
    // taken first, a reading turned away here uses up nothing of the company's hour.
    if (!slot)
        return Response::json(200, functionRefusal("busy"));
    const QString hourKey = QStringLiteral("read-sketch:") + companyId;
    // Allows kPerCompanyHour readings in 3600 seconds, counted by company and not by user. The
    // value returned marks this one entry, so that giveBack() can remove it later.
    const std::optional<QString> taken = m_store.transaction([&] {
        return RateLimit::take(m_store, hourKey, {{3600, kPerCompanyHour}});
    });
    if (!taken)
        return Response::json(200, functionRefusal("busy"));

    // The settings are copied here, on the calling thread, so the call under way does not read
    // them. It is held by a shared_ptr because std::function needs captures that can be copied,
    // and this spares copying the file.
    auto call = std::make_shared<ModelCall>();
    call->url = QUrl(m_settings.modelUrl.trimmed());
    call->model = m_settings.modelName;
    call->key = m_settings.modelKey.toUtf8();
    call->limit = std::chrono::seconds(std::max(1, m_settings.modelTimeoutS));
    call->glass = glass;
    call->mediaType = mediaType;
    call->file = decoded.decoded;

    Response waiting = Response::json(200, functionRefusal("failed"));
    // The functions below capture this pointer and not `this`, so the reader itself may be gone
    // when they run; the store has to be still there.
    Store *store = &m_store;
    const double priceIn = m_settings.modelPriceInPerMtok;
    const double priceOut = m_settings.modelPriceOutPerMtok;
    const QString userId = caller.userId;
    // The refusal in `waiting` is not the outcome of the reading: that comes from the function
    // returned below, which uses the store and so has to run where the store may be used. The
    // lambda is mutable because it resets `slot`.
    waiting.outside = [call, slot = std::move(slot), store, hourKey, at = *taken, priceIn, priceOut, userId,
                       companyId]() mutable -> std::function<Response()> {
        const ModelOutcome outcome = call->run();
        // Frees the place as soon as the model has answered, so the next reading need not wait for
        // the database work.
        slot.reset();
        const QString model = call->model;
        const bool glassMode = call->glass;
        return [outcome, store, hourKey, at, priceIn, priceOut, userId, companyId, model, glassMode] {
            if (!outcome.reached) {
                // Nothing reached the model (a PDF that does not open): the hour keeps its place.
                RateLimit::giveBack(*store, hourKey, at);
                return Response::json(200, functionRefusal(outcome.error));
            }
            // Prices are per million tokens: 2000 tokens in at 0.5 and 400 out at 1.5 cost (1000 +
            // 600) / 1e6 = 0.0016.
            const double cost =
                (double(outcome.inputTokens) * priceIn + double(outcome.outputTokens) * priceOut) / 1e6;
            // Failed calls that reached the model are recorded too, with `ok` false and the
            // reason; after a timeout the token counts are 0. On success `error` is null.
            insertRow(*store, QStringLiteral("ai_usage"),
                      Json{{"user_id", userId.toStdString()},
                           {"company_id", companyId.toStdString()},
                           {"feature", glassMode ? "glass" : "sketch"},
                           {"model", model.toStdString()},
                           {"input_tokens", outcome.inputTokens},
                           {"output_tokens", outcome.outputTokens},
                           {"cost_usd", cost},
                           {"ok", outcome.result.has_value()},
                           {"error", outcome.error ? Json(outcome.error) : Json()}});
            if (!outcome.result)
                return Response::json(200, functionRefusal(outcome.error ? outcome.error : "failed"));
            return Response::json(200, Json{{"ok", true}, {"result", *outcome.result}});
        };
    };
    return waiting;
}

} // namespace mirovel::backend
