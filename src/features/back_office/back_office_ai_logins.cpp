/*
 * Turns the insights JSON into two back-office sections: what the AI readings cost, and who opened
 * the application. Each section is built whole in its constructor: adminField() picks a part of
 * the JSON, adminInt(), adminReal() and the like read its values, and these become tiles or table
 * rows. An empty list gives a muted line instead of a table. Neither section keeps the page or the
 * JSON, so newer figures need a new section. aiSection() and loginsSection() hand the sections out
 * by their base class, and opensList() gives the list of openings by itself.
 */
#include "data/row_reading.h"
#include "features/back_office/back_office_avatar.h"
#include "features/back_office/back_office_device.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_tiles.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

// The line shown in place of an empty table. `parent` may be null, as in opensList(); the label
// then needs an owner from whoever places it.
shared::MLabel *muted(const QString &text, QWidget *parent)
{
    auto *label = new shared::MLabel(text, MText::body(), ColorRole::ink3, parent);
    label->setWordWrap(true);
    return label;
}

class AiSection : public AdminSectionView
{
public:
    // `page` is used only during construction, for the time the table's ages are counted from. The
    // panels go under the tiles in the order they are added, companies before people.
    AiSection(AdminPage &page, const Json &insights)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(tiles(insights));
        QWidget *byCompany = companiesTable(page, adminList(adminField(insights, "ai_by_company")));
        // Set on whichever widget came back, table or muted line, so the name finds the list in
        // both cases.
        byCompany->setObjectName(QStringLiteral("aiByCompany"));
        column->addWidget(new AdminPanel(QStringLiteral("Sipas kompanisë"), byCompany, this));
        // The people who had sketches read, the costliest first, as the service lists them.
        QWidget *byUser = peopleTable(adminList(adminField(insights, "ai_people")));
        byUser->setObjectName(QStringLiteral("aiByUser"));
        column->addWidget(new AdminPanel(QStringLiteral("Sipas përdoruesit"), byUser, this));
    }

private:
    /** This month's and all the model's costs, its tokens and the cost of one reading. */
    QWidget *tiles(const Json &insights)
    {
        // The totals feed three of the four tiles; the month's cost is a field of its own beside
        // them. Cost and calls are read once, since both the total and the average need them.
        const Json &totals = adminField(insights, "ai_total");
        const qint64 calls = adminInt(adminField(totals, "calls"));
        const double cost = adminReal(adminField(totals, "cost"));
        auto *tiles = new QWidget(this);
        auto *flow = new shared::FlowLayout(16, 16, false, tiles);
        flow->setContentsMargins(0, 0, 0, 0);
        // Captures by reference, which holds because it is called only within this method. `tiles`
        // in here is the local widget, not the method, and becomes the parent of each tile.
        const auto tile = [&](const char *name, const QIcon &icon, const QString &label, const QString &value,
                              const QString &caption) {
            auto *kpi = new AdminKpi(230, icon, label, value, caption, tiles);
            kpi->setObjectName(QLatin1String(name));
            flow->addWidget(kpi);
        };
        tile("aiMonth", shell::shellIcon(QStringLiteral("sparkle")), QStringLiteral("Këtë muaj"),
             adminDollars(adminReal(adminField(insights, "ai_month")), 2),
             QStringLiteral("Claude Haiku 5.5"));
        tile("aiTotal", shell::shellIcon(QStringLiteral("dashboard")), QStringLiteral("Gjithsej"),
             adminDollars(cost, 2), adminCount(calls, l10n::nouns::sketchReadings));
        tile("aiTokens", shared::kitIcon(shared::KitIcon::document), QStringLiteral("Tokena"),
             adminThousands(adminInt(adminField(totals, "input"))) + QStringLiteral(" / ") +
                 adminThousands(adminInt(adminField(totals, "output"))),
             QStringLiteral("hyrje / dalje"));
        // Takes the same cost and count as the total tile, so the average covers all readings
        // rather than this month's.
        tile("aiAverage", shared::kitIcon(shared::KitIcon::window), QStringLiteral("Mesatarja"),
             adminAverageCents(cost, calls), QStringLiteral("për një foto"));
        return tiles;
    }

    // Rows keep the order of the JSON; nothing is sorted here. A company without a name gets an
    // empty first cell, whereas peopleTable() writes a dash for a missing company.
    QWidget *companiesTable(AdminPage &page, const QList<Json> &companies)
    {
        const l10n::S &s = l10n::currentS();
        QWidget *byCompany = nullptr;
        if (companies.isEmpty()) {
            byCompany = muted(QStringLiteral("Ende asnjë lexim me AI pas regjistrimit të kostove."), this);
        } else {
            auto *table = new AdminTable({{QStringLiteral("Kompania"), 3},
                                          {QStringLiteral("Lexime"), 1, 90, true},
                                          {QStringLiteral("Kosto"), 1, 110, true},
                                          {QStringLiteral("E fundit"), 1, 110, true}});
            QList<QList<shared::MCell>> rows;
            for (const Json &row : companies) {
                const qint64 n = adminInt(adminField(row, "calls"));
                const double c = adminReal(adminField(row, "cost"));
                // Number cells carry the raw value beside the text shown. Costs ask adminDollars()
                // for 3 where the tiles ask for 2, as the sums of single rows are smaller. The age
                // is fixed text, worked out once against page.now(), and doesn't move on while the
                // table stays open.
                rows.append(
                    {shared::MCell::plain(data::textOrEmpty(row, "name")),
                     shared::MCell::number(double(n), QString::number(n)),
                     shared::MCell::number(c, adminDollars(c, 3)),
                     shared::MCell::plain(adminAgo(s, adminTime(adminField(row, "last")), page.now()))});
            }
            table->setRows(rows);
            byCompany = table;
        }
        return byCompany;
    }

    QWidget *peopleTable(const QList<Json> &users)
    {
        QWidget *byUser = nullptr;
        if (users.isEmpty()) {
            byUser = muted(QStringLiteral("—"), this);
        } else {
            auto *table = new AdminTable({{QStringLiteral("Përdoruesi"), 3},
                                          {QStringLiteral("Kompania"), 2},
                                          {QStringLiteral("Lexime"), 1, 90, true},
                                          {QStringLiteral("Kosto"), 1, 110, true}});
            QList<QList<shared::MCell>> rows;
            for (const Json &row : users) {
                // Passed as confirmed in every case, so this table never marks an address as
                // unconfirmed. A person without a name is shown by e-mail.
                const shared::MCell who =
                    adminWho(data::textOrEmpty(row, "name"), data::textOrEmpty(row, "email"), true);
                const QString company = data::textOrEmpty(row, "company");
                const qint64 n = adminInt(adminField(row, "ai_calls"));
                const double c = adminReal(adminField(row, "ai_cost"));
                rows.append(
                    {who,
                     shared::MCell::plain(company.isEmpty() ? QStringLiteral("—") : company, ColorRole::ink2),
                     shared::MCell::number(double(n), QString::number(n)),
                     shared::MCell::number(c, adminDollars(c, 3))});
            }
            table->setRows(rows);
            byUser = table;
        }
        return byUser;
    }
};

