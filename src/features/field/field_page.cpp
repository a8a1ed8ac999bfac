/*
 * Shows the company's visits as cards grouped by local day and lets permitted roles plan, edit,
 * start and finish them. The loader reads visits and member names into an Agenda, and build turns
 * that into day headers and cards; changing tab or language reads again. Taps and buttons go to
 * edit or setStatus, and both pass their write to run, which reloads the agenda on success, so the
 * cards are not patched in place. The coroutines can outlive the page, so they hold a QPointer to
 * it and test that after waiting before they touch a member.
 */
#include "features/field/field_page.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/visit.h"
#include "features/field/field_texts.h"
#include "features/field/visit_form.h"
#include "features/shell/shell_icons.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace mirovel::features::field {

namespace {

using l10n::currentS;
using theme::ColorRole;
using theme::MText;

// A fixed width for the time column, so the kind bars and titles line up from card to card whether
// or not a visit has an end time.
constexpr int kTimeColumn = 64;
constexpr int kBarWidth = 2;
constexpr int kBarHeight = 44;

// The status as the service stores it. The length is passed along because a string_view need not
// end in a zero byte.
QString stored(engine::VisitStatus status)
{
    const std::string_view name = engine::name(status);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The list for a query's "in" filter. It takes the engine's own status lists, so a tab and the
// "unassigned" note in detailParts agree on which visits are open.
Json statusNames(const auto &statuses)
{
    Json names = Json::array();
    for (const engine::VisitStatus status : statuses)
        names.push_back(std::string(engine::name(status)));
    return names;
}

// A status the engine does not know reads as planned, so such a visit still gets a card, with the
// neutral chip and, for those who may edit, the start button.
engine::VisitStatus statusOf(const Json &visit)
{
    return engine::visitStatusFromName(data::textOrEmpty(visit, "status").toStdString())
        .value_or(engine::VisitStatus::planned);
}

/** A typed text in one style and colour on at most `lines` lines, cut with an ellipsis after the
 *  last and whole under the pointer; it names its whole text as "shownText". */
shared::MLabel *clampedText(const QString &text, const theme::MTextStyle &style, ColorRole role, int lines,
                            QWidget *parent)
{
    auto *label = new shared::MLabel(text, style, role, parent);
    label->setMaxLines(lines);
    label->setProperty("shownText", text);
    return label;
}

/** The thin bar between a card's times and its text: the accent for installations. */
class KindBar : public QWidget
{
public:
    KindBar(bool accent, QWidget *parent) : QWidget(parent), m_accent(accent)
    {
        setFixedSize(kBarWidth, kBarHeight);
        // Colours are looked up while painting, so a repaint is enough to follow a theme change;
        // without it the bar would keep the old colour until something else redrew it.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const theme::MColors &c = theme::Theme::colors();
        p.fillRect(rect(), m_accent ? c.accent : c.lineStrong);
    }

private:
    bool m_accent;
};

/** A visit's card; a tap outside its button opens the visit, where the user may change it. */
class VisitCard : public shared::MCard
{
public:
    // An empty `tap` makes the card read-only: it keeps the normal cursor and leaves its mouse
    // events to MCard.
    VisitCard(std::function<void()> tap, QWidget *parent) : MCard(parent), m_tap(std::move(tap))
    {
        if (m_tap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt sends the release to the widget that took the press, even when the pointer has moved away
    // since. The test against rect() therefore lets a user drag off the card to call the tap off.
    // A click on the card's button is accepted by the button and does not arrive here.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            // Run after the release is handled: the form it opens outlives this event.
            QMetaObject::invokeMethod(this, m_tap, Qt::QueuedConnection);
            return;
        }
        MCard::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tap;
};

} // namespace

// Compares calendar days, not spans of 24 hours, so a visit at 00:30 counts as tomorrow even at
// 23:50 today. With today 31.12.2024, the day 01.01.2025 gets the tomorrow prefix, since addDays
// carries over month and year ends. Other days, yesterday among them, get no prefix.
QString dayLabel(const l10n::S &s, const QDate &day, const QDate &today)
{
    QString prefix;
    if (day == today)
        prefix = s.today() + QStringLiteral(" · ");
    else if (day == today.addDays(1))
        prefix = texts::tomorrow(s) + QStringLiteral(" · ");
    return prefix + texts::weekday(s, day.dayOfWeek()) + QStringLiteral(", ") +
           day.toString(QStringLiteral("dd.MM.yyyy"));
}

// Keeps a reference to the repo, which must outlive the page, but its own copy of the company. The
// role is looked at here to decide whether the "new visit" button exists at all, so a page does
// not gain or lose it later.
FieldPage::FieldPage(data::Repo &repo, const app::Company &company, std::function<QDateTime()> now,
                     QWidget *parent)
    : QWidget(parent), m_repo(repo), m_company(company), m_now(std::move(now))
{
    setObjectName(QStringLiteral("fieldPage"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("fieldHeader"));
    if (canEdit()) {
        m_new = new shared::MButton(QString(), shared::MButtonKind::primary);
        m_new->setObjectName(QStringLiteral("fieldNew"));
        m_new->setIcon(shared::kitIcon(shared::KitIcon::plus));
        m_header->addAction(m_new);
        // edit is a coroutine that starts at once and runs on after its returned task is dropped,
        // so nothing has to wait for it here.
        connect(m_new, &QAbstractButton::clicked, this, [this] { edit(); });
    }
    // Made without labels; setTexts, at the end of the constructor, fills them in and selects the
    // current tab.
    m_tabs = new shared::MTabs({}, 0, this);
    m_tabs->setObjectName(QStringLiteral("fieldTabs"));

    auto *scroll = new shared::ScrollColumn(this);
    scroll->column()->setContentsMargins(24, 16, 24, 24);
    // The read holds the repo pointer and a guarded page pointer instead of `this`, as it may
    // still be under way when the page is destroyed.
    data::Repo *repoPtr = &m_repo;
    const QPointer<FieldPage> self(this);
    m_loader = new shared::Loader<Agenda>(
        [repoPtr, self]() -> QCoro::Task<Agenda> {
            // The tab as it is when the read starts; a newer read replaces this one.
            const int tab = self ? self->m_tab : 2;
            data::Repo::RowsQuery visits;
            // The customer's fields come nested in the visit under "customers", which is where
            // card looks for them; the member read below nests "profiles" the same way.
            visits.select = QStringLiteral("*, customers(name, phone)");
            visits.order = QStringLiteral("starts_at");
            // Latest first on the done tab, earliest first on the other two. build keeps the order
            // read, so this also decides the order of the day headers.
            visits.ascending = tab != 1;
            // Filtered by the service, not after the read: the read stops at 1000 rows, and a
            // long history of earlier visits must not crowd out the ones still to come.
            if (tab == 0)
                visits.in["status"] = statusNames(engine::kOpenVisitStatuses);
            else if (tab == 1)
                visits.in["status"] = statusNames(engine::kClosedVisitStatuses);
            data::Repo::RowsQuery members;
            members.select = QStringLiteral("user_id, profiles(full_name)");
            members.ascending = true;
            // Named locals stay in the coroutine's frame until the reads finish, whichever way
            // rows takes its arguments.
            const QString visitsTable = QStringLiteral("visits");
            const QString membersTable = QStringLiteral("memberships");
            Agenda agenda;
            agenda.visits = co_await repoPtr->rows(visitsTable, visits);
            const Json memberRows = co_await repoPtr->rows(membersTable, members);
            // A member without a profile is stored with an empty name, which detailParts then
            // treats like an id it does not know.
            for (const Json &member : memberRows)
                agenda.members.insert(data::textOrEmpty(member, "user_id"),
                                      data::textOrEmpty(member.value("profiles", Json()), "full_name"));
            co_return agenda;
        },
        [this](const Agenda &agenda, auto) { return build(agenda); }, scroll->content());
    m_loader->setObjectName(QStringLiteral("fieldLoader"));
    scroll->column()->addWidget(m_loader, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_tabs);
    layout->addWidget(scroll, 1);

    connect(m_tabs, &shared::MTabs::changed, this, &FieldPage::setTab);
    // Cards and day headers get their texts while they are built, so a new language needs a
    // rebuild as well as new header texts. The page is the connection's context, which ends the
    // connection when the page is destroyed.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        m_loader->reload();
    });
    setTexts();
}

// Roles are bits and MEAS is a mask of several, so one shared bit is enough. With a mask of 0111,
// say, a role of 0100 gives 0100 and may edit, while 1000 gives 0 and may not.
bool FieldPage::canEdit() const
{
    return (m_company.role & engine::roles::MEAS) != 0;
}

// Serves both the tab strip's signal and callers from outside. Numbers other than 0 to 2 are
// ignored.
void FieldPage::setTab(int tab)
{
    if (tab < 0 || tab > 2)
        return;
    // The strip is moved before the comparison, so it shows the right tab even when nothing has to
    // be read. A call that repeats the current tab stops at the next test and causes no second
    // read.
    m_tabs->setIndex(tab);
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_loader->reload();
}

// Sets the texts that live outside the loader's content. It runs once from the constructor and
// again on a language change, and puts the selected tab back after replacing the labels.
void FieldPage::setTexts()
{
    const l10n::S &s = currentS();
    m_header->setTitle(s.mField());
    m_header->setSubtitle(texts::subtitle(s));
    if (m_new)
        m_new->setText(texts::newVisit(s));
    m_tabs->setLabels({texts::upcoming(s), texts::doneTab(s), texts::all(s)});
    m_tabs->setIndex(m_tab);
}

// Builds the whole content anew from one read and returns it without a parent, for the loader to
// place. An agenda without visits gives the empty state, with its own "new visit" button for those
// who may edit.
QWidget *FieldPage::build(const Agenda &agenda)
{
    const l10n::S &s = currentS();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (agenda.visits.empty()) {
        auto *empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("route")),
                                             texts::nothingPlanned(s), content);
        empty->setObjectName(QStringLiteral("fieldEmpty"));
        empty->setBody(texts::nothingPlannedBody(s));
        if (canEdit())
            empty->setAddAction(texts::newVisit(s), QStringLiteral("fieldEmptyNew"), [this] { edit(); });
        // The block takes the whole height: its wrapped body measures itself at the width it gets.
        column->addWidget(empty, 1);
        return content;
    }

    // Days in the order their first visit was read, visits in read order within a day.
    QList<QDate> days;
    // Holds pointers into agenda.visits, so that array must not change while the cards are built.
    // Nothing keeps them afterwards, since a card copies the visit it needs.
    QHash<QDate, QList<const Json *>> byDay;
    for (const Json &visit : agenda.visits) {
        const std::optional<QDateTime> start = rowLocalTime(visit, "starts_at");
        // Visits without a readable start share the invalid date as their key. They form one group
        // headed by a dash, whose object name is "fieldDay_" with no date after it.
        const QDate day = start ? start->date() : QDate();
        if (!byDay.contains(day))
            days.append(day);
        byDay[day].append(&visit);
    }
    // Read once for the whole build, so the headers agree on which day is today even if midnight
    // passes meanwhile.
    const QDate today = m_now().date();
    bool first = true;
    for (const QDate &day : std::as_const(days)) {
        // Extra space above a day sets it apart from the cards before it; the first day has
        // nothing above it and goes without.
        if (!first)
            column->addSpacing(12);
        first = false;
        const QString label = day.isValid() ? dayLabel(s, day, today) : QStringLiteral("–");
        auto *header = new shared::MLabel(label.toUpper(), MText::overline(),
                                          day == today ? ColorRole::accent : ColorRole::ink3, content);
        header->setObjectName(QStringLiteral("fieldDay_") +
                              (day.isValid() ? l10n::dateParam(day) : QString()));
        column->addWidget(header);
        for (const Json *visit : byDay.value(day))
            column->addWidget(card(*visit, agenda, content));
    }
    column->addStretch(1);
    return content;
}

