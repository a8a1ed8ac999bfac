// The whole app in a real window on a private Xvfb server (1440 × 900, tests/run-on-x-server): what
// only a real window shows, its minimum size against the screen, popups and the keys of the command
// palette. Skipped where xvfb-run is missing.

#include "backend/notifier.h"
#include "backend/rows.h"
#include "data/repo.h"
#include "features/back_office/back_office_page.h"
#include "features/shell/app_shell.h"
#include "features/shell/notification_bell.h"
#include "host/host.h"
#include "root_fixture.h"
#include "shared/form.h"
#include "shared/m_label.h"
#include "shared/scroll_column.h"
#include "shared/toast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

namespace mirovel {
namespace {

using features::shell::Module;
using Screen = MirovelApp::Screen;

/** A name of `length` letters in words, as long as the service stores. */
QString longName(const QString &start, int length = 254)
{
    QString name = start;
    while (name.size() < length)
        name += QStringLiteral(" Dritare e Dyer Alumini");
    return name.left(length).trimmed();
}

class RootOnScreenTest : public test::RootTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb under xvfb-run), not "
                         << QGuiApplication::platformName().toStdString();
        RootTest::SetUp();
    }

    /** The app as the host holds it: laid out in its window, which stands at the screen's top left;
     *  on the company's own catalogue, which its owner may edit. */
    void startOnScreen(int width)
    {
        start(width, true);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_root);
        m_window->move(0, 0);
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    /** The widgets under `root` that ask for more width than the screen has, deepest first: where
     *  a window too wide comes from. */
    static QStringList tooWide(QWidget *root)
    {
        QStringList names;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->minimumSizeHint().width() <= available().width())
                continue;
            bool deepest = true;
            for (QWidget *child : w->findChildren<QWidget *>())
                deepest = deepest &&
                          !(child->isVisible() && child->minimumSizeHint().width() > available().width());
            if (deepest)
                names << QStringLiteral("%1 %2 (%3)")
                             .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                             .arg(w->minimumSizeHint().width());
        }
        return names;
    }

    /** The window asks for no more width than the screen has. */
    void expectWithinScreen(const char *where)
    {
        SCOPED_TRACE(where);
        QCoreApplication::processEvents();
        EXPECT_LE(m_window->minimumSizeHint().width(), available().width())
            << tooWide(m_window.get()).join(QStringLiteral("; ")).toStdString();
        EXPECT_LE(m_window->minimumWidth(), available().width());
        // A page's body scrolls up and down only: its content is no wider than the page.
        for (shared::ScrollColumn *body : m_window->findChildren<shared::ScrollColumn *>())
            if (body->isVisible())
                EXPECT_LE(body->widget()->width(), body->viewport()->width())
                    << body->parentWidget()->objectName().toStdString() << ": "
                    << tooWide(body->widget()).join(QStringLiteral("; ")).toStdString();
    }

    /** `widget` lies whole inside the window's visible area. */
    void expectInWindow(QWidget *widget, const char *what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->isVisible());
        const QRect inWindow(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(m_window->rect().contains(inWindow))
            << "at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "×"
            << inWindow.height() << " in a window " << m_window->width() << " wide";
        const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        EXPECT_TRUE(available().contains(onScreen)) << "off the screen";
    }

    /** A label showing `whole` cut with an ellipsis, with the whole text under the pointer. */
    static void expectElided(shared::MLabel *label, const QString &whole)
    {
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), whole);
        EXPECT_TRUE(label->isCut());
        EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
        EXPECT_LE(label->width(), available().width());
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), whole);
        QToolTip::hideText();
    }

    /** The shown widget named `name` (the last one found), once one shows; null when none does. */
    template <typename T = QWidget> T *shown(const QString &name)
    {
        T *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = nullptr;
                for (T *w : m_window->findChildren<T *>(name))
                    if (w->isVisible())
                        found = w;
                return found != nullptr;
            },
            10000);
        return found;
    }

    /** The search field of the palette shown over the window, once it has the focus; null when no
     *  palette shows. */
    static QLineEdit *openPaletteSearch()
    {
        QLineEdit *search = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                    search = dialog->findChild<QLineEdit *>(QStringLiteral("paletteSearch"));
            return search && search->hasFocus();
        });
        return search;
    }

    data::Repo repo(const QString &companyId) { return data::Repo(*m_client, m_offline, companyId); }

    /** The message the screen shows now, read from the screen itself: the text of a shown message
     *  whose ground fills its place in a picture of the whole screen, all of it on the screen; empty
     *  when none shows there. */
    static QString messageOnScreen()
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (auto *toast : top->findChildren<shared::ToastOverlay *>()) {
                if (toast->currentMessage().isEmpty())
                    continue;
                const QRect place(toast->mapToGlobal(QPoint(0, 0)), toast->size());
                // The message's own picture against the screen's at its place, its words included.
                const QImage own = toast->grab().toImage();
                int same = 0;
                int looked = 0;
                for (int y = 2; y < place.height() - 2; y += 2)
                    for (int x = 2; x < place.width() - 2; x += 2) {
                        const QPoint at = place.topLeft() + QPoint(x, y);
                        ++looked;
                        // What lies past the screen's edge is not seen.
                        same += screen.rect().contains(at) && screen.pixelColor(at) == own.pixelColor(x, y)
                                    ? 1
                                    : 0;
                    }
                if (looked > 0 && same >= looked * 95 / 100)
                    return toast->currentMessage();
            }
        }
        return {};
    }
};

