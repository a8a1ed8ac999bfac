// The quote as a document, without a window: what its rules offer for a stored quote, and its
// changes one after another in the order they were asked for.

#include "../support/company_fixture.h"
#include "catalog/catalog.h"
#include "features/quotes/quote_document.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace mirovel::features::quotes {
namespace {

using mirovel::test::CompanyFixture;
using QC = QuoteControl;

// Each test stores a fresh quote through the fixture's repo, opens a document on it and compares
// what the document reports with a table or a count. newQuote prepares the stored row, open loads
// it and collects notices in m_notices, and settle lets writes and reads finish before results are
// judged. Controls are compared as one string whose letters follow the array below, so reordering
// or extending that array means rewriting the expected strings in the first test.
constexpr QC kDocumentControls[] = {QC::preview,      QC::pdf,         QC::sketches,     QC::cost,
                                    QC::email,        QC::markSent,    QC::markAccepted, QC::toProduction,
                                    QC::customerLink, QC::totalPencil, QC::totalTap};

/** "S" shown and enabled, "s" shown and disabled, "-" hidden, for every control in order. */
std::string documentStates(const QuoteDocument &document)
{
    std::string out;
    for (QC control : kDocumentControls) {
        const ControlState state = document.control(control);
        // Hidden wins over enabled: a control that is not shown gives "-" whatever its enabled
        // flag says.
        out += !state.shown ? '-' : (state.enabled ? 'S' : 's');
    }
    return out;
}

// The document borrows the fixture's repo and its notice handler captures the fixture, so a test
// keeps its documents as locals, which are gone before the fixture is.
class QuoteDocumentTest : public CompanyFixture
{
protected:
    enum class Positions { none, window, glass };

    // Stores a quote with at most one position and returns its id. The position goes in first and
    // the status last, so items are saved while the quote still has the status it was created
    // with.
    QString newQuote(const QString &status, Positions positions)
    {
        const QString id = mirovel::test::waitFor(m_repo->createQuote(std::nullopt));
        if (positions == Positions::window) {
            data::Repo::ItemInput input{.design = engine::Design::single(1000, 1200)};
            input.name = QStringLiteral("Kitchen");
            input.qty = 1;
            input.quoteId = id;
            input.unitPrice = 250;
            mirovel::test::waitFor(m_repo->saveItem(input));
        } else if (positions == Positions::glass) {
            data::Repo::GlassInput glass;
            glass.quoteId = id;
            glass.name = QStringLiteral("4-16-4 Float");
            glass.width = 1000;
            glass.height = 500;
            glass.pricePerM2 = 40;
            mirovel::test::waitFor(m_repo->saveGlass(glass));
        }
        // A status other than draft is written straight into the store's row, past the repo's own
        // calls, so a case can start from "converted" without walking through the steps that lead
        // there.
        if (status != u"draft") {
            const Json values{{"status", status.toStdString()}};
            onStore([id, values](backend::Store &store) {
                backend::updateRows(store, QStringLiteral("quotes"), values, QStringLiteral("id = ?"), {id});
                return Json();
            });
        }
        return id;
    }

    /** The document of `id`, read once, its notices kept in m_notices ("!" before a failure's). */
    std::unique_ptr<QuoteDocument> open(const QString &id, const app::Company &company)
    {
        auto document = std::make_unique<QuoteDocument>(*m_repo, company, m_catalog, m_navigator, id);
        // Set before the load, so that a notice raised while loading is kept as well.
        document->setNotice([this](const QString &text, bool error) {
            m_notices << (error ? QStringLiteral("!") : QString()) + text;
        });
        mirovel::test::waitFor(document->load());
        return document;
    }

    /** Waits until the document's changes are written and read again, and its reads are in. */
    void settle(const QuoteDocument &document)
    {
        // Both conditions are needed: the document may have ended its changes while the repo still
        // has work under way. Running into the limit fails the test but does not stop it.
        EXPECT_TRUE(waitUntil([this, &document] { return !document.isBusy() && m_repo->idle(); }, 10000));
        QCoreApplication::processEvents();
    }

