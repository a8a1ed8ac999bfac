#pragma once

#include <nlohmann/json.hpp>

namespace mirovel {

/** The one JSON value type of the system. Ordered, because key order is part of
 *  the stored formats (design trees, meta blocks) and must survive a round trip. */
using Json = nlohmann::ordered_json;

/** An object's fields as their plain list, to append keys the caller knows to be distinct. The
 *  ordered map's own insert first looks for the key among the fields already there, one comparison
 *  per field; over replies of thousands of rows of a dozen fields that search is most of the cost of
 *  building them. */
inline Json::object_t::Container &fieldList(Json &object)
{
    return static_cast<Json::object_t::Container &>(object.get_ref<Json::object_t &>());
}

} // namespace mirovel