namespace {

/** The start and end of a visit, stacked in the card's time column. */
QWidget *timeColumnOf(const Json &visit, QWidget *card)
{
    auto *times = new QWidget(card);
    times->setFixedWidth(kTimeColumn);
    auto *timeColumn = new QVBoxLayout(times);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(2);
    // Converted to local time, like the day grouping in build, so the time shown belongs to the
    // day header above it.
    const std::optional<QDateTime> start = rowLocalTime(visit, "starts_at");
    const std::optional<QDateTime> end = rowLocalTime(visit, "ends_at");
    auto *startLabel =
        new shared::MLabel(start ? start->toString(QStringLiteral("HH:mm")) : QStringLiteral("–"),
                           MText::num(), ColorRole::ink, times);
    startLabel->setObjectName(QStringLiteral("visitTime"));
    timeColumn->addWidget(startLabel);
    // The end is optional: a visit from 09:00 to 11:00 shows both times, one without an end just
    // 09:00. A missing start leaves a dash, so the column is not empty.
    if (end) {
        auto *endLabel =
            new shared::MLabel(end->toString(QStringLiteral("HH:mm")), MText::numS(), ColorRole::ink3, times);
        endLabel->setObjectName(QStringLiteral("visitEnd"));
        timeColumn->addWidget(endLabel);
    }
    // Pushes the times to the top of the card when notes make the text beside them taller.
    timeColumn->addStretch(1);
    return times;
}

/** The status chip's ink and ground. */
std::pair<ColorRole, ColorRole> statusColors(engine::VisitStatus status)
{
    // The neutral pair is the start value and what planned keeps. The switch has no default
    // branch, so a compiler that checks enum switches can point out a status added later.
    ColorRole ink = ColorRole::ink2;
    ColorRole ground = ColorRole::sunken;
    switch (status) {
    case engine::VisitStatus::onTheWay:
        ink = ColorRole::info;
        ground = ColorRole::infoSoft;
        break;
    case engine::VisitStatus::inProgress:
        ink = ColorRole::accent;
        ground = ColorRole::accentSoft;
        break;
    case engine::VisitStatus::done:
        ink = ColorRole::success;
        ground = ColorRole::successSoft;
        break;
    case engine::VisitStatus::cancelled:
        ink = ColorRole::danger;
        ground = ColorRole::dangerSoft;
        break;
    case engine::VisitStatus::planned:
        break;
    }
    return {ink, ground};
}

/** The kind and customer of a visit beside its status chip. */
QHBoxLayout *titleRowOf(const l10n::S &s, const Json &visit, const Json &customer,
                        std::optional<engine::VisitKind> kind, engine::VisitStatus status, QWidget *card)
{
    // The labels belong to the card right away, but the layout has no parent until card adds it to
    // the body.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // A measurement without a customer record names the contact the field worker wrote down.
    QString customerName = data::textOrEmpty(customer, "name").trimmed();
    if (customerName.isEmpty())
        customerName = data::textOrEmpty(visit, "contact_name").trimmed();
    if (customerName.isEmpty())
        customerName = QStringLiteral("–");
    // A kind the engine does not know is shown as the text stored, so the visit can still be
    // recognised.
    const QString kindText = kind ? texts::kindLabel(s, *kind) : data::textOrEmpty(visit, "kind");
    auto *title = clampedText(kindText + QStringLiteral(" · ") + customerName,
                              MText::weight(MText::body(), 500), ColorRole::ink, 1, card);
    title->setObjectName(QStringLiteral("visitTitle"));
    titleRow->addWidget(title);
    const auto [ink, ground] = statusColors(status);
    auto *chip = new shared::MChip(texts::statusLabel(s, status), ink, ground, card);
    chip->setObjectName(QStringLiteral("visitStatus"));
    titleRow->addWidget(chip, 0, Qt::AlignVCenter);
    // Takes the spare width, so the chip sits right behind the title instead of at the card's far
    // edge.
    titleRow->addStretch(1);
    return titleRow;
}

/** The visit's address, the customer's phone (the contact's, without a customer record) and the names of
 *  those assigned, the empty ones left out; a visit still to be done that names nobody of the company
 *  (never assigned, or its person left) says it is unassigned. */
QStringList detailParts(const l10n::S &s, const Json &visit, const Json &customer, const Agenda &agenda,
                        engine::VisitStatus status)
{
    // Names follow the order of the assignees. Ids that are not text or have no named member are
    // skipped: of two ids with one known, the line shows that one name and no "unassigned".
    QStringList names;
    const Json assignees = visit.value("assignees", Json());
    if (assignees.is_array())
        for (const Json &id : assignees)
            if (id.is_string())
                if (const QString name = agenda.members.value(QString::fromStdString(id.get<std::string>()));
                    !name.isEmpty())
                    names << name;
    // The contact's phone stands in only when there is no customer record at all. A customer
    // without a number shows none, even if the visit holds a contact phone.
    QString phone = data::textOrEmpty(customer, "phone");
    if (customer.is_null())
        phone = data::textOrEmpty(visit, "contact_phone");
    QStringList parts;
    for (const QString &part : {data::textOrEmpty(visit, "address"), phone, names.join(QStringLiteral(", "))})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    // Tied to the open statuses: a planned visit whose assignees are all unknown says
    // "unassigned", while a done or cancelled one stays silent.
    if (names.isEmpty() &&
        std::ranges::find(engine::kOpenVisitStatuses, status) != engine::kOpenVisitStatuses.end())
        parts << texts::unassigned(s);
    return parts;
}

} // namespace

