/*
 * Checks three text rules through tables of inputs: which mail addresses are accepted, which web
 * links a message may carry, and how a text is cut to a number of characters. The first two answer
 * yes or no for the whole text, and the third returns the part that is kept.
 */
#include "engine/text_rules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mirovel::engine {
namespace {

TEST(TextRulesTest, MailAddressesTheServiceTakesAndMails)
{
    struct Case
    {
        const char *name;
        std::string address;
        bool taken;
    };
    const std::vector<Case> cases{
        {"plain", "besnik@example.com", true},
        {"dots and plus", "b.hoxha+oferta@mail.example.al", true},
        {"shortest", "a@b.c", true},
        {"IDNA domain", "info@xn--dritare-9za.al", true},
        {"no domain", "besnik@", false},
        {"no at", "xyz", false},
        {"no local part", "@example.com", false},
        {"domain without dot", "besnik@localhost", false},
        {"dot first in domain", "besnik@.com", false},
        {"dot last in domain", "besnik@example.", false},
        {"two ats", "a@b@example.com", false},
        {"blank", "bes nik@example.com", false},
        {"tab", "besnik@exa\tmple.com", false},
        {"comma", "a@b.com,c@d.com", false},
        {"double quote", "\"a\"@b.com", false},
        {"angle bracket", "<a@b.com>", false},
        {"line break", "a@b.com\r\nBcc: x@y.z", false},
        {"nul", std::string("a@b.com\0x", 9), false},
        {"delete", "a@b.com\x7f", false},
        {"Latin letter beyond ASCII", "besnik@shqipëri.al", false},
        {"Cyrillic look-alike", "\xd1\x81lient@example.test", false},
        {"empty", "", false},
        {"254 characters", std::string(64, 'a') + "@" + std::string(185, 'b') + ".com", true},
        {"255 characters", std::string(64, 'a') + "@" + std::string(186, 'b') + ".com", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isMailAddress(c.address), c.taken);
    }
}

TEST(TextRulesTest, WebLinksAMessageMayCarry)
{
    struct Case
    {
        const char *name;
        std::string link;
        bool taken;
    };
    // The scheme must be http or https in any case of letters, and something must follow it; "://"
    // alone does not make a link acceptable. Unlike mail addresses, links may contain letters
    // beyond ASCII.
    const std::vector<Case> cases{
        {"https", "https://mirovel.example/regjistrohu?x=1", true},
        {"http", "http://mirovel.example", true},
        {"scheme in capitals", "HTTPS://mirovel.example", true},
        {"letters beyond ASCII", "https://shqipëri.example/ofertë", true},
        {"script", "javascript:alert(1)", false},
        {"script dressed as a web address", "javascript://mirovel.example/%0Aalert(1)", false},
        {"mail", "mailto:ana@example.com", false},
        {"no scheme", "mirovel.example", false},
        {"scheme alone", "https://", false},
        {"blank", "https://mirovel.example/a b", false},
        {"line break", "https://mirovel.example/\r\nX: y", false},
        {"delete", "https://mirovel.example/\x7f", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isWebLink(c.link), c.taken);
    }
}

TEST(TextRulesTest, ACopiedTextIsCutAtItsBoundBetweenCharacters)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::size_t bound;
        std::string kept;
    };
    // The bound counts characters, not bytes: "ëëëë" is 8 bytes long and is cut to 6 at a bound of
    // 3. The four-byte character counts once too. Its literal is split before "cd" because the
    // escape \xa0 would otherwise take in those hex digits.
    const std::vector<Case> cases{
        {"shorter", "Arben", 254, "Arben"},
        {"as long as the bound", "Arben", 5, "Arben"},
        {"longer", "Arben Krasniqi", 5, "Arben"},
        {"letters of two bytes count once", "ëëëë", 3, "ëëë"},
        {"a letter beyond the basic plane is never split",
         "ab\xf0\x9f\x8f\xa0"
         "cd",
         3, "ab\xf0\x9f\x8f\xa0"},
        {"nothing", "", 3, ""},
        {"a bound of none", "abc", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstCharacters(c.text, c.bound), c.kept);
    }
}

} // namespace
} // namespace mirovel::engine
