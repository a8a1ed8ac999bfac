/*
 * Shows the company's details on a tab of CatalogPage and carries an edit from the form back to
 * the repo. companyTab makes a loader that fetches the row as JSON, and companyContent lays it out
 * as read-only lines. The edit button hands a copy of the row to editCompany, where companyInitial
 * fills the form, companyFields describes it and companyUpdate merges the answers with that same
 * row for saving. These three helpers are tied together by string keys, so a key has to change in
 * all of them at once.
 */
#include "data/company_info.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "features/catalog/brand_assets.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "theme/text_styles.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

/** The print options a company row holds: an object, whatever else the column held. */
Json printOptions(const Json &row)
{
    // The default covers only a missing key. A stored null or string is returned as it is, which
    // is why the type is tested afterwards; value() on something that is not an object would throw
    // in the callers.
    const Json options = row.value("print_options", Json::object());
    return options.is_object() ? options : Json::object();
}

// Only a JSON true counts as set. A missing key, null, the number 1 and the string "true" all read
// as off.
bool option(const Json &options, const char *key)
{
    return options.value(key, Json()) == true;
}

// Gives an array in every case, so callers may ask for empty(), front() and size() without testing
// the type again.
Json bankAccounts(const Json &row)
{
    const Json accounts = row.value("bank_accounts", Json::array());
    return accounts.is_array() ? accounts : Json::array();
}

// A single entry of the array may still be something other than an object; it then reads as empty
// text.
QString accountPart(const Json &account, const char *key)
{
    return account.is_object() ? data::textOrEmpty(account, key).trimmed() : QString();
}

// An empty or missing answer becomes null, so a cleared field is stored as having no value and not
// as an empty string.
Json textOrNull(const QVariant &value)
{
    const QString typed = value.toString();
    return typed.isEmpty() ? Json(nullptr) : Json(typed.toStdString());
}

/** The company's details as the card lists them, label and value. */
QList<std::pair<QString, QString>> shownLines(const data::CompanyInfo &info, const Json &row)
{
    // Empty parts are left out before joining, so a company with only a city shows the city
    // without a leading comma.
    QStringList address;
    for (const std::optional<QString> &part : {info.address, info.city})
        if (part && !part->isEmpty())
            address << *part;
    QString bankLine;
    const Json accounts = bankAccounts(row);
    // Only the first account is shown, the same one the form edits. front() on an empty array is
    // undefined, hence the test.
    if (!accounts.empty()) {
        QStringList parts;
        for (const char *key : {"bank", "iban"})
            if (const QString part = accountPart(accounts.front(), key); !part.isEmpty())
                parts << part;
        bankLine = parts.join(QStringLiteral(" · "));
    }
    const auto value = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    // The order here is the order on the card, and the position becomes the number in the labels'
    // object names. Missing values stay in the list as empty strings, so the numbering does not
    // depend on the data. The VAT rate is rounded for display only: 17.6 shows as 18%, while the
    // form receives the exact rate.
    return {
        {currentS().companyName(), info.name},
        {currentS().legalName(), value(info.legalName)},
        {currentS().businessNo(), value(info.businessNo)},
        {currentS().vatNo(), value(info.vatNo)},
        {currentS().address(), address.join(QStringLiteral(", "))},
        {currentS().phone(), data::CompanyInfo::splitPhones(info.phone).join(QStringLiteral(", "))},
        {currentS().email(), value(info.email)},
        {currentS().bankAccount(), bankLine},
        {currentS().vat(), QString::number(std::llround(info.vatRate)) + QLatin1Char('%')},
        {currentS().quoteTerms(), value(info.quoteTerms)},
    };
}

