/*
 * Works out what a change of a quote's language or VAT rate has to write, and shows the dialog
 * that asks for the rate. Nothing is stored here: languageChange, vatChange and standardTextsFill
 * only build JSON values for the caller to save. languageChange takes a menu entry and asks
 * swappedText, once per text, whether a standard text may replace the current one. showVatDialog
 * yields a bare rate, which vatChange then compares with the stored one. Rates are percentages
 * throughout, so 19 means 19%.
 */
#include "features/quotes/quote_language.h"

#include "features/quotes/commit_text.h"
#include "features/quotes/quotes_texts.h"
#include "l10n/lang.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/filter_chip.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/mm_field.h"
#include "theme/text_styles.h"

#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

// Adds the percent sign itself, while the success messages are given the bare shared::pct number.
QString rateText(double rate)
{
    return shared::pct(rate) + QLatin1Char('%');
}

// These are the languages whose menu entries carry a rate. A new rated language in languageEntries
// has to be added here too, or leaving it for an entry without a rate would keep its foreign rate
// on the quote.
bool isForeign(const QString &language)
{
    return language == u"de" || language == u"it" || language == u"fr";
}

/** The body of the VAT dialog; it keeps the field's committed value as its working value. */
class VatDialogBody : public QWidget
{
public:
    VatDialogBody(double startRate, double defaultVat, QWidget *parent = nullptr)
        : QWidget(parent), m_value(startRate)
    {
        const l10n::S &s = l10n::StringsScope::instance().s();
        setObjectName(QStringLiteral("vatDialog"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        auto *chips = new QWidget(this);
        auto *flow = new shared::FlowLayout(8, 8, false, chips);
        // The position in this list becomes the number in the chip's object name, so reordering
        // renames the chips. The rates 19, 8.1 and 22 also stand in languageEntries, and a changed
        // rate has to be edited in both places.
        const QList<std::pair<double, QString>> presets{
            {defaultVat, texts::countryName(s, QStringLiteral("xk"))},
            {19, texts::countryName(s, QStringLiteral("de"))},
            {8.1, texts::countryName(s, QStringLiteral("ch"))},
            {22, texts::countryName(s, QStringLiteral("it"))},
            {20, texts::countryName(s, QStringLiteral("at")) + QStringLiteral(" / ") +
                     texts::countryName(s, QStringLiteral("fr"))},
            {0, texts::noVat(s)},
        };
        for (int i = 0; i < presets.size(); ++i) {
            const auto &[rate, place] = presets[i];
            // A rate of 0 shows its text alone, so the last chip has no "0%" in front of it.
            const QString label = rate > 0 ? rateText(rate) + QStringLiteral(" · ") + place : place;
            auto *chip = new shared::FilterChip(label, false, chips);
            chip->setObjectName(QStringLiteral("vatPreset_%1").arg(i));
            flow->addWidget(chip);
            // The binding refers into the local presets list, which is gone by the time a chip is
            // clicked, so the handler holds its own copy.
            const double chosen = rate;
            connect(chip, &QAbstractButton::clicked, this, [this, chosen] { close(chosen); });
        }
        column->addWidget(chips);

        m_field = new shared::MmField(this);
        m_field->setObjectName(QStringLiteral("vatField"));
        m_field->setDecimals(1);
        m_field->setRange(0, 50);
        m_field->setSuffix(QStringLiteral("%"));
        m_field->setLabel(texts::vatWord(s));
        m_field->setFieldWidth(140);
        m_field->setValue(startRate);
        column->addWidget(m_field, 0, Qt::AlignLeft);
        connect(m_field, &shared::MmField::changed, this, [this](double value) {
            m_value = value;
            m_field->setValue(value);
        });

        m_save = new shared::MButton(s.save(), shared::MButtonKind::accent);
        m_save->setObjectName(QStringLiteral("vatSave"));
        connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    }

    shared::MButton *saveButton() const { return m_save; }

private:
    /** The focus leaves the field first, so that a value still being typed commits; the dialog
     *  closes on the next turn, when the field has reported it. */
    void save()
    {
        // m_value is read when the callback runs, not when the button is clicked; a copy taken at
        // the click would miss the value that the field commits in between.
        commitThenClose(m_field, this, [this] { close(m_value); });
    }

    // Chips and "Save" both end here. The rate goes out as a double, the result type showVatDialog
    // waits for; without a surrounding dialog the call does nothing.
    void close(double rate)
    {
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->closeWith(rate);
    }

    // Starts as the start rate, so "Save" on an untouched field answers with that rate.
    double m_value;
    shared::MmField *m_field;
    shared::MButton *m_save;
};

} // namespace

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. A language alone does not identify an entry: "de" stands here with 19 and with 8.1, which
// is why languageChange compares the rate as well. An entry without a rate also has no country.
const QList<LanguageEntry> &languageEntries()
{
    static const QList<LanguageEntry> entries{
        {QStringLiteral("sq"), std::nullopt, std::nullopt},
        {QStringLiteral("de"), 19.0, QStringLiteral("de")},
        {QStringLiteral("de"), 8.1, QStringLiteral("ch")},
        {QStringLiteral("it"), 22.0, QStringLiteral("it")},
        {QStringLiteral("fr"), 8.1, QStringLiteral("ch")},
        {QStringLiteral("en"), std::nullopt, std::nullopt},
        {QStringLiteral("sr"), std::nullopt, std::nullopt},
    };
    return entries;
}

QString entryLabel(const l10n::S &s, const LanguageEntry &entry)
{
    const QString name = l10n::Lang::fromCode(entry.language).label();
    if (!entry.vatRate)
        return name;
    return QStringList{name, texts::countryName(s, entry.country.value_or(QString())),
                       texts::vatWord(s) + QLatin1Char(' ') + rateText(*entry.vatRate)}
        .join(QStringLiteral(" · "));
}

QString vatLineText(const l10n::S &s, double vatRate)
{
    return vatRate > 0 ? texts::vatWord(s) + QLatin1Char(' ') + rateText(vatRate) : texts::withoutVat(s);
}

std::optional<QString> swappedText(const QString &key, const std::optional<QString> &current,
                                   const QString &oldLanguage, const QString &newLanguage,
                                   const std::optional<data::CompanyInfo> &company)
{
    if (!company)
        return std::nullopt;
    const std::optional<QString> standard = company->quoteText(newLanguage, key);
    // Without a standard text in the new language the old text stays, rather than being blanked.
    if (!standard)
        return std::nullopt;
    const QString trimmed = current.value_or(QString()).trimmed();
    // Only an empty text or the untouched old standard may be replaced. If the old language has no
    // standard, the comparison is with an empty string, so whatever text is there counts as the
    // user's own and is kept.
    if (!trimmed.isEmpty() && trimmed != company->quoteText(oldLanguage, key).value_or(QString()))
        return std::nullopt;
    return standard;
}

std::optional<LanguageChange> languageChange(const l10n::S &s, const data::QuoteRow &quote,
                                             const LanguageEntry &entry,
                                             const std::optional<data::CompanyInfo> &company,
                                             double defaultVat)
{
    // Rates are doubles, so they are compared with a tolerance instead of for equality. On a "de"
    // quote at 19, the entry "de" with 19 changes nothing, while "de" with 8.1 differs by 10.9 and
    // goes on.
    if (entry.language == quote.language &&
        (!entry.vatRate || std::abs(*entry.vatRate - quote.vatRate) < 0.001))
        return std::nullopt;
    LanguageChange change;
    change.values["language"] = entry.language.toStdString();
    // If only the rate changes, the old and new language are the same: an untouched standard text
    // is then written again as it was, and a blank one is filled.
    if (const auto intro =
            swappedText(QStringLiteral("intro"), quote.introText, quote.language, entry.language, company))
        change.values["intro_text"] = intro->toStdString();
    // The company's "terms" text is stored in the quote's "notes" value; the two names belong
    // together here and in standardTextsFill.
    if (const auto terms =
            swappedText(QStringLiteral("terms"), quote.notes, quote.language, entry.language, company))
        change.values["notes"] = terms->toStdString();
    const QString language = l10n::Lang::fromCode(entry.language).label();
    if (entry.vatRate) {
        change.values["vat_rate"] = *entry.vatRate;
        change.done = texts::quoteInLanguage(s, language, shared::pct(*entry.vatRate),
                                             texts::countryName(s, entry.country.value_or(QString())));
    } else if (isForeign(quote.language)) {
        // With a default of 18, going from "de" at 19 to "sq" writes 18, but from "de" at 0 it
        // writes 0. Between two languages without a rate, such as "sq" and "en", neither branch
        // runs: vat_rate is left out, so the quote keeps its own, and the message stays empty.
        change.values["vat_rate"] = quote.vatRate > 0 ? defaultVat : 0.0;
    }
    return change;
}

Json standardTextsFill(const data::QuoteRow &quote, const data::CompanyInfo &company)
{
    Json change = Json::object();
    // A quote that is no longer a draft keeps its texts as they are, even blank ones.
    if (quote.status != u"draft")
        return change;
    // A missing text and one of spaces only both count as blank. Unlike swappedText, this fill
    // never replaces a text that has content.
    const auto blank = [](const std::optional<QString> &text) {
        return text.value_or(QString()).trimmed().isEmpty();
    };
    if (blank(quote.introText))
        if (const auto intro = company.quoteText(quote.language, QStringLiteral("intro")))
            change["intro_text"] = intro->toStdString();
    if (blank(quote.notes))
        if (const auto terms = company.quoteText(quote.language, QStringLiteral("terms")))
            change["notes"] = terms->toStdString();
    return change;
}

QCoro::Task<std::optional<double>> showVatDialog(QWidget *context, double startRate, double defaultVat)
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    // The body is made without a parent and handed to showMDialog; its close() later looks up the
    // surrounding dialog to answer through it.
    auto *body = new VatDialogBody(startRate, defaultVat);
    QList<QWidget *> actions{body->saveButton()};
    co_return co_await shared::showMDialog<double>(context, body, texts::quoteVat(s), std::move(actions));
}

std::optional<LanguageChange> vatChange(const l10n::S &s, double storedRate, double chosenRate)
{
    // The same tolerance as in languageChange: 19 against 19.0004 writes nothing, 8.1 against 8.2
    // writes 8.2.
    if (std::abs(chosenRate - storedRate) < 0.001)
        return std::nullopt;
    LanguageChange change;
    change.values["vat_rate"] = chosenRate;
    change.done = chosenRate > 0 ? texts::vatSet(s, shared::pct(chosenRate)) : texts::quoteWithoutVat(s);
    return change;
}

} // namespace mirovel::features::quotes
