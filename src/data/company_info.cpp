/*
 * Turns one JSON row of the company into a CompanyInfo and answers what documents need from it.
 * fromJson() is strict about the outer shape of the nested columns and throws RowError when one
 * has the wrong type, while a missing or null nested column keeps its default. The methods then
 * read the stored fields without changing them. The print switches all pass through option(), so
 * hideName(), bankOnTop() and printAssets() share one idea of what counts as switched on.
 */
#include "data/company_info.h"

#include "data/row_reading.h"

#include <QRegularExpression>

namespace mirovel::data {

namespace {

// Null gives a null QString and a string its plain content; other values give their JSON text, so
// the number 12 becomes "12" and true becomes "true".
QString asText(const Json &value)
{
    if (value.is_null())
        return QString();
    return value.is_string() ? qstr(value.get<std::string>()) : qstr(value.dump());
}

} // namespace

CompanyInfo CompanyInfo::fromJson(const Json &row)
{
    // The result is dropped on purpose: the call is there for its check on "id", which CompanyInfo
    // doesn't store.
    requiredText(row, "id");
    CompanyInfo info;
    info.name = requiredText(row, "name");
    info.legalName = optionalText(row, "legal_name");
    info.businessNo = optionalText(row, "business_no");
    info.vatNo = optionalText(row, "vat_no");
    info.address = optionalText(row, "address");
    info.city = optionalText(row, "city");
    info.phone = optionalText(row, "phone");
    info.email = optionalText(row, "email");
    info.vatRate = realOr(row, "vat_rate");
    info.quoteTerms = optionalText(row, "quote_terms");
    info.hideZeroVat = isTrue(row, "hide_zero_vat");
    if (const auto it = row.find("print_options"); it != row.end() && !it->is_null()) {
        if (!it->is_object())
            throw RowError("\"print_options\" is not an object");
        info.printOptions = *it;
    }
    if (const std::optional<QString> color = optionalText(row, "brand_color");
        color && !color->trimmed().isEmpty())
        info.brandColor = color->trimmed();
    if (const auto it = row.find("bank_accounts"); it != row.end() && !it->is_null()) {
        if (!it->is_array())
            throw RowError("\"bank_accounts\" is not a list");
        // The elements are checked before the list is taken over, so bankLines() can look up keys
        // in each account without testing its type.
        for (const Json &account : *it) {
            if (!account.is_object())
                throw RowError("a bank account is not an object");
        }
        info.bankAccounts = *it;
    }
    if (const auto it = row.find("quote_texts"); it != row.end() && !it->is_null()) {
        if (!it->is_object())
            throw RowError("\"quote_texts\" is not an object");
        for (const auto &[language, texts] : it->items()) {
            // The language gets its entry before the type check, so a value that is not an object
            // leaves an empty map. quoteText() answers none for that just as for an unknown
            // language.
            QMap<QString, QString> &inner = info.quoteTexts[qstr(language)];
            if (!texts.is_object())
                continue;
            for (const auto &[key, text] : texts.items())
                inner.insert(qstr(key), asText(text));
        }
    }
    return info;
}

bool CompanyInfo::option(const char *key) const
{
    const auto it = printOptions.find(key);
    // Only a JSON true switches an option on; a missing key, the number 1 or the text "true"
    // leaves it off.
    return it != printOptions.end() && it->is_boolean() && it->get<bool>();
}

bool CompanyInfo::hideName() const
{
    return option("hide_name");
}

QString CompanyInfo::printName() const
{
    return hideName() ? QString() : name;
}

bool CompanyInfo::bankOnTop() const
{
    return option("bank_top");
}

QStringList CompanyInfo::phones() const
{
    return splitPhones(phone);
}

QStringList CompanyInfo::splitPhones(const std::optional<QString> &phone)
{
    QStringList numbers;
    if (!phone)
        return numbers;
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    // "12, 34;;56" splits into "12", " 34", an empty part and "56", which gives the three numbers
    // 12, 34 and 56.
    for (const QString &part : phone->split(separators)) {
        const QString number = part.trimmed();
        if (!number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

QStringList CompanyInfo::bankLines() const
{
    QStringList lines;
    for (const Json &account : bankAccounts) {
        QStringList kept;
        // The fixed key order puts the bank before the IBAN, whatever the order in the stored
        // object.
        for (const char *key : {"bank", "iban"}) {
            const auto it = account.find(key);
            if (it == account.end() || it->is_null())
                continue;
            const QString value = asText(*it);
            if (!value.trimmed().isEmpty())
                kept.append(value);
        }
        if (!kept.isEmpty())
            lines.append(kept.join(QStringLiteral(" · ")));
    }
    return lines;
}

QMap<QString, QByteArray> CompanyInfo::printAssets(const QMap<QString, QByteArray> &assets) const
{
    const bool hideLogo = option("hide_logo");
    const bool hideSignature = option("hide_signature");
    if (!hideLogo && !hideSignature)
        return assets;
    QMap<QString, QByteArray> kept = assets;
    if (hideLogo)
        kept.remove(QStringLiteral("logo"));
    if (hideSignature) {
        kept.remove(QStringLiteral("signature"));
        // The stamp has no option of its own and goes with the signature.
        kept.remove(QStringLiteral("stamp"));
    }
    return kept;
}

QString CompanyInfo::signedBy(const QString &caption) const
{
    return hideName() ? caption : name + QStringLiteral(" · ") + caption;
}

std::optional<QString> CompanyInfo::quoteText(const QString &language, const QString &key) const
{
    const auto texts = quoteTexts.constFind(language);
    if (texts == quoteTexts.constEnd())
        return std::nullopt;
    const auto text = texts->constFind(key);
    if (text == texts->constEnd() || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace mirovel::data
