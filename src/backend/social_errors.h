/*
 * Gives the engine's stored error texts to Qt code as QLatin1String constants built at compile
 * time, so code that compares or sends them shares one wording with the engine.
 */
#pragma once

#include "engine/social_publishing.h"

#include <QLatin1String>

namespace mirovel::backend::social_errors {

// The publisher's own error texts (engine/social_publishing.h) as the service writes them.

/** One of those texts as Qt's text. */
constexpr QLatin1String text(std::string_view stored)
{
    // The result views the engine's characters without copying them, so `stored` must outlive it,
    // as the engine's constants do.
    return QLatin1String(stored.data(), qsizetype(stored.size()));
}

inline constexpr QLatin1String kNoAnswer = text(engine::social::kNoAnswer);
inline constexpr QLatin1String kUnreachable = text(engine::social::kUnreachable);
// A prefix: SocialGraph::send() puts the HTTP status right after it.
inline constexpr QLatin1String kStatusBefore = text(engine::social::kStatusBefore);
inline constexpr QLatin1String kWebPage = text(engine::social::kWebPage);
inline constexpr QLatin1String kNotGraphAnswer = text(engine::social::kNotGraphAnswer);
inline constexpr QLatin1String kNoMedia = text(engine::social::kNoMedia);
inline constexpr QLatin1String kNoContainer = text(engine::social::kNoContainer);
inline constexpr QLatin1String kVideoBefore = text(engine::social::kVideoBefore);
inline constexpr QLatin1String kInterrupted = text(engine::social::kInterrupted);
inline constexpr QLatin1String kProcessingTooLong = text(engine::social::kProcessingTooLong);

} // namespace mirovel::backend::social_errors
