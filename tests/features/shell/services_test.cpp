#include "backend/settings.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "data/customer.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "features/shell/services.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mirovel::features::shell {
namespace {

TEST(CompanyServices, ABundleHoldsTheRepoOfItsOwnCompanyOnly)
{
    QTemporaryDir dir;
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    client::InProcessTransport transport(backend::Settings::forTests());
    client::Client client(transport, nullptr);

    app::Company first;
    first.id = QStringLiteral("c-1");
    first.role = QStringLiteral("owner");
    app::Company second = first;
    second.id = QStringLiteral("c-2");

    const auto bundle = CompanyServices::forCompany(first, client, offline);
    EXPECT_EQ(bundle->company(), first);
    EXPECT_EQ(bundle->repo().companyId(), first.id);

    EXPECT_THROW(CompanyServices(second, std::make_unique<data::Repo>(client, offline, first.id)),
                 std::invalid_argument)
        << "a page must never see one company with another company's rows";
    EXPECT_THROW(CompanyServices(second, nullptr), std::invalid_argument);
}

TEST(CompanyServices, ARetiredBundleLivesUntilItsRepoHasNoCallInFlight)
{
    QTemporaryDir dir;
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    client::InProcessTransport transport(backend::Settings::forTests());
    client::Client client(transport, nullptr);
    app::Company company;
    company.id = QStringLiteral("c-1");
    company.role = QStringLiteral("owner");

    std::shared_ptr<CompanyServices> bundle = CompanyServices::forCompany(company, client, offline);
    const std::weak_ptr<CompanyServices> watch = bundle;
    EXPECT_TRUE(bundle->repo().idle());
    // The answer (a refusal here: nobody is signed in) comes on a later turn of the event loop
    // and resumes inside the repo, so the company changing meanwhile must not free it.
    QCoro::Task<std::vector<data::Customer>> read = bundle->repo().customers(QString());
    EXPECT_FALSE(bundle->repo().idle());
    CompanyServices::retire(std::move(bundle));
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.expired(); }, 5000))
        << "the bundle is dropped once the call has ended";
}

} // namespace
} // namespace mirovel::features::shell
