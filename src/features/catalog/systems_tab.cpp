/*
 * Builds the tab that lists the profile systems with their photos, and runs the form that adds or
 * changes a system. Activating a table entry leads to editSystem(), which turns the system into
 * initial form values, waits for the answer, merges it into the stored geometry and writes the row
 * as an action. The table in geometryFields() serves both directions, filling the form and reading
 * it back, so its keys must match those in systemFields().
 */
#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/system_geometry.h"
#include "features/catalog/catalog_lists.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "features/catalog/system_photos.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/m_table.h"
#include "shared/run_action.h"

#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

using mirovel::catalog::CatalogSystem;

std::optional<double> number(const shared::FormValues &values, const QString &key)
{
    const QVariant value = values.value(key);
    return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

/** "64 / 76 / 84 mm": frame, sash and mullion faces to the whole millimetre, halves away from zero. */
QString facesText(const engine::SystemGeometry &g)
{
    // Rounds for display only: 64.5 shows as 65 and 83.4 as 83, while the geometry keeps its
    // fractions.
    const auto mm = [](double value) { return QString::number(std::llround(value)); };
    return mm(g.frameFace) + QStringLiteral(" / ") + mm(g.sashFace) + QStringLiteral(" / ") +
           mm(g.mullionFace) + QStringLiteral(" mm");
}

/** One edited length of the form: its key, the geometry members it writes, and the value written
 *  when the field is left empty. */
struct GeometryField
{
    const char *key;
    // A pointer to member lets one loop read and write whichever length the entry names. `twin` is
    // null where a single member is written.
    double engine::SystemGeometry::*member;
    double engine::SystemGeometry::*twin; // the glass gap writes both gaps
    double whenEmpty;
};

// Built on the first call and shared afterwards. A new entry also needs a form field with the same
// key: if the form's values lack it, editedGeometry() takes the length as emptied and writes
// `whenEmpty` over the stored one.
const std::vector<GeometryField> &geometryFields()
{
    using G = engine::SystemGeometry;
    static const std::vector<GeometryField> fields{
        {"frame_face", &G::frameFace, nullptr, 64},
        {"sash_face", &G::sashFace, nullptr, 76},
        {"mullion_face", &G::mullionFace, nullptr, 84},
        {"sash_overlap", &G::sashOverlap, nullptr, 8},
        {"weld_allowance", &G::weldAllowance, nullptr, 0},
        // The form shows the sash gap; an edit sets both.
        {"glass_gap", &G::glassGapSash, &G::glassGapFixed, 12},
        {"reinforcement_deduction", &G::reinforcementDeduction, nullptr, 0},
    };
    return fields;
}

/** The system form: name, U value, brand and material, then the profile lengths in mm. */
QList<shared::F> systemFields()
{
    using shared::F;
    using shared::FKind;
    const QString mm = QStringLiteral("mm");
    // The two flags are `required` and `half`, in that order.
    const auto length = [&mm](const char *key, const QString &label, bool required, bool half) {
        return F{.key = QLatin1String(key),
                 .label = label,
                 .kind = FKind::number,
                 .required = required,
                 .suffix = mm,
                 .half = half};
    };
    // Designated initialisers must follow the order in which F declares its members; those left
    // out keep their defaults.
    const QList<F> fields{
        F{.key = QStringLiteral("name"), .label = currentS().name(), .required = true},
        F{.key = QStringLiteral("uf"),
          .label = texts::ufField(currentS()),
          .kind = FKind::number,
          .suffix = QStringLiteral("W/m²K"),
          .hint = shared::formNumberText(0.98)},
        F{.key = QStringLiteral("brand"), .label = texts::profileBrand(currentS()), .half = true},
        F{.key = QStringLiteral("material"),
          .label = texts::material(currentS()),
          .kind = FKind::select,
          .options = texts::materials(currentS()),
          .half = true},
        length("frame_face", texts::frameWidth(currentS()), true, true),
        length("sash_face", texts::sashWidth(currentS()), true, true),
        length("mullion_face", texts::mullionWidth(currentS()), true, true),
        length("sash_overlap", texts::sashOverlap(currentS()), true, true),
        length("weld_allowance", texts::weldAllowance(currentS()), false, true),
        length("glass_gap", texts::glassGap(currentS()), false, true),
        length("reinforcement_deduction", texts::reinforcementDeduction(currentS()), false, false),
    };
    return fields;
}

/** The geometry as the form changed it. */
engine::SystemGeometry editedGeometry(const engine::SystemGeometry &stored, const shared::FormValues &values,
                                      bool isNew)
{
    // A stored system keeps every length that was not edited, the threshold face, the mullion
    // allowance and a glass gap of its own in a fixed field included; a new one starts from the
    // defaults. An edited field that was emptied writes its fallback.
    engine::SystemGeometry geometry = stored;
    // A new system always derives its welded flag from the allowance; a stored one does so only
    // when that length was edited.
    bool weldEdited = isNew;
    for (const GeometryField &field : geometryFields()) {
        const QString key = QLatin1String(field.key);
        const std::optional<double> entered = number(values, key);
        // The comparison is exact, and an emptied field differs from every stored number. With a
        // stored sash gap of 12 and a fixed gap of 10, an answer of 12 leaves both alone, while 14
        // sets both to 14.
        const bool edited = isNew || entered != std::optional<double>(stored.*field.member);
        if (!edited)
            continue;
        // Only an absent value falls back: an emptied frame face becomes 64, but an entered 0 is
        // written as 0.
        const double value = entered.value_or(field.whenEmpty);
        geometry.*field.member = value;
        if (field.twin)
            geometry.*field.twin = value;
        if (key == u"weld_allowance")
            weldEdited = true;
    }
    // An allowance of 3 marks the system as welded, and 0 or an emptied field clears the mark. If
    // the length was not edited, the stored flag stays, even where it disagrees with the
    // allowance.
    if (weldEdited)
        geometry.welded = geometry.weldAllowance > 0;
    return geometry;
}

} // namespace

