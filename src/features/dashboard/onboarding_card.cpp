/*
 * Loads the company's set-up state once, then shows it as a checklist whose contents are thrown
 * away and rebuilt on every change. load() fills m_onboarding and m_facts, and rebuild() derives
 * the visible rows from these two alone. A click on a tick, a mark link or the hide button goes
 * through mark(), which changes the local object, rebuilds and only then sends the change. The
 * facts are not read again after loading, so a step judged by company data keeps its state for the
 * life of the card.
 */
#include "features/dashboard/onboarding_card.h"

#include "data/repo.h"
#include "features/dashboard/dashboard_texts.h"
#include "features/shell/navigator.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/run_action.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirovel::features::dashboard {

namespace {

using theme::ColorRole;
using theme::MText;

/** What the card shows: the company's onboarding object and the facts its steps are judged by. */
struct CardState
{
    Json onboarding = Json::object();
    OnboardingFacts facts{};
};

// A read that throws ends the coroutine at its co_await, so the caller gets a complete state or
// none, never a half-filled one.
QCoro::Task<CardState> readState(data::Repo &repo)
{
    CardState state;
    // The four reads go out together; each is awaited in turn.
    QCoro::Task<Json> companyRow = repo.companyRow();
    data::Repo::RowsQuery quoteQuery;
    quoteQuery.select = QStringLiteral("id");
    // Only whether a quote exists matters, so one row with one column is enough.
    quoteQuery.limit = 1;
    QCoro::Task<Json> quotes = repo.rows(QStringLiteral("quotes"), quoteQuery);
    data::Repo::RowsQuery memberQuery;
    memberQuery.select = QStringLiteral("user_id");
    memberQuery.limit = 2; // active or not: a second one is all the step asks
    QCoro::Task<Json> members = repo.rows(QStringLiteral("memberships"), memberQuery);
    data::Repo::RowsQuery logoQuery;
    logoQuery.select = QStringLiteral("kind");
    logoQuery.eq["kind"] = "logo";
    logoQuery.order = QStringLiteral("kind");
    QCoro::Task<Json> logos = repo.rows(QStringLiteral("company_assets"), logoQuery);

    const Json row = co_await std::move(companyRow);
    const Json quoteRows = co_await std::move(quotes);
    const Json memberRows = co_await std::move(members);
    const Json logoRows = co_await std::move(logos);
    state.onboarding = row.is_object() ? row.value("onboarding", Json()) : Json();
    // A missing, null or otherwise unusable value becomes an empty object, which reads as no step
    // ticked and the card not hidden.
    if (!state.onboarding.is_object())
        state.onboarding = Json::object();
    // True only for a string with something besides white space: null, a number and a value of
    // three blanks all count as not filled in.
    const auto filled = [&row](const char *key) {
        const Json value = row.is_object() ? row.value(key, Json()) : Json();
        return value.is_string() && !QString::fromStdString(value.get<std::string>()).trimmed().isEmpty();
    };
    state.facts.companyReady = filled("address") && filled("phone") && !logoRows.empty();
    state.facts.hasQuote = !quoteRows.empty();
    // One row is a single member and leaves the step open; two rows, the most the query returns,
    // complete it.
    state.facts.hasTeam = memberRows.size() > 1;
    co_return state;
}

/** The round tick mark of a step: a check circle in the success colour when done, an empty
 *  circle in the muted colour otherwise. */
class TickMark : public QAbstractButton
{
public:
    // The state is fixed at construction and a click does not toggle it. The click leads to
    // mark(), and the rebuild that follows makes a new tick mark with the new state.
    TickMark(bool done, QWidget *parent) : QAbstractButton(parent), m_done(done)
    {
        setFixedSize(22, 22);
        setCheckable(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        // The inset of 2 leaves an 18 × 18 circle with room for the pen. The fractions below scale
        // with it: the tick runs from about (7, 11) through (10.1, 14.2) to (15.3, 8.1).
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (m_done) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.success);
            p.drawEllipse(circle);
            QPainterPath tick;
            tick.moveTo(circle.left() + circle.width() * 0.28, circle.center().y());
            tick.lineTo(circle.left() + circle.width() * 0.45, circle.top() + circle.height() * 0.68);
            tick.lineTo(circle.left() + circle.width() * 0.74, circle.top() + circle.height() * 0.34);
            p.setPen(QPen(c.surface, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            p.setPen(QPen(c.ink3, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
        }
    }

private:
    bool m_done;
};

/** The progress bar under the card's title: 4 high, the done share in the success colour. */
class ProgressLine : public QWidget
{
public:
    ProgressLine(double value, QWidget *parent) : QWidget(parent), m_value(value) { setFixedHeight(4); }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        p.setPen(Qt::NoPen);
        p.setBrush(c.sunken);
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(c.success);
        // The clamp keeps the bar inside its track. With 3 of 8 steps done the value is 0.375,
        // which fills 150 of a width of 400.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_value, 0.0, 1.0), height()), 2, 2);
    }

private:
    double m_value;
};

} // namespace

OnboardingCard::OnboardingCard(data::Repo &repo, bool glassTrade, bool withTeam, shell::Navigator &navigator,
                               QWidget *parent)
    : QWidget(parent), m_repo(repo), m_glassTrade(glassTrade), m_withTeam(withTeam), m_navigator(navigator)
{
    setObjectName(QStringLiteral("onboardingCard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The labels hold finished text, so a change of language needs the whole content built again.
    // Before loading has finished this only keeps the card hidden.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &OnboardingCard::rebuild);
    // Hidden until the state is known, so a finished or dismissed checklist does not flash up
    // while the reads run.
    hide();
    load();
}

std::vector<OnboardingStep> OnboardingCard::steps() const
{
    return onboardingSteps(m_glassTrade, m_withTeam, m_facts);
}

bool OnboardingCard::showsSteps() const
{
    // The check for a loaded object has to come first, because everything after it dereferences
    // m_onboarding.
    if (!m_onboarding || onboardingHidden(*m_onboarding))
        return false;
    for (const OnboardingStep &step : steps())
        if (!isDone(step, *m_onboarding))
            return true;
    // With every step done there is nothing left to show, so ticking the last open step makes the
    // card disappear without setting "hidden".
    return false;
}

QCoro::Task<> OnboardingCard::load()
{
    // The card can be destroyed while the reads are under way. The guard is tested before any
    // member is touched again.
    const QPointer<OnboardingCard> self(this);
    const std::optional<CardState> state = co_await shared::orNothing(readState(m_repo));
    if (!self)
        co_return;
    // A card that cannot read its facts stays away for as long as it lives; nothing is written.
    m_onboarding = state ? state->onboarding : Json{{"hidden", true}};
    m_facts = state ? state->facts : OnboardingFacts{};
    // The content is built before the signal goes out, so a listener already finds the card in its
    // final visibility.
    rebuild();
    emit loaded();
}

void OnboardingCard::mark(const QString &key, bool value)
{
    // Works on a copy, or on an empty object when nothing has been loaded yet. The same path
    // serves step keys and "hidden"; a value of false takes a hand-made tick back. The rebuild
    // comes before the write, so the user does not wait for the network.
    Json next = m_onboarding.value_or(Json::object());
    next[key.toStdString()] = value;
    m_onboarding = next;
    rebuild();
    write(key, value);
}

QCoro::Task<> OnboardingCard::write(QString key, bool value)
{
    // Only the changed key goes out: the service merges it into the stored object, so a mark
    // another manager made meanwhile stays.
    Json change = Json::object();
    // For the key "glass" and the value true this makes an object "onboarding" that holds just
    // "glass": true. Sending the whole local object instead would overwrite marks made elsewhere
    // since loading.
    change["onboarding"][key.toStdString()] = value;
    data::Repo *repo = &m_repo;
    // A coroutine lambda reads its captures from the lambda object, not from its own frame.
    // Holding it in a named local keeps repo and change alive while runAction() is awaited.
    const shared::ActionWork work = [repo, change](shared::ActionScope &) -> QCoro::Task<> {
        co_await repo->update(QStringLiteral("companies"), repo->companyId(), change);
    };
    shared::ActionOptions options;
    co_await shared::runAction(this, work, std::move(options));
}

void OnboardingCard::runStep(const OnboardingStep &step)
{
    // There is no default branch, so a new Action needs its own case here or its button does
    // nothing.
    switch (step.action) {
    case OnboardingStep::Action::catalog:
        m_navigator.goTo(shell::Module::catalog, step.catalogTab);
        break;
    case OnboardingStep::Action::team:
        m_navigator.goTo(shell::Module::team);
        break;
    case OnboardingStep::Action::newQuote:
        m_navigator.newQuote(std::nullopt);
        break;
    }
}

void OnboardingCard::rebuild()
{
    if (QWidget *old = m_content) {
        // A tap inside the old content may be what asked for this: it goes once that tap is done.
        old->hide();
        // Without a parent the old content also leaves the layout, so the new card takes its place
        // instead of standing below it until the deletion happens.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // Tested after the old content is gone, so a checklist that has just been hidden or completed
    // leaves no rows behind. From here on m_onboarding is known to be set.
    if (!showsSteps()) {
        hide();
        return;
    }
    const std::vector<OnboardingStep> all = steps();
    int done = 0;
    for (const OnboardingStep &step : all)
        done += isDone(step, *m_onboarding) ? 1 : 0;

    auto *card = new shared::MCard(this);
    m_content = card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);

    addHead(column, card, done, int(all.size()));

    // The first step still open becomes the current one and the later ones do not: for done, open,
    // open only the second is highlighted. Ticking it moves the highlight to the third at the next
    // rebuild.
    bool currentTaken = false;
    for (const OnboardingStep &step : all) {
        const bool stepDone = isDone(step, *m_onboarding);
        const bool current = !stepDone && !currentTaken;
        currentTaken = currentTaken || current;
        column->addWidget(stepRow(step, stepDone, current, card));
    }
    m_layout->addWidget(card);
    show();
}

/** The checklist's title, how many steps are done, the hide button and the progress line. */
void OnboardingCard::addHead(QVBoxLayout *column, QWidget *card, int done, int count)
{
    // Everything made here has the card as its parent, so it is deleted together with the card at
    // the next rebuild.
    const l10n::S &s = l10n::currentS();
    auto *head = new QHBoxLayout;
    head->setSpacing(16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new shared::MLabel(texts::checklistTitle(s), MText::headingM(), ColorRole::ink, card);
    title->setObjectName(QStringLiteral("onboardingTitle"));
    title->setWordWrap(true);
    auto *subtitle =
        new shared::MLabel(texts::checklistSubtitle(s, done, count), MText::body(), ColorRole::ink2, card);
    subtitle->setObjectName(QStringLiteral("onboardingSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    auto *hideButton = new shared::MButton(texts::hide(s), shared::MButtonKind::ghost, card);
    hideButton->setObjectName(QStringLiteral("onboardingHide"));
    // Hiding is a mark like that of a step, stored with the company and not with the user.
    connect(hideButton, &QAbstractButton::clicked, this, [this] { mark(QStringLiteral("hidden"), true); });
    head->addWidget(hideButton, 0, Qt::AlignTop);
    column->addLayout(head);
    auto *progress = new ProgressLine(count == 0 ? 0.0 : double(done) / double(count), card);
    progress->setObjectName(QStringLiteral("onboardingProgress"));
    column->addWidget(progress);
}

/** One step's row: its mark, title, words and action, the current step set off. */
QWidget *OnboardingCard::stepRow(const OnboardingStep &step, bool stepDone, bool current, QWidget *card)
{
    const l10n::S &s = l10n::currentS();
    // A step proven by company data cannot be unticked: isDone() would still report it done
    // whatever is stored under its key.
    const bool markable = !step.autoDone;

    auto *row = new shared::MCard(card);
    row->setObjectName(QStringLiteral("step_") + step.key);
    row->setBackground(current ? ColorRole::accentSoft : ColorRole::surface);
    row->setBorder(current ? ColorRole::accentSoft : ColorRole::surface);
    row->setRadius(10);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 10, 8);
    line->setSpacing(12);
    auto *tick = new TickMark(stepDone, row);
    tick->setObjectName(QStringLiteral("stepMark_") + step.key);
    if (markable) {
        tick->setCursor(Qt::PointingHandCursor);
        // A click asks for the opposite of the state this row was built with. That stays right
        // because each mark replaces the row.
        connect(tick, &QAbstractButton::clicked, this,
                [this, key = step.key, stepDone] { mark(key, !stepDone); });
    } else {
        tick->setEnabled(false);
    }
    line->addWidget(tick, 0, Qt::AlignTop);

    auto *words = new QVBoxLayout;
    words->setSpacing(3);
    const QString stepTitle = texts::stepTitle(s, step.key);
    auto *titleLabel = new shared::MLabel(MText::label(), stepDone ? ColorRole::ink3 : ColorRole::ink, row);
    titleLabel->setObjectName(QStringLiteral("stepTitle_") + step.key);
    // Rich text is needed for the strike-through of a done step. The title is therefore escaped in
    // both cases, or a character such as & or < in it would be read as markup.
    titleLabel->setTextFormat(Qt::RichText);
    titleLabel->setText(stepDone ? QStringLiteral("<s>") + stepTitle.toHtmlEscaped() + QStringLiteral("</s>")
                                 : stepTitle.toHtmlEscaped());
    words->addWidget(titleLabel);
    // A done step shrinks to its tick and its struck-out title; the explanation, the mark link and
    // the action button belong to open steps.
    if (!stepDone) {
        auto *body = new shared::MLabel(texts::stepBody(s, step.key, m_glassTrade), MText::bodyS(),
                                        ColorRole::ink2, row);
        body->setWordWrap(true);
        words->addWidget(body);
        if (markable) {
            auto *link = new shared::MLink(texts::markDone(s), MText::bodyS(), ColorRole::ink2, row);
            link->setObjectName(QStringLiteral("stepMarkLink_") + step.key);
            connect(link, &QAbstractButton::clicked, this, [this, key = step.key] { mark(key, true); });
            words->addWidget(link, 0, Qt::AlignLeft);
        }
    }
    line->addLayout(words, 1);
    if (!stepDone) {
        auto *action =
            new shared::MButton(texts::stepAction(s, step.key),
                                current ? shared::MButtonKind::primary : shared::MButtonKind::secondary, row);
        action->setObjectName(QStringLiteral("stepAction_") + step.key);
        action->setButtonHeight(32);
        // The step is captured by value, since the list it comes from is local to rebuild() and
        // gone by the time of the click.
        connect(action, &QAbstractButton::clicked, this, [this, step] { runStep(step); });
        line->addWidget(action, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace mirovel::features::dashboard
