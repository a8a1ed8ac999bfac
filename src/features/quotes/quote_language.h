#pragma once

#include "data/company_info.h"
#include "data/quote_row.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::quotes {

/** The VAT rate of a company that has none above 0, in percent. */
inline constexpr double kHomeVat = 18;

/** One entry of the quote's language menu: a language, and for a foreign country its VAT rate
 *  and its code ("de", "ch", "it"; texts::countryName names it in the screen's language). */
struct LanguageEntry
{
    QString language;
    std::optional<double> vatRate;
    std::optional<QString> country;
};

/** The seven entries of the menu, in their order. */
const QList<LanguageEntry> &languageEntries();

/** The entry as the menu shows it: "Shqip", or "Deutsch · Germany · VAT 19%" (the country in the
 *  screen's language). */
QString entryLabel(const l10n::S &s, const LanguageEntry &entry);

/** The VAT line of the totals: "VAT 8,1%", or "Without VAT" at 0. */
QString vatLineText(const l10n::S &s, double vatRate);

/** A quote text after a change of language (key "intro" or "terms"): the new language's standard
 *  text when the current one is empty or still the old language's standard, nothing (keep it) when
 *  the user wrote their own, when the company data is unknown or when the new language has none. */
std::optional<QString> swappedText(const QString &key, const std::optional<QString> &current,
                                   const QString &oldLanguage, const QString &newLanguage,
                                   const std::optional<data::CompanyInfo> &company);

/** What choosing a menu entry writes, and the success message (empty for none). */
struct LanguageChange
{
    Json values = Json::object();
    QString done;
};

/** The change for `entry` on `quote`; nothing when the entry is the quote's current language with
 *  no rate or with the rate it has. Leaving a foreign-country language for one without a rate
 *  restores `defaultVat`, unless the quote is without VAT. */
std::optional<LanguageChange> languageChange(const l10n::S &s, const data::QuoteRow &quote,
                                             const LanguageEntry &entry,
                                             const std::optional<data::CompanyInfo> &company,
                                             double defaultVat);

/** The standard texts a draft gets when its own are blank: the change, empty when nothing to fill. */
Json standardTextsFill(const data::QuoteRow &quote, const data::CompanyInfo &company);

/** The dialog "Quote VAT": six preset chips (a tap answers at once), a field of 0 to 50 % with one
 *  decimal and "Save", which first commits what is typed. Ends with the rate, or nothing when
 *  dismissed. Object names: vatDialog, vatPreset_<index>, vatField, vatSave. */
QCoro::Task<std::optional<double>> showVatDialog(QWidget *context, double startRate, double defaultVat);

/** What the VAT dialog's answer writes: `vat_rate` when it differs from the stored rate by 0.001
 *  or more, with its message; nothing otherwise. */
std::optional<LanguageChange> vatChange(const l10n::S &s, double storedRate, double chosenRate);

} // namespace mirovel::features::quotes
