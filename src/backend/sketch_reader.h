#pragma once

#include "backend/request.h"
#include "engine/json.h"

#include <QByteArray>
#include <optional>

namespace mirovel::backend {

class Store;
struct Caller;
struct Settings;

/** The function `read-sketch`: a photo or PDF of a hand sketch or a glass list read by the language
 *  model of the settings into the result of its mode. The rights, the limits and the counting run on
 *  the service's thread; the model call is the answer's outside step (Response::outside), so it never
 *  holds a store connection or a transaction. The model's key is sent to the model alone: it is never
 *  logged, stored or answered. */
class SketchReader
{
public:
    /** Readings of one company in an hour. */
    static constexpr int kPerCompanyHour = 30;
    /** The largest PDF or photo taken, decoded. */
    static constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;

    SketchReader(Store &store, const Settings &settings);

    /** Answers a request: 403 without SELL rights in its `company_id` (or for a suspended company),
     *  else 200 with {ok:true,result} or {ok:false,error}; the model call waits in the outside step. */
    Response read(const Request &request, const Caller &caller);

    /** The first JSON object in the model's text made to fit the result of the mode: keys of the wrong
     *  type dropped, numeric texts made numbers, lists that are not lists emptied, list entries that are
     *  not objects dropped and, in glass mode, rows without both sizes dropped. Nothing when the text
     *  holds no JSON object. */
    static std::optional<Json> cleanResult(const QByteArray &content, bool glass);

    /** Readings at the model now, in this process. */
    static int inFlight();

private:
    Store &m_store;
    const Settings &m_settings;
};

} // namespace mirovel::backend
