/*
 * Moves a supplier between its stored JSON row, the edit form and the Suppliers table. One list of
 * column names drives both directions: supplierInitial() fills the form from a row and
 * supplierRow() makes a row from the form. The form's field keys have to equal those names. The
 * table only shows rows and reports taps; opening and saving a supplier is left to the caller.
 */
#include "features/stock/suppliers_tab.h"

#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "features/shell/shell_icons.h"
#include "features/stock/stock_queries.h"
#include "features/stock/stock_texts.h"
#include "l10n/strings_scope.h"

namespace mirovel::features::stock {

namespace {

using shared::MCell;
using theme::ColorRole;

// Must match the keys in supplierFields(). A column listed here without a field would be written
// as null on every save, and a field missing here would never be stored.
const char *const kSupplierColumns[] = {"name", "contact_person", "phone", "email", "address", "notes"};

/** A muted cell of an optional text, "–" when there is none. */
MCell optionalCell(const Json &row, const char *key)
{
    const QString text = data::textOrEmpty(row, key);
    return text.isEmpty() ? MCell::plain(QStringLiteral("–"), ColorRole::ink3)
                          : MCell::plain(text, ColorRole::ink2);
}

} // namespace

QList<shared::F> supplierFields(const l10n::S &s)
{
    using shared::F;
    using shared::FKind;
    // The keys are the stored column names, because supplierInitial() and supplierRow() use them
    // unchanged.
    return {
        F{.key = QStringLiteral("name"), .label = s.name(), .required = true},
        F{.key = QStringLiteral("contact_person"), .label = texts::contactPerson(s)},
        F{.key = QStringLiteral("phone"), .label = s.phone(), .half = true},
        F{.key = QStringLiteral("email"), .label = s.email(), .half = true, .check = shared::emailProblem},
        F{.key = QStringLiteral("address"), .label = s.address(), .maxLength = engine::textBounds::freeText},
        F{.key = QStringLiteral("notes"), .label = s.notes(), .kind = FKind::multiline},
    };
}

// Only texts with content go into the map: a row with a name and an empty phone gives one entry,
// "name".
QVariantMap supplierInitial(const Json &supplier)
{
    QVariantMap initial;
    for (const char *key : kSupplierColumns) {
        const QString text = data::textOrEmpty(supplier, key);
        if (!text.isEmpty())
            initial.insert(QLatin1String(key), text);
    }
    return initial;
}

// Writes all six columns, also when the form holds no value for one: a missing value reads as an
// empty text and becomes null. Trimming only decides whether a text counts as empty; the stored
// text is the form's own.
Json supplierRow(const shared::FormValues &values)
{
    Json row = Json::object();
    for (const char *key : kSupplierColumns) {
        const QString text = values.value(QLatin1String(key)).toString();
        row[key] = text.trimmed().isEmpty() ? Json() : Json(text.toStdString());
    }
    return row;
}

shared::TablePage<Json> *makeSupplierList(data::Repo &repo, std::function<void()> onNew, QWidget *parent)
{
    // The loader runs again on later reloads, so the repo has to outlive the list.
    data::Repo *repoPtr = &repo;
    auto *list = new shared::TablePage<Json>(
        QStringLiteral("suppliers"), [repoPtr] { return readSuppliers(*repoPtr); }, parent);
    list->setRowId([](const Json &row) { return data::rowId(row); });
    list->setActivatable(true);
    const l10n::S &s = l10n::currentS();

    auto *empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("people")), texts::noSuppliers(s));
    empty->setBody(texts::noSuppliersBody(s));
    empty->setAddAction(texts::newSupplier(s), QStringLiteral("suppliersEmptyNew"), std::move(onNew));
    list->setEmptyState(empty);

    list->setColumns({
        {.col = {s.name(), 3, std::nullopt, false},
         .cell =
             [](const Json &row) {
                 // The name needs no dash for an empty value, since the form requires it.
                 MCell cell = MCell::plain(data::textOrEmpty(row, "name"));
                 cell.stacked = true;
                 return cell;
             }},
        {.col = {texts::contact(s), 2, std::nullopt, false},
         .cell = [](const Json &row) { return optionalCell(row, "contact_person"); }},
        {.col = {s.phone(), 2, std::nullopt, false},
         .cell = [](const Json &row) { return optionalCell(row, "phone"); }},
        {.col = {s.email(), 3, std::nullopt, false},
         .cell = [](const Json &row) { return optionalCell(row, "email"); }},
    });
    return list;
}

} // namespace mirovel::features::stock