TEST_F(RootOnScreenTest, ALongTypedTextNeverWidensTheWindowAndShowsWholeInItsTooltip)
{
    const QString companyName = longName(QStringLiteral("Kompania"));
    const QString customerName = longName(QStringLiteral("Klienti"));
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company(companyName);
    data::Repo data = repo(companyId);
    const data::Customer customer =
        mirovel::test::waitFor(data.saveCustomer(Json{{"name", customerName.toStdString()}}));
    const QString quoteId = mirovel::test::waitFor(data.createQuote(customer.id));

    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    ASSERT_TRUE(shown(QStringLiteral("dashboardPage")));
    expectWithinScreen("dashboard");
    {
        SCOPED_TRACE("the dashboard's title");
        expectElided(shown<shared::MLabel>(QStringLiteral("pageTitle")), companyName);
    }
    {
        SCOPED_TRACE("the rail's company");
        expectElided(shown<shared::MLabel>(QStringLiteral("railCompany")), companyName);
    }

    m_root->goTo(Module::catalog, 5);
    auto *edit = shown<QAbstractButton>(QStringLiteral("companyEdit"));
    expectWithinScreen("the catalogue's company tab");
    expectInWindow(edit, "the company's edit button");
    if (edit) {
        QTest::mouseClick(edit, Qt::LeftButton);
        shared::MDialog *dialog = shownDialog();
        ASSERT_TRUE(dialog);
        expectInWindow(dialog->findChild<QWidget *>(QStringLiteral("dialogCard")), "the company dialog");
        auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
        ASSERT_TRUE(body);
        EXPECT_LE(body->widget()->width(), body->viewport()->width())
            << "the dialog's body is cut at its side";
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([dialog = QPointer<shared::MDialog>(dialog)] { return !dialog; }));
    }

    m_root->openQuote(quoteId);
    auto *customerValue = shown<QAbstractButton>(QStringLiteral("customerValue"));
    ASSERT_TRUE(customerValue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return customerValue->text() == customerName; }, 10000));
    QTest::qWait(100);
    expectWithinScreen("the quote editor");
    expectInWindow(shown(QStringLiteral("addPosition")), "the quote's add-position button");
    expectInWindow(customerValue, "the quote's customer");
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), customerValue->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(customerValue, &help);
    EXPECT_EQ(QToolTip::text(), customerName);
    QToolTip::hideText();
}

TEST_F(RootOnScreenTest, EveryModuleAndTabFitsTheScreenWithLongTypedTexts)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    const QString companyId = company(longName(QStringLiteral("Kompania")));
    sql(QStringLiteral("UPDATE profiles SET full_name = ? WHERE id = ?"),
        {longName(QStringLiteral("Ana")), userId});
    data::Repo data = repo(companyId);
    const data::Customer customer = mirovel::test::waitFor(
        data.saveCustomer(Json{{"name", longName(QStringLiteral("Klienti")).toStdString()},
                               {"address", longName(QStringLiteral("Rruga")).toStdString()},
                               {"notes", longName(QStringLiteral("Shënim")).toStdString()}}));
    mirovel::test::waitFor(m_client->from(QStringLiteral("suppliers"))
                               .insert(Json{{"company_id", companyId.toStdString()},
                                            {"name", longName(QStringLiteral("Furnitori")).toStdString()}}));
    const QString quoteId = mirovel::test::waitFor(data.createQuote(customer.id));
    sql(QStringLiteral("UPDATE quotes SET notes = ?, intro_text = ? WHERE id = ?"),
        {longName(QStringLiteral("Shënime")), longName(QStringLiteral("Hyrje")), quoteId});

    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    sql(QStringLiteral("UPDATE articles SET name = ? || name"), {longName(QStringLiteral("Artikulli"), 200)});
    for (int module = 0; module <= int(Module::team); ++module)
        for (int tab = 0; tab < 6; ++tab) {
            const std::string where = "module " + std::to_string(module) + ", tab " + std::to_string(tab);
            m_root->goTo(Module(module), tab);
            QTest::qWait(200);
            expectWithinScreen(where.c_str());
        }
    m_root->openQuote(quoteId);
    QTest::qWait(200);
    expectWithinScreen("the quote editor");
}