    std::shared_ptr<const catalog::Catalog> m_catalog = catalog::Catalog::demo();
    QStringList m_notices;
};

// Each row changes the status, the positions, the trade or the role and names the full set of
// controls expected from that mix.
TEST_F(QuoteDocumentTest, TheRulesReadTheStoredQuoteItsPositionsTheTradeAndTheRole)
{
    struct Case
    {
        const char *name;
        const char *status;
        Positions positions;
        QString trade;
        // One letter per control. In "SS-SS-S-SSS", the sent quote of glass only, places 3, 6 and
        // 8 are hidden: sketches, markSent and toProduction.
        engine::RoleSet role;
        // preview pdf sketches cost email markSent markAccepted toProduction customerLink totalPencil
        // totalTap
        const char *expected;
        bool readOnly;
    };
    const QString windows = QStringLiteral("windows");
    const QString glass = QStringLiteral("glass");
    const Case cases[] = {
        {"an empty draft", "draft", Positions::none, windows, engine::roles::Owner, "ssssss---Ss", false},
        {"a draft with a window", "draft", Positions::window, windows, engine::roles::Owner, "SSSSSS---SS",
         false},
        {"a sent quote", "sent", Positions::window, windows, engine::roles::Owner, "SSSSS-SSSSS", false},
        {"a sent quote of glass only", "sent", Positions::glass, windows, engine::roles::Owner, "SS-SS-S-SSS",
         false},
        {"a draft in the glass trade", "draft", Positions::window, glass, engine::roles::Owner, "SS-SSS---SS",
         false},
        {"a draft seen by sales", "draft", Positions::window, windows, engine::roles::Sales, "SSS-SS---SS",
         false},
        {"a converted quote", "converted", Positions::window, windows, engine::roles::Owner, "SSSSS---S--",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy per case, so trade and role do not leak into the next one. It is declared before
        // the document and therefore outlives it.
        app::Company company = m_company;
        company.trade = c.trade;
        company.role = c.role;
        const std::unique_ptr<QuoteDocument> document =
            open(newQuote(QString::fromLatin1(c.status), c.positions), company);
        // Asserted, not just expected: without a loaded quote the checks below mean nothing, so
        // the whole test ends here.
        ASSERT_TRUE(document->quote().has_value());
        EXPECT_EQ(documentStates(*document), c.expected);
        EXPECT_EQ(document->readOnly(), c.readOnly);
        EXPECT_EQ(document->facts().noPositions, c.positions == Positions::none);
        // An empty quote must not count as all glass, which the first row checks: noPositions is
        // true there and allGlass false.
        EXPECT_EQ(document->facts().allGlass, c.positions == Positions::glass);
        settle(*document);
    }
}

TEST_F(QuoteDocumentTest, ChangesRunOneAfterAnotherInTheirOrderAndARefusedOneStopsNoOther)
{
    struct Step
    {
        /** The discount written; none: a write the service refuses. */
        std::optional<double> discount;
        // The notice expected on success. It also picks the call: empty goes through runWaiting,
        // whose result is collected, anything else through run.
        QString done;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        // One entry per step, in step order: whether its write went through.
        std::vector<bool> written;
        QStringList notices;
        double discount;
    };
    // The "!" is added by the handler in open. The user gets this general text, not the "refused"
    // carried by the exception.
    const QString failure = QStringLiteral("!Something went wrong. Please try again.");
    const std::vector<Case> cases = {
        {"one change", {{5, QStringLiteral("Saved.")}}, {true}, {QStringLiteral("Saved.")}, 5},
        {"three in a row",
         {{5, {}}, {10, {}}, {15, QStringLiteral("Last.")}},
         {true, true, true},
         {QStringLiteral("Last.")},
         15},
        {"a refused one between",
         {{5, QStringLiteral("First.")},
          {std::nullopt, QStringLiteral("Never.")},
          {15, QStringLiteral("Third.")}},
         {true, false, true},
         {QStringLiteral("First."), failure, QStringLiteral("Third.")},
         15},
        {"the last one refused", {{5, {}}, {std::nullopt, {}}}, {true, false}, {failure}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_notices.clear();
        const std::unique_ptr<QuoteDocument> document =
            open(newQuote(QStringLiteral("draft"), Positions::window), m_company);
        std::vector<QuoteDocument::Part> parts;
        // Connected after open has loaded the quote, so parts holds only what the changes cause.
        QObject::connect(document.get(), &QuoteDocument::changed, document.get(),
                         [&parts](QuoteDocument::Part part) { parts.push_back(part); });
        std::vector<QCoro::Task<bool>> waits;
        const QString id = document->quoteId();
        data::Repo *repo = m_repo.get();
        for (const Step &step : c.steps) {
            std::function<QCoro::Task<>()> write;
            if (step.discount) {
                // The values are copied into the closure because a queued write may start long
                // after this pass of the loop has ended.
                const Json values{{"discount_pct", *step.discount}};
                write = [repo, id, values]() { return repo->updateQuote(id, values); };
            } else {
                write = []() -> QCoro::Task<> {
                    throw std::runtime_error("refused");
                    // Never reached, but it makes the lambda a coroutine: the exception is then
                    // kept in the task and surfaces when that is awaited, not when write is
                    // called.
                    co_return;
                };
            }
            if (step.done.isEmpty()) {
                waits.push_back(document->runWaiting(write));
            } else {
                // A change with its word is queued without waiting; its end is seen by the one after.
                document->run(write, step.done);
            }
        }
        // The first runs at once; the others wait behind it, and the document says it is busy.
        EXPECT_EQ(document->queuedChanges(), int(c.steps.size()) - 1);
        EXPECT_TRUE(document->isBusy());
        EXPECT_FALSE(document->control(QuoteControl::preview).enabled);
        std::vector<bool> written;
        for (QCoro::Task<bool> &wait : waits)
            written.push_back(mirovel::test::waitFor(wait));
        // Needed even after the waits: in "a refused one between" every step has a word, so waits
        // is empty and only this lets the changes finish.
        settle(*document);
        // Only steps without a word returned a task, so the expectation is filtered the same way.
        // "The last one refused" gives {true, false}; "one change" gives an empty list.
        std::vector<bool> expectedWaits;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            if (c.steps[i].done.isEmpty())
                expectedWaits.push_back(c.written[i]);
        EXPECT_EQ(written, expectedWaits);
        EXPECT_EQ(m_notices, c.notices);
        EXPECT_EQ(document->quote()->discountPct, c.discount);
        EXPECT_EQ(document->queuedChanges(), 0);
        EXPECT_TRUE(document->control(QuoteControl::preview).enabled);
        // Busy first; every change ended, and only a written one was read again.
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.front(), QuoteDocument::Part::busy);
        const auto count = [&parts](QuoteDocument::Part part) {
            return std::count(parts.begin(), parts.end(), part);
        };
        const auto writtenCount = std::count(c.written.begin(), c.written.end(), true);
        // For "a refused one between" this means three changeEnded but two quote signals, since
        // the refused write leads to no new read.
        EXPECT_EQ(count(QuoteDocument::Part::changeEnded), std::ptrdiff_t(c.steps.size()));
        EXPECT_EQ(count(QuoteDocument::Part::quote), writtenCount);
    }
}

// Covers two ways a call can leave the document as it was: a change on a read-only quote, and the
// answer of an overtaken load.
TEST_F(QuoteDocumentTest, AConvertedQuoteTakesNoChangeOfItsOwnAndALoadAfterANewerOneIsDropped)
{
    // Stored with a window because the remove below takes the id of the first item, and front()
    // needs a list that is not empty.
    const std::unique_ptr<QuoteDocument> converted =
        open(newQuote(QStringLiteral("converted"), Positions::window), m_company);
    converted->setDiscount(10);
    converted->switchVat(false);
    converted->saveServices({});
    converted->remove(converted->items().front().id);
    // Checked with no wait in between, so the four calls must have been turned down on the spot,
    // not queued and refused later.
    EXPECT_FALSE(converted->isBusy());
    EXPECT_EQ(converted->queuedChanges(), 0);

    // Two loads at once: only the newer one's answer counts, and both end.
    const std::unique_ptr<QuoteDocument> document =
        open(newQuote(QStringLiteral("draft"), Positions::none), m_company);
    // Counting starts after open, so its own load is not included.
    int applied = 0;
    QObject::connect(document.get(), &QuoteDocument::changed, document.get(),
                     [&applied](QuoteDocument::Part part) {
                         if (part == QuoteDocument::Part::quote)
                             ++applied;
                     });
    QCoro::Task<> older = document->load();
    QCoro::Task<> newer = document->load();
    // The older load is awaited too: its answer is dropped, yet its task must still complete or a
    // caller would hang.
    mirovel::test::waitFor(older);
    mirovel::test::waitFor(newer);
    EXPECT_EQ(applied, 1);
    settle(*document);
}

} // namespace
} // namespace mirovel::features::quotes
