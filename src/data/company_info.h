#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace mirovel::data {

/** The company's own description as documents and quotes need it, read from its
 *  `companies` row. */
struct CompanyInfo
{
    QString name;
    std::optional<QString> legalName;
    std::optional<QString> businessNo;
    std::optional<QString> vatNo;
    std::optional<QString> address;
    std::optional<QString> city;
    /** One or more numbers in one text, separated by commas, semicolons or line breaks. */
    std::optional<QString> phone;
    std::optional<QString> email;
    /** Default VAT rate in percent. */
    double vatRate = 0;
    std::optional<QString> quoteTerms;
    bool hideZeroVat = false;
    /** Every print option as stored; "hide_name", "hide_logo", "hide_signature" and
     *  "bank_top" have a meaning here when true. */
    Json printOptions = Json::object();
    /** Trimmed; none when blank. */
    std::optional<QString> brandColor;
    /** Objects with "bank" and "iban". */
    Json bankAccounts = Json::array();
    /** Language code → text key ("intro", "terms") → text. */
    QMap<QString, QMap<QString, QString>> quoteTexts;

    /** Needs "id" and "name" as texts; other columns are ignored. */
    static CompanyInfo fromJson(const Json &row);

    bool hideName() const;
    /** Empty when the name is hidden on documents. */
    QString printName() const;
    bool bankOnTop() const;
    QStringList phones() const;
    /** Split at every ",", ";" and line break, trimmed, empty parts dropped. */
    static QStringList splitPhones(const std::optional<QString> &phone);
    /** One line per account: its non-blank bank and IBAN joined by " · ". */
    QStringList bankLines() const;
    /** The brand images to print: the logo, signature and stamp the print options hide
     *  are left out. */
    QMap<QString, QByteArray> printAssets(const QMap<QString, QByteArray> &assets) const;
    /** The caption alone when the name is hidden, else the name, " · " and the caption. */
    QString signedBy(const QString &caption) const;
    /** The stored text trimmed, or none when missing or blank. */
    std::optional<QString> quoteText(const QString &language, const QString &key) const;

private:
    bool option(const char *key) const;
};

} // namespace mirovel::data