/** The company form's values of the stored row. */
QVariantMap companyInitial(const Json &row)
{
    // Both views of the row are used: the parsed one for name, phones and VAT, the raw JSON for
    // fields copied as text and for the nested options and accounts.
    const data::CompanyInfo info = data::CompanyInfo::fromJson(row);
    const Json options = printOptions(row);
    const Json accounts = bankAccounts(row);
    const QStringList phones = data::CompanyInfo::splitPhones(info.phone);

    QVariantMap initial;
    initial[QStringLiteral("name")] = info.name;
    for (const char *key : {"legal_name", "business_no", "vat_no", "address", "city", "email", "quote_terms"})
        initial[QLatin1String(key)] = data::textOrEmpty(row, key);
    if (!phones.isEmpty())
        initial[QStringLiteral("phone")] = phones.at(0);
    if (phones.size() >= 2)
        initial[QStringLiteral("phone2")] = phones.at(1);
    // The last phone field takes everything from the third number on, so with four stored numbers
    // it holds "third, fourth". companyUpdate splits each field again, which keeps the extra
    // numbers through an edit.
    if (phones.size() >= 3)
        initial[QStringLiteral("phone3")] = phones.mid(2).join(QStringLiteral(", "));
    if (!accounts.empty()) {
        initial[QStringLiteral("bank")] = accountPart(accounts.front(), "bank");
        initial[QStringLiteral("iban")] = accountPart(accounts.front(), "iban");
    }
    // These four switches live inside print_options, unlike hide_zero_vat, which is a value of the
    // row itself.
    for (const char *key : {"hide_name", "bank_top", "hide_logo", "hide_signature"})
        initial[QLatin1String(key)] = option(options, key);
    initial[QStringLiteral("vat_rate")] = info.vatRate;
    const QString storedColor = data::textOrEmpty(row, "brand_color");
    // Without a stored colour the form opens on the first of the brand colours, so the selection
    // is not blank.
    initial[QStringLiteral("brand_color")] = storedColor.isEmpty() ? QStringLiteral("#E4521B") : storedColor;
    initial[QStringLiteral("hide_zero_vat")] = info.hideZeroVat;
    return initial;
}

/** The company form: names and numbers, contacts, bank, what the printed quote hides, VAT, colour and terms.
 */
QList<shared::F> companyFields()
{
    using shared::F;
    using shared::FKind;
    // Members that are not named keep the defaults of F; half is passed because these plain text
    // fields differ only in that.
    const auto field = [](const char *key, const QString &label, bool half) {
        return F{.key = QLatin1String(key), .label = label, .half = half};
    };
    const auto toggle = [](const char *key, const QString &label) {
        return F{.key = QLatin1String(key), .label = label, .kind = FKind::toggle};
    };
    // The list sets the order on the form. The keys phone2, phone3, bank and iban exist only here
    // and in the two conversions: companyUpdate folds them into phone and bank_accounts. Only the
    // name is marked as required.
    const QList<F> fields{
        F{.key = QStringLiteral("name"), .label = currentS().companyName(), .required = true},
        toggle("hide_name", texts::hideName(currentS())),
        field("legal_name", currentS().legalName(), false),
        field("business_no", currentS().businessNo(), true),
        field("vat_no", currentS().vatNo(), true),
        F{.key = QStringLiteral("address"),
          .label = currentS().address(),
          .half = true,
          .maxLength = engine::textBounds::freeText},
        field("city", currentS().city(), true),
        field("phone", currentS().phone(), true),
        field("email", currentS().email(), true),
        field("phone2", texts::phone2(currentS()), true),
        field("phone3", texts::phone3(currentS()), true),
        field("bank", texts::bank(currentS()), true),
        field("iban", QStringLiteral("IBAN"), true),
        toggle("bank_top", texts::bankTop(currentS())),
        toggle("hide_logo", texts::hideLogo(currentS())),
        toggle("hide_signature", texts::hideSignature(currentS())),
        F{.key = QStringLiteral("vat_rate"),
          .label = currentS().vat(),
          .kind = FKind::number,
          .suffix = QStringLiteral("%"),
          .half = true},
        F{.key = QStringLiteral("brand_color"),
          .label = texts::brandColor(currentS()),
          .kind = FKind::select,
          .options = texts::brandColors(currentS()),
          .half = true},
        toggle("hide_zero_vat", texts::hideZeroVat(currentS())),
        F{.key = QStringLiteral("quote_terms"),
          .label = currentS().quoteTerms(),
          .kind = FKind::multiline,
          .hint = texts::termsHint(currentS())},
    };
    return fields;
}

