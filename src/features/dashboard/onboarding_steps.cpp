/*
 * Decides which set-up steps a company gets and when each counts as done, without any interface or
 * storage of its own. The list is built from the trade, the team flag and the loaded facts; the
 * stored JSON object enters only when a step or the hidden flag is looked up.
 */
#include "features/dashboard/onboarding_steps.h"

namespace mirovel::features::dashboard {

namespace {

// Strict on purpose of type: a missing key, null, the number 1 or the string "true" all count as
// false, and none of them throws.
bool holdsTrue(const Json &onboarding, const std::string &key)
{
    if (!onboarding.is_object())
        return false;
    const auto found = onboarding.find(key);
    return found != onboarding.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

std::vector<OnboardingStep> onboardingSteps(bool glassTrade, bool withTeam, const OnboardingFacts &facts)
{
    using Action = OnboardingStep::Action;
    // Catalogue tabs: 0 profiles and articles, 1 glass, 2 colours, 3 systems, 5 company.
    std::vector<OnboardingStep> steps{
        {QStringLiteral("company"), Action::catalog, 5, facts.companyReady},
        {QStringLiteral("systems"), Action::catalog, 3, false},
        {QStringLiteral("articles"), Action::catalog, 0, false},
        {QStringLiteral("glass"), Action::catalog, 1, false},
        {QStringLiteral("colors"), Action::catalog, 2, false},
        {QStringLiteral("shutters"), Action::catalog, 0, false},
    };
    if (withTeam)
        steps.push_back({QStringLiteral("team"), Action::team, 0, facts.hasTeam});
    // Added after the optional team step, so the quote stays last.
    steps.push_back({QStringLiteral("quote"), Action::newQuote, 0, facts.hasQuote});
    if (glassTrade)
        std::erase_if(steps, [](const OnboardingStep &step) {
            return step.key == u"systems" || step.key == u"articles" || step.key == u"colors" ||
                   step.key == u"shutters";
        });
    return steps;
}

bool isDone(const OnboardingStep &step, const Json &onboarding)
{
    return step.autoDone || holdsTrue(onboarding, step.key.toStdString());
}

bool onboardingHidden(const Json &onboarding)
{
    return holdsTrue(onboarding, "hidden");
}

} // namespace mirovel::features::dashboard
