/*
 * Lists companies with a search, a registration filter and tick boxes, and starts an e-mail or a
 * push to the chosen ones. The section reads the JSON when it is built and keeps search texts and
 * instants in lists parallel to the companies, so refresh() only has to filter indexes and rewrite
 * the filter, caption, buttons and table. Search, filter and ticks live in the page's state, not
 * here: the handlers change that state and ask the page to refresh the section. The table reports
 * row numbers, which m_shown maps back to companies.
 */
#include "data/row_reading.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

/** An empty tick box, drawn like the kit's icons. */
QIcon untickedIcon()
{
    return shared::strokeIcon([](QPainter &p) { p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3); });
}

QIcon tickedIcon()
{
    // The same square as in untickedIcon(), so ticking a row adds the tick without moving the box.
    return shared::strokeIcon([](QPainter &p) {
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
        p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
    });
}

/** The registration filter's audience part: "all", and ":<days>d" when a filter is set. */
QString filterAudience(std::optional<int> days)
{
    // No filter gives "filter:all", and 7 days give "filter:all:7d".
    return days ? QStringLiteral("filter:all:%1d").arg(*days) : QStringLiteral("filter:all");
}

// m_haystacks, m_created and m_active share the index of m_companies and must be filled together.
// m_shown holds such indexes in table order, so a table row has to go through it before it can be
// used on the other lists.
class CompaniesSection : public AdminSectionView
{
public:
    CompaniesSection(AdminPage &page, const Json &data)
        : m_page(page), m_companies(adminList(adminField(data, "companies")))
    {
        // The text each company is searched in and its times, read once per load: a keystroke of the
        // search parses no time.
        for (const Json &company : m_companies) {
            // Joined and lower-cased once. The search text is lower-cased too, which makes the
            // match ignore case, and one test covers name, address and city.
            m_haystacks << QStringList{data::textOrEmpty(company, "name"),
                                       data::textOrEmpty(company, "owner_email"),
                                       data::textOrEmpty(company, "city")}
                               .join(QLatin1Char(' '))
                               .toLower();
            m_created << adminInstant(adminField(company, "created_at"));
            // The last sign-in stands in only when no activity time can be read, so the column may
            // still be without a time when both are missing.
            const std::optional<qint64> active = adminInstant(adminField(company, "last_activity"));
            m_active << (active ? active : adminInstant(adminField(company, "last_sign_in")));
        }
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        const AdminListHead head = adminListHead(
            page, QStringLiteral("companies"), QStringLiteral("Kërko kompani, e-mail, qytet"), column, this);
        m_filters = head.filters;
        m_caption = head.caption;
        m_email = head.email;
        m_push = new shared::MButton(QString(), shared::MButtonKind::secondary, this);
        m_push->setObjectName(QStringLiteral("companiesPush"));
        m_push->setIcon(shell::shellIcon(QStringLiteral("bell")));
        m_push->setButtonHeight(36);
        head.line->addWidget(m_push);
        m_clear = new shared::MButton(QStringLiteral("Hiq zgjedhjen"), shared::MButtonKind::ghost, this);
        m_clear->setObjectName(QStringLiteral("companiesClear"));
        m_clear->setButtonHeight(36);
        // Position 1 puts the button second in the head line, while the push button was appended
        // at its end.
        head.line->insertWidget(1, m_clear);
        // The targets are worked out at the click, so the message goes to the companies that are
        // ticked or shown at that moment.
        connect(m_email, &QAbstractButton::clicked, this, [this] {
            QStringList owners;
            for (const Json &company : targets())
                owners << data::textOrEmpty(company, "owner_email");
            m_page.email(owners, audience(), QStringLiteral("Përshëndetje {name},\n\n"));
        });
        // A push is addressed by company id, where the e-mail above uses the owner's address.
        connect(m_push, &QAbstractButton::clicked, this, [this] {
            QStringList ids;
            for (const Json &company : targets())
                ids << data::textOrEmpty(company, "id");
            m_page.push(ids, audience());
        });
        connect(m_clear, &QAbstractButton::clicked, this, [this] {
            m_page.state().pickedCompanies.clear();
            m_page.refreshSection();
        });

        // The order of the columns must match the cells that refresh() appends for a row. The
        // first, without a title, holds the tick box.
        m_table = new AdminTable({{QString(), 1, 44},
                                  {QStringLiteral("Kompania"), 3},
                                  {QStringLiteral("Regjistruar"), 1, 100, true},
                                  {QStringLiteral("Oferta"), 1, 70, true},
                                  {QStringLiteral("Njerëz"), 1, 70, true},
                                  {QStringLiteral("Aktiviteti"), 1, 100, true}},
                                 this);
        m_table->setObjectName(QStringLiteral("companiesTable"));
        // The column is ignored because the tick box is the one button cell in a row.
        connect(m_table, &AdminTable::buttonTapped, this, [this](int row, int) { toggle(row); });
        m_table->setTappable(true);
        connect(m_table, &AdminTable::rowTapped, this, [this](int row) {
            if (row >= 0 && row < m_shown.size())
                m_page.openCompany(m_companies[m_shown[row]]);
        });
        column->addWidget(m_table);
        // Comes last because refresh() writes to the widgets created above.
        refresh();
    }

