#include "engine/text_rules.h"

namespace mirovel::engine {

std::string_view firstCharacters(std::string_view text, std::size_t bound)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A character starts at every byte that does not continue one (10xxxxxx).
        if ((static_cast<unsigned char>(text[at]) & 0xc0) != 0x80 && characters++ == bound)
            return text.substr(0, at);
    }
    return text;
}

bool isMailAddress(std::string_view address)
{
    if (address.empty() || address.size() > textBounds::name)
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII only: controls, DEL, blanks and every byte of a non-ASCII letter are out.
        if (byte <= 0x20 || byte >= 0x7f || c == ',' || c == '"' || c == '<' || c == '>')
            return false;
    }
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = address.substr(at + 1);
    // A dot that is neither the domain's first nor its last character.
    return domain.size() >= 3 && domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

bool isWebLink(std::string_view link)
{
    const auto startsWithScheme = [link](std::string_view scheme) {
        if (link.size() <= scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = link[i];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != scheme[i])
                return false;
        }
        return true;
    };
    if (!startsWithScheme("http://") && !startsWithScheme("https://"))
        return false;
    for (const char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

} // namespace mirovel::engine
