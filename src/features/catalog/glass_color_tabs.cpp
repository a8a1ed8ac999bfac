/*
 * Builds the glass and colour tabs of the catalogue page and the forms that add or change their
 * rows. Each tab is a table whose loader reads active rows as JSON and whose columns turn them
 * into cells; a row goes on to the edit coroutine, which fills a form from it, waits for
 * valuesToWrite and hands the write to runAction. The row's id carries through that path, and an
 * empty one means a new row. Glass costs are read from the loaded catalogue, not from the glass
 * row, and written to a table of their own.
 */
#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "features/catalog/catalog_lists.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/table_page.h"
#include "theme/text_styles.h"

#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

// A missing key, a null or a text all give no value, so the caller chooses between a default and
// an empty field.
std::optional<double> real(const Json &row, const char *key)
{
    const Json value = row.value(key, Json());
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}

std::optional<double> number(const shared::FormValues &values, const char *key)
{
    const QVariant value = values.value(QLatin1String(key));
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

/** The cost per m² of the catalogue's glass of that id; none when the catalogue has no such glass or
 *  no cost for it (the demonstration catalogue, a user without costs). */
std::optional<double> catalogCost(const mirovel::catalog::Catalog &catalog, const QString &id)
{
    for (const engine::GlassRef &glass : catalog.glass())
        if (QString::fromStdString(glass.id) == id)
            return glass.costM2;
    return std::nullopt;
}

/** The rows a tab lists: the company's active rows, favourites first for glass, then by sort. */
QCoro::Task<Json> activeRows(data::Repo *repo, QString table, bool favouritesFirst)
{
    // The query and the table name live in this coroutine's frame, so they outlast the wait for
    // the read.
    data::Repo::RowsQuery query;
    query.eq["is_active"] = true;
    if (favouritesFirst)
        query.orderFirst = QStringLiteral("is_favorite");
    query.order = QStringLiteral("sort");
    query.ascending = true;
    // One read asks for at most 1000 rows, and no further page is asked for here.
    query.limit = 1000;
    co_return co_await repo->rows(table, query);
}

/** The rows of a tab's read, one Json object each. */
std::vector<Json> rowList(const Json &rows)
{
    // The check keeps an answer that is an object from having its member values taken for rows.
    return rows.is_array() ? std::vector<Json>(rows.begin(), rows.end()) : std::vector<Json>();
}

/** A code in the muted mono figures of a table. */
shared::MCell codeCell(const Json &row)
{
    shared::MCell code = shared::MCell::plain(data::textOrEmpty(row, "code"), theme::ColorRole::ink2);
    // The code stays text, as MCell::number wants a double and 4-16-4 is not one; only the kind is
    // switched to that of figures.
    code.kind = shared::MCellKind::number;
    return code;
}

QString rowId(const Json &row)
{
    return data::textOrEmpty(row, "id");
}

/** The glass form: composition, name, price and cost per m², minimum area and Ug. */
QList<shared::F> glassFields()
{
    using shared::F;
    using shared::FKind;
    // The keys tie the form to editGlass, which fills the initial values and reads the answers by
    // the same names, so a key must change in both places. Fields that are not required may come
    // back without a value.
    const QList<F> fields{
        F{.key = QStringLiteral("code"),
          .label = texts::compositionField(currentS()),
          .required = true,
          .hint = QStringLiteral("4-16-4")},
        F{.key = QStringLiteral("name"), .label = currentS().name(), .required = true},
        F{.key = QStringLiteral("price_m2"),
          .label = texts::pricePerM2(currentS()),
          .kind = FKind::number,
          .required = true,
          .suffix = QStringLiteral("€"),
          .half = true},
        F{.key = QStringLiteral("cost_m2"),
          .label = texts::costPerM2(currentS()),
          .kind = FKind::number,
          .suffix = QStringLiteral("€"),
          .half = true},
        F{.key = QStringLiteral("min_area_m2"),
          .label = texts::minimumArea(currentS()),
          .kind = FKind::number,
          .suffix = QStringLiteral("m²"),
          .half = true},
        F{.key = QStringLiteral("ug"),
          .label = texts::ugField(currentS()),
          .kind = FKind::number,
          .suffix = QStringLiteral("W/m²K"),
          .hint = shared::formNumberText(0.5),
          .half = true},
    };
    return fields;
}

} // namespace

