#pragma once

#include <QString>

namespace mirovel::backend::social_errors {

// The texts the social publisher writes of its own as a channel's error (`fb_error`, `ig_error`) or
// the account's (`error`), beside the graph API's own words, which it passes on as they came (cleaned
// of the token). Rows keep them as written, so the app puts each in its reader's words by these.

/** The graph API took the action's whole time. */
inline constexpr QLatin1String kNoAnswer{"The graph API did not answer in time"};
/** No connection to the graph API (refused, unreachable). */
inline constexpr QLatin1String kUnreachable{"The graph API could not be reached"};
/** Followed by the HTTP status: the graph API refused without words of its own. */
inline constexpr QLatin1String kStatusBefore{"The graph API answered with status "};
/** A post without a photo or a video. */
inline constexpr QLatin1String kNoMedia{"The post has no media to publish"};
/** The graph API took a video without naming its container. */
inline constexpr QLatin1String kNoContainer{"The graph API gave no container for the video"};
/** Followed by the network's status code of the video and ")". */
inline constexpr QLatin1String kVideoBefore{"The video could not be processed ("};
/** A claim cut off by a stopped service. */
inline constexpr QLatin1String kInterrupted{"interrupted"};
/** A video still processing an hour after its claim. */
inline constexpr QLatin1String kProcessingTooLong{"processing took too long"};

} // namespace mirovel::backend::social_errors