    // Works in a fixed order: m_shown is rebuilt first, because the caption, the counts on the
    // buttons and the table rows are all derived from it.
    void refresh() override
    {
        const AdminState &state = m_page.state();
        // One moment serves the whole pass, so the filter, its counts and the ages in the table
        // agree with each other.
        const AdminNow now(m_page.now());
        // A search of blanks alone trims to nothing and hides no company.
        const QString needle = state.search.trimmed().toLower();
        m_shown.clear();
        for (int i = 0; i < m_companies.size(); ++i) {
            if (!now.within(m_created[i], state.companyDays))
                continue;
            if (!needle.isEmpty() && !m_haystacks[i].contains(needle))
                continue;
            m_shown << i;
        }
        // Counts by registration time alone, without the search, so the figures beside the options
        // stay put while the operator types.
        auto passing = [&](std::optional<int> days) {
            qint64 n = 0;
            for (const std::optional<qint64> &created : m_created)
                n += now.within(created, days) ? 1 : 0;
            return n;
        };
        AdminPage *page = &m_page;
        // An invalid value, as the "Kurdo" option carries, clears the filter; 7 sets it to seven
        // days.
        auto changed = [page](const QVariant &value) {
            page->state().companyDays = value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
            page->refreshSection();
        };
        m_filters->setPicks({AdminPick{QStringLiteral("Regjistruar"),
                                       state.companyDays ? QVariant(*state.companyDays) : QVariant(),
                                       {AdminOpt{QVariant(), QStringLiteral("Kurdo"), passing(std::nullopt)},
                                        AdminOpt{1, QStringLiteral("Sot"), passing(1)},
                                        AdminOpt{7, QStringLiteral("7 ditët e fundit"), passing(7)},
                                        AdminOpt{30, QStringLiteral("30 ditët e fundit"), passing(30)}},
                                       changed}});

        // Ticks hidden by the search or filter are not counted, yet they still mean that the
        // operator is picking. With three ticked and one of them shown the buttons say 1; with
        // none shown they say 0 and are disabled rather than falling back to the whole list.
        const qsizetype ticked = targetIndexes().size();
        const bool picking = !state.pickedCompanies.isEmpty();
        const qsizetype count = picking ? ticked : m_shown.size();
        m_caption->setText(
            picking
                ? adminCount(ticked, l10n::nouns::chosen)
                : QStringLiteral("%1 kompani · zgjidh me ☐ për mesazh vetëm te disa").arg(m_shown.size()));
        m_email->setText(QStringLiteral("E-mail (%1)").arg(count));
        m_push->setText(QStringLiteral("Push (%1)").arg(count));
        m_email->setEnabled(count > 0);
        m_push->setEnabled(count > 0);
        m_clear->setVisible(picking);

        const l10n::S &s = l10n::currentS();
        QList<QList<shared::MCell>> rows;
        rows.reserve(m_shown.size());
        for (int index : m_shown) {
            const Json &company = m_companies[index];
            // Ticks are kept by id and not by row, so they survive a new search or filter that
            // moves the rows.
            const bool isTicked = state.pickedCompanies.contains(data::textOrEmpty(company, "id"));
            shared::MCell name = shared::MCell::plain(data::textOrEmpty(company, "name"));
            name.stacked = true;
            QString owner = data::textOrEmpty(company, "owner_email");
            if (owner.isEmpty())
                owner = QStringLiteral("–");
            const QString city = data::textOrEmpty(company, "city");
            name.detail = city.isEmpty() ? owner : owner + QStringLiteral(" · ") + city;
            const qint64 quotes = adminInt(adminField(company, "quotes"));
            const qint64 members = adminInt(adminField(company, "members"));
            rows.append({shared::MCell::button(QString(), isTicked ? tickedIcon() : untickedIcon()), name,
                         shared::MCell::plain(now.ago(s, m_created[index])),
                         shared::MCell::number(double(quotes), QString::number(quotes)),
                         shared::MCell::number(double(members), QString::number(members)),
                         shared::MCell::plain(now.ago(s, m_active[index]))});
        }
        m_table->setRows(rows);
    }

private:
    /** Indexes of the companies the buttons write to: while any company is ticked, the ticked ones
     *  shown (none when the filters hide them all); otherwise every company shown. */
    QList<int> targetIndexes() const
    {
        const QSet<QString> &picked = m_page.state().pickedCompanies;
        if (picked.isEmpty())
            return m_shown;
        // Follows m_shown and not the set, so the targets come in table order.
        QList<int> ticked;
        for (int index : m_shown)
            if (picked.contains(data::textOrEmpty(m_companies[index], "id")))
                ticked << index;
        return ticked;
    }

