/*
 * Turns the answer of the job_profits call into figures about sold jobs: three cards, a table and
 * a note, or an empty state when there are no jobs. ProfitTab gives a Loader the call and a
 * callback; the callback hands the answer to profitContent, which turns each row into a Job
 * through jobOf and passes the same list to cards and to the table. The money rules sit in Job, so
 * the table's columns and the cards share one definition of real cost. Sums and comparisons use
 * unrounded amounts.
 */
#include "features/finance/profit_tab.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "features/finance/figure_card.h"
#include "features/finance/finance_texts.h"
#include "features/finance/invoice_status.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/table_page.h"
#include "theme/text_styles.h"

#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::finance {

namespace {

using shared::MCell;
using shared::MCol;
using theme::ColorRole;

constexpr int kCardWidth = 250;
// The real cost column is 130 wide, not 110 as its neighbours: its title is the longest of them
// ("STVARNI TROŠAK").
/** Real cost above planned cost by more than this share shows in the danger colour. */
constexpr double kOverrun = 1.05;

/** One job as the service counted it; money not rounded. */
struct Job
{
    QString number;
    QString customer;
    double sale = 0;
    double planned = 0;
    double material = 0;
    double expenses = 0;
    // Decides which cost counts: while it is false, profit() ignores material and expenses even
    // when they are not 0.
    bool hasRealCost = false;

