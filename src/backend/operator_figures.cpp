#include "backend/operator_figures.h"

#include "backend/finance_months.h"
#include "backend/kept_sums.h"

namespace mirovel::backend {

QStringList operatorFigureStatements(const SqlDialect &dialect)
{
    const KeptSums quotes{
        QStringLiteral("company_quotes"),
        {{QStringLiteral("company_id"), ColumnKind::Text}},
        {{QStringLiteral("quotes"), ColumnKind::Integer}, {QStringLiteral("quoted"), ColumnKind::Real}},
        {SumSource{QStringLiteral("quotes"),
                   {QStringLiteral("%1company_id")},
                   {{QStringLiteral("quotes"), QStringLiteral("1")},
                    {QStringLiteral("quoted"), boundedAmountSql(QStringLiteral("%1total"))}},
                   {},
                   {QStringLiteral("%1company_id"), QStringLiteral("%1total")}}}};
    const KeptSums days{QStringLiteral("active_days"),
                        {{QStringLiteral("day"), ColumnKind::Date}},
                        {{QStringLiteral("people"), ColumnKind::Integer}},
                        {SumSource{QStringLiteral("user_days"),
                                   {QStringLiteral("%1day")},
                                   {{QStringLiteral("people"), QStringLiteral("1")}},
                                   {},
                                   {QStringLiteral("%1day")}}}};
    return keptSumStatements(dialect, quotes) + keptSumStatements(dialect, days);
}

} // namespace mirovel::backend