    QList<Json> targets() const
    {
        QList<Json> companies;
        for (int index : targetIndexes())
            companies << m_companies[index];
        return companies;
    }

    // Chooses by the same test as targetIndexes(), whether anything is ticked, so the label fits
    // the companies written to.
    QString audience() const
    {
        const AdminState &state = m_page.state();
        return state.pickedCompanies.isEmpty() ? filterAudience(state.companyDays) : QStringLiteral("picked");
    }

    void toggle(int row)
    {
        if (row < 0 || row >= m_shown.size())
            return;
        const QString id = data::textOrEmpty(m_companies[m_shown[row]], "id");
        QSet<QString> &picked = m_page.state().pickedCompanies;
        // remove() tells whether the id was there: if so the tick is now gone, if not it is added.
        if (!picked.remove(id))
            picked.insert(id);
        m_page.refreshSection();
    }

    // Held by reference, so the page must outlive the section.
    AdminPage &m_page;
    QList<Json> m_companies;
    QStringList m_haystacks;
    /** Each company's registration and its last activity (or sign-in), by index. */
    // Instants: 2,000 companies are counted against each filter without consulting the time zone.
    QList<std::optional<qint64>> m_created;
    QList<std::optional<qint64>> m_active;
    QList<int> m_shown;
    AdminFilters *m_filters;
    shared::MLabel *m_caption;
    shared::MButton *m_email;
    shared::MButton *m_push;
    shared::MButton *m_clear;
    AdminTable *m_table;
};

} // namespace

// No parent is passed, so the caller has to give the section one or delete it.
AdminSectionView *companiesSection(AdminPage &page, const Json &data)
{
    return new CompaniesSection(page, data);
}

} // namespace mirovel::features::back_office
