/*
 * Drives the application shell as a user would, by resizing its window and clicking its entries.
 * The width picks one of three layouts, a full rail, a compact rail or a bottom bar whose last
 * entry opens a drawer. The tests find widgets by object names built from a prefix and the module
 * id, and read the outcome from the shell's signals. Drawer entries act after the drawer has
 * closed, so those checks wait and do not read the result at once.
 */
#include "../../support/grab_on_failure.h"
#include "features/shell/app_shell.h"
#include "features/shell/shell_drawer.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace mirovel::features::shell {
namespace {

// The number is both the module's number and its place in the list of ids, so it must be 0 to 8.
// The ids end up in the object names the tests look for, such as nav_stock.
QList<ShellItem> items(const QList<int> &numbers)
{
    static const char16_t *ids[] = {u"dashboard", u"quotes",  u"customers", u"production", u"stock",
                                    u"field",     u"finance", u"catalog",   u"team"};
    QList<ShellItem> result;
    for (const int number : numbers)
        result.append({number, QString::fromUtf16(ids[number]), QString::fromUtf16(ids[number]).toUpper(),
                       shellIcon(QStringLiteral("dashboard"))});
    return result;
}

class AppShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the shell is built, so its texts are in English from the start.
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        m_shell = std::make_unique<AppShell>();
        m_shell->setItems(items({0, 1, 2, 3, 4, 5, 6, 7, 8}));
        m_shell->setModule(1);
        m_shell->setBody(new QLabel(QStringLiteral("page")));
        m_shell->setUserName(QStringLiteral("Ana Hoxha"));
        m_shell->setCompanyName(QStringLiteral("Dritare"));
        m_shell->resize(1200, 800);
        m_shell->show();
        // The visibility checks need a window that is really on screen. A failure here skips the
        // test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_shell.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_shell.get());
    }

    void TearDown() override
    {
        // The grabber was given a plain pointer to the shell, so it goes first.
        m_grab.reset();
        m_shell.reset();
        // The strings are shared by the whole process, so the language is put back to Albanian for
        // the tests that follow.
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    // Returns null when no such widget exists, which lets a test tell a missing entry from a
    // hidden one.
    template <typename T = QWidget> T *child(const QString &name) { return m_shell->findChild<T *>(name); }
    // A widget counts as visible in Qt only if its parents are too, so this is also false inside a
    // hidden rail or bar.
    bool shown(const QString &name)
    {
        QWidget *widget = child(name);
        return widget && widget->isVisible();
    }

    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
};

TEST_F(AppShellTest, WidthChoosesRailOrBottomBar)
{
    struct Case
    {
        int width;
        AppShell::Layout layout;
        int rail;
    };
    // The widths sit on both sides of each bound: 1100 and 1099, 760 and 759. The last case goes
    // from the bottom bar straight back to the full rail in the same shell. A rail of 0 means that
    // none is shown.
    for (const Case &c : std::vector<Case>{{1100, AppShell::Layout::fullRail, 232},
                                           {1099, AppShell::Layout::compactRail, 56},
                                           {760, AppShell::Layout::compactRail, 56},
                                           {759, AppShell::Layout::bottomBar, 0},
                                           {1400, AppShell::Layout::fullRail, 232}}) {
        SCOPED_TRACE(c.width);
        m_shell->resize(c.width, 700);
        EXPECT_EQ(m_shell->layoutMode(), c.layout);
        if (c.rail > 0) {
            auto *rail = child(QStringLiteral("shellRail"));
            // The layout mode changes with the resize, but the rail may need some time to reach
            // its width, so this one is polled.
            EXPECT_TRUE(QTest::qWaitFor([&] { return rail->width() == c.rail; })) << rail->width();
            EXPECT_FALSE(shown(QStringLiteral("shellBottomBar")));
            EXPECT_EQ(shown(QStringLiteral("railSearch")), c.rail == 232);
            EXPECT_TRUE(shown(QStringLiteral("nav_team")));
        } else {
            EXPECT_FALSE(shown(QStringLiteral("shellRail")));
            EXPECT_TRUE(shown(QStringLiteral("tabMore")));
            EXPECT_TRUE(shown(QStringLiteral("tab_finance")));
            EXPECT_FALSE(child(QStringLiteral("tab_customers"))) << "customers live in the drawer";
        }
    }
}

