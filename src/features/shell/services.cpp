/*
 * Ties one company to its own Repo and to the catalogue its pages read, and refuses a Repo or an
 * update that carries another company's id. Changes are stored first and signalled afterwards, so
 * a slot that reads back sees the new value. When a bundle is dropped while calls are running, a
 * chain of timers holds it until its Repo is idle.
 */
#include "features/shell/services.h"

#include "catalog/catalog.h"
#include "catalog/catalog_rows.h"
#include "data/repo.h"

#include <QTimer>
#include <chrono>
#include <stdexcept>

namespace mirovel::features::shell {

namespace {

// Pause between two looks at a busy repo: one that falls idle after 250 ms is let go at the third
// look, about 300 ms in.
constexpr std::chrono::milliseconds kRetireCheck{100};
int s_retiring = 0;

// Each round moves the shared pointer into the next timer's lambda, hence `mutable`. When the repo
// is idle the chain stops and its reference goes with the lambda.
void waitIdle(std::shared_ptr<CompanyServices> services)
{
    // Calls end within their time limits, so the check ends too; no object owns the timer, as
    // the bundle may outlive every widget.
    QTimer::singleShot(kRetireCheck, [services = std::move(services)]() mutable {
        if (services->repo().idle())
            --s_retiring;
        else
            waitIdle(std::move(services));
    });
}

} // namespace

CompanyServices::CompanyServices(app::Company company, std::unique_ptr<data::Repo> repo)
    : m_company(std::move(company)), m_repo(std::move(repo)), m_catalog(mirovel::catalog::Catalog::demo())
{
    // Checked on the members, because both parameters have already been moved from.
    if (!m_repo || m_repo->companyId() != m_company.id)
        throw std::invalid_argument("the company's bundle needs the company's own Repo");
}

std::unique_ptr<CompanyServices> CompanyServices::forCompany(const app::Company &company,
                                                             client::Client &client, data::Offline &offline)
{
    return std::make_unique<CompanyServices>(company,
                                             std::make_unique<data::Repo>(client, offline, company.id));
}

CompanyServices::~CompanyServices() = default;

void CompanyServices::setCompany(const app::Company &company)
{
    if (company.id != m_company.id)
        throw std::invalid_argument("a company's bundle takes only its own company");
    // An equal state is no change, so listeners are not woken for it.
    if (company == m_company)
        return;
    m_company = company;
    emit companyChanged();
}

std::shared_ptr<const mirovel::catalog::Catalog> CompanyServices::catalog() const
{
    return m_catalog;
}

void CompanyServices::setCatalog(std::shared_ptr<const mirovel::catalog::Catalog> catalog)
{
    // Null falls back to the demonstration catalogue, so catalog() does not start returning null.
    // Readers that hold the former pointer keep their catalogue alive.
    m_catalog = catalog ? std::move(catalog) : mirovel::catalog::Catalog::demo();
    emit catalogChanged();
}

QCoro::Task<QString> CompanyServices::saveArticle(std::optional<QString> id,
                                                  const mirovel::catalog::CatalogArticle &article,
                                                  double cost) const
{
    // The article is turned into JSON before the wait, so the caller's reference is not read after
    // it. A missing id is sent as an explicit null.
    const Json params{{"p_company", m_company.id.toStdString()},
                      {"p_id", id ? Json(id->toStdString()) : Json(nullptr)},
                      {"p_article", mirovel::catalog::articleColumns(article)},
                      {"p_cost", cost}};
    data::Repo *repo = m_repo.get();
    const Json stored = co_await repo->rpc(QStringLiteral("save_article"), params);
    // An answer that is not a string gives an empty id instead of throwing.
    co_return stored.is_string() ? QString::fromStdString(stored.get<std::string>()) : QString();
}

void CompanyServices::retire(std::shared_ptr<CompanyServices> services)
{
    // An idle bundle needs no timer: the reference is released on return and the count stays as it
    // is.
    if (!services || services->repo().idle())
        return;
    ++s_retiring;
    waitIdle(std::move(services));
}

int CompanyServices::retiring()
{
    return s_retiring;
}

} // namespace mirovel::features::shell