QWidget *CatalogPage::systemsTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *hint = new HintBox(texts::systemsHint(currentS()), tab);
    hint->setObjectName(QStringLiteral("systemsHint"));
    column->addWidget(hint);

    // The profile count below captures this shared pointer, so the catalog it walks stays alive as
    // long as the cell function, even if the page moves on to another one.
    const std::shared_ptr<const mirovel::catalog::Catalog> catalog = m_catalog;
    auto *list =
        new shared::TablePage<CatalogSystem>(QStringLiteral("system"), catalog->catalogSystems(), tab);
    showCatalogRows<CatalogSystem>(
        this, list,
        {{.col = {currentS().name(), 3, std::nullopt, false},
          .cell = [](const CatalogSystem &system) { return shared::MCell::plain(data::qstr(system.name)); }},
         {.col = {texts::material(currentS()), 1, std::nullopt, false},
          .cell =
              [](const CatalogSystem &system) {
                  return shared::MCell::plain(data::qstr(system.material).toUpper(), theme::ColorRole::ink2);
              }},
         {.col = {texts::faces(currentS()), 2, std::nullopt, true},
          .cell =
              [](const CatalogSystem &system) {
                  // The cell gets the frame face as its number and all three faces as its text.
                  return shared::MCell::number(system.geometry.frameFace, facesText(system.geometry));
              }},
         {.col = {texts::profiles(currentS()), 1, 80, true},
          .cell =
              [catalog](const CatalogSystem &system) {
                  // Counted by walking all articles each time the cell is made. Articles without a
                  // system are skipped, so the counts need not add up to the size of the catalog.
                  int profiles = 0;
                  for (const mirovel::catalog::CatalogArticle &article : catalog->articles())
                      if (article.systemId && *article.systemId == system.id)
                          ++profiles;
                  return shared::MCell::number(profiles, QString::number(profiles));
              }}},
        [](const CatalogSystem &system) { return data::qstr(system.id); },
        [this](const CatalogSystem &system) { editSystem(data::qstr(system.id)); });
    m_list = list;
    column->addWidget(list);

    // The catalog hands out pointers here; the photo panel takes its own copies and does not
    // depend on the catalog's lifetime.
    std::vector<mirovel::catalog::CatalogArticle> shutters;
    for (const mirovel::catalog::CatalogArticle *shutter : m_catalog->shutters())
        shutters.push_back(*shutter);
    auto *photos = new SystemPhotos(m_repo, m_catalog->catalogSystems(), std::move(shutters), manages(), tab);
    column->addSpacing(8);
    column->addWidget(photos);
    return tab;
}

