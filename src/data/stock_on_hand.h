#pragma once

#include "engine/json.h"

#include <map>
#include <qcoro/qcorotask.h>
#include <string>

namespace mirovel::data {

class Repo;

/** On hand per article id: the `on_hand` of every `stock_levels` row of an article added up (null as
 *  0); rows without an article id are left out. */
std::map<std::string, double> onHandByArticle(const Json &levels);

/** On hand per article id over every level row of the company (never cut at a page of rows): the
 *  stock screens and the order page's shortage check read the same figures. */
QCoro::Task<std::map<std::string, double>> readOnHand(Repo &repo);
/** On hand of one article as the service has it now; 0 when it has no level row. */
QCoro::Task<double> readOnHandOf(Repo &repo, std::string articleId);

} // namespace mirovel::data
