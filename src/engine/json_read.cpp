/*
 * Reads single keys of a JSON object into C++ values and throws JsonReadError on a wrong type.
 * Each keyed reader looks its key up through jsonMember, so an absent key and a null one are
 * treated alike. The required readers build on the optional ones, while isTrue and equalsText
 * answer false where the others would throw.
 */
#include "engine/json_read.h"

namespace mirovel::engine {

namespace {

[[noreturn]] void fail(const char *what, const char *key, const char *expected)
{
    throw JsonReadError(std::string(what) + ": '" + key + "' must be " + expected);
}

} // namespace

const Json *jsonMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    // On a value that is not an object, find gives end(), so every key reads as absent;
    // requireJsonObject tells the two cases apart.
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireJsonObject(const Json &json, const char *what)
{
    if (!json.is_object())
        throw JsonReadError(std::string(what) + " must be an object");
}

double requiredNumber(const Json &object, const char *key, const char *what)
{
    if (!jsonMember(object, key))
        fail(what, key, "a number");
    // The key is known to be present here, so the 0 is never returned; the call adds the type
    // check.
    return optionalNumber(object, key, 0, what);
}

double optionalNumber(const Json &object, const char *key, double fallback, const char *what)
{
    const Json *value = jsonMember(object, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        fail(what, key, "a number");
    return value->get<double>();
}

bool optionalBool(const Json &object, const char *key, bool fallback, const char *what)
{
    const Json *value = jsonMember(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail(what, key, "true or false");
    return value->get<bool>();
}

std::string requiredString(const Json &object, const char *key, const char *what)
{
    auto text = optionalString(object, key, what);
    // Only an absent or null key gets here, as another type has already thrown; an empty string
    // passes.
    if (!text)
        fail(what, key, "a text");
    return std::move(*text);
}

std::optional<std::string> optionalString(const Json &object, const char *key, const char *what)
{
    const Json *value = jsonMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(what, key, "a text");
    return value->get<std::string>();
}

bool isTrue(const Json &object, const char *key)
{
    const Json *value = jsonMember(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

bool equalsText(const Json &object, const char *key, const char *text)
{
    const Json *value = jsonMember(object, key);
    return value && value->is_string() && value->get_ref<const std::string &>() == text;
}

} // namespace mirovel::engine