// Without an id the form creates a system, with one it edits that system. An id that the catalog
// does not hold ends the call without opening a form.
QCoro::Task<> CatalogPage::editSystem(std::optional<QString> systemId)
{
    if (!manages())
        co_return;
    // Held as a copy, because the catalog may be replaced while the form is open.
    std::optional<CatalogSystem> system;
    if (systemId) {
        for (const CatalogSystem &candidate : m_catalog->catalogSystems())
            if (data::qstr(candidate.id) == *systemId)
                system = candidate;
        if (!system)
            co_return;
    }
    // For a new system the default geometry plays the part of the stored one and also fills the
    // form.
    const engine::SystemGeometry stored = system ? system->geometry : engine::SystemGeometry{};

    QVariantMap initial;
    if (system) {
        initial[QStringLiteral("name")] = data::qstr(system->name);
        initial[QStringLiteral("brand")] = data::qstr(system->brand);
        // An unset U value is left out, so that its field starts empty rather than at 0.
        if (system->uf)
            initial[QStringLiteral("uf")] = *system->uf;
    }
    initial[QStringLiteral("material")] = system ? data::qstr(system->material) : QStringLiteral("pvc");
    for (const GeometryField &field : geometryFields())
        initial[QLatin1String(field.key)] = stored.*field.member;

    const QList<shared::F> fields = systemFields();
    shared::FormOptions options;
    // The last remaining system cannot be deleted: with one in the catalog this is false, with two
    // it is true.
    options.canDelete = system && m_catalog->catalogSystems().size() > 1;
    options.initial = initial;
    const QString title = system ? data::qstr(system->name) : texts::newSystem(currentS());
    // Stays empty for a new system, which is how the write below chooses between insert and
    // update.
    const QString id = system ? data::qstr(system->id) : QString();
    const std::optional<shared::FormValues> values =
        co_await valuesToWrite(fields, title, options, QStringLiteral("systems"), id);
    if (!values)
        co_return;
    data::Repo *repo = &m_repo;

    const engine::SystemGeometry geometry = editedGeometry(stored, *values, !system);

    // An empty field, zero and a negative number are all stored as null; 0.98 is stored as it is.
    const std::optional<double> uf = number(*values, QStringLiteral("uf"));
    Json row{{"name", values->value(QStringLiteral("name")).toString().toStdString()},
             {"brand", values->value(QStringLiteral("brand")).toString().toStdString()},
             {"material", values->value(QStringLiteral("material")).toString().toStdString()},
             {"geometry", geometry.toJson()},
             {"uf", uf && *uf > 0 ? Json(*uf) : Json(nullptr)}};
    // The count puts a new system at the end: with three systems it gets 3. An update leaves
    // `sort` out of the row, so editing does not send a new position.
    if (!system)
        row["sort"] = int(m_catalog->catalogSystems().size());
    // A coroutine lambda reads its captures from the closure, not from its own frame, so the
    // closure is kept in a local that lives until the awaited action ends.
    const shared::ActionWork write = [repo, id, row](shared::ActionScope &) -> QCoro::Task<> {
        if (id.isEmpty())
            co_await repo->insert(QStringLiteral("systems"), row);
        else
            co_await repo->update(QStringLiteral("systems"), id, row);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

} // namespace mirovel::features::catalog
