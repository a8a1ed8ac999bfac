#include "features/stock/stock_queries.h"

#include "data/repo.h"

#include <stdexcept>

namespace mirovel::features::stock {

QCoro::Task<std::vector<Json>> readSuppliers(data::Repo &repo)
{
    data::Repo::RowsQuery query;
    query.order = QStringLiteral("name");
    query.ascending = true;
    const QString table = QStringLiteral("suppliers");
    const Json rows = co_await repo.rows(table, query);
    co_return std::vector<Json>(rows.begin(), rows.end());
}

QCoro::Task<> saveSupplier(data::Repo &repo, std::optional<QString> id, Json row)
{
    const QString table = QStringLiteral("suppliers");
    if (id) {
        co_await repo.update(table, *id, std::move(row));
    } else {
        const Json stored = co_await repo.insert(table, std::move(row));
        Q_UNUSED(stored);
    }
}

QCoro::Task<> removeSupplier(data::Repo &repo, QString id)
{
    const QString table = QStringLiteral("suppliers");
    co_await repo.remove(table, id);
}

QCoro::Task<QString> createPurchaseOrder(data::Repo &repo, QString supplierId)
{
    const QString procedure = QStringLiteral("create_purchase_order");
    const Json params{{"p_company", repo.companyId().toStdString()},
                      {"p_supplier", supplierId.toStdString()}};
    const Json id = co_await repo.rpc(procedure, params);
    if (!id.is_string())
        throw std::runtime_error("The service answered no purchase order id.");
    co_return QString::fromStdString(id.get<std::string>());
}

} // namespace mirovel::features::stock