// Builds one card from left to right: times, kind bar, text, and for editors the button for the
// visit's next step. Optional lines are left out altogether when empty, so they leave no gap.
QWidget *FieldPage::card(const Json &visit, const Agenda &agenda, QWidget *parent)
{
    const l10n::S &s = currentS();
    const bool editable = canEdit();
    const QPointer<FieldPage> self(this);
    std::function<void()> tap;
    // The visit is captured by value, because the agenda it came from can be replaced by a reload
    // while the card or its form is still in use.
    if (editable)
        tap = [self, visit] {
            if (self)
                self->edit(visit);
        };
    auto *card = new VisitCard(tap, parent);
    card->setObjectName(QStringLiteral("visit_") + data::textOrEmpty(visit, "id"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    row->addWidget(timeColumnOf(visit, card));

    // Empty for an unknown kind. Comparing an empty optional with installation gives false, so
    // such a visit gets the plain bar.
    const std::optional<engine::VisitKind> kind =
        engine::visitKindFromName(data::textOrEmpty(visit, "kind").toStdString());
    row->addWidget(new KindBar(kind == engine::VisitKind::installation, card), 0, Qt::AlignVCenter);

    auto *body = new QVBoxLayout;
    body->setSpacing(4);
    const Json customer = visit.value("customers", Json());
    const engine::VisitStatus status = statusOf(visit);
    body->addLayout(titleRowOf(s, visit, customer, kind, status, card));

    const QStringList parts = detailParts(s, visit, customer, agenda, status);
    if (!parts.isEmpty()) {
        auto *line = clampedText(parts.join(QStringLiteral(" · ")), MText::bodyS(), ColorRole::ink2, 1, card);
        line->setObjectName(QStringLiteral("visitLine"));
        body->addWidget(line);
    }
    if (const QString notes = data::textOrEmpty(visit, "notes").trimmed(); !notes.isEmpty()) {
        auto *notesText = clampedText(notes, MText::bodyS(), ColorRole::ink3, 2, card);
        notesText->setObjectName(QStringLiteral("visitNotes"));
        body->addWidget(notesText);
    }
    row->addLayout(body, 1);

    if (editable) {
        // Stays null for done and cancelled visits, which have no next step and so no button; they
        // can still be changed through the form.
        shared::MButton *action = nullptr;
        QString next;
        // Planned goes straight to in progress and from there to done. On the way counts as under
        // way and also leads to done, so no button here sets it.
        if (status == engine::VisitStatus::planned) {
            action = new shared::MButton(texts::start(s), shared::MButtonKind::secondary, card);
            action->setObjectName(QStringLiteral("visitStart"));
            next = stored(engine::VisitStatus::inProgress);
        } else if (status == engine::VisitStatus::inProgress || status == engine::VisitStatus::onTheWay) {
            action = new shared::MButton(texts::finish(s), shared::MButtonKind::accent, card);
            action->setObjectName(QStringLiteral("visitFinish"));
            action->setIcon(shared::kitIcon(shared::KitIcon::check));
            next = stored(engine::VisitStatus::done);
        }
        if (action) {
            action->setButtonHeight(32);
            // The new status is fixed when the card is built. After a successful write the reload
            // brings a new card with the button for the following step.
            connect(action, &QAbstractButton::clicked, this, [self, visit, next] {
                if (self)
                    self->setStatus(visit, next);
            });
            row->addWidget(action, 0, Qt::AlignVCenter);
        }
    }
    return card;
}

// The one way to the service for writes from this page, so saved and failure messages and the
// reload work alike for the form and the status buttons. The result tells edit whether to show its
// form again.
QCoro::Task<bool> FieldPage::run(std::function<QCoro::Task<>()> write)
{
    const QPointer<FieldPage> self(this);
    // A lambda coroutine reads its captures from the lambda object, not from its own frame.
    // Keeping `work` as a local, with its own copy of `write`, holds both in place until the
    // awaited action ends.
    const shared::ActionWork work = [write](shared::ActionScope &) -> QCoro::Task<> { co_await write(); };
    shared::ActionOptions options{
        .success = currentS().saved(), .failureText = shared::genericFailure, .done = [self] {
            if (self)
                self->m_loader->reload();
        }};
    const bool ok = co_await shared::runAction(this, work, std::move(options));
    co_return ok;
}

// Takes visit and status by value: a coroutine copies such parameters into its frame, while
// references could point at something gone after the first wait. The role is tested again because
// the method is public and can be called without the button.
QCoro::Task<> FieldPage::setStatus(Json visit, QString status)
{
    if (!canEdit())
        co_return;
    Json values = Json::object();
    values["status"] = status.toStdString();
    // The local clock is stored as UTC with milliseconds: 14:30 at two hours ahead of UTC becomes
    // 12:30:00.000Z. Other statuses leave completed_at out of the update, so its stored value is
    // not touched.
    if (status == stored(engine::VisitStatus::done))
        values["completed_at"] = m_now().toUTC().toString(Qt::ISODateWithMs).toStdString();
    data::Repo *repo = &m_repo;
    const QString id = data::textOrEmpty(visit, "id");
    const std::function<QCoro::Task<>()> write = [repo, id, values]() -> QCoro::Task<> {
        const QString table = QStringLiteral("visits");
        co_await repo->update(table, id, values);
    };
    co_await run(write);
}

// Reads customers and members, then alternates between form and write until a write succeeds or
// the user cancels. Without `visit` it inserts a row, otherwise it updates or removes that one.
QCoro::Task<> FieldPage::edit(std::optional<Json> visit)
{
    if (!canEdit())
        co_return;
    const QPointer<FieldPage> self(this);
    data::Repo *repo = &m_repo;
    std::vector<data::Customer> customers;
    Json members;
    // Set after both reads have succeeded. A failure is just noted in the handler, because the
    // page has to be found still alive before it can carry a toast.
    bool read = false;
    try {
        customers = co_await repo->customers();
        data::Repo::RowsQuery query;
        // Asks for more than the agenda does: is_active and the e-mail go to visitFormFields along
        // with the names.
        query.select = QStringLiteral("user_id, is_active, profiles(full_name, email)");
        query.ascending = true;
        const QString table = QStringLiteral("memberships");
        members = co_await repo->rows(table, query);
        read = true;
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    if (!read) {
        shared::showMToast(this, currentS().somethingWrong(), true);
        co_return;
    }

    QString title = texts::newVisit(currentS());
    if (visit) {
        const std::optional<engine::VisitKind> kind =
            engine::visitKindFromName(data::textOrEmpty(*visit, "kind").toStdString());
        title = kind ? texts::kindLabel(currentS(), *kind) : QString();
    }
    // A new visit passes null, and the clock supplies the time the form's starting values are
    // worked out from.
    QVariantMap initial = visitFormInitial(visit ? &*visit : nullptr, m_now());
    const std::optional<QString> userId = m_repo.userId();
    // A refused write shows the form again with what was typed, until it is stored or cancelled.
    for (;;) {
        // A copy, not a reference: the validation below captures it by value, so one round of the
        // form keeps one language, and the next round takes the language current by then.
        const l10n::S s = currentS();
        const QList<shared::F> fields = visitFormFields(s, customers, members);
        shared::FormOptions options;
        options.initial = initial;
        // Delete is offered for a stored visit alone. The delete branch below relies on that when
        // it dereferences `visit`.
        options.canDelete = visit.has_value();
        options.validate = [s](const shared::FormValues &values) { return visitFormProblem(values, s); };
        const std::optional<shared::FormValues> values =
            co_await shared::showForm(this, fields, title, options);
        // Stops when the form was cancelled or the page went away while it was open; nothing is
        // written in either case.
        if (!self || !values)
            co_return;
        std::function<QCoro::Task<>()> write;
        if (values->isDelete()) {
            const QString id = data::textOrEmpty(*visit, "id");
            write = [repo, id]() -> QCoro::Task<> {
                const QString table = QStringLiteral("visits");
                co_await repo->remove(table, id);
            };
        } else {
            Json row = visitRow(*values, customers);
            if (visit) {
                const QString id = data::textOrEmpty(*visit, "id");
                write = [repo, id, row]() -> QCoro::Task<> {
                    const QString table = QStringLiteral("visits");
                    co_await repo->update(table, id, row);
                };
            } else {
                // Set on insert alone, so an edit by someone else leaves the recorded creator as
                // it was. Without a signed-in user id the value is null.
                row["created_by"] = userId ? Json(userId->toStdString()) : Json(nullptr);
                write = [repo, row]() -> QCoro::Task<> {
                    const QString table = QStringLiteral("visits");
                    const Json stored = co_await repo->insert(table, row);
                    Q_UNUSED(stored);
                };
            }
            // Keeps what was typed for another round. If notes were changed and the update is
            // refused, run gives false and the next form opens with those notes, not with the
            // stored ones.
            initial = formValuesAsInitial(*values);
        }
        const bool ok = co_await self->run(write);
        // The page is tested again, since it may have been closed during the write, and another
        // round needs it as the form's parent.
        if (ok || !self)
            co_return;
    }
}

} // namespace mirovel::features::field