TEST_F(AppShellTest, OnlyOfferedModulesAreShownAndTapsReportTheirNumber)
{
    // Replaces the nine entries from SetUp, so the ones left out must be gone and not just hidden.
    m_shell->setItems(items({0, 2, 4, 5, 7}));
    QSignalSpy go(m_shell.get(), &AppShell::goRequested);
    EXPECT_FALSE(child(QStringLiteral("nav_quotes")));
    EXPECT_FALSE(child(QStringLiteral("nav_team")));
    EXPECT_EQ(child(QStringLiteral("nav_stock"))->property("selected").toBool(), false);
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("nav_stock")), Qt::LeftButton);
    ASSERT_EQ(go.count(), 1);
    // The signal carries the module's number, 4, and not its position in the shortened list, which
    // would be 2.
    EXPECT_EQ(go.at(0).at(0).toInt(), 4);

    // Narrow: the bar keeps dashboard only, then More; the drawer lists the rest.
    m_shell->resize(700, 700);
    EXPECT_TRUE(shown(QStringLiteral("tab_dashboard")));
    EXPECT_FALSE(child(QStringLiteral("tab_quotes")));
    EXPECT_FALSE(child(QStringLiteral("tab_production")));
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("tabMore")), Qt::LeftButton);
    ShellDrawer *drawer = m_shell->drawer();
    ASSERT_TRUE(drawer);
    for (const char *id : {"dashboard", "customers", "stock", "field", "catalog"})
        EXPECT_TRUE(drawer->findChild<QWidget *>(QStringLiteral("drawer_") + QLatin1String(id))) << id;
    EXPECT_FALSE(drawer->findChild<QWidget *>(QStringLiteral("drawer_quotes")));
    EXPECT_EQ(drawer->panel()->width(), 320) << "78 % of 700, clamped to 320";
    // The lower bound: 78 % of 300 is 234, raised to 240. At 350 the share is 273 and lies within
    // the bounds, so it is used as it is.
    EXPECT_EQ(ShellDrawer::panelWidthFor(300), 240);
    EXPECT_EQ(ShellDrawer::panelWidthFor(350), 273);
    QTest::mouseClick(drawer->findChild<QAbstractButton *>(QStringLiteral("drawer_field")), Qt::LeftButton);
    // The click only starts the closing of the drawer; the request follows later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return go.count() == 2; }));
    EXPECT_EQ(go.at(1).at(0).toInt(), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_shell->drawer(); })) << "the entry closed the drawer";
}

TEST_F(AppShellTest, DrawerEntriesCloseFirstThenAct)
{
    m_shell->resize(700, 700);
    // Makes English the current language, so that picking it below is a choice without a change.
    m_shell->setLanguage(l10n::Lang::en);
    int signOuts = 0;
    std::vector<l10n::Lang> langs;
    std::vector<bool> themes;
    QObject::connect(m_shell.get(), &AppShell::signOutRequested, [&] { ++signOuts; });
    QObject::connect(m_shell.get(), &AppShell::languagePicked,
                     [&](l10n::Lang lang) { langs.push_back(lang); });
    QObject::connect(m_shell.get(), &AppShell::themeRequested, [&](bool dark) { themes.push_back(dark); });
    struct Case
    {
        const char *entry;
        // Reads the counter of the entry's own signal, so one loop can check three different
        // signals.
        std::function<int()> count;
    };
    const std::vector<Case> cases = {{"drawerSignOut", [&] { return signOuts; }},
                                     {"drawerLang_en", [&] { return int(langs.size()); }},
                                     {"drawerTheme", [&] { return int(themes.size()); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        m_shell->openDrawer();
        ShellDrawer *drawer = m_shell->drawer();
        ASSERT_TRUE(drawer);
        QTest::mouseClick(drawer->findChild<QAbstractButton *>(QString::fromLatin1(c.entry)), Qt::LeftButton);
        // Checked straight after the click, before the event loop runs again.
        EXPECT_EQ(c.count(), 0) << "nothing before the drawer has closed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.count() == 1; }));
        // The next round opens a drawer of its own, so this one has to be gone first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_shell->drawer(); }));
    }
    EXPECT_EQ(langs.at(0), l10n::Lang::en) << "the current language still reports";
    // The first press asks for the dark theme.
    EXPECT_EQ(themes.at(0), true);
}

TEST_F(AppShellTest, TheDrawersCompanyNameIsCutWithAnEllipsisAndShowsWholeUnderThePointer)
{
    const QString name = QStringLiteral("Dritaret dhe Dyert Alumini e PVC Berisha e Vëllezërit Sh.p.k.");
    m_shell->setCompanyName(name);
    // Covers both panel sizes: at 700 the panel is held at 320, at 360 it is 78 % of the width,
    // about 281.
    for (const int width : {700, 360}) {
        SCOPED_TRACE(width);
        m_shell->resize(width, 700);
        m_shell->openDrawer();
        ShellDrawer *drawer = m_shell->drawer();
        ASSERT_TRUE(drawer);
        auto *company = drawer->findChild<shared::MLabel *>(QStringLiteral("drawerCompany"));
        ASSERT_TRUE(company);
        // Lets pending layout work finish, so that the label has its final width before the cut is
        // checked.
        QCoreApplication::processEvents();
        // The label keeps the whole name as its text; only what it paints is shortened.
        EXPECT_EQ(company->text(), name);
        EXPECT_TRUE(company->isCut());
        EXPECT_TRUE(company->shownText().endsWith(QChar(0x2026))) << company->shownText().toStdString();
        EXPECT_LE(company->geometry().right(), drawer->panel()->width());
        // The event is sent directly to the label, so the test does not depend on a real pointer
        // or the tooltip delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), company->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(company, &help);
        EXPECT_EQ(QToolTip::text(), name);
        // Qt has one tooltip for the whole application, so it is dismissed before the next width.
        QToolTip::hideText();
        // Closes with nothing to run afterwards.
        drawer->closeThen({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_shell->drawer(); }));
    }
}

} // namespace
} // namespace mirovel::features::shell
