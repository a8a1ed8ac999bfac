/*
 * Finds a role's label in one table: the key selects the row and the language's index the column.
 * The overload for S passes on its language. roleKeys holds its own list beside the table, so a
 * new role needs an entry in both.
 */
#include "l10n/role_names.h"

#include "l10n/strings.h"

namespace mirovel::l10n {

namespace {

/** A role's key and its label in the fixed order of Lang: sq, en, sr, de, it, fr. UTF-8. */
struct RoleWords
{
    const char *role;
    // Read by Lang's index, so the order of the words must follow it: "Inhaber", at index 3, is
    // the German label.
    const char *in[6];
};

constexpr RoleWords kRoles[] = {
    {"owner", {"Pronar", "Owner", "Vlasnik", "Inhaber", "Titolare", "Propriétaire"}},
    {"admin",
     {"Administrator", "Admin", "Administrator", "Administrator", "Amministratore", "Administrateur"}},
    {"sales", {"Shitje", "Sales", "Prodaja", "Vertrieb", "Vendite", "Ventes"}},
    {"production", {"Prodhim", "Production", "Proizvodnja", "Produktion", "Produzione", "Production"}},
    {"field", {"Terren", "Field", "Teren", "Außendienst", "Cantiere", "Terrain"}},
    {"accountant", {"Financa", "Accountant", "Finansije", "Buchhaltung", "Contabilità", "Comptabilité"}},
    {"partner",
     {"Partner (rishitës)", "Partner (reseller)", "Partner", "Partner (Wiederverkäufer)",
      "Partner (rivenditore)", "Partenaire (revendeur)"}},
};

} // namespace

const QStringList &roleKeys()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QStringList list{QStringLiteral("owner"),  QStringLiteral("admin"),
                                  QStringLiteral("sales"),  QStringLiteral("production"),
                                  QStringLiteral("field"),  QStringLiteral("accountant"),
                                  QStringLiteral("partner")};
    return list;
}

QString roleLabel(Lang lang, const QString &role)
{
    for (const RoleWords &words : kRoles) {
        // The match is exact, upper and lower case included: "owner" finds its row, "Owner" does
        // not.
        if (role == QLatin1String(words.role))
            return QString::fromUtf8(words.in[lang.index()]);
    }
    return QString();
}

QString roleLabel(const S &s, const QString &role)
{
    return roleLabel(s.lang(), role);
}

} // namespace mirovel::l10n
