#pragma once

#include "engine/json.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace mirovel::engine {

/** Thrown when a stored JSON value (a design, a system geometry) cannot be read; no partial value is
 * returned. */
class JsonReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Readers of one key of a stored object. `what` names the object in the error text. A key holding
// null counts as absent, as stored rows may carry explicit nulls.

/** The key's value, or null when it is absent or null. */
const Json *jsonMember(const Json &object, const char *key);
void requireJsonObject(const Json &json, const char *what);
double requiredNumber(const Json &object, const char *key, const char *what);
double optionalNumber(const Json &object, const char *key, double fallback, const char *what);
bool optionalBool(const Json &object, const char *key, bool fallback, const char *what);
std::string requiredString(const Json &object, const char *key, const char *what);
std::optional<std::string> optionalString(const Json &object, const char *key, const char *what);
/** Flags read by comparison with true never fail: any other value is false. */
bool isTrue(const Json &object, const char *key);
/** Whether the key holds exactly that text. */
bool equalsText(const Json &object, const char *key, const char *text);

} // namespace mirovel::engine