// The table is put together from a loader, the columns and the row action, in that order. The cost
// column joins only when showsCosts allows it, which is why the column list is not const here.
QWidget *CatalogPage::glassTab()
{
    data::Repo *repo = &m_repo;
    auto *list =
        new shared::TablePage<Json>(QStringLiteral("glass"), [repo]() -> QCoro::Task<std::vector<Json>> {
            // The capture is read before the first wait and only the local rows after it, so the
            // waiting loader no longer needs the lambda object.
            const Json rows = co_await activeRows(repo, QStringLiteral("glass_types"), true);
            co_return rowList(rows);
        });
    QList<shared::TableColumn<Json>> columns{
        {.col = {QStringLiteral("★"), 1, 48, false},
         .widget =
             [this](const Json &row) {
                 // Comparing with true makes a missing, null or non-boolean flag count as not a
                 // favourite.
                 auto *star = new StarButton(row.value("is_favorite", Json()) == true);
                 star->setObjectName(QStringLiteral("glassStar_") + data::textOrEmpty(row, "id"));
                 star->setToolTip(texts::favouriteTip(currentS()));
                 star->setEnabled(manages());
                 // The click works on a copy of the row as it was when the star was built.
                 connect(star, &QAbstractButton::clicked, this, [this, row] { toggleFavourite(row); });
                 return star;
             }},
        {.col = {texts::composition(currentS()), 1, 150, false}, .cell = codeCell},
        {.col = {currentS().name(), 3, std::nullopt, false},
         .cell = [](const Json &row) { return shared::MCell::plain(data::textOrEmpty(row, "name")); }},
        {.col = {texts::pricePerM2Column(currentS()), 1, 120, true},
         .cell =
             [](const Json &row) {
                 // A row without a numeric price is shown as zero euros.
                 const double price = real(row, "price_m2").value_or(0);
                 return shared::MCell::number(price, shared::euro(price));
             }},
    };
    if (showsCosts()) {
        // The column shares ownership of the catalogue it was built with, so its lookups stay
        // valid if m_catalog is replaced later.
        const std::shared_ptr<const mirovel::catalog::Catalog> catalog = m_catalog;
        columns.append(shared::TableColumn<Json>{
            .col = {texts::costPerM2Column(currentS()), 1, 120, true}, .cell = [catalog](const Json &row) {
                const double cost = catalogCost(*catalog, data::textOrEmpty(row, "id")).value_or(0);
                shared::MCell cell = shared::MCell::number(cost, shared::euro(cost));
                cell.color = theme::ColorRole::ink2;
                return cell;
            }});
    }
    showCatalogRows<Json>(this, list, columns, rowId, [this](const Json &row) { editGlass(row); });
    // Both tabs set this member, so it points to the table built last.
    m_list = list;
    return list;
}

