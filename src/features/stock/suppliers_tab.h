#pragma once

#include "engine/json.h"
#include "shared/form.h"
#include "shared/table_page.h"

#include <QVariantMap>
#include <functional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::stock {

/** The supplier form's fields: name (required), contact person, phone and e-mail side by side,
 *  address and notes. */
QList<shared::F> supplierFields(const l10n::S &s);
/** The form's starting values for a stored supplier. */
QVariantMap supplierInitial(const Json &supplier);
/** The six columns of a saved form; an empty text is written as null, so a cleared phone is gone. */
Json supplierRow(const shared::FormValues &values);

/** The Suppliers tab: the company's suppliers by name with contact, phone and e-mail ("–" for
 *  none); an empty state with "New supplier" (`onNew`) when there is none. A tapped row reports its
 *  id through activated(). Object names: suppliersTable, suppliersEmpty, suppliersLoader,
 *  suppliersEmptyNew. */
shared::TablePage<Json> *makeSupplierList(data::Repo &repo, std::function<void()> onNew, QWidget *parent);

} // namespace mirovel::features::stock