class LoginsSection : public AdminSectionView
{
public:
    // The 200 in the title is fixed text. opensList() sets no limit of its own and shows as many
    // rows as the JSON brings.
    LoginsSection(AdminPage &page, const Json &insights)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new AdminPanel(QStringLiteral("Çdo hapje e aplikacionit · 200 të fundit"),
                                         opensList(page, adminList(adminField(insights, "opens"))), this));
    }
};

} // namespace

// The section is made without a parent, so the caller has to place it in a widget that will own
// it.
AdminSectionView *aiSection(AdminPage &page, const Json &insights)
{
    return new AiSection(page, insights);
}

// Stands outside the unnamed namespace, so other parts of the back office can show the same list
// for openings they pick themselves. The widget is made without a parent; LoginsSection hands it
// to its panel.
QWidget *opensList(AdminPage &page, const QList<Json> &opens)
{
    QWidget *list = nullptr;
    if (opens.isEmpty()) {
        list = muted(QStringLiteral("Ende asnjë kyçje e regjistruar (fillon nga ky version)."), nullptr);
    } else {
        auto *table = new AdminTable({{QString(), 1, 36},
                                      {QStringLiteral("Përdoruesi"), 3},
                                      {QStringLiteral("Kompania"), 2},
                                      {QStringLiteral("Pajisja"), 2},
                                      {QStringLiteral("Kur"), 1, 120, true}});
        QList<QList<shared::MCell>> rows;
        for (const Json &row : opens) {
            const QString platform = data::textOrEmpty(row, "platform");
            const QString agent = data::textOrEmpty(row, "user_agent");
            // Platform and user agent are read together twice: adminDeviceKind() chooses the icon
            // for the untitled first column, adminDevice() the words for the fourth. The person is
            // shown by e-mail alone, without the badge adminWho() would add.
            rows.append(
                {shared::MCell::button(QString(), adminDeviceIcon(adminDeviceKind(platform, agent))),
                 shared::MCell::plain(data::textOrEmpty(row, "email")),
                 shared::MCell::plain(data::textOrEmpty(row, "company"), ColorRole::ink2),
                 shared::MCell::plain(adminDevice(platform, agent), ColorRole::ink3),
                 shared::MCell::plain(adminStamp(adminTime(adminField(row, "created_at")), page.now()),
                                      ColorRole::ink2)});
        }
        table->setRows(rows);
        list = table;
    }
    // Also given to the muted line, so the name is there when nothing has been opened yet.
    list->setObjectName(QStringLiteral("loginsList"));
    return list;
}

AdminSectionView *loginsSection(AdminPage &page, const Json &insights)
{
    return new LoginsSection(page, insights);
}

} // namespace mirovel::features::back_office
