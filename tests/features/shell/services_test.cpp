/*
 * Checks CompanyServices, the bundle of repo and catalogue that belongs to one company. The tests
 * use an in-process service and a temporary store, with nobody signed in. They cover three rules:
 * a bundle accepts only a repo of its own company, its catalogue is swapped as a whole while
 * earlier holders keep theirs, and a retired bundle stays alive until its repo has finished the
 * calls it started.
 */
#include "backend/settings.h"
#include "catalog/catalog.h"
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

/** The run's client and offline store over the in-process service, nobody signed in. */
class CompanyServicesTest : public ::testing::Test
{
protected:
    static app::Company companyOf(const char *id)
    {
        app::Company company;
        company.id = QString::fromLatin1(id);
        company.role = engine::roles::Owner;
        return company;
    }

    // The order of these members matters: the store opens a file in dir, offline refers to the
    // store and the client to the transport. Destruction runs in reverse, so nothing outlives what
    // it uses.
    QTemporaryDir dir;
    std::unique_ptr<data::KeyValueStore> store =
        data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline{*store};
    client::InProcessTransport transport{backend::Settings::forTests()};
    client::Client client{transport, nullptr};
};

TEST_F(CompanyServicesTest, ABundleHoldsTheRepoOfItsOwnCompanyOnly)
{
    const app::Company first = companyOf("c-1");
    const app::Company second = companyOf("c-2");

    const auto bundle = CompanyServices::forCompany(first, client, offline);
    EXPECT_EQ(bundle->company(), first);
    EXPECT_EQ(bundle->repo().companyId(), first.id);

    // The repo is made for c-1 and the company is c-2, so the constructor must refuse the pair.
    EXPECT_THROW(CompanyServices(second, std::make_unique<data::Repo>(client, offline, first.id)),
                 std::invalid_argument)
        << "a page must never see one company with another company's rows";
    EXPECT_THROW(CompanyServices(second, nullptr), std::invalid_argument);
}

TEST_F(CompanyServicesTest, TheCatalogueStartsAsTheDemonstrationAndIsReplacedWhole)
{
    const auto bundle = CompanyServices::forCompany(companyOf("c-1"), client, offline);
    int changes = 0;
    QObject::connect(bundle.get(), &CompanyServices::catalogChanged, [&changes] { ++changes; });

    // Held as a shared pointer across the swap, the way a page would, to check below that
    // setCatalog replaces the pointer and leaves the old object unchanged.
    const std::shared_ptr<const catalog::Catalog> first = bundle->catalog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isDemo());
    const auto own = std::make_shared<const catalog::Catalog>(
        std::vector<catalog::CatalogArticle>{}, catalog::Catalog::ColorValues{},
        std::vector<engine::ColorRef>{}, std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
    bundle->setCatalog(own);
    EXPECT_EQ(bundle->catalog(), own);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(first->isDemo()) << "a catalogue a page holds stays as it was";
    EXPECT_EQ(first->articles().size(), catalog::Catalog::demo()->articles().size());
    // Null means going back to the demonstration, so catalog() still returns an object, and the
    // change is signalled like any other.
    bundle->setCatalog(nullptr);
    EXPECT_TRUE(bundle->catalog()->isDemo());
    EXPECT_EQ(changes, 2);
}

TEST_F(CompanyServicesTest, ARetiredBundleLivesUntilItsRepoHasNoCallInFlight)
{
    std::shared_ptr<CompanyServices> bundle = CompanyServices::forCompany(companyOf("c-1"), client, offline);
    // A weak pointer, so the test can see when the bundle is freed without keeping it alive
    // itself.
    const std::weak_ptr<CompanyServices> watch = bundle;
    EXPECT_TRUE(bundle->repo().idle());
    // The answer (a refusal here: nobody is signed in) comes on a later turn of the event loop
    // and resumes inside the repo, so the company changing meanwhile must not free it.
    QCoro::Task<std::vector<data::Customer>> read = bundle->repo().customers(QString());
    EXPECT_FALSE(bundle->repo().idle());
    // Moving hands over the test's own reference. If the bundle is still there on the next line,
    // it is retire that keeps it.
    CompanyServices::retire(std::move(bundle));
    EXPECT_FALSE(watch.expired());
    // Waiting runs the event loop, which is what lets the answer arrive and the call end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.expired(); }, 5000))
        << "the bundle is dropped once the call has ended";
}

} // namespace
} // namespace mirovel::features::shell
