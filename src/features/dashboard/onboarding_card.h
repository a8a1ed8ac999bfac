#pragma once

#include "engine/json.h"
#include "features/dashboard/onboarding_steps.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::dashboard {

/** The set-up checklist on top of an owner's or administrator's dashboard: the steps with their
 *  progress, the next one highlighted, each with the button that opens where it is done and a
 *  way to tick it off by hand; "Hide" puts the card away for every manager of the company.
 *
 *  The progress is the company's `onboarding` object. A mark sends only the key it changes, and
 *  the service merges top-level keys, so two managers ticking steps at once keep both marks; a
 *  failed write is reported and the card keeps what the user did until it is made again. A failed
 *  load hides the card silently.
 *
 *  Object names: onboardingCard, onboardingSubtitle, onboardingHide, onboardingProgress, and per
 *  step <key>: step_<key>, stepMark_<key>, stepTitle_<key>, stepMarkLink_<key>, stepAction_<key>. */
class OnboardingCard : public QWidget
{
    Q_OBJECT
public:
    OnboardingCard(data::Repo &repo, bool glassTrade, bool withTeam, shell::Navigator &navigator,
                   QWidget *parent = nullptr);

    /** The company's object as the card shows it; none until loaded. */
    const std::optional<Json> &onboarding() const { return m_onboarding; }
    /** The steps for the loaded facts. */
    std::vector<OnboardingStep> steps() const;
    /** Whether the card shows anything: loaded, not hidden, a step still open. */
    bool showsSteps() const;

    /** Sets one key of the object, shows it at once and writes that key to the company. */
    void mark(const QString &key, bool value);

signals:
    /** The card finished loading (whether it shows or not). */
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> write(QString key, bool value);
    void rebuild();
    void addHead(QVBoxLayout *column, QWidget *card, int done, int count);
    QWidget *stepRow(const OnboardingStep &step, bool stepDone, bool current, QWidget *card);
    void runStep(const OnboardingStep &step);

    data::Repo &m_repo;
    bool m_glassTrade;
    bool m_withTeam;
    shell::Navigator &m_navigator;
    std::optional<Json> m_onboarding;
    OnboardingFacts m_facts;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};

} // namespace mirovel::features::dashboard
