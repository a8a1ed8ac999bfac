/*
 * Tests the onboarding checklist card: which steps count as done from the company's data, how
 * ticks by hand are stored, where the step buttons lead and when the card hides. A card is built
 * on the fixture's repo, waited for until its state is read, and then compared with its widgets,
 * the navigator's calls or the "onboarding" JSON in the company's row. The card takes in the
 * company's data when it loads, so a test that changes the store builds a new card to see the
 * effect.
 */
#include "../support/company_fixture.h"
#include "features/dashboard/onboarding_card.h"
#include "shared/m_button.h"
#include "shared/m_label.h"

#include <QAbstractButton>

namespace mirovel::features::dashboard {
namespace {

using mirovel::test::CompanyFixture;

class OnboardingCardTest : public CompanyFixture
{
protected:
    // The state is an optional that is filled once the load has ended. A failed load fills it too,
    // so this returns offline as well.
    OnboardingCard *card(bool glassTrade = false, bool withTeam = true)
    {
        auto *card = showPage(new OnboardingCard(*m_repo, glassTrade, withTeam, m_navigator));
        EXPECT_TRUE(waitUntil([card] { return card->onboarding().has_value(); }));
        return card;
    }

    // Writes straight to the store, past the repo, so a card that is already open does not learn
    // of it.
    void setCompany(const Json &values)
    {
        const QString id = m_company.id;
        onStore([id, values](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("companies"), values, QStringLiteral("id = ?"), {id});
            return Json();
        });
    }

    // Reads what is really stored, as opposed to card->onboarding(), which is the card's own view
    // and can be ahead of the store.
    Json storedOnboarding()
    {
        const QString id = m_company.id;
        return onStore([id](backend::Store &store) {
            return backend::selectRow(store, QStringLiteral("companies"), QStringLiteral("id = ?"), {id})
                ->value("onboarding", Json());
        });
    }

    // A key that is not among the card's steps is reported as a failure. Returning false alone
    // would let a mistyped key pass an EXPECT_FALSE.
    bool done(OnboardingCard *card, const char *key)
    {
        for (const OnboardingStep &step : card->steps())
            if (step.key == QLatin1String(key))
                return isDone(step, *card->onboarding());
        ADD_FAILURE() << "no step " << key;
        return false;
    }

    QString subtitle() { return find<shared::MLabel>(QStringLiteral("onboardingSubtitle"))->text(); }
};

TEST_F(OnboardingCardTest, TheCompanyStepNeedsAddressPhoneAndLogo)
{
    // Two of the three parts are given and the logo is missing, so the step must still be open.
    setCompany(Json{{"address", "Rruga e Kavajës 10"}, {"phone", "+355 69 000"}});
    OnboardingCard *first = card();
    EXPECT_FALSE(done(first, "company"));
    // Open, so it can be ticked by hand.
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("stepMarkLink_company")));

    // The logo is a row of its own in company_assets, not a column of the company.
    insertRow(QStringLiteral("company_assets"),
              Json{{"kind", "logo"}, {"mime", "image/png"}, {"data", "iVBORw0KGgo="}});
    OnboardingCard *second = card();
    // Now the data itself proves the step, so there is no link to tick it and the mark is
    // disabled: a manager cannot untick what the company's data shows as done.
    EXPECT_TRUE(done(second, "company"));
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("stepMarkLink_company")));
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("stepMark_company"))->isEnabled());
}

TEST_F(OnboardingCardTest, ASecondMembershipEvenInactiveTicksTheTeamStep)
{
    EXPECT_FALSE(done(card(), "team"));
    // A membership needs a real user, so a second client signs one up. Before the row is inserted,
    // the owner's own membership alone does not tick the step.
    client::Client second(m_net, nullptr);
    const QString other =
        mirovel::test::waitFor(second.signUp(QStringLiteral("x@example.com"), QString::fromLatin1(kPassword)))
            .session->userId();
    insertRow(QStringLiteral("memberships"),
              Json{{"user_id", other.toStdString()}, {"role", "sales"}, {"is_active", false}});
    EXPECT_TRUE(done(card(), "team"));
}

TEST_F(OnboardingCardTest, AGlassTraderSeesItsFewerStepsAndTheirCount)
{
    struct Case
    {
        bool withTeam;
        QStringList keys;
        QString tail;
    };
    // The team step is the difference between the cases. It comes before the quote, which stays
    // last, and the total in the subtitle follows it from 3 to 4.
    const std::vector<Case> cases = {
        {false, {"company", "glass", "quote"}, QStringLiteral("0 of 3 steps.")},
        {true, {"company", "glass", "team", "quote"}, QStringLiteral("0 of 4 steps.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.withTeam);
        OnboardingCard *glass = card(true, c.withTeam);
        QStringList keys;
        for (const OnboardingStep &step : glass->steps())
            keys << step.key;
        EXPECT_EQ(keys, c.keys);
        EXPECT_TRUE(subtitle().endsWith(c.tail)) << subtitle().toStdString();
    }
    OnboardingCard *windows = card(false, true);
    EXPECT_EQ(windows->steps().size(), 8u);
    EXPECT_TRUE(subtitle().endsWith(QStringLiteral("0 of 8 steps."))) << subtitle().toStdString();
    // A tick by hand is counted on screen at once, so the subtitle goes from 0 to 1 of 8 without a
    // wait.
    find<QAbstractButton>(QStringLiteral("stepMarkLink_glass"))->click();
    EXPECT_TRUE(subtitle().endsWith(QStringLiteral("1 of 8 steps.")));
}

TEST_F(OnboardingCardTest, StepButtonsOpenWhereTheStepIsDone)
{
    card();
    for (const char *key : {"company", "systems", "articles", "glass", "colors", "shutters", "team", "quote"})
        find<QAbstractButton>(QStringLiteral("stepAction_") + QLatin1String(key))->click();
    // The calls are in the order of the keys above. "articles" and "shutters" share the target
    // "goTo 7 0", and the quote step starts a new quote instead of opening a section.
    EXPECT_EQ(m_navigator.calls, (QStringList{"goTo 7 5", "goTo 7 3", "goTo 7 0", "goTo 7 1", "goTo 7 2",
                                              "goTo 7 0", "goTo 8 0", "newQuote"}));
    // The first open step is the current one: primary, the others secondary.
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("stepAction_company"))->kind(),
              shared::MButtonKind::primary);
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("stepAction_glass"))->kind(),
              shared::MButtonKind::secondary);
}

