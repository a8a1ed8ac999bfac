// The whole app in a real window on a private Xvfb server (1440 × 900, tests/run-on-x-server): what
// only a real window shows, its minimum size against the screen, popups and the keys of the command
// palette. Skipped where xvfb-run is missing.

#include "data/repo.h"
#include "features/shell/app_shell.h"
#include "features/shell/notification_bell.h"
#include "root_fixture.h"
#include "shared/m_label.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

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

    /** The shown label named `name` whose text is `text`, or null. */
    shared::MLabel *shownLabel(const QString &text)
    {
        for (shared::MLabel *label : m_window->findChildren<shared::MLabel *>())
            if (label->isVisible() && label->text() == text)
                return label;
        return nullptr;
    }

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

    data::Repo repo(const QString &companyId) { return data::Repo(*m_client, m_offline, companyId); }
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
        expectElided(shownLabel(companyName), companyName);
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
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([dialog = QPointer<shared::MDialog>(dialog)] { return !dialog; }));
    }

    m_root->openQuote(quoteId);
    expectInWindow(shown(QStringLiteral("addPosition")), "the quote's add-position button");
    expectWithinScreen("the quote editor");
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

} // namespace
} // namespace mirovel