TEST_F(RootOnScreenTest, TheBellAndItsCountStayThroughEveryWidthOfTheWindow)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    company();
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    mirovel::test::waitFor(m_transport.onServiceThread([userId](backend::Service &service) {
        backend::Notifier notifier(service.store(), &service.realtime());
        notifier.insert(userId, QString(), engine::NotificationKind::quoteAccepted,
                        QStringLiteral("Accepted"), QStringLiteral("Q-1"), Json{{"quote_id", "q1"}});
        notifier.publish();
        return Json();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_push.unread() == 1; }, 10000));
    auto *shell = m_window->findChild<features::shell::AppShell *>();
    ASSERT_TRUE(shell);
    using Layout = features::shell::AppShell::Layout;
    struct Step
    {
        const char *name;
        int width;
        Layout layout;
    };
    for (const Step step :
         {Step{"wide", 1440, Layout::fullRail}, Step{"narrowed", 900, Layout::compactRail},
          Step{"widened again", 1440, Layout::fullRail}, Step{"narrow again", 1000, Layout::compactRail},
          Step{"bottom bar", 700, Layout::bottomBar}, Step{"wide at last", 1300, Layout::fullRail}}) {
        SCOPED_TRACE(step.name);
        m_window->resize(step.width, 800);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell->layoutMode() == step.layout; }));
        QTest::qWait(300); // the rail's animation
        auto *bell = shown<features::shell::NotificationBell>(QStringLiteral("notificationBell"));
        ASSERT_TRUE(bell) << "no bell";
        expectInWindow(bell, "the bell");
        EXPECT_EQ(bell->badgeText(), QStringLiteral("1"));
    }
}

/** The palette's entries in the order they are listed, by object name. */
QStringList paletteRows(QWidget *search)
{
    QList<QAbstractButton *> rows;
    for (QAbstractButton *row : shared::MDialog::of(search)->findChildren<QAbstractButton *>())
        if (row->isVisible() && row->objectName().startsWith(QLatin1String("palette")))
            rows << row;
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList names;
    for (QWidget *row : rows)
        names << row->objectName();
    return names;
}

