/*
 * Builds the back office's start view from one Json snapshot: tiles with figures, two charts by
 * day, and a short list of recent openings, stacked in that order. Everything is computed in the
 * constructor and the Json is not kept, so later data needs a new section. tiles(), charts() and
 * latestLogins() each return a finished widget. The page's narrow flag, read during building,
 * decides whether items stack or flow. Clicks lead back to AdminPage::select through a plain
 * pointer, so the page must outlive the section.
 */
#include "features/back_office/back_office_bars.h"
#include "features/back_office/back_office_icons.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_tiles.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "shared/flow_layout.h"
#include "shared/m_button.h"
#include "theme/text_styles.h"

#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;

namespace {

/** The latest openings the overview lists; the logins section shows them all. */
constexpr int kLatestOpens = 8;

/** A box whose items stack on a narrow page and flow in rows on a wide one. */
QLayout *stackOrFlow(QWidget *box, bool narrow)
{
    // Building either layout with `box` installs it there. The common QLayout type lets callers
    // add widgets the same way in both modes.
    QLayout *layout = nullptr;
    if (narrow) {
        auto *stack = new QVBoxLayout(box);
        stack->setSpacing(16);
        layout = stack;
    } else {
        layout = new shared::FlowLayout(16, 16, false, box);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

class OverviewSection : public AdminSectionView
{
public:
    OverviewSection(AdminPage &page, const Json &data)
    {
        const Json &insights = adminField(data, "insights");
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(24);
        column->addWidget(tiles(page, data));
        column->addWidget(charts(adminList(adminField(insights, "signups")), page.isNarrow()));
        column->addWidget(latestLogins(page, insights));
    }

private:
    /** The figures at a glance, each opening the section it counts. */
    QWidget *tiles(AdminPage &page, const Json &data)
    {
        const Json &insights = adminField(data, "insights");
        const QList<Json> companies = adminList(adminField(data, "companies"));
        const qsizetype stuck = adminList(adminField(data, "stuck")).size();
        const Json &people = adminField(insights, "people_counts");
        const bool narrow = page.isNarrow();

        // The people are counted by the service, on the page's clock.
        const qint64 active = adminInt(adminField(people, "active7"));
        const qint64 joinedToday = adminInt(adminField(people, "newToday"));
        const AdminNow at(page.now());
        // The two counts overlap: each company is tested against 1 day and again against 7.
        qint64 companiesToday = 0;
        qint64 companiesWeek = 0;
        for (const Json &company : companies) {
            const std::optional<qint64> created = adminInstant(adminField(company, "created_at"));
            companiesToday += at.within(created, 1) ? 1 : 0;
            companiesWeek += at.within(created, 7) ? 1 : 0;
        }

        auto *tiles = new QWidget(this);
        QLayout *tileLayout = stackOrFlow(tiles, narrow);
        AdminPage *target = &page;
        // Captures everything by reference, which works only because it is called before tiles()
        // returns; the `tap` it stores lives on and must not do the same.
        const auto tile = [&](const char *name, const QIcon &icon, const QString &label, const QString &value,
                              const QString &caption, std::optional<ColorRole> tone,
                              std::function<void()> tap) {
            auto *kpi = new AdminKpi(narrow ? 0 : 230, icon, label, value, caption, tiles, tone);
            kpi->setObjectName(QLatin1String(name));
            kpi->setTap(std::move(tap));
            tileLayout->addWidget(kpi);
        };
        // Returns a closure with its own copies of pointer and section, since a tap comes long
        // after this function's locals are gone.
        const auto go = [target](AdminSection section) {
            return [target, section] { target->select(section); };
        };
        tile("overviewCompanies", shell::shellIcon(QStringLiteral("team")), QStringLiteral("Kompani"),
             QString::number(companies.size()), QString(), std::nullopt, go(AdminSection::companies));
        // With 2 companies today, 3 sign-ups today and 5 companies this week, the value counts the
        // 2 while the caption joins the 3 and the 5 around the dot.
        tile("overviewToday", adminIcon(AdminIcon::calendar), QStringLiteral("Sot"),
             adminCount(companiesToday, l10n::nouns::companies),
             adminCount(joinedToday, l10n::nouns::signUps) + QStringLiteral(" · ") +
                 adminCount(companiesWeek, l10n::nouns::companies) + QStringLiteral(" në 7 ditë"),
             std::nullopt, [target] {
                 // The filter is written before select(), so it is already in place when the
                 // companies section is chosen.
                 target->state().companyDays = 1;
                 target->select(AdminSection::companies);
             });
        tile("overviewActive", adminIcon(AdminIcon::bolt), QStringLiteral("Aktivë 7 ditë"),
             QString::number(active),
             QStringLiteral("nga ") + adminCount(adminInt(adminField(people, "all")), l10n::nouns::users),
             std::nullopt, go(AdminSection::users));
        // The value is this month's cost with two decimals, 3.456 giving $3.46; the caption counts
        // calls from the separate `ai_total` figures, not from the month.
        tile("overviewAi", shell::shellIcon(QStringLiteral("sparkle")), QStringLiteral("AI këtë muaj"),
             QLatin1Char('$') + QString::number(adminReal(adminField(insights, "ai_month")), 'f', 2),
             adminCount(adminInt(adminField(adminField(insights, "ai_total"), "calls")),
                        l10n::nouns::readingsInAll),
             std::nullopt, go(AdminSection::aiCosts));
        tile("overviewStuck", shell::shellIcon(QStringLiteral("search")), QStringLiteral("Pa kompani"),
             QString::number(stuck), QStringLiteral("regjistrime të pambaruara"),
             stuck > 0 ? std::optional(ColorRole::danger) : std::nullopt, go(AdminSection::stuck));
        return tiles;
    }

    /** Sign-ups and active people, and the model's costs, over the thirty days. */
    QWidget *charts(const QList<Json> &days, bool narrow)
    {
        auto *charts = new QWidget(this);
        QLayout *chartLayout = stackOrFlow(charts, narrow);
        const auto chart = [&](const char *name, const QString &title, int width, QList<AdminSeries> series,
                               bool money) {
            auto *bars = new AdminBars(days, std::move(series), money);
            bars->setObjectName(QLatin1String(name));
            auto *panel = new AdminPanel(title, bars, charts);
            // A fixed width is what the flow layout arranges by; in the narrow stack the panel
            // stays free to follow the page.
            if (!narrow)
                panel->setFixedWidth(width);
            chartLayout->addWidget(panel);
        };
        chart("overviewUsersChart", QStringLiteral("Regjistrime dhe përdorues aktivë · 30 ditë"), 560,
              {{"users", QStringLiteral("Regjistrime")}, {"active", QStringLiteral("Aktivë")}}, false);
        chart("overviewAiChart", QStringLiteral("Shpenzimet e AI-së · 30 ditë"), 400,
              {{"ai", QStringLiteral("USD")}}, true);
        return charts;
    }

    /** The latest openings of the app, with the way to all of them. */
    QWidget *latestLogins(AdminPage &page, const Json &insights)
    {
        // mid() copes with shorter lists: 3 openings give 3 entries. The first eight are taken in
        // the order received, with no sorting here.
        const QList<Json> opens = adminList(adminField(insights, "opens")).mid(0, kLatestOpens);
        auto *all = new shared::MButton(QStringLiteral("Të gjitha"), shared::MButtonKind::ghost);
        all->setObjectName(QStringLiteral("overviewAllLogins"));
        all->setButtonHeight(32);
        AdminPage *target = &page;
        connect(all, &QAbstractButton::clicked, this, [target] {
            // Queued so that select() runs from the event loop after the click has been fully
            // handled; were the switch to delete this section, the button would not be destroyed
            // inside its own signal. With `target` as context, the call is dropped if the page
            // goes first.
            QMetaObject::invokeMethod(
                target, [target] { target->select(AdminSection::logins); }, Qt::QueuedConnection);
        });
        auto *logins = new AdminPanel(QStringLiteral("Kyçjet e fundit"), opensList(page, opens), this, all);
        logins->setObjectName(QStringLiteral("overviewLogins"));
        return logins;
    }
};

} // namespace

// The section is created without a parent, so ownership passes to the caller.
AdminSectionView *overviewSection(AdminPage &page, const Json &data)
{
    return new OverviewSection(page, data);
}

} // namespace mirovel::features::back_office
