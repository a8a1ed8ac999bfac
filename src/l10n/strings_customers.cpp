/*
 * Labels the customer list and the customer form, including what stands there when no customer
 * exists or none is chosen. The texts are fixed and depend on nothing but the table's language.
 * Except for newCustomer(), they come in Albanian, English and Serbian, and the other three
 * languages show the English.
 */
#include "l10n/strings.h"

namespace mirovel::l10n {

QString S::customer() const
{
    return t("Klienti", "Customer", "Kupac");
}

QString S::newCustomer() const
{
    // The one label here given in all six languages. Its Italian and French texts are returned
    // directly, so the lookup by German wording is not used and "Neuer Kunde" can be reworded
    // without affecting them.
    return t(QStringLiteral("Klient i ri"), QStringLiteral("New customer"), QStringLiteral("Novi kupac"),
             QStringLiteral("Neuer Kunde"), QStringLiteral("Nuovo cliente"),
             QStringLiteral("Nouveau client"));
}

QString S::editCustomer() const
{
    return t("Ndrysho klientin", "Edit customer", "Izmeni kupca");
}

QString S::chooseCustomer() const
{
    return t("Zgjidh klientin", "Choose customer", "Izaberi kupca");
}

QString S::searchCustomers() const
{
    return t("Kërko emër, telefon, qytet", "Search name, phone, city", "Pretraži ime, telefon, grad");
}

QString S::noCustomer() const
{
    return t("Pa klient", "No customer", "Bez kupca");
}

QString S::noCustomers() const
{
    return t("Ende pa klientë", "No customers yet", "Još nema kupaca");
}

QString S::noCustomersBody() const
{
    return t("Shtoni klientin e parë, pastaj bëni ofertë për të.",
             "Add your first customer, then make them a quote.",
             "Dodajte prvog kupca, zatim mu napravite ponudu.");
}

QString S::business() const
{
    return t("Biznes", "Business", "Firma");
}

QString S::person() const
{
    return t("Person", "Person", "Lice");
}

QString S::businessNo() const
{
    return t("NUI / NRB", "Business no.", "PIB / MB");
}

QString S::city() const
{
    return t("Qyteti", "City", "Grad");
}

QString S::address() const
{
    return t("Adresa", "Address", "Adresa");
}

QString S::email() const
{
    return t("Email", "Email", "Email");
}

QString S::phone() const
{
    return t("Telefoni", "Phone", "Telefon");
}

} // namespace mirovel::l10n
