/*
 * Shows the leftover pieces of profile in a table with a summary above it, and turns the form for
 * a new piece into a row to store. The form side goes in order: offcutFields() describes the
 * inputs, offcutProblem() refuses a length that is too short, and offcutRow() builds the JSON. The
 * tab only reads: adding and using a piece are left to the callbacks it is given, and its summary
 * is worked out again from the list's rows after each load.
 */
#include "features/stock/offcuts_tab.h"

#include "catalog/catalog.h"
#include "data/row_reading.h"
#include "features/shell/shell_icons.h"
#include "features/stock/stock_queries.h"
#include "features/stock/stock_texts.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_label.h"

#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::stock {

namespace {

using shared::MCell;
using theme::ColorRole;

double offcutLength(const Json &row)
{
    // A missing, null or non-numeric length reads as 0, so such a row adds nothing to the total
    // and shows as "0 mm".
    const auto it = row.find("length_mm");
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace

QList<shared::F> offcutFields(const catalog::Catalog *catalog, const l10n::S &s)
{
    // Without a catalogue the choice of profiles is empty, and since the field is required there
    // is then nothing valid to pick.
    QList<std::pair<QString, QString>> profiles;
    if (catalog)
        for (const catalog::CatalogArticle &article : catalog->articles())
            if (article.barLengthMm)
                profiles.append({QString::fromStdString(article.id),
                                 QString::fromStdString(article.code + " · " + article.name)});
    return {
        shared::F{.key = QStringLiteral("article_id"),
                  .label = texts::profile(s),
                  .kind = shared::FKind::select,
                  .options = profiles,
                  .required = true},
        shared::F{.key = QStringLiteral("length_mm"),
                  .label = texts::length(s),
                  .kind = shared::FKind::number,
                  .required = true,
                  .suffix = QStringLiteral("mm"),
                  .half = true},
        shared::F{.key = QStringLiteral("location"), .label = texts::locationRack(s), .half = true},
    };
}

std::optional<QString> offcutProblem(const shared::FormValues &values, const l10n::S &s)
{
    // The typed value is tested before offcutRow() rounds it: 100 passes, while 99.6 is refused
    // although it would round to 100. A value that is no number reads as 0 and is refused too.
    if (values.value(QStringLiteral("length_mm")).toDouble() < 100)
        return texts::lengthAtLeast(s);
    return std::nullopt;
}

Json offcutRow(const shared::FormValues &values)
{
    const QString location = values.value(QStringLiteral("location")).toString();
    // A rack of nothing but spaces counts as empty and is stored as null.
    return Json{{"article_id", values.value(QStringLiteral("article_id")).toString().toStdString()},
                {"length_mm", qint64(std::round(values.value(QStringLiteral("length_mm")).toDouble()))},
                {"location", location.trimmed().isEmpty() ? Json() : Json(location.toStdString())}};
}

QString offcutSummary(const std::vector<Json> &offcuts, const l10n::S &s)
{
    // The millimetres are added first and rounded once at the end: two pieces of 1240 make 2480
    // mm, shown as 2.5 m, where rounding each piece first would give 2.4.
    double total = 0;
    for (const Json &row : offcuts)
        total += offcutLength(row);
    return s.count(qint64(offcuts.size()), l10n::nouns::pieces) + QStringLiteral(" · ") +
           shared::fixedText(total / 1000, 1) + QStringLiteral(" m");
}

OffcutsTab::OffcutsTab(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog, bool canMove,
                       std::function<void()> onAdd, std::function<void(const QString &id)> onUsed,
                       QWidget *parent)
    : QWidget(parent)
{
    const l10n::S &s = l10n::currentS();
    m_summary = new shared::MLabel(theme::MText::numS(), ColorRole::ink3, this);
    m_summary->setObjectName(QStringLiteral("offcutsSummary"));
    m_summary->hide();
    // The loader runs after this constructor has returned, so it keeps the repository's address;
    // the repository must outlive the tab.
    data::Repo *repoPtr = &repo;
    m_list = new shared::TablePage<Json>(
        QStringLiteral("offcuts"), [repoPtr] { return readOffcuts(*repoPtr); }, this);
    m_list->setRowId([](const Json &row) { return data::rowId(row); });
    auto *empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("ruler")), texts::noOffcuts(s));
    empty->setBody(texts::noOffcutsBody(s));
    // Members who may not move stock get the empty state without a button, so `onAdd` is never
    // used for them.
    if (canMove)
        empty->setAddAction(texts::addOffcut(s), QStringLiteral("offcutsEmptyAdd"), std::move(onAdd));
    m_list->setEmptyState(empty);
    QList<shared::TableColumn<Json>> columns{
        {.col = {QStringLiteral("QR"), 1, 110, false},
         .cell =
             [](const Json &row) { return MCell::plain(data::textOrEmpty(row, "code"), ColorRole::ink2); }},
        {.col = {texts::profile(s), 3, std::nullopt, false},
         .cell =
             [catalog](const Json &row) {
                 // The lambda holds its own share of the catalogue, which keeps it alive as long
                 // as the column. A piece whose article is not found gets a blank name and stays
                 // in the list.
                 const catalog::CatalogArticle *article =
                     catalog ? catalog->article(data::textOrEmpty(row, "article_id").toStdString()) : nullptr;
                 return MCell::name(article ? QString::fromStdString(article->name) : QString());
             }},
        {.col = {texts::length(s), 1, 120, true},
         .cell =
             [](const Json &row) {
                 const double length = offcutLength(row);
                 // The text drops any fraction, which loses nothing for rows from offcutRow(), as
                 // they hold whole millimetres.
                 return MCell::number(length, QString::number(qint64(length)) + QStringLiteral(" mm"));
             }},
        {.col = {texts::location(s), 1, std::nullopt, false},
         .cell =
             [](const Json &row) {
                 const QString location = data::textOrEmpty(row, "location");
                 return location.isEmpty() ? MCell::plain(QStringLiteral("–"), ColorRole::ink3)
                                           : MCell::plain(location, ColorRole::ink2);
             }},
    };
    // The button column exists only for members who may move stock. It passes on just the row's
    // id, and the row stays in the table until the list is loaded again.
    if (canMove)
        columns.append({.col = {QString(), 1, 130, false},
                        .cell =
                            [](const Json &) {
                                return MCell::button(texts::used(l10n::currentS()),
                                                     shared::kitIcon(shared::KitIcon::check));
                            },
                        .onButton = [onUsed](const Json &row) { onUsed(data::rowId(row)); }});
    m_list->setColumns(columns);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_summary);
    column->addWidget(m_list, 1);
    // With `this` as context the connection ends with the tab. The summary is hidden for an empty
    // list, so no count of zero stands above the empty state.
    connect(m_list, &shared::TablePageView::loaded, this, [this] {
        m_summary->setText(offcutSummary(m_list->rows(), l10n::currentS()));
        m_summary->setVisible(!m_list->rows().empty());
    });
}

} // namespace mirovel::features::stock
