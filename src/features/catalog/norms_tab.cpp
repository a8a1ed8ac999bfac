/*
 * Shows the norm rules as a table and lets a user add, change or delete one through a form. The
 * tab reads a catalogue snapshot, and each row hands its rule's id to editNorm, which finds the
 * rule again, fills the form and turns the answer into a JSON row for the "norms" table. An empty
 * choice for the opening or the system means no restriction: it is an empty string in the form and
 * null in the row. Formulas are checked against the names from normVariableNames before the form's
 * values are written.
 */
#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/formula.h"
#include "engine/text_rules.h"
#include "features/catalog/catalog_lists.h"
#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "features/catalog/norm_example.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_table.h"
#include "shared/run_action.h"

#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

using mirovel::catalog::CatalogNorm;

/** The label of a rule's family: "Every product" without one, nothing for a family not offered. */
QString familyLabel(const QList<std::pair<QString, QString>> &openings,
                    const std::optional<std::string> &family)
{
    // No family becomes the empty key, which texts::openings pairs with "Every product", so this
    // case needs no branch of its own.
    const QString key = family ? data::qstr(*family) : QString();
    for (const auto &[value, label] : openings)
        if (value == key)
            return label;
    return QString();
}

// Turns a form choice into its stored form: "tilt_turn" stays a string, while the empty value of
// "Every product" or "All systems" becomes null, which is how a rule says that it is not limited.
Json textOrNull(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

/** The norm form: the article (one of no system), where it applies, its quantity formula and its system. */
QList<shared::F> normFields(const mirovel::catalog::Catalog &catalog)
{
    QList<std::pair<QString, QString>> articles;
    for (const mirovel::catalog::CatalogArticle &article : catalog.articles())
        if (!article.systemId)
            articles.append({data::qstr(article.id),
                             data::qstr(article.code) + QStringLiteral(" · ") + data::qstr(article.name)});
    // The list starts with an entry of empty value, so a rule can be set back to cover every
    // system; textOrNull later writes it as null.
    QList<std::pair<QString, QString>> systems{{QString(), texts::normAllSystems(currentS())}};
    for (const mirovel::catalog::CatalogSystem &system : catalog.catalogSystems())
        systems.append({data::qstr(system.id), data::qstr(system.name)});
    using shared::F;
    using shared::FKind;
    // The keys are the ones editNorm uses for the initial values, the validation and the written
    // row, so renaming one means changing it there too. The hint formula brings millimetres to
    // metres before adding the sashes: 1300 × 1400 with two sashes gives 2*2700/1000 + 2 = 7.4.
    const QList<F> fields{
        F{.key = QStringLiteral("article_id"),
          .label = texts::article(currentS()),
          .kind = FKind::select,
          .options = articles,
          .required = true},
        F{.key = QStringLiteral("opening"),
          .label = texts::applies(currentS()),
          .kind = FKind::select,
          .options = texts::openings(currentS())},
        F{.key = QStringLiteral("qty_formula"),
          .label = texts::quantityFormula(currentS()),
          .required = true,
          .hint = QStringLiteral("2*(W+H)/1000 + S"),
          .maxLength = engine::textBounds::freeText},
        F{.key = QStringLiteral("system_id"),
          .label = currentS().system(),
          .kind = FKind::select,
          .options = systems},
    };
    return fields;
}

/** Where a rule applies: its opening, and its system when it has one. */
QString whenText(const mirovel::catalog::Catalog &catalog, const CatalogNorm &rule)
{
    QString when = familyLabel(texts::openings(currentS()), rule.opening);
    // A rule for all systems ends at the opening, with no separator after it.
    if (rule.systemId) {
        when += QStringLiteral(" · ");
        for (const mirovel::catalog::CatalogSystem &system : catalog.catalogSystems()) {
            if (system.id == *rule.systemId) {
                when += data::qstr(system.name);
                break;
            }
        }
    }
    return when;
}

} // namespace

QWidget *CatalogPage::normsTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *hint = new HintBox(texts::normsHint(currentS()), tab);
    hint->setObjectName(QStringLiteral("normsHint"));
    column->addWidget(hint);

    // The cell callbacks hold their own share of this catalogue, so the articles and systems they
    // look up stay alive even if m_catalog is pointed at another one while the table exists.
    const std::shared_ptr<const mirovel::catalog::Catalog> catalog = m_catalog;
    auto *list = new shared::TablePage<CatalogNorm>(QStringLiteral("norm"), catalog->norms(), tab);
    showCatalogRows<CatalogNorm>(
        this, list,
        {{.col = {texts::article(currentS()), 3, std::nullopt, false},
          .cell =
              [catalog](const CatalogNorm &rule) {
                  // A rule whose article is not found keeps its row and shows a dash for the name.
                  const mirovel::catalog::CatalogArticle *article = catalog->article(rule.articleId);
                  return shared::MCell::plain(article ? data::qstr(article->name) : QStringLiteral("–"));
              }},
         {.col = {texts::formula(currentS()), 3, std::nullopt, false},
          .cell =
              [](const CatalogNorm &rule) {
                  shared::MCell formula =
                      shared::MCell::plain(data::qstr(rule.qtyFormula), theme::ColorRole::ink2);
                  formula.kind = shared::MCellKind::number;
                  return formula;
              }},
         {.col = {texts::when(currentS()), 3, std::nullopt, false},
          .cell =
              [catalog](const CatalogNorm &rule) {
                  return shared::MCell::plain(whenText(*catalog, rule), theme::ColorRole::ink2);
              }},
         {.col = {texts::example(currentS()), 1, 150, true},
          .cell =
              [catalog](const CatalogNorm &rule) {
                  // The unit belongs to the article, not to the rule, so it needs a lookup of its
                  // own; without an article the unit part is empty.
                  const mirovel::catalog::CatalogArticle *article = catalog->article(rule.articleId);
                  shared::MCell example =
                      shared::MCell::plain(normExample(rule) + QLatin1Char(' ') +
                                           (article ? shared::unitText(article->unit) : QString()));
                  example.kind = shared::MCellKind::number;
                  return example;
              }}},
        [](const CatalogNorm &rule) { return data::qstr(rule.id); },
        [this](const CatalogNorm &rule) { editNorm(data::qstr(rule.id)); });
    m_list = list;
    column->addWidget(list);
    return tab;
}

