#pragma once

#include "backend/request.h"

namespace mirovel::backend {

class Store;
struct Caller;
struct Settings;

/** The function `social` and the publisher's task: the service's own posts go to its Facebook page
 *  and Instagram account through the graph API of the settings.
 *
 *  A post is claimed before anything is sent: in one transaction its status becomes "publishing" and
 *  `publishing_since` the claim's time, and a post already publishing or published is not claimed
 *  again, so two requests or two service instances never send one post twice. The graph calls run
 *  without a store connection (the function's outside step), then each chosen channel's state,
 *  address and error are written, and the post ends "published", "publishing" (a video the network
 *  is still processing) or "failed".
 *
 *  The page token stays in the settings: no row, reply or log line holds it. */
class SocialPublisher
{
public:
    /** A claim this old with no channel processing was cut off by a stopped service. */
    static constexpr int kStalledMinutes = 10;
    /** A video still processing this long after its claim has failed. */
    static constexpr int kProcessingMinutes = 60;
    /** Posts due at most this long ago are published automatically; older ones are left as late. */
    static constexpr int kAutomaticHours = 3;

    SocialPublisher(Store &store, const Settings &settings);

    /** Whether the settings name a graph API, page, Instagram account and token: the task runs only
     *  then, and without them every action answers not_configured. */
    static bool isConfigured(const Settings &settings);

    /** Answers `POST /functions/v1/social`: 403 not_operator for anyone but an operator, else 200 with
     *  the action's reply; the graph calls wait in the outside step. */
    Response call(const Request &request, const Caller &caller);

    /** One round of the task (every 60 s): fails stalled claims and videos processing too long,
     *  publishes videos that finished processing, and, while automatic publishing is on, publishes
     *  the posts that fell due within the last kAutomaticHours. Throws the store's failures. */
    void runRound();

private:
    Store &m_store;
    const Settings &m_settings;
};

} // namespace mirovel::backend
