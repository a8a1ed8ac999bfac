#pragma once

#include <chrono>
#include <string_view>

namespace mirovel::engine::social {

// What the service's social publisher and the back office agree on: how long one action may wait on
// the graph API, and the texts the publisher writes of its own as a channel's error (`fb_error`,
// `ig_error`) or the account's (`error`), beside the graph API's own words, which it passes on as they
// came (cleaned of the token). Rows keep these texts as written, so the app puts each in its reader's
// words by them.

/** The most the graph API may take for one action (a connection check, one post's publishing run),
 *  and the most its setting may give. */
inline constexpr std::chrono::milliseconds kMaxActionTime{60000};
/** How long a caller waits for the function's answer: the action's most and the store's share before
 *  and after it (the claim, the rows written), so the service has answered, and stored what it
 *  answers, before any caller gives up. */
inline constexpr std::chrono::milliseconds kAnswerLimit = kMaxActionTime + std::chrono::milliseconds(15000);

/** The graph API took the action's whole time. */
inline constexpr std::string_view kNoAnswer = "The graph API did not answer in time";
/** No connection to the graph API (refused, unreachable). */
inline constexpr std::string_view kUnreachable = "The graph API could not be reached";
/** Followed by the HTTP status: the graph API refused without words of its own. */
inline constexpr std::string_view kStatusBefore = "The graph API answered with status ";
/** The graph API's address answered with a web page (a sign-in page, a host's or a proxy's page):
 *  whatever answered, it was not the graph API. */
inline constexpr std::string_view kWebPage = "The address answered with a web page, not the graph API";
/** The graph API's address answered, but not with the graph API's JSON (other text, a list, nothing). */
inline constexpr std::string_view kNotGraphAnswer = "The address answered, but not as the graph API does";
/** A post without a photo or a video. */
inline constexpr std::string_view kNoMedia = "The post has no media to publish";
/** The graph API took a video without naming its container. */
inline constexpr std::string_view kNoContainer = "The graph API gave no container for the video";
/** Followed by the network's status code of the video and ")". */
inline constexpr std::string_view kVideoBefore = "The video could not be processed (";
/** A claim cut off by a stopped service. */
inline constexpr std::string_view kInterrupted = "interrupted";
/** A video still processing an hour after its claim. */
inline constexpr std::string_view kProcessingTooLong = "processing took too long";

} // namespace mirovel::engine::social