// Writes the opposite of the flag in the given row, not of what is stored by then: a row read as a
// favourite writes false, and a second call with the same row writes false again.
QCoro::Task<> CatalogPage::toggleFavourite(Json row)
{
    if (!manages())
        co_return;
    data::Repo *repo = &m_repo;
    const QString id = data::textOrEmpty(row, "id");
    const bool favourite = row.value("is_favorite", Json()) == true;
    const shared::ActionWork write = [repo, id, favourite](shared::ActionScope &) -> QCoro::Task<> {
        const Json flag{{"is_favorite", !favourite}};
        co_await repo->update(QStringLiteral("glass_types"), id, flag);
    };
    // The three writes of these tabs all take their options from writeOptions, so a change there
    // reaches each of them.
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

// Adds a glass when there is no row, else changes the given one. Everything taken from the row is
// copied into the id, the initial values and the title before the form opens.
QCoro::Task<> CatalogPage::editGlass(std::optional<Json> row)
{
    if (!manages())
        co_return;
    // The empty id of a new glass goes to valuesToWrite and later makes the write insert instead
    // of update.
    const QString id = row ? data::textOrEmpty(*row, "id") : QString();
    QVariantMap initial;
    if (row) {
        initial[QStringLiteral("code")] = data::textOrEmpty(*row, "code");
        initial[QStringLiteral("name")] = data::textOrEmpty(*row, "name");
        // Price, Ug and cost are set only when known, so an unknown one opens as an empty field
        // and not as a 0 that looks entered.
        if (const auto price = real(*row, "price_m2"))
            initial[QStringLiteral("price_m2")] = *price;
        if (const auto ug = real(*row, "ug"))
            initial[QStringLiteral("ug")] = *ug;
        if (const auto cost = catalogCost(*m_catalog, id))
            initial[QStringLiteral("cost_m2")] = *cost;
    }
    // The minimum area does get a default: a new glass or a row with null starts at 0.3, while a
    // stored 0.5 stays 0.5.
    initial[QStringLiteral("min_area_m2")] = (row ? real(*row, "min_area_m2") : std::nullopt).value_or(0.3);

    const QList<shared::F> fields = glassFields();
    shared::FormOptions options;
    // Only a row that already exists can be deleted from the form.
    options.canDelete = row.has_value();
    options.initial = initial;
    const QString title = row ? data::textOrEmpty(*row, "name") : texts::newGlass(currentS());
    data::Repo *repo = &m_repo;
    const std::optional<shared::FormValues> values =
        co_await valuesToWrite(fields, title, options, QStringLiteral("glass_types"), id);
    if (!values)
        co_return;
    // A Ug that is absent, zero or negative is stored as null: 1.1 stays 1.1, but 0 becomes null
    // and the field is empty at the next edit.
    const std::optional<double> ug = number(*values, "ug");
    // The defaults apply only to absent values: a minimum area without a value becomes 0.3, but an
    // entered 0 is kept.
    const Json glass{{"code", values->value(QStringLiteral("code")).toString().toStdString()},
                     {"name", values->value(QStringLiteral("name")).toString().toStdString()},
                     {"price_m2", number(*values, "price_m2").value_or(0)},
                     {"min_area_m2", number(*values, "min_area_m2").value_or(0.3)},
                     {"ug", ug && *ug > 0 ? Json(*ug) : Json(nullptr)}};
    const double cost = number(*values, "cost_m2").value_or(0);
    // The captures belong to the closure, not to the coroutine it starts, and cost is read after a
    // wait. The closure must therefore outlive the whole write, which this local does while
    // runAction is awaited.
    const shared::ActionWork write = [repo, id, glass, cost](shared::ActionScope &) -> QCoro::Task<> {
        QString glassId = id;
        if (glassId.isEmpty()) {
            const Json stored = co_await repo->insert(QStringLiteral("glass_types"), glass);
            // The id of a new glass is known only from the answer to the insert, and the cost row
            // needs it.
            glassId = QString::fromStdString(stored.value("id", std::string()));
        } else {
            co_await repo->update(QStringLiteral("glass_types"), glassId, glass);
        }
        // The cost row names its glass, so it is written after it. The upsert serves both a first
        // cost and a changed one.
        const Json costRow{{"glass_id", glassId.toStdString()}, {"cost_m2", cost}};
        co_await repo->upsert(QStringLiteral("glass_costs"), costRow);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

// Works as glassTab does, but without the favourites order and without a cost column.
QWidget *CatalogPage::colorsTab()
{
    data::Repo *repo = &m_repo;
    auto *list =
        new shared::TablePage<Json>(QStringLiteral("color"), [repo]() -> QCoro::Task<std::vector<Json>> {
            const Json rows = co_await activeRows(repo, QStringLiteral("colors"), false);
            co_return rowList(rows);
        });
    const QList<shared::TableColumn<Json>> columns{
        {.col = {QString(), 1, 40, false},
         .widget =
             [](const Json &row) {
                 // The holder is the cell's widget and owns the swatch, which can so keep a fixed
                 // place inside it.
                 auto *holder = new QWidget;
                 auto *swatch = new Swatch(QColor::fromRgba(mirovel::catalog::CatalogRepo::colorValue(
                                               data::textOrEmpty(row, "hex").toStdString())),
                                           holder);
                 swatch->setObjectName(QStringLiteral("swatch_") + data::textOrEmpty(row, "id"));
                 swatch->move(8, 13);
                 // The attribute also covers the swatch, so a click on the colour passes through
                 // to what lies beneath, unlike a click on the star of a glass.
                 holder->setAttribute(Qt::WA_TransparentForMouseEvents);
                 return holder;
             }},
        {.col = {currentS().name(), 3, std::nullopt, false},
         .cell = [](const Json &row) { return shared::MCell::plain(data::textOrEmpty(row, "name")); }},
        {.col = {texts::code(currentS()), 1, 110, false}, .cell = codeCell},
        {.col = {texts::surcharge(currentS()), 1, 100, true},
         .cell =
             [](const Json &row) {
                 const double surcharge = real(row, "surcharge_pct").value_or(0);
                 // Only the text is rounded: 12.5 is shown as +13% while the cell's number stays
                 // 12.5.
                 return shared::MCell::number(surcharge, QStringLiteral("+") +
                                                             QString::number(std::llround(surcharge)) +
                                                             QStringLiteral("%"));
             }},
    };
    showCatalogRows<Json>(this, list, columns, rowId, [this](const Json &row) { editColor(row); });
    m_list = list;
    return list;
}

// Follows the steps of editGlass, with a single table to write.
QCoro::Task<> CatalogPage::editColor(std::optional<Json> row)
{
    if (!manages())
        co_return;
    const QString id = row ? data::textOrEmpty(*row, "id") : QString();
    QVariantMap initial;
    if (row) {
        initial[QStringLiteral("code")] = data::textOrEmpty(*row, "code");
        initial[QStringLiteral("name")] = data::textOrEmpty(*row, "name");
    }
    const QString hex = row ? data::textOrEmpty(*row, "hex") : QString();
    // White stands in for a missing colour, so the form opens with a value that passes the check
    // below.
    initial[QStringLiteral("hex")] = hex.isEmpty() ? QStringLiteral("#FFFFFF") : hex;
    initial[QStringLiteral("surcharge_pct")] = (row ? real(*row, "surcharge_pct") : std::nullopt).value_or(0);

    using shared::F;
    using shared::FKind;
    const QList<F> fields{
        F{.key = QStringLiteral("code"), .label = texts::codeRal(currentS()), .required = true, .half = true},
        F{.key = QStringLiteral("hex"),
          .label = texts::screenColor(currentS()),
          .required = true,
          .hint = QStringLiteral("#3B4045"),
          .half = true},
        F{.key = QStringLiteral("name"), .label = currentS().name(), .required = true},
        F{.key = QStringLiteral("surcharge_pct"),
          .label = texts::surchargeField(currentS()),
          .kind = FKind::number,
          .suffix = QStringLiteral("%")},
    };
    shared::FormOptions options;
    options.canDelete = row.has_value();
    options.initial = initial;
    // A returned text is the complaint about the values; nullopt accepts them.
    options.validate = [](const shared::FormValues &values) -> std::optional<QString> {
        // Takes a hash and exactly six hex digits: #3b4045 passes, while #FFF and 3B4045 do not.
        static const QRegularExpression pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        if (!pattern.match(values.value(QStringLiteral("hex")).toString()).hasMatch())
            return texts::colorCheck(currentS());
        return std::nullopt;
    };
    const QString title = row ? data::textOrEmpty(*row, "name") : texts::newColor(currentS());
    data::Repo *repo = &m_repo;
    const std::optional<shared::FormValues> values =
        co_await valuesToWrite(fields, title, options, QStringLiteral("colors"), id);
    if (!values)
        co_return;
    // The check accepts both cases and the colour is stored in capitals, so #3b4045 is written as
    // #3B4045.
    const Json color{{"code", values->value(QStringLiteral("code")).toString().toStdString()},
                     {"name", values->value(QStringLiteral("name")).toString().toStdString()},
                     {"hex", values->value(QStringLiteral("hex")).toString().toUpper().toStdString()},
                     {"surcharge_pct", number(*values, "surcharge_pct").value_or(0)}};
    const shared::ActionWork write = [repo, id, color](shared::ActionScope &) -> QCoro::Task<> {
        if (id.isEmpty())
            co_await repo->insert(QStringLiteral("colors"), color);
        else
            co_await repo->update(QStringLiteral("colors"), id, color);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

} // namespace mirovel::features::catalog
