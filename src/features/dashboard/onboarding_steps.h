#pragma once

#include "engine/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace mirovel::features::dashboard {

/** What the company's data says about its set-up. */
struct OnboardingFacts
{
    /** Address and phone non-blank and a logo stored. */
    bool companyReady = false;
    /** More than one membership, active or not. */
    bool hasTeam = false;
    bool hasQuote = false;
};

/** One step of the set-up checklist and where its button leads. */
struct OnboardingStep
{
    enum class Action { catalog, team, newQuote };

    QString key;
    Action action = Action::catalog;
    /** The catalogue tab the button opens (Action::catalog only). */
    int catalogTab = 0;
    /** The company's data shows the step done; such a step cannot be ticked by hand. */
    bool autoDone = false;
};

/** The steps in the order shown: company, systems, articles, glass, colours, shutters, team (only
 *  `withTeam`), first quote; a glass trader keeps only company, glass, team and quote. */
std::vector<OnboardingStep> onboardingSteps(bool glassTrade, bool withTeam, const OnboardingFacts &facts);

/** A step is done by its data or when the company's onboarding object holds true under its key. */
bool isDone(const OnboardingStep &step, const Json &onboarding);

/** The onboarding object holds `hidden` true: the card never shows. */
bool onboardingHidden(const Json &onboarding);

} // namespace mirovel::features::dashboard
