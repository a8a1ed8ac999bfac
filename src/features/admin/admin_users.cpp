/*
 * Shows the people of the service as a searchable, filterable table from which one person or
 * everyone listed can be mailed. The constructor reads the rows into m_people, counts each filter
 * and builds the widgets; refresh() then applies the filter and search held in the page's state
 * and refills them. Rows are not copied: m_shown holds indexes into m_people, whose entries point
 * into the loaded data, so that data must stay in place while the section lives. The free
 * functions at the end apply the same filter rules by name.
 */
#include "core/text_styles.h"
#include "data/row_reading.h"
#include "features/admin/admin_avatar.h"
#include "features/admin/admin_company_dialog.h"
#include "features/admin/admin_filters.h"
#include "features/admin/admin_page.h"
#include "features/admin/admin_sections.h"
#include "features/admin/admin_table.h"
#include "features/admin/admin_values.h"
#include "features/admin/admin_view.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirovel::features::admin {

using core::ColorRole;
using core::MText;

namespace {

// The name is a fixed key that goes into the audience text and is looked up again by
// adminPersonMatches, so changing one breaks that link; the label is only for display.
struct PeopleFilterInfo
{
    AdminPeopleFilter filter;
    const char *name;
    QString label;
};

/** The filters in the order the pick lists them, with their names (the audience's part). */
const QList<PeopleFilterInfo> &peopleFilters()
{
    static const QList<PeopleFilterInfo> list{
        {AdminPeopleFilter::all, "all", QStringLiteral("Të gjithë")},
        {AdminPeopleFilter::activeToday, "activeToday", QStringLiteral("Aktivë sot")},
        {AdminPeopleFilter::active7, "active7", QStringLiteral("Aktivë 7 ditë")},
        {AdminPeopleFilter::quiet, "quiet", QStringLiteral("Pa hyrë 14+ ditë")},
        {AdminPeopleFilter::newToday, "newToday", QStringLiteral("Të rinj sot")},
        {AdminPeopleFilter::new7, "new7", QStringLiteral("Të rinj 7 ditë")},
        {AdminPeopleFilter::noCompany, "noCompany", QStringLiteral("Pa kompani")},
        {AdminPeopleFilter::unconfirmed, "unconfirmed", QStringLiteral("Pa konfirmuar")},
    };
    return list;
}

/** A person's row (in the page's loaded data, which outlives the section) with its times read once. */
struct Person
{
    const Json *row = nullptr;
    std::optional<qint64> created;
    std::optional<qint64> seen;
    bool hasCompany = false;
    bool confirmed = false;
};

/** What the search looks in: the address, name and company, lower-cased. */
QString haystackOf(const Json &row)
{
    // The blanks between the fields keep the end of one and the start of the next from forming a
    // match that neither contains.
    return QStringList{data::textOrEmpty(row, "email"), data::textOrEmpty(row, "name"),
                       data::textOrEmpty(row, "company")}
        .join(QLatin1Char(' '))
        .toLower();
}

// The filters overlap: a person without a company who has not confirmed counts under both of those
// and under all.
bool matches(const Person &person, AdminPeopleFilter filter, const AdminNow &now)
{
    switch (filter) {
    case AdminPeopleFilter::all:
        return true;
    case AdminPeopleFilter::activeToday:
        return now.within(person.seen, 1);
    case AdminPeopleFilter::active7:
        return now.within(person.seen, 7);
    // Negates the 14-day test, so whatever that test rejects counts as quiet.
    case AdminPeopleFilter::quiet:
        return !now.within(person.seen, 14);
    case AdminPeopleFilter::newToday:
        return now.within(person.created, 1);
    case AdminPeopleFilter::new7:
        return now.within(person.created, 7);
    case AdminPeopleFilter::noCompany:
        return !person.hasCompany;
    case AdminPeopleFilter::unconfirmed:
        return !person.confirmed;
    }
    return true;
}

// Keeps the address of the row, so the row must outlive the returned Person and must not be moved.
Person personOf(const Json &row)
{
    Person person;
    person.row = &row;
    person.created = adminInstant(adminField(row, "created_at"));
    person.seen = adminInstant(adminField(row, "last_seen"));
    // A company present but empty is still a company.
    person.hasCompany = adminField(row, "company").is_string();
    // Only a JSON true counts; null or the text "true" leaves the person unconfirmed.
    person.confirmed = adminField(row, "confirmed") == Json(true);
    return person;
}

// Work that depends on the data alone is done once in the constructor, and work that depends on
// filter or search in refresh(). m_people does not change after construction, which keeps the
// indexes in m_shown valid.
class UsersSection : public AdminSectionView
{
public:
    UsersSection(AdminPage &page, const Json &insights) : m_page(page)
    {
        // Read in place: 20,000 rows are not copied.
        const Json &rows = adminField(insights, "people");
        // Anything but an array leaves the list empty, and the section then opens with counts of 0
        // and a disabled mail button.
        if (rows.is_array()) {
            m_people.reserve(qsizetype(rows.size()));
            for (const Json &row : rows)
                if (row.is_object())
                    m_people << personOf(row);
        }
        // Each filter's count over the whole list: the search does not change it.
        const AdminNow now(page.now());
        // The counts are stored in the order of peopleFilters(), and refresh() pairs them with the
        // filters by position.
        for (const PeopleFilterInfo &info : peopleFilters()) {
            qint64 n = 0;
            for (const Person &person : m_people)
                n += matches(person, info.filter, now) ? 1 : 0;
            m_counts << n;
        }

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_filters = adminSearchBar(page, QStringLiteral("Kërko e-mail, emër, kompani"), this);
        m_filters->setObjectName(QStringLiteral("usersFilters"));
        column->addWidget(m_filters);

        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        m_caption = new shared::MLabel(MText::bodyS(), ColorRole::ink3, this);
        m_caption->setObjectName(QStringLiteral("usersCaption"));
        line->addWidget(m_caption, 1);
        m_email = new shared::MButton(QString(), shared::MButtonKind::secondary, this);
        m_email->setObjectName(QStringLiteral("usersEmail"));
        m_email->setIcon(shared::kitIcon(shared::KitIcon::mail));
        m_email->setButtonHeight(36);
        line->addWidget(m_email);
        column->addLayout(line);
        // The addresses are gathered at the click, so the mail goes to the people listed at that
        // moment, after filter and search.
        connect(m_email, &QAbstractButton::clicked, this, [this] {
            QStringList addresses;
            addresses.reserve(m_shown.size());
            for (int index : std::as_const(m_shown))
                addresses << data::textOrEmpty(*m_people[index].row, "email");
            // The audience names the filter, such as "users:quiet", but not the search text. The
            // {name} placeholder is passed on unfilled.
            m_page.email(addresses, QStringLiteral("users:") + adminPeopleFilterName(m_page.state().people),
                         QStringLiteral("Përshëndetje {name},\n\n"));
        });

        m_table = new AdminTable({{QStringLiteral("Përdoruesi"), 3},
                                  {QStringLiteral("Kompania · roli"), 2},
                                  {QStringLiteral("Hapje"), 1, 70, true},
                                  {QStringLiteral("AI"), 1, 80, true},
                                  {QStringLiteral("E-mail nga ne"), 1, 110},
                                  {QStringLiteral("Regjistruar"), 1, 100, true},
                                  {QStringLiteral("Parë së fundi"), 1, 110, true}},
                                 this);
        m_table->setObjectName(QStringLiteral("usersTable"));
        m_table->setTappable(true);
        // The row number is a position in m_shown, which in turn gives the index in m_people. The
        // range test drops a number that fits no listed person.
        connect(m_table, &AdminTable::rowTapped, this, [this](int row) {
            if (row >= 0 && row < m_shown.size())
                m_page.email({data::textOrEmpty(*m_people[m_shown[row]].row, "email")},
                             QStringLiteral("user"), QStringLiteral("Përshëndetje {name},\n\n"));
        });
        column->addWidget(m_table);
        // Has to come last, since refresh() writes to the filters, caption, button and table
        // created above.
        refresh();
    }