/** The company row's new values from the form; what the form does not show stays as stored. */
Json companyUpdate(const Json &row, const shared::FormValues &values)
{
    const Json options = printOptions(row);
    const Json accounts = bankAccounts(row);
    // The name is written as text even when empty, without textOrNull, and relies on the form's
    // required rule to be filled.
    Json update{{"name", values.value(QStringLiteral("name")).toString().toStdString()}};
    for (const char *key : {"legal_name", "business_no", "vat_no", "address", "city", "email", "quote_terms"})
        update[key] = textOrNull(values.value(QLatin1String(key)));
    // Collects the numbers of all three fields into one list, so a gap closes by itself: with
    // phone empty and phone2 filled, the second number becomes the first on the next opening.
    QStringList allPhones;
    for (const char *key : {"phone", "phone2", "phone3"})
        allPhones << data::CompanyInfo::splitPhones(values.value(QLatin1String(key)).toString());
    update["phone"] =
        allPhones.isEmpty() ? Json(nullptr) : Json(allPhones.join(QStringLiteral(", ")).toStdString());
    // The stored options are kept whole: documents may read keys this form does not show.
    Json newOptions = options;
    // Overwrites just the four keys the form knows, with real booleans as option expects them.
    for (const char *key : {"hide_name", "hide_logo", "hide_signature", "bank_top"})
        newOptions[key] = values.value(QLatin1String(key)).toBool();
    update["print_options"] = newOptions;
    const QVariant vat = values.value(QStringLiteral("vat_rate"));
    // A rate left blank falls back to 18, while a typed 0 is a valid value and stays 0.
    update["vat_rate"] = vat.isValid() ? vat.toDouble() : 18.0;
    update["hide_zero_vat"] = values.value(QStringLiteral("hide_zero_vat")).toBool();
    const QVariant color = values.value(QStringLiteral("brand_color"));
    // Without an answer for the colour the stored one is written back, or null if there was none.
    update["brand_color"] =
        color.isValid() ? Json(color.toString().toStdString()) : row.value("brand_color", Json());
    // The form edits the first account; the company's further accounts stay after it.
    Json newAccounts = Json::array();
    const QString iban = values.value(QStringLiteral("iban")).toString();
    // The IBAN decides whether there is a first account. If it is empty, nothing is added and the
    // loop below moves the others up: stored accounts A, B, C become B, C. With an IBAN the result
    // is the edited account, B, C.
    if (!iban.isEmpty())
        newAccounts.push_back(
            Json{{"bank", textOrNull(values.value(QStringLiteral("bank")))}, {"iban", iban.toStdString()}});
    // Starts at 1 because account 0 has just been replaced by the form's values. With no stored
    // accounts the loop does not run.
    for (std::size_t i = 1; i < accounts.size(); ++i)
        newAccounts.push_back(accounts[i]);
    update["bank_accounts"] = newAccounts;
    return update;
}

} // namespace

// Gives the loader two functions, one that fetches the row and one that turns it into widgets. The
// loader is also kept in m_loader for the rest of the page, and has no parent yet when it is
// returned.
QWidget *CatalogPage::companyTab()
{
    data::Repo *repo = &m_repo;
    auto *loader =
        new shared::Loader<Json>([repo]() -> QCoro::Task<Json> { co_return co_await repo->companyRow(); },
                                 [this](const Json &row, auto) { return companyContent(row); });
    loader->setObjectName(QStringLiteral("companyLoader"));
    m_loader = loader;
    return loader;
}

