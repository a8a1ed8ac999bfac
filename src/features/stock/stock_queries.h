#pragma once

#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::data {
class Repo;
}

/** The stock page's reads and writes, on the Repo's generic row calls and the service's procedures. */
namespace mirovel::features::stock {

/** On hand per article id over every level row of the company (never cut at a page of rows). */
QCoro::Task<std::map<std::string, double>> readOnHand(data::Repo &repo);
/** On hand of one article as the service has it now. */
QCoro::Task<double> readOnHandOf(data::Repo &repo, std::string articleId);
/** Books one stock move of the company. */
QCoro::Task<> insertMove(data::Repo &repo, Json move);

/** The pieces not used yet, longest first (the service leaves the used ones out). */
QCoro::Task<std::vector<Json>> readOffcuts(data::Repo &repo);
QCoro::Task<> insertOffcut(data::Repo &repo, Json offcut);
/** Marks a piece used; the service stamps the time. */
QCoro::Task<> markOffcutUsed(data::Repo &repo, QString id);

/** The company's suppliers by name, A to Z. */
QCoro::Task<std::vector<Json>> readSuppliers(data::Repo &repo);
/** Inserts a supplier (no id) or updates one; `row` holds the form's six columns. */
QCoro::Task<> saveSupplier(data::Repo &repo, std::optional<QString> id, Json row);
QCoro::Task<> removeSupplier(data::Repo &repo, QString id);
/** A new draft purchase order for one of the company's suppliers, numbered by the service; its id. */
QCoro::Task<QString> createPurchaseOrder(data::Repo &repo, QString supplierId);

} // namespace mirovel::features::stock