    void refresh() override
    {
        const AdminState &state = m_page.state();
        const AdminNow now(m_page.now());
        // Lower-cased like the texts it is compared with. A search of blanks alone trims to
        // nothing and filters nobody out.
        const QString needle = state.search.trimmed().toLower();
        // The texts searched are made with the first search, not for every opening of the section.
        if (!needle.isEmpty() && m_haystacks.isEmpty()) {
            m_haystacks.reserve(m_people.size());
            for (const Person &person : std::as_const(m_people))
                m_haystacks << haystackOf(*person.row);
        }
        // Rebuilt from scratch in the order of m_people. If the filter passes people 1, 3 and 4
        // and the search fits only 3, m_shown is [3] and table row 0 stands for person 3.
        m_shown.clear();
        for (int i = 0; i < m_people.size(); ++i)
            if (matches(m_people[i], state.people, now) &&
                (needle.isEmpty() || m_haystacks[i].contains(needle)))
                m_shown << i;

        QList<AdminOpt> options;
        // The option carries the enumerator's number, which the handler below casts back, and a
        // count that ignores the search.
        for (int i = 0; i < peopleFilters().size(); ++i)
            options << AdminOpt{int(peopleFilters()[i].filter), peopleFilters()[i].label, m_counts[i]};
        AdminPage *page = &m_page;
        m_filters->setPicks(
            {AdminPick{QStringLiteral("Shfaq"), int(state.people), options, [page](const QVariant &value) {
                           // The choice must be stored before the section is refreshed, because
                           // refresh() reads the filter from the page's state.
                           page->state().people = AdminPeopleFilter(value.toInt());
                           page->refreshSection();
                       }}});
        // Caption and button show the number of people after both filter and search, so it can be
        // lower than the count beside the chosen filter.
        m_caption->setText(QStringLiteral("%1 përdorues").arg(m_shown.size()));
        m_email->setText(QStringLiteral("E-mail (%1)").arg(m_shown.size()));
        m_email->setEnabled(!m_shown.isEmpty());

        const l10n::S &s = l10n::currentS();
        QList<QList<shared::MCell>> rows;
        rows.reserve(m_shown.size());
        for (int index : std::as_const(m_shown)) {
            const Person &person = m_people[index];
            const Json &row = *person.row;
            const QString company = data::textOrEmpty(row, "company");
            const qint64 opens = adminInt(adminField(row, "opens"));
            const double cost = adminReal(adminField(row, "ai_cost"));
            const bool mailed = adminInt(adminField(row, "emails")) >= 1;
            // The cells follow the order of the seven columns set in the constructor, so a change
            // to one list needs the same change in the other. A cost of 1.5 shows as "$1.500" and
            // a cost of 0 as a dash. The company cell goes by hasCompany, so a company with an
            // empty name still shows the role.
            rows.append(
                {adminWho(data::textOrEmpty(row, "name"), data::textOrEmpty(row, "email"), person.confirmed),
                 shared::MCell::plain(person.hasCompany ? company + QStringLiteral(" · ") +
                                                              adminRoleName(adminField(row, "role"))
                                                        : QStringLiteral("—"),
                                      ColorRole::ink2),
                 shared::MCell::number(double(opens), QString::number(opens)),
                 shared::MCell::number(cost, cost != 0 ? QLatin1Char('$') + QString::number(cost, 'f', 3)
                                                       : QStringLiteral("—")),
                 shared::MCell::plain(mailed ? adminMailed(s, row, m_page.now()) : QStringLiteral("—"),
                                      mailed ? ColorRole::accent : ColorRole::ink3),
                 shared::MCell::plain(now.ago(s, person.created), ColorRole::ink2),
                 shared::MCell::plain(now.ago(s, person.seen), ColorRole::ink2)});
        }
        m_table->setRows(rows);
    }

private:
    // A reference, so the page has to outlive the section.
    AdminPage &m_page;
    QList<Person> m_people;
    QStringList m_haystacks; // by person, once searched
    QList<qint64> m_counts;
    // Indexes into m_people, one for each table row and in the same order.
    QList<int> m_shown;
    AdminFilters *m_filters;
    shared::MLabel *m_caption;
    shared::MButton *m_email;
    AdminTable *m_table;
};

} // namespace

// Gives the key used in audience texts; a value not in the list falls back to "all".
QString adminPeopleFilterName(AdminPeopleFilter filter)
{
    for (const PeopleFilterInfo &info : peopleFilters())
        if (info.filter == filter)
            return QLatin1String(info.name);
    return QStringLiteral("all");
}

// Uses the same personOf and matches as the table, so a filter name picks the same people here for
// the same time. The Person made here lasts only for the call.
bool adminPersonMatches(const Json &row, const QString &filterName, const QDateTime &now)
{
    for (const PeopleFilterInfo &info : peopleFilters())
        if (filterName == QLatin1String(info.name))
            return matches(personOf(row), info.filter, AdminNow(now));
    // A name that is not in the list lets each row through, as "all" does.
    return true;
}

// The section is created without a parent, so the caller has to take ownership. The insights must
// outlive it.
AdminSectionView *usersSection(AdminPage &page, const Json &insights)
{
    return new UsersSection(page, insights);
}

} // namespace mirovel::features::admin
