// The automatic name of a position: the kind's word in the screen's language, and the number of fields
// once there are two or more.

#include "catalog/configured_item.h"
#include "l10n/strings.h"

#include <gtest/gtest.h>

namespace {

using namespace mirovel;
using engine::Design;
using engine::Opening;

TEST(AutoPositionName, NamesTheKindAndCountsFieldsFromTwo)
{
    const Design one = Design::single(1000, 1200);
    const Design three = Design::columns({Opening::fixed, Opening::fixed, Opening::fixed}, 1500, 1200);
    // design is a reference, so both designs are made before the table and must outlive it; a
    // temporary in a row would dangle.
    struct Case
    {
        l10n::Lang lang;
        const char *kind;
        const Design &design;
        QString expected;
    };
    // Three columns add the count, a single field leaves the word alone. The kind is matched
    // exactly: the empty kind and Door with a capital are both unknown and are named as a window.
    const std::vector<Case> cases = {
        {l10n::Lang::en, "window", one, QStringLiteral("Window")},
        {l10n::Lang::en, "window", three, QStringLiteral("Window · 3 fields")},
        {l10n::Lang::en, "door", three, QStringLiteral("Door · 3 fields")},
        {l10n::Lang::en, "balcony_door", one, QStringLiteral("Balcony door")},
        {l10n::Lang::en, "sliding", one, QStringLiteral("Sliding")},
        {l10n::Lang::en, "fixed", one, QStringLiteral("Fixed")},
        {l10n::Lang::en, "shutter", one, QStringLiteral("Roller shutter")},
        {l10n::Lang::en, "", one, QStringLiteral("Window")},
        {l10n::Lang::en, "Door", one, QStringLiteral("Window")},
        {l10n::Lang::sq, "window", three, QStringLiteral("Dritare · 3 fusha")},
        {l10n::Lang::sq, "shutter", one, QStringLiteral("Roletë")},
        {l10n::Lang::sr, "door", three, QStringLiteral("Vrata · 3 polja")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " in " + l10n::Lang(c.lang).code().toStdString());
        // The kind is a fixed key that does not change with the language; S decides the words, so
        // shutter gives Roller shutter in English and Roletë in Albanian.
        EXPECT_EQ(catalog::autoPositionName(l10n::S(c.lang), QString::fromLatin1(c.kind), c.design),
                  c.expected);
    }
}

} // namespace
