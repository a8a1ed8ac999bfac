#include "features/shell/services.h"

#include "data/repo.h"

#include <QTimer>
#include <chrono>
#include <stdexcept>

namespace mirovel::features::shell {

namespace {

constexpr std::chrono::milliseconds kRetireCheck{100};
int s_retiring = 0;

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
    : m_company(std::move(company)), m_repo(std::move(repo))
{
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

void CompanyServices::retire(std::shared_ptr<CompanyServices> services)
{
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