TEST_F(OnboardingCardTest, TheLastTickHidesTheCardAndHiddenKeepsItAway)
{
    // A glass trader without the team step has three steps, so two ticks leave the card open and
    // the third completes it.
    OnboardingCard *c = card(true, false);
    for (const char *key : {"company", "glass"})
        find<QAbstractButton>(QStringLiteral("stepMark_") + QLatin1String(key))->click();
    EXPECT_TRUE(c->isVisible());
    find<QAbstractButton>(QStringLiteral("stepMarkLink_quote"))->click();
    // The card hides at once, while the write to the store is still under way and has to be waited
    // for.
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(waitUntil([this] { return storedOnboarding().value("quote", false); }));

    // The next card is one for windows with eight steps, most of them open, so it is the hidden
    // flag that keeps it away and not a finished list.
    setCompany(Json{{"onboarding", Json{{"hidden", true}}}});
    OnboardingCard *hidden = card();
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(hidden->showsSteps());
}

TEST_F(OnboardingCardTest, MarksOfTwoManagersMergeAndAnUntickIsStoredAsFalse)
{
    OnboardingCard *mine = card();
    // A second manager's card, loaded at the same time, before either marks anything.
    client::Client other(m_net, nullptr);
    const QString otherId = QStringLiteral("other@example.com");
    mirovel::test::waitFor(
        other.signUp(otherId, QString::fromLatin1(kPassword), Json{{"full_name", "Other"}}));
    // The owner invites the account that has just signed up. "joined" must be true, because the
    // second repo can read and write the company only as a member.
    const Json invited = mirovel::test::waitFor(
        m_client->rpc(QStringLiteral("invite_member"), Json{{"p_company", m_company.id.toStdString()},
                                                            {"p_email", "other@example.com"},
                                                            {"p_role", "admin"}}));
    ASSERT_TRUE(invited.value("joined", false));
    data::Offline otherOffline(*m_store);
    data::Repo otherRepo(other, otherOffline, m_company.id);
    // This card is not handed to showPage, so the test deletes it itself, before otherRepo, to
    // which it was given, goes out of scope.
    auto *theirs = new OnboardingCard(otherRepo, false, true, m_navigator);
    ASSERT_TRUE(waitUntil([theirs] { return theirs->onboarding().has_value(); }));

    // Both cards loaded before either mark, so neither knows of the other's. If a card stored its
    // whole state, the later write would wipe out the earlier mark.
    mine->mark(QStringLiteral("glass"), true);
    theirs->mark(QStringLiteral("colors"), true);
    ASSERT_TRUE(waitUntil([this] {
        const Json stored = storedOnboarding();
        return stored.value("glass", false) && stored.value("colors", false);
    }));
    mine->mark(QStringLiteral("glass"), false);
    // The key must remain with the value false. contains() comes first because get<bool>() throws
    // on the null that a missing key would give.
    ASSERT_TRUE(waitUntil(
        [this] { return storedOnboarding().contains("glass") && !storedOnboarding()["glass"].get<bool>(); }));
    // The first card loaded before "colors" was set, and its untick must still leave that mark
    // alone.
    EXPECT_TRUE(storedOnboarding().value("colors", false));
    delete theirs;
    // otherRepo is a local of this test, so its pending work has to end before it is destroyed.
    EXPECT_TRUE(waitUntil([&otherRepo] { return otherRepo.idle(); }));
}

TEST_F(OnboardingCardTest, AFailedWriteIsShownAndTheMarkStaysOnScreen)
{
    OnboardingCard *c = card();
    m_net.setOffline(true);
    find<QAbstractButton>(QStringLiteral("stepMarkLink_glass"))->click();
    EXPECT_TRUE(done(c, "glass"));
    EXPECT_TRUE(waitUntil([this] {
        return toast() == "This needs the internet. Try again when you are online.";
    })) << toast().toStdString();
    m_net.setOffline(false);
    // The tick was seen on the card alone; the store has not taken it.
    EXPECT_FALSE(storedOnboarding().value("glass", false));
}

TEST_F(OnboardingCardTest, AFailedLoadHidesTheCard)
{
    m_net.setOffline(true);
    // card() comes back although the load fails, because the failure gives the card a state that
    // counts as hidden.
    OnboardingCard *c = card();
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(onboardingHidden(*c->onboarding()));
}

} // namespace
} // namespace mirovel::features::dashboard
