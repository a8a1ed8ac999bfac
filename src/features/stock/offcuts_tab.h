#pragma once

#include "engine/json.h"
#include "shared/form.h"
#include "shared/table_page.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::stock {

/** The offcut form's fields: the profile (articles with a bar length), the length in mm and the rack. */
QList<shared::F> offcutFields(const catalog::Catalog *catalog, const l10n::S &s);
/** Why a length cannot be kept (below 100 mm); none when it can. */
std::optional<QString> offcutProblem(const shared::FormValues &values, const l10n::S &s);
/** The row of a saved form: the length to the nearest whole millimetre (halves away from zero), an
 *  empty rack as null. */
Json offcutRow(const shared::FormValues &values);
/** "3 pieces · 2.7 m": how many pieces and their length together in metres. */
QString offcutSummary(const std::vector<Json> &offcuts, const l10n::S &s);

/** The Offcuts tab: the summary over a table of the pieces not used yet, longest first, with code,
 *  profile, length, rack and, for members who move stock, "Used" (`onUsed`); an empty state that
 *  offers "Add offcut" (`onAdd`) to them. Object names: offcutsSummary and the table page's
 *  offcutsTable, offcutsEmpty, offcutsLoader, offcutsEmptyAdd. */
class OffcutsTab : public QWidget
{
    Q_OBJECT
public:
    OffcutsTab(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog, bool canMove,
               std::function<void()> onAdd, std::function<void(const QString &id)> onUsed,
               QWidget *parent = nullptr);

    shared::TablePage<Json> *list() const { return m_list; }

private:
    shared::MLabel *m_summary;
    shared::TablePage<Json> *m_list;
};

} // namespace mirovel::features::stock
