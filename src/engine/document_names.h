#pragma once

#include <string>
#include <string_view>

namespace mirovel::engine {

/** The file name of a printed document: its prefix ("oferta-", "porosia-", …), the number of its quote
 *  or order and ".pdf". The number loses every "/" and "\", so that the name never names a folder,
 *  in a save dialog or as a mail's attachment. */
inline std::string documentFileName(std::string_view prefix, std::string_view number)
{
    std::string name(prefix);
    for (const char c : number)
        if (c != '/' && c != '\\')
            name += c;
    return name + ".pdf";
}

} // namespace mirovel::engine
