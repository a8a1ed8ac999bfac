#pragma once

#include "app/company.h"
#include "engine/json.h"

#include <QWidget>

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::finance {

/** The Profit per job tab: for every order that came from a quote, what it was sold for, planned to
 *  cost and really cost, counted by the service (job_profits) over every row. Three cards (sales,
 *  planned profit, real profit), one table row per job with its margin chip, and a note on where the
 *  costs come from; an empty state when there is no job. It writes nothing.
 *
 *  Object names: profitLoader, profitSales, profitPlanned, profitReal (FigureCards, with …Value and
 *  …Foot), profitTable, profitNote, profitEmpty. */
class ProfitTab : public QWidget
{
    Q_OBJECT
public:
    ProfitTab(data::Repo &repo, const app::Company &company, QWidget *parent = nullptr);
};

/** The tab's content for the jobs of one answer of job_profits (newest first). */
QWidget *profitContent(const Json &jobs);

} // namespace mirovel::features::finance