    double realCost() const { return material + expenses; }
    double actualProfit() const { return sale - realCost(); }
    /** The real profit once something real is known, else the planned one. */
    double profit() const { return hasRealCost ? actualProfit() : sale - planned; }
    // Share of the sale kept as profit: a sale of 1000 with a real cost of 800 gives 0.2. A sale
    // of 0 or less gives 0, which avoids the division and ends up in the danger chip.
    double margin() const { return sale > 0 ? profit() / sale : 0; }
};

Job jobOf(const Json &row)
{
    Job job;
    job.number = data::textOrEmpty(row, "number");
    job.customer = data::textOrEmpty(row, "customer_name");
    // The dash is put in here, so the customer column needs no case for a missing name.
    if (job.customer.isEmpty())
        job.customer = QStringLiteral("–");
    job.sale = rowMoney(row, "sale");
    job.planned = rowMoney(row, "planned_cost");
    job.material = rowMoney(row, "material_cost");
    job.expenses = rowMoney(row, "expenses");
    // A row without the key counts as having no real cost, so its profit is sale less planned
    // cost.
    job.hasRealCost = row.value("has_real_cost", false);
    return job;
}

// Whole percent, with halves rounded away from zero: 0.125 gives "13%" and -0.125 gives "-13%".
QString percent(double share)
{
    return QString::number(qint64(std::llround(share * 100))) + QLatin1Char('%');
}

MCell marginChip(double margin)
{
    if (margin >= 0.25)
        return MCell::chip(percent(margin), ColorRole::success, ColorRole::successSoft, margin);
    if (margin >= 0.10)
        return MCell::chip(percent(margin), ColorRole::warn, ColorRole::warnSoft, margin);
    return MCell::chip(percent(margin), ColorRole::danger, ColorRole::dangerSoft, margin);
}

/** The columns of the jobs' table. */
QList<shared::TableColumn<Job>> jobColumns(const l10n::S &s)
{
    return {
        {.col = {texts::orderColumn(s), 1, 120, false},
         .cell = [](const Job &job) { return MCell::figure(job.number); }},
        {.col = {s.customer(), 3, std::nullopt, false},
         .cell =
             [](const Job &job) {
                 MCell customer = MCell::plain(job.customer);
                 customer.stacked = true; // medium weight, cut with an ellipsis
                 return customer;
             }},
        {.col = {texts::sale(s), 1, 110, true},
         .cell = [](const Job &job) { return MCell::money(job.sale, ColorRole::ink); }},
        {.col = {texts::plannedCost(s), 1, 110, true},
         .cell = [](const Job &job) { return MCell::money(job.planned, ColorRole::ink2); }},
        {.col = {texts::realCost(s), 1, 130, true},
         .cell =
             [](const Job &job) {
                 // Without a real cost the sum would read as 0, as if the job had cost nothing, so
                 // a dash stands there.
                 if (!job.hasRealCost)
                     return MCell::plain(QStringLiteral("–"), ColorRole::ink2);
                 // With a planned cost of 1000 the danger colour starts above 1050. With a planned
                 // cost of 0 any real cost above 0 has it.
                 return MCell::money(job.realCost(), job.realCost() > job.planned * kOverrun
                                                         ? ColorRole::danger
                                                         : ColorRole::ink2);
             }},
        {.col = {texts::profit(s), 1, 110, true},
         .cell =
             [](const Job &job) {
                 // May be the planned profit: a job without real cost is coloured by its plan.
                 // Breaking even counts as fine.
                 const double profit = job.profit();
                 return MCell::money(profit, profit >= 0 ? ColorRole::ink : ColorRole::danger);
             }},
        {.col = {texts::margin(s), 1, 90, true},
         .cell = [](const Job &job) { return marginChip(job.margin()); }},
    };
}

// Adds up the jobs in one pass and builds the cards from the sums. Jobs of 1000 (planned 700, real
// 800) and 500 (planned 300, no real cost) give sales of 1500, a planned profit of 500 (33%) and a
// real profit of 200 (20%, one job).
QWidget *cards(const std::vector<Job> &jobs, QWidget *parent)
{
    const l10n::S &s = l10n::currentS();
    double sales = 0;
    double planned = 0;
    double real = 0;
    double realSales = 0;
    int realJobs = 0;
    for (const Job &job : jobs) {
        sales += job.sale;
        // Holds profit, not cost: what each job would leave if it kept to its plan.
        planned += job.sale - job.planned;
        if (job.hasRealCost) {
            real += job.actualProfit();
            // The sales of these jobs are summed apart, because dividing by all sales would make
            // the real margin too low while some jobs have no real cost yet.
            realSales += job.sale;
            ++realJobs;
        }
    }
    auto *box = new QWidget(parent);
    auto *flow = new shared::FlowLayout(12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    box->setLayout(flow);
    static const theme::MTextStyle valueStyle = theme::MText::make(22, 28, 400, -0.02, true);
    const auto card = [&](const char *name, const QString &label) {
        auto *made = new FigureCard(QString::fromLatin1(name), kCardWidth, valueStyle, box);
        made->setLabel(label);
        flow->addWidget(made);
        return made;
    };
    FigureCard *salesCard = card("profitSales", texts::salesNet(s));
    salesCard->setValue(shared::euro(sales));
    salesCard->setFoot(texts::jobs(s, int(jobs.size())));
    FigureCard *plannedCard = card("profitPlanned", texts::plannedProfit(s));
    plannedCard->setValue(shared::euro(planned));
    // Without sales there is no base for a share, so the foot stays empty.
    plannedCard->setFoot(sales > 0 ? percent(planned / sales) : QString());
    FigureCard *realCard = card("profitReal", texts::realProfit(s));
    if (realJobs == 0) {
        realCard->setValue(QStringLiteral("–"), ColorRole::ink3);
        realCard->setFoot(texts::takeMaterial(s));
    } else {
        realCard->setValue(shared::euro(real), real >= 0 ? ColorRole::success : ColorRole::danger);
        // Jobs with a real cost can still have sales of 0 in total; the share is then shown as 0%
        // instead of dividing by zero.
        realCard->setFoot(percent(realSales > 0 ? real / realSales : 0) + QStringLiteral(" · ") +
                          texts::jobs(s, realJobs));
    }
    return box;
}

} // namespace

// Builds a new widget without a parent, so the caller has to take it over. Rows keep the order of
// the answer.
QWidget *profitContent(const Json &rows)
{
    const l10n::S &s = l10n::currentS();
    std::vector<Job> jobs;
    if (rows.is_array())
        for (const Json &row : rows)
            jobs.push_back(jobOf(row));
    // An answer that is no array leaves the list empty as well, so it ends in the same empty
    // state.
    if (jobs.empty()) {
        auto *empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("dashboard")), texts::noJobs(s));
        empty->setObjectName(QStringLiteral("profitEmpty"));
        empty->setBody(texts::noJobsBody(s));
        return empty;
    }

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(cards(jobs, content));

    auto *list = new shared::TablePage<Job>(QStringLiteral("profit"), jobs, content);
    list->setColumns(jobColumns(s));
    column->addWidget(list);

    auto *note = new shared::MLabel(texts::profitNote(s), theme::MText::bodyS(), ColorRole::ink3, content);
    note->setObjectName(QStringLiteral("profitNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    // Takes up spare height below the note, so the sections stay together at the top.
    column->addStretch(1);
    return content;
}

ProfitTab::ProfitTab(data::Repo &repo, const app::Company &company, QWidget *parent) : QWidget(parent)
{
    // The request keeps this pointer, so the repo has to outlive the loader.
    data::Repo *repoPtr = &repo;
    const Json params{{"p_company", company.id.toStdString()}};
    auto *loader = new shared::Loader<Json>(
        [repoPtr, params] { return repoPtr->rpc(QStringLiteral("job_profits"), params); },
        [](const Json &jobs, auto) { return profitContent(jobs); }, this);
    loader->setObjectName(QStringLiteral("profitLoader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(loader, 1);
}

} // namespace mirovel::features::finance