// Builds the whole tab from one row and returns it without a parent, so the caller has to take
// ownership. The widgets inside are children of the tab or the card and go with it.
QWidget *CatalogPage::companyContent(const Json &row)
{
    const data::CompanyInfo info = data::CompanyInfo::fromJson(row);
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *hint = new HintBox(texts::companyHint(currentS()), tab);
    hint->setObjectName(QStringLiteral("companyHint"));
    column->addWidget(hint);

    auto *card = new shared::MCard(tab);
    card->setObjectName(QStringLiteral("companyCard"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 16, 20, 18);
    cardColumn->setSpacing(10);
    auto *lines = new QGridLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setHorizontalSpacing(12);
    lines->setVerticalSpacing(10);
    // Matches the fixed width of the labels below, so the values start at the same place in each
    // line.
    lines->setColumnMinimumWidth(0, 190);
    lines->setColumnStretch(1, 1);

    const QList<std::pair<QString, QString>> shown = shownLines(info, row);
    for (int i = 0; i < shown.size(); ++i) {
        const auto &[label, shownValue] = shown.at(i);
        auto *name = new shared::MLabel(label, theme::MText::bodyS(), theme::ColorRole::ink2, card);
        name->setObjectName(QStringLiteral("companyRow_%1").arg(i));
        name->setFixedWidth(190);
        name->setWordWrap(true);
        // Text of spaces alone counts as empty too and gets the dash in the weaker colour.
        const bool empty = shownValue.trimmed().isEmpty();
        auto *valueLabel = new shared::MLabel(empty ? QStringLiteral("–") : shownValue, theme::MText::body(),
                                              empty ? theme::ColorRole::ink3 : theme::ColorRole::ink, card);
        valueLabel->setObjectName(QStringLiteral("companyValue_%1").arg(i));
        valueLabel->setWordWrap(true);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(name, i, 0, Qt::AlignTop);
        lines->addWidget(valueLabel, i, 1, Qt::AlignTop);
    }
    cardColumn->addLayout(lines);
    if (manages()) {
        cardColumn->addSpacing(6);
        auto *edit = new shared::MButton(currentS().edit(), shared::MButtonKind::primary, card);
        edit->setObjectName(QStringLiteral("companyEdit"));
        edit->setIcon(shared::kitIcon(shared::KitIcon::pencil));
        edit->setButtonHeight(36);
        // The click comes long after this call, when the reference may no longer be valid, so the
        // handler keeps its own copy.
        const Json stored = row;
        connect(edit, &QAbstractButton::clicked, this, [this, stored] { editCompany(stored); });
        cardColumn->addWidget(edit, 0, Qt::AlignLeft);
    }
    column->addWidget(card);

    column->addSpacing(8);
    column->addWidget(new shared::Overline(texts::brandImagesCaption(currentS()), tab));
    column->addWidget(new BrandAssets(m_repo, manages(), tab));
    return tab;
}

// Takes the row by value, because the coroutine is suspended while the form is open and a
// reference might not last that long. The copy serves both as the starting values and as the base
// of the update.
QCoro::Task<> CatalogPage::editCompany(Json row)
{
    // The button is already hidden from those who may not manage; this repeats the test for other
    // ways in and for rights that changed since the tab was built.
    if (!manages())
        co_return;
    const QVariantMap initial = companyInitial(row);

    const QList<shared::F> fields = companyFields();
    shared::FormOptions formOptions;
    formOptions.initial = initial;
    // The page can be destroyed while the form is open. The guarded pointer then becomes null,
    // which is the only way to tell before touching a member.
    const QPointer<CatalogPage> self(this);
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, fields, currentS().companySettings(), formOptions);
    // The page is tested first; a cancelled form gives no values, and a delete answer has no
    // meaning for the company row, so both end without saving.
    if (!self || !values || values->isDelete())
        co_return;

    const Json update = companyUpdate(row, *values);

    data::Repo *repo = &m_repo;
    // The work captures the repo pointer and a copy of the update, not the page, and stays alive
    // as a local until runAction has finished.
    const shared::ActionWork write = [repo, update](shared::ActionScope &) -> QCoro::Task<> {
        co_await repo->saveCompany(update);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

} // namespace mirovel::features::catalog