// Edits the rule with this id, or creates one when there is no id. The id is taken by value
// because a coroutine keeps its own copy of such a parameter across the awaits, whereas a
// reference could dangle.
QCoro::Task<> CatalogPage::editNorm(std::optional<QString> normId)
{
    if (!manages())
        co_return;
    std::optional<CatalogNorm> rule;
    if (normId) {
        // The rule is copied out, so it can still be read after the form closes, whatever has
        // happened to the catalogue by then. An id that is not found ends the call before a form
        // opens.
        for (const CatalogNorm &candidate : m_catalog->norms())
            if (data::qstr(candidate.id) == *normId)
                rule = candidate;
        if (!rule)
            co_return;
    }

    QVariantMap initial;
    if (rule) {
        initial[QStringLiteral("article_id")] = data::qstr(rule->articleId);
        initial[QStringLiteral("qty_formula")] = data::qstr(rule->qtyFormula);
    }
    // These two are set for a new rule as well: the empty string preselects "Every product" and
    // "All systems". The article and the formula stay unset, and the form requires both.
    initial[QStringLiteral("opening")] = rule && rule->opening ? data::qstr(*rule->opening) : QString();
    initial[QStringLiteral("system_id")] = rule && rule->systemId ? data::qstr(*rule->systemId) : QString();

    const QList<shared::F> fields = normFields(*m_catalog);
    shared::FormOptions options;
    options.canDelete = rule.has_value();
    options.initial = initial;
    // Returning a text reports an error, returning nothing accepts the values. The check uses the
    // same names as the example column, so an unknown variable is reported in the form with the
    // parser's message after the colon.
    options.validate = [](const shared::FormValues &values) -> std::optional<QString> {
        const std::string formula = values.value(QStringLiteral("qty_formula")).toString().toStdString();
        if (const std::optional<std::string> error = engine::Formula::validate(formula, normVariableNames()))
            return texts::formulaError(currentS()) + QStringLiteral(": ") + QString::fromStdString(*error);
        return std::nullopt;
    };
    // This pointer leads into the catalogue and is used up by the title, before the first await.
    const mirovel::catalog::CatalogArticle *article = rule ? m_catalog->article(rule->articleId) : nullptr;
    const QString title = !rule     ? texts::newNormRule(currentS())
                          : article ? data::qstr(article->name)
                                    : QString();
    // The page can be destroyed while the form is open. The guarded pointer then turns null, and
    // the check after the await must come before any use of a member.
    const QPointer<CatalogPage> self(this);
    const std::optional<shared::FormValues> values = co_await shared::showForm(this, fields, title, options);
    if (!self || !values)
        co_return;

    // The work lambdas capture this pointer and a copy of the id instead of the page itself.
    data::Repo *repo = &m_repo;
    const QString id = rule ? data::qstr(rule->id) : QString();
    if (values->isDelete()) {
        // A coroutine lambda reaches its captures through the lambda object, so the work is kept
        // in a named local that lives until runAction has been awaited.
        const shared::ActionWork remove = [repo, id](shared::ActionScope &) -> QCoro::Task<> {
            co_await repo->remove(QStringLiteral("norms"), id);
        };
        shared::ActionOptions writing = writeOptions();
        co_await shared::runAction(this, remove, std::move(writing));
        co_return;
    }
    Json row{{"article_id", values->value(QStringLiteral("article_id")).toString().toStdString()},
             {"qty_formula", values->value(QStringLiteral("qty_formula")).toString().toStdString()},
             {"opening", textOrNull(values->value(QStringLiteral("opening")))},
             {"system_id", textOrNull(values->value(QStringLiteral("system_id")))}};
    // A new rule goes last: with 12 rules present, numbered from 0, it gets sort 12. An update
    // leaves the key out of the row, so editing sends no new position.
    if (!rule)
        row["sort"] = int(m_catalog->norms().size());
    const shared::ActionWork write = [repo, id, row](shared::ActionScope &) -> QCoro::Task<> {
        // An empty id marks a new rule, as set above.
        if (id.isEmpty())
            co_await repo->insert(QStringLiteral("norms"), row);
        else
            co_await repo->update(QStringLiteral("norms"), id, row);
    };
    shared::ActionOptions writing = writeOptions();
    co_await shared::runAction(this, write, std::move(writing));
}

} // namespace mirovel::features::catalog