TEST_F(RootOnScreenTest, ThePalettesArrowKeysMoveTheMarkAndEnterRunsTheMarkedEntryOrTheFirst)
{
    account(QStringLiteral("ana@example.com"));
    company();
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    const QList<features::shell::ShellItem> items =
        m_window->findChild<features::shell::AppShell *>()->items();
    // Modules are chosen here, not actions: going to one is seen at once and opens nothing more.
    struct Case
    {
        const char *name;
        QString query;
        int downs; // from the row before the first module, past the actions listed above the modules
        int ups;
        QString module;
    };
    const QList<Case> cases = {
        {"Enter alone runs the first entry", QStringLiteral("Catalog"), 0, 0, QStringLiteral("catalog")},
        {"down to the second module", QString(), 2, 0, QStringLiteral("quotes")},
        {"down four, up one", QString(), 4, 1, QStringLiteral("customers")},
        {"up stops at the first entry", QStringLiteral("Dash"), 1, 3, QStringLiteral("dashboard")},
        {"down stops at the last entry", QStringLiteral("Catalog"), 3, 0, QStringLiteral("catalog")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_root->goTo(features::shell::Module::team);
        QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
        QLineEdit *search = openPaletteSearch();
        ASSERT_TRUE(search);
        QTest::keyClicks(search, c.query);
        QTest::qWait(200); // the customers and quotes arrive
        const QStringList rows = paletteRows(search);
        const auto actions = std::count_if(
            rows.begin(), rows.end(), [](const QString &row) { return row.startsWith("paletteAction_"); });
        for (qsizetype i = 0; i < actions + c.downs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (int i = 0; i < c.ups; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), search) << "typing goes on in the search field";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
        const auto item = std::find_if(items.begin(), items.end(), [&](const features::shell::ShellItem &i) {
            return i.module == int(m_root->module());
        });
        ASSERT_NE(item, items.end());
        EXPECT_EQ(item->id, c.module) << rows.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RootOnScreenTest, APaletteSearchThatFindsNothingSaysSoInTheScreensLanguage)
{
    account(QStringLiteral("ana@example.com"));
    company();
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    struct Case
    {
        l10n::Lang lang;
        const char *expected;
    };
    for (const Case c : {Case{l10n::Lang::sq, "Nuk u gjet asgjë"}, Case{l10n::Lang::en, "Nothing found"},
                         Case{l10n::Lang::sr, "Ništa nije pronađeno"}}) {
        SCOPED_TRACE(c.expected);
        m_root->setLanguage(c.lang);
        QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
        QLineEdit *search = openPaletteSearch();
        ASSERT_TRUE(search);
        EXPECT_FALSE(shared::MDialog::of(search)->findChild<QWidget *>(QStringLiteral("paletteNothingFound")))
            << "the unfiltered palette lists its actions and modules";
        QTest::keyClicks(search, QStringLiteral("zqxw"));
        QTest::qWait(200); // the customers and quotes arrive
        auto *none =
            shared::MDialog::of(search)->findChild<shared::MLabel *>(QStringLiteral("paletteNothingFound"));
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->isVisible());
        EXPECT_EQ(none->text(), QString::fromUtf8(c.expected));
        EXPECT_TRUE(paletteRows(search).isEmpty());
        // Enter with nothing listed runs nothing and leaves the palette open.
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_TRUE(m_root->isPaletteOpen());
        shared::MDialog::of(search)->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
    }
}

TEST_F(RootOnScreenTest, ALongPaletteListKeepsItsHeadingsWhole)
{
    account(QStringLiteral("ana@example.com"));
    data::Repo data = repo(company());
    for (int i = 0; i < 8; ++i) {
        const data::Customer customer =
            mirovel::test::waitFor(data.saveCustomer(Json{{"name", "Ana " + std::to_string(i + 1)}}));
        mirovel::test::waitFor(data.createQuote(customer.id));
    }
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    m_window->resize(1440, 520); // far less than the list needs: the palette's body scrolls
    QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
    QLineEdit *search = openPaletteSearch();
    ASSERT_TRUE(search);
    QTest::keyClicks(search, QStringLiteral("Ana"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paletteRows(search).size() >= 12; }, 10000));
    QTest::qWait(100);
    const QList<shared::MLabel *> headings =
        shared::MDialog::of(search)->findChildren<shared::MLabel *>(QStringLiteral("paletteHeading"));
    ASSERT_GE(headings.size(), 2);
    for (shared::MLabel *heading : headings) {
        SCOPED_TRACE(heading->text().toStdString());
        EXPECT_GE(heading->height(), heading->sizeHint().height()) << "the heading is cut";
    }
    shared::MDialog::of(search)->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
}

TEST_F(RootOnScreenTest, ADropdownOfLongNamesStaysInItsDialogAndOpensAsTallAsItsEntries)
{
    account(QStringLiteral("ana@example.com"));
    data::Repo data = repo(company());
    for (const char *start : {"Ana", "Besa"})
        mirovel::test::waitFor(
            data.saveCustomer(Json{{"name", longName(QString::fromLatin1(start)).toStdString()}}));
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    // The visit's customer (two long names) and the expense's category (eight entries).
    struct Case
    {
        const char *search; // the palette's action
        const char *field;
        int entries;
    };
    for (const Case c : {Case{"visit", "field_customer_id", 2}, Case{"expense", "field_category", 8}}) {
        SCOPED_TRACE(c.field);
        QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
        QLineEdit *search = openPaletteSearch();
        ASSERT_TRUE(search);
        QTest::keyClicks(search, QString::fromLatin1(c.search));
        QTest::keyClick(search, Qt::Key_Return);
        QComboBox *combo = shown<QComboBox>(QString::fromLatin1(c.field));
        ASSERT_TRUE(combo);
        shared::MDialog *dialog = shared::MDialog::of(combo);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(combo->count(), c.entries);
        QTest::qWait(200);
        auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
        EXPECT_LE(combo->minimumSizeHint().width(), card->width()) << "the entries widen the dialog";
        EXPECT_TRUE(card->rect().contains(QRect(combo->mapTo(card, QPoint(0, 0)), combo->size())));
        QTest::mouseClick(combo, Qt::LeftButton);
        QWidget *list = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
        QTest::qWait(200);
        QAbstractItemView *view = combo->view();
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible())
            << "a sideways scroll bar takes an entry's height";
        EXPECT_GE(view->viewport()->height(), c.entries * view->sizeHintForRow(0)) << "an entry is cut";
        EXPECT_TRUE(available().contains(list->geometry()));
        EXPECT_LE(list->width(), available().width());
        combo->hidePopup();
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([dialog = QPointer<shared::MDialog>(dialog)] { return !dialog; }));
    }
}

