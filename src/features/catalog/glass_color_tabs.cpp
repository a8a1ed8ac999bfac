#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"
#include "core/text_styles.h"
#include "data/repo.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_table.h"
#include "shared/page.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <cmath>

namespace mirovel::features::catalog {

namespace {

const l10n::S &s()
{
    return l10n::StringsScope::instance().s();
}

QString text(const Json &row, const char *key)
{
    const Json value = row.value(key, Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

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
    data::Repo::RowsQuery query;
    query.eq["is_active"] = true;
    if (favouritesFirst)
        query.orderFirst = QStringLiteral("is_favorite");
    query.order = QStringLiteral("sort");
    query.ascending = true;
    query.limit = 1000;
    co_return co_await repo->rows(table, query);
}

/** Puts a widget into a cell of the table's first column. */
void placeInCell(shared::MTable *table, int row, QWidget *widget)
{
    QAbstractItemModel *shown = table->view()->model();
    table->view()->setIndexWidget(shown->index(row, 0), widget);
}

} // namespace

QWidget *CatalogPage::glassTab()
{
    data::Repo *repo = &m_repo;
    auto *loader = new shared::Loader<Json>(
        [repo]() -> QCoro::Task<Json> {
            co_return co_await activeRows(repo, QStringLiteral("glass_types"), true);
        },
        [this](const Json &rows, auto) { return glassTable(rows); });
    loader->setObjectName(QStringLiteral("glassLoader"));
    m_loader = loader;
    return loader;
}

QWidget *CatalogPage::glassTable(const Json &rows)
{
    auto *table = new shared::MTable;
    table->setObjectName(QStringLiteral("glassTable"));
    auto *model = new shared::MTableModel(table);
    QList<shared::MCol> columns{{QStringLiteral("★"), 1, 48, false},
                                {texts::composition(s()), 1, 150, false},
                                {s().name(), 3, std::nullopt, false},
                                {texts::pricePerM2Column(s()), 1, 120, true}};
    if (showsCosts())
        columns << shared::MCol{texts::costPerM2Column(s()), 1, 120, true};
    model->setColumns(columns);
    table->setColumns(columns);
    QList<QList<shared::MCell>> cells;
    for (const Json &row : rows) {
        shared::MCell code = shared::MCell::plain(text(row, "code"), core::ColorRole::ink2);
        code.kind = shared::MCellKind::number;
        const double price = real(row, "price_m2").value_or(0);
        QList<shared::MCell> line{shared::MCell::plain(QString()), code,
                                  shared::MCell::plain(text(row, "name")),
                                  shared::MCell::number(price, shared::euro(price))};
        if (showsCosts()) {
            const double cost = catalogCost(*m_catalog, text(row, "id")).value_or(0);
            shared::MCell costCell = shared::MCell::number(cost, shared::euro(cost));
            costCell.color = core::ColorRole::ink2;
            line << costCell;
        }
        cells.append(line);
    }
    model->setRows(cells);
    table->setModel(model);
    table->setTappable(manages());
    const Json list = rows;
    connect(table, &shared::MTable::rowTapped, this, [this, list](int row) {
        if (manages() && row >= 0 && row < int(list.size()))
            editGlass(list[std::size_t(row)]);
    });
    for (int i = 0; i < int(rows.size()); ++i) {
        const Json row = rows[std::size_t(i)];
        auto *star = new StarButton(row.value("is_favorite", Json()) == true);
        star->setObjectName(QStringLiteral("glassStar_") + text(row, "id"));
        star->setToolTip(texts::favouriteTip(s()));
        star->setEnabled(manages());
        connect(star, &QAbstractButton::clicked, this, [this, row] { toggleFavourite(row); });
        placeInCell(table, i, star);
    }
    return table;
}

QCoro::Task<> CatalogPage::toggleFavourite(Json row)
{
    if (!manages())
        co_return;
    data::Repo *repo = &m_repo;
    const QString id = text(row, "id");
    const bool favourite = row.value("is_favorite", Json()) == true;
    const std::function<QCoro::Task<>()> write = [repo, id, favourite]() -> QCoro::Task<> {
        const Json flag{{"is_favorite", !favourite}};
        co_await repo->update(QStringLiteral("glass_types"), id, flag);
    };
    co_await save(write);
}

QCoro::Task<> CatalogPage::editGlass(std::optional<Json> row)
{
    if (!manages())
        co_return;
    const QString id = row ? text(*row, "id") : QString();
    QVariantMap initial;
    if (row) {
        initial[QStringLiteral("code")] = text(*row, "code");
        initial[QStringLiteral("name")] = text(*row, "name");
        if (const auto price = real(*row, "price_m2"))
            initial[QStringLiteral("price_m2")] = *price;
        if (const auto ug = real(*row, "ug"))
            initial[QStringLiteral("ug")] = *ug;
        if (const auto cost = catalogCost(*m_catalog, id))
            initial[QStringLiteral("cost_m2")] = *cost;
    }
    initial[QStringLiteral("min_area_m2")] = (row ? real(*row, "min_area_m2") : std::nullopt).value_or(0.3);

    using shared::F;
    using shared::FKind;
    const QList<F> fields{
        F{.key = QStringLiteral("code"),
          .label = texts::compositionField(s()),
          .required = true,
          .hint = QStringLiteral("4-16-4")},
        F{.key = QStringLiteral("name"), .label = s().name(), .required = true},
        F{.key = QStringLiteral("price_m2"),
          .label = texts::pricePerM2(s()),
          .kind = FKind::number,
          .required = true,
          .suffix = QStringLiteral("€"),
          .half = true},
        F{.key = QStringLiteral("cost_m2"),
          .label = texts::costPerM2(s()),
          .kind = FKind::number,
          .suffix = QStringLiteral("€"),
          .half = true},
        F{.key = QStringLiteral("min_area_m2"),
          .label = texts::minimumArea(s()),
          .kind = FKind::number,
          .suffix = QStringLiteral("m²"),
          .half = true},
        F{.key = QStringLiteral("ug"),
          .label = texts::ugField(s()),
          .kind = FKind::number,
          .suffix = QStringLiteral("W/m²K"),
          .hint = QStringLiteral("0.5"),
          .half = true},
    };
    shared::FormOptions options;
    options.canDelete = row.has_value();
    options.initial = initial;
    const QString title = row ? text(*row, "name") : texts::newGlass(s());
    const QPointer<CatalogPage> self(this);
    const std::optional<shared::FormValues> values = co_await shared::showForm(this, fields, title, options);
    if (!self || !values)
        co_return;

    data::Repo *repo = &m_repo;
    if (values->isDelete()) {
        const std::function<QCoro::Task<>()> deactivate = [repo, id]() -> QCoro::Task<> {
            const Json inactive{{"is_active", false}};
            co_await repo->update(QStringLiteral("glass_types"), id, inactive);
        };
        co_await save(deactivate);
        co_return;
    }
    const std::optional<double> ug = number(*values, "ug");
    const Json glass{{"code", values->value(QStringLiteral("code")).toString().toStdString()},
                     {"name", values->value(QStringLiteral("name")).toString().toStdString()},
                     {"price_m2", number(*values, "price_m2").value_or(0)},
                     {"min_area_m2", number(*values, "min_area_m2").value_or(0.3)},
                     {"ug", ug && *ug > 0 ? Json(*ug) : Json(nullptr)}};
    const double cost = number(*values, "cost_m2").value_or(0);
    const std::function<QCoro::Task<>()> write = [repo, id, glass, cost]() -> QCoro::Task<> {
        QString glassId = id;
        if (glassId.isEmpty()) {
            const Json stored = co_await repo->insert(QStringLiteral("glass_types"), glass);
            glassId = QString::fromStdString(stored.value("id", std::string()));
        } else {
            co_await repo->update(QStringLiteral("glass_types"), glassId, glass);
        }
        const Json costRow{{"glass_id", glassId.toStdString()}, {"cost_m2", cost}};
        co_await repo->upsert(QStringLiteral("glass_costs"), costRow);
    };
    co_await save(write);
}

QWidget *CatalogPage::colorsTab()
{
    data::Repo *repo = &m_repo;
    auto *loader = new shared::Loader<Json>(
        [repo]() -> QCoro::Task<Json> {
            co_return co_await activeRows(repo, QStringLiteral("colors"), false);
        },
        [this](const Json &rows, auto) { return colorTable(rows); });
    loader->setObjectName(QStringLiteral("colorLoader"));
    m_loader = loader;
    return loader;
}

QWidget *CatalogPage::colorTable(const Json &rows)
{
    auto *table = new shared::MTable;
    table->setObjectName(QStringLiteral("colorTable"));
    auto *model = new shared::MTableModel(table);
    const QList<shared::MCol> columns{{QString(), 1, 40, false},
                                      {s().name(), 3, std::nullopt, false},
                                      {texts::code(s()), 1, 110, false},
                                      {texts::surcharge(s()), 1, 100, true}};
    model->setColumns(columns);
    table->setColumns(columns);
    QList<QList<shared::MCell>> cells;
    for (const Json &row : rows) {
        shared::MCell code = shared::MCell::plain(text(row, "code"), core::ColorRole::ink2);
        code.kind = shared::MCellKind::number;
        const double surcharge = real(row, "surcharge_pct").value_or(0);
        cells.append(
            {shared::MCell::plain(QString()), shared::MCell::plain(text(row, "name")), code,
             shared::MCell::number(surcharge, QStringLiteral("+") + QString::number(std::llround(surcharge)) +
                                                  QStringLiteral("%"))});
    }
    model->setRows(cells);
    table->setModel(model);
    table->setTappable(manages());
    const Json list = rows;
    connect(table, &shared::MTable::rowTapped, this, [this, list](int row) {
        if (manages() && row >= 0 && row < int(list.size()))
            editColor(list[std::size_t(row)]);
    });
    for (int i = 0; i < int(rows.size()); ++i) {
        const Json &row = rows[std::size_t(i)];
        auto *holder = new QWidget;
        auto *swatch = new Swatch(
            QColor::fromRgba(mirovel::catalog::CatalogRepo::colorValue(text(row, "hex").toStdString())),
            holder);
        swatch->setObjectName(QStringLiteral("swatch_") + text(row, "id"));
        swatch->move(8, 13);
        holder->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeInCell(table, i, holder);
    }
    return table;
}

QCoro::Task<> CatalogPage::editColor(std::optional<Json> row)
{
    if (!manages())
        co_return;
    const QString id = row ? text(*row, "id") : QString();
    QVariantMap initial;
    if (row) {
        initial[QStringLiteral("code")] = text(*row, "code");
        initial[QStringLiteral("name")] = text(*row, "name");
    }
    const QString hex = row ? text(*row, "hex") : QString();
    initial[QStringLiteral("hex")] = hex.isEmpty() ? QStringLiteral("#FFFFFF") : hex;
    initial[QStringLiteral("surcharge_pct")] = (row ? real(*row, "surcharge_pct") : std::nullopt).value_or(0);

    using shared::F;
    using shared::FKind;
    const QList<F> fields{
        F{.key = QStringLiteral("code"), .label = texts::codeRal(s()), .required = true, .half = true},
        F{.key = QStringLiteral("hex"),
          .label = texts::screenColor(s()),
          .required = true,
          .hint = QStringLiteral("#3B4045"),
          .half = true},
        F{.key = QStringLiteral("name"), .label = s().name(), .required = true},
        F{.key = QStringLiteral("surcharge_pct"),
          .label = texts::surchargeField(s()),
          .kind = FKind::number,
          .suffix = QStringLiteral("%")},
    };
    shared::FormOptions options;
    options.canDelete = row.has_value();
    options.initial = initial;
    options.validate = [](const shared::FormValues &values) -> std::optional<QString> {
        static const QRegularExpression pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        if (!pattern.match(values.value(QStringLiteral("hex")).toString()).hasMatch())
            return texts::colorCheck(s());
        return std::nullopt;
    };
    const QString title = row ? text(*row, "name") : texts::newColor(s());
    const QPointer<CatalogPage> self(this);
    const std::optional<shared::FormValues> values = co_await shared::showForm(this, fields, title, options);
    if (!self || !values)
        co_return;

    data::Repo *repo = &m_repo;
    if (values->isDelete()) {
        const std::function<QCoro::Task<>()> deactivate = [repo, id]() -> QCoro::Task<> {
            const Json inactive{{"is_active", false}};
            co_await repo->update(QStringLiteral("colors"), id, inactive);
        };
        co_await save(deactivate);
        co_return;
    }
    const Json color{{"code", values->value(QStringLiteral("code")).toString().toStdString()},
                     {"name", values->value(QStringLiteral("name")).toString().toStdString()},
                     {"hex", values->value(QStringLiteral("hex")).toString().toUpper().toStdString()},
                     {"surcharge_pct", number(*values, "surcharge_pct").value_or(0)}};
    const std::function<QCoro::Task<>()> write = [repo, id, color]() -> QCoro::Task<> {
        if (id.isEmpty())
            co_await repo->insert(QStringLiteral("colors"), color);
        else
            co_await repo->update(QStringLiteral("colors"), id, color);
    };
    co_await save(write);
}

} // namespace mirovel::features::catalog