TEST_F(RootOnScreenTest, TheSocialPublishersAnswersShowOnTheScreenWhereverTheWindowStands)
{
    // The operator's back office on a service whose networks are not set up: every call of the
    // publisher is refused with "not_configured".
    account(QStringLiteral("operator@mirovel.test"));
    mirovel::test::waitFor(m_transport.onServiceThread([](backend::Service &service) {
        backend::insertRow(
            service.store(), QStringLiteral("social_posts"),
            Json{{"id", "late"},
                 {"title", "Dritaret e reja"},
                 {"due_at",
                  backend::Store::timestampText(QDateTime::currentDateTimeUtc().addDays(-1)).toStdString()},
                 {"to_fb", true},
                 {"to_ig", true}});
        return Json();
    }));
    // Each message stays until it is read off the screen, and the next test gets the usual time back.
    struct LongMessages
    {
        LongMessages() { shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(60000)); }
        ~LongMessages() { shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(4000)); }
    } longMessages;
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::admin));
    auto *page = m_window->findChild<features::back_office::AdminPage *>();
    ASSERT_TRUE(page);
    page->select(features::back_office::AdminSection::social);
    const QString refused = QStringLiteral(": Ky shërbim nuk është konfiguruar në server.");
    // Taps the shown widget of this name; false when none shows.
    const auto tap = [this](const char *name) {
        QWidget *target = shown(QLatin1String(name));
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
        return target != nullptr;
    };
    const auto seen = [](const QString &message) {
        return QTest::qWaitFor([&] { return messageOnScreen() == message; }, 10000);
    };

    struct Place
    {
        const char *name;
        QRect geometry;
    };
    // The desktop program opens its window at 40, 40 and 1440 × 900 whatever the screen: on a screen
    // of that size its bottom and right edges, where a message shows, lie past the screen's.
    const std::vector<Place> places{{"within the screen", QRect(0, 0, 1440, 800)},
                                    {"as the program opens it", QRect(40, 40, 1440, 900)}};
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        m_window->setGeometry(place.geometry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->geometry() == place.geometry; }));

        ASSERT_TRUE(tap("socialCheck"));
        EXPECT_TRUE(seen(QStringLiteral("Nuk u kontrollua") + refused)) << messageOnScreen().toStdString();
        // The check reached the service: the panel says what it found instead of "not checked yet".
        auto *found = shown<shared::MLabel>(QStringLiteral("socialAccountError"));
        EXPECT_EQ(found ? found->text() : QString(), refused.mid(2));
        EXPECT_EQ(m_window->findChildren<QWidget *>(QStringLiteral("socialNeverChecked")).size(), 0);

        // The section is built anew once the check is over: the row to tap is the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto *again = shown<QAbstractButton>(QStringLiteral("socialCheck"));
            return again && again->isEnabled();
        }));
        QTest::qWait(100);
        ASSERT_TRUE(tap("social-late"));
        ASSERT_TRUE(tap("socialPublish"));
        ASSERT_TRUE(tap("adminConfirmYes"));
        EXPECT_TRUE(seen(QStringLiteral("Nuk u postua") + refused)) << messageOnScreen().toStdString();
        // The detail stays open over the window, its card whole on the screen.
        for (auto *dialog : m_window->findChildren<shared::MDialog *>()) {
            if (!dialog->isVisible())
                continue;
            auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
            ASSERT_TRUE(card);
            EXPECT_TRUE(available().contains(QRect(card->mapToGlobal(QPoint(0, 0)), card->size())));
            dialog->reject();
        }
        QTest::qWait(100);
    }
}

// The screen here is 1440 × 900, as large as the window's opening size: opened at 40, 40 it would
// reach past the screen's right and bottom edges, where the rail's foot and the messages stand.
TEST(HostWindowOnScreen, OpensWholeOnAScreenNoLargerThanItsOpeningSize)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    host::HostWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000))
        << window.frameGeometry().width() << "×" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " on a screen of "
        << area.width() << "×" << area.height();
    // As much of the opening size as the screen holds: no smaller than it must be.
    EXPECT_EQ(window.frameGeometry().size(), QSize(1440, 900).boundedTo(area.size()));
}

} // namespace
} // namespace mirovel
