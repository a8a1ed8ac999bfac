// The whole app in a real window on a private Xvfb server (1440 × 900, tests/run-on-x-server): what
// only a real window shows, its minimum size against the screen, popups and the keys of the command
// palette. Skipped where xvfb-run is missing.

#include "app/session.h"
#include "backend/notifier.h"
#include "backend/rows.h"
#include "catalog/catalog_repo.h"
#include "data/repo.h"
#include "domain_widgets/offline_banner.h"
#include "domain_widgets/refused_changes.h"
#include "drawing/image_bytes.h"
#include "features/back_office/back_office_company_dialog.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/customers/customers_page.h"
#include "features/field/field_hub.h"
#include "features/field/field_page.h"
#include "features/field/measure_editor.h"
#include "features/field/measure_line.h"
#include "features/finance/finance_page.h"
#include "features/production/order_page.h"
#include "features/quotes/glass_import.h"
#include "features/quotes/glass_position.h"
#include "features/shell/app_shell.h"
#include "features/shell/notification_bell.h"
#include "features/stock/stock_page.h"
#include "features/stock/stock_queries.h"
#include "features/team/team_page.h"
#include "host/host.h"
#include "host/host_rules.h"
#include "outside_text.h"
#include "root_fixture.h"
#include "shared/dropdown.h"
#include "shared/elided_text.h"
#include "shared/form.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/m_table.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/page_cover.h"
#include "shared/scroll_column.h"
#include "shared/text_fit.h"
#include "shared/toast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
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
    // Filler is appended in whole pieces of 23 characters, so the loop overshoots and the cut
    // below sets the final length. A `start` that is already `length` or longer gets no filler and
    // is cut straight away.
    QString name = start;
    while (name.size() < length)
        name += QStringLiteral(" Dritare e Dyer Alumini");
    // Trimming comes after the cut, so the result can fall a character short of `length`.
    // "Kompania" grows to 8 + 11 × 23 = 261, is cut to 254, and its 254th character is the space
    // after "Dyer", which leaves 253. Compare shown texts with the returned string, never with a
    // length of 254.
    return name.left(length).trimmed();
}

/** The share of the edges of `own` (points where its grey level steps by 64 or more to the next pixel
 *  on the right) that `screen` shows with `own`'s top left at `at` (global): the same step there, at
 *  least a third as steep, as under a scrim. A picture that stands elsewhere, even a few pixels off,
 *  keeps few of its edges. Points of `own` within `skip` or past the screen's edges are left out; 1
 *  when no edge is left. */
double sharedEdges(const QImage &screen, const QImage &own, QPoint at, const QRect &skip = {})
{
    // `pixel` needs a point inside its image. The loop bounds keep the points of `own` inside, and
    // the `contains` checks do the same for both points read from `screen`.
    const auto grey = [](const QImage &image, QPoint p) { return qGray(image.pixel(p)); };
    int edges = 0;
    int shared = 0;
    // Every second row is sampled, but every column, because the steps looked for run from left to
    // right. `x` stops one short of the last column since each step also reads the pixel at `x +
    // 1`.
    for (int y = 0; y < own.height(); y += 2)
        for (int x = 0; x + 1 < own.width(); ++x) {
            const int step = grey(own, QPoint(x + 1, y)) - grey(own, QPoint(x, y));
            const QPoint p = at + QPoint(x, y);
            // Both pixels of the step have to lie on the screen. A point left out here counts
            // neither as an edge nor as a miss, so a window that reaches past the screen is judged
            // by its visible part.
            if (std::abs(step) < 64 || skip.contains(x, y) || !screen.rect().contains(p) ||
                !screen.rect().contains(p + QPoint(1, 0)))
                continue;
            ++edges;
            const int seen = grey(screen, p + QPoint(1, 0)) - grey(screen, p);
            // The step must go the same way and keep at least a third of its height. An own step
            // of 90 is matched by 30 on the screen (3 × 30 ≥ 90) but not by 29. A flat place on
            // the screen never matches: `seen` is 0 there and the own step is at least 64.
            shared += (seen > 0) == (step > 0) && 3 * std::abs(seen) >= std::abs(step) ? 1 : 0;
        }
    return edges == 0 ? 1.0 : double(shared) / edges;
}

/** An e-mail address of `length` characters: one word, with nowhere to break it. */
QString longAddress(const QString &start, int length = 254)
{
    // The domain takes 13 characters of `length`, and the run of x fills what `start` leaves over:
    // "ana." at 254 gets 254 − 4 − 13 = 237 of them. `start` has to fit in `length` − 13, or the
    // address comes out longer than asked.
    const QString domain = QStringLiteral("@shembull.com");
    return start + QString(length - start.size() - domain.size(), QLatin1Char('x')) + domain;
}

// Adds to the root fixture what needs a real screen: measuring widgets in global coordinates,
// reading pictures of the screen and sweeping over pages and dialogs. The checks are helpers with
// GoogleTest macros inside, so a failed ASSERT in one of them ends that helper and not the test
// that called it. A test prepares its data through the service first and then calls
// startOnScreen(), so that the app finds the data when it loads.
class RootOnScreenTest : public test::RootTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test's body is not run. TearDown still runs, with
        // no window made, which its resets of empty pointers allow for.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb under xvfb-run), not "
                         << QGuiApplication::platformName().toStdString();
        RootTest::SetUp();
    }

    /** The app as the host holds it: laid out in its window, which stands at the screen's top left;
     *  on the company's own catalogue, which its owner may edit. */
    void startOnScreen(int width)
    {
        // The window and the root exist only after start(), so the layout below has to follow it.
        // Passing true leaves the fixture's catalogue loader unset, and the company's own rows are
        // then what the catalogue pages show.
        start(width, true);
        // start() gives the root the window's rectangle once only. With this layout the root
        // follows each later resize of the window, and the root's least size becomes part of the
        // window's minimumSizeHint(), which the width checks read.
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_root);
        m_window->move(0, 0);
    }

    // The screen less what a window manager reserves for panels. It is read anew on each call, so
    // it stays right if that reserve changes while a test runs.
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    /** The window manager's frame around the window (none without a window manager). */
    QMargins windowFrame() const
    {
        // Qt's geometry() leaves the frame out and frameGeometry() includes it. With a title bar
        // 20 px high at the top of the screen, inside.top() is 20 and outside.top() is 0, a top
        // margin of 20. QRect's right() and bottom() name the last pixel, which cancels out here
        // because both rectangles count that way.
        const QRect inside = m_window->geometry();
        const QRect outside = m_window->frameGeometry();
        return {inside.left() - outside.left(), inside.top() - outside.top(),
                outside.right() - inside.right(), outside.bottom() - inside.bottom()};
    }

    /** The widgets under `root` that ask for more width than `width` (the screen's), deepest first:
     *  where a window too wide comes from. */
    static QStringList tooWide(QWidget *root, int width = available().width())
    {
        QStringList names;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // A tooltip is a window of its own, only parented here.
            if (!w->isVisible() || w->isWindow() || w->minimumSizeHint().width() <= width)
                continue;
            // A widget too wide makes its holders too wide as well, so a holder is named only if
            // no visible widget below it exceeds the width too. For a label asking 1500 px inside
            // a card on a 1440 px screen, the list has the label and not the card. `root` itself
            // is never in the list, since findChildren gives descendants only.
            bool deepest = true;
            for (QWidget *child : w->findChildren<QWidget *>())
                deepest = deepest && !(child->isVisible() && child->minimumSizeHint().width() > width);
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
        // A changed text or a new widget posts its layout request for the next turn of the event
        // loop. Without this turn the hints read below could still be those from before the
        // change.
        QCoreApplication::processEvents();
        // The hint is what the content asks for, and the minimum width checked next is what has
        // been set on the window. Either of them, if wider than the screen, would push the window
        // past its edge, so both are held to the limit.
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
        // A null widget ends this helper with a failure, and the caller runs on. A caller that
        // uses the pointer afterwards has to test it itself, as the company edit button's caller
        // does.
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->isVisible());
        // Through the screen: a dialog is a window of its own, which a window manager places, so
        // its offset in the app's window is not its position.
        const QRect inWindow(m_window->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0))), widget->size());
        EXPECT_TRUE(m_window->rect().contains(inWindow))
            << "at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "×"
            << inWindow.height() << " in a window " << m_window->width() << " wide";
        // Being inside the window does not put a widget on the screen, since the window may reach
        // past the screen's edge. The second rectangle is therefore compared with the screen on
        // its own.
        const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        EXPECT_TRUE(available().contains(onScreen)) << "off the screen";
    }

    /** The part of `widget` that shows on the screen (global): its rectangle as each of its holders,
     *  up to its window, and the screen clip it. */
    static QRect shownPart(const QWidget *widget)
    {
        QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        // The walk goes up holder by holder and stops early once nothing is left. A table 800 px
        // high in a viewport showing 500 of them comes out 500 high, and one scrolled wholly out
        // of view comes out empty, which expectTablesInReach() reads as nothing to check.
        for (const QWidget *holder = widget->parentWidget(); holder && !shown.isEmpty();
             holder = holder->parentWidget()) {
            shown &= QRect(holder->mapToGlobal(QPoint(0, 0)), holder->size());
            // A window is not clipped by the widget it is parented to. Going on past a dialog
            // would cut the result to the app's window, where the dialog need not lie.
            if (holder->isWindow())
                break;
        }
        return shown & available();
    }

    /** `widget` shows whole from side to side: what a page scrolls up and down may be out of sight,
     *  nothing is past the sides of what holds it, of the window or of the screen. */
    static void expectWholeSideways(const QWidget *widget, const char *what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->isVisible());
        // `left` and `right` are global, and `right` is the first pixel past the widget, unlike
        // QRect::right(), which is the last one inside it.
        const int left = widget->mapToGlobal(QPoint(0, 0)).x();
        const int right = left + widget->width();
        // Each holder up to the window is compared and reported by itself, so a failure names the
        // holder that cuts the widget. Heights are left out: a row scrolled out of sight below
        // still passes.
        for (const QWidget *holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
            const int from = holder->mapToGlobal(QPoint(0, 0)).x();
            EXPECT_TRUE(left >= from && right <= from + holder->width())
                << left << "–" << right << " in " << holder->metaObject()->className() << " "
                << holder->objectName().toStdString() << " at " << from << "–" << from + holder->width();
            if (holder->isWindow())
                break;
        }
        // The + 1 turns QRect's last pixel into the exclusive edge that `right` uses. On a screen
        // 1440 wide right() is 1439, and a widget from 1000 with a width of 440 ends at 1440,
        // which just fits.
        EXPECT_TRUE(left >= available().left() && right <= available().right() + 1) << "off the screen";
    }

    /** Every table that shows keeps its figures in reach: nothing of it past the window's sides,
     *  each figure column inside the table or reached by scrolling it sideways, and the bar that does
     *  so on the screen, uncovered, within the part of the table that shows. */
    void expectTablesInReach()
    {
        // A dialog's scrim covers the window: its tables are reached once it closes.
        QList<QWidget *> roots;
        for (shared::MDialog *dialog : shownDialogs())
            roots << dialog;
        // The window's own tables are looked at only when no dialog shows. With one or more
        // dialogs open, each of them is searched in place of the window.
        if (roots.isEmpty())
            roots << m_window.get();
        for (QWidget *root : roots)
            for (shared::MTable *table : root->findChildren<shared::MTable *>()) {
                // A hidden table, or one scrolled fully out of view, has an empty rectangle and is
                // passed over. A table showing even partly goes through all the checks below.
                const QRect shown = table->isVisible() ? shownPart(table) : QRect();
                if (shown.isEmpty())
                    continue;
                const std::string name = table->objectName().toStdString();
                expectWholeSideways(table, name.c_str());
                const QTableView *view = table->view();
                const QHeaderView *header = view->horizontalHeader();
                // `reach` is how far right the content can be brought into view: the viewport's
                // width plus the furthest scroll. A viewport of 600 with a scroll maximum of 300
                // reaches 900, so a figure column that ends at 900 passes and one ending at 901
                // does not. The sum counts on the bar's values being pixels.
                const int reach = view->viewport()->width() +
                                  (table->scrollsSideways() ? view->horizontalScrollBar()->maximum() : 0);
                const QList<shared::MCol> columns = table->columns();
                // A section's position is measured in the content, whatever the present scroll, so
                // the table need not be scrolled for this. Text columns and hidden columns are not
                // held to the limit.
                for (int c = 0; c < columns.size(); ++c)
                    if (columns[c].numeric && !view->isColumnHidden(c))
                        EXPECT_LE(header->sectionPosition(c) + header->sectionSize(c), reach)
                            << name << ": " << columns[c].label.toStdString() << " is out of reach";
                if (!table->scrollsSideways())
                    continue;
                const QScrollBar *bar = table->sidewaysBar();
                ASSERT_TRUE(bar->isVisible()) << name;
                // The bar is compared with the shown part of the table and not with the table's
                // full rectangle. A bar at the foot of a long table whose foot lies below the fold
                // would be inside the table and still out of the user's reach.
                const QRect place(bar->mapToGlobal(QPoint(0, 0)), bar->size());
                EXPECT_TRUE(shown.contains(place))
                    << name << ": the bar at " << place.y() << "–" << place.bottom()
                    << ", the table shows at " << shown.y() << "–" << shown.bottom();
                // Within its window: a tooltip fading out is a window of its own, over everything.
                const QWidget *over = bar->window()->childAt(bar->window()->mapFromGlobal(place.center()));
                // childAt() gives the topmost child at the middle of the bar. Another widget lying
                // over the bar comes back in its place, and a point outside the window gives null,
                // which the message reports as "nothing".
                EXPECT_EQ(over, bar) << name << ": the bar is covered by "
                                     << (over ? over->metaObject()->className() : "nothing") << " "
                                     << (over ? over->objectName().toStdString() : std::string());
            }
    }

    /** A label showing `whole` cut with an ellipsis, with the whole text under the pointer. */
    static void expectElided(shared::MLabel *label, const QString &whole)
    {
        ASSERT_TRUE(label);
        // text() has to keep the whole string while shownText() holds the cut one. The tooltip
        // checked below is compared with that same whole string.
        EXPECT_EQ(label->text(), whole);
        EXPECT_TRUE(label->isCut());
        EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
        EXPECT_LE(label->width(), available().width());
        // The help event is sent straight to the label, so no pointer has to move and no hover
        // delay passes. It carries both the local and the global point, as a real one does.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), whole);
        // QToolTip::text() reads the tooltip that is visible. Leaving this one up could let the
        // next check read its text as the answer of another widget.
        QToolTip::hideText();
    }

    /** The shown widget named `name` (the last one found), once one shows; null when none does. */
    template <typename T = QWidget> T *shown(const QString &name)
    {
        T *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Each turn starts from null again. Pages are rebuilt while they load, and a
                // pointer kept from an earlier turn could be to a widget deleted since. A null
                // name, as QString() gives, matches any name, which is how a page is looked up by
                // its type alone. Dialogs parented below the window are found as well.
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
            // The palette is a dialog and so a window of its own, found among the top-level
            // windows and told from other dialogs by the name of its search field. The wait for
            // the focus matters because callers go on to send their keys to whichever widget has
            // it.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                    search = dialog->findChild<QLineEdit *>(QStringLiteral("paletteSearch"));
            return search && search->hasFocus();
        });
        return search;
    }

    // The repo shares the app's client and offline store, so what it writes is done as whoever is
    // signed in at that moment. Sign in the right account before using it, and use a new repo for
    // another company.
    data::Repo repo(const QString &companyId) { return data::Repo(*m_client, m_offline, companyId); }

    /** The message the screen shows now, read from the screen itself: the text of a shown message
     *  whose ground fills its place in a picture of the whole screen, all of it on the screen; empty
     *  when none shows there. */
    static QString messageOnScreen()
    {
        // The picture is taken once, before the loop, and every candidate is compared with that
        // same moment. Window 0 stands for the whole screen, including whatever lies over the app.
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
                // Every second pixel of the message is compared, two pixels in from its edges. A
                // point past the screen's edge raises `looked` and not `same`, so a message
                // hanging off the screen loses its score in step with what is hidden.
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
                // At least 95 of 100 points must agree. A message of 300 × 40 gives 148 × 18 =
                // 2664 points and needs 2530 of them. The test for `looked` keeps a message too
                // small to sample, such as one not yet laid out, from passing with 0 of 0.
                if (looked > 0 && same >= looked * 95 / 100)
                    return toast->currentMessage();
            }
        }
        return {};
    }

    /** Lets loads, animations and layouts settle: quiet at three checks in a row (a load that ends
     *  often starts the next, or posts its rows for the next turn). */
    void settle() const
    {
        // One check that finds the screen busy sets the count back to 0, so the three quiet ones
        // have to follow each other. The wait's result is dropped: after ten seconds the caller
        // goes on, and a screen that never settles shows up in the checks that follow.
        int inARow = 0;
        (void)QTest::qWaitFor(
            [&] {
                inARow = shared::screenQuiet(&*m_client) ? inARow + 1 : 0;
                return inARow >= 3;
            },
            10000);
    }

    /** The visible dialogs of the kit over the window. */
    static QList<shared::MDialog *> shownDialogs()
    {
        // Unlike the fixture's shownDialog(), which waits for a dialog and returns one, this
        // answers at once with what shows now, possibly an empty list. It can therefore be polled
        // inside other waits.
        QList<shared::MDialog *> dialogs;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                dialogs << dialog;
        return dialogs;
    }

    /** Back to the shell: every dialog closed, the configurator, the profile and a page over the
     *  window gone. */
    void leave()
    {
        // Closing one dialog may reveal or open another, so the list is taken afresh in each
        // round. Four rounds of at most two seconds bound the loop when a dialog refuses to close.
        for (int round = 0; round < 4 && !shownDialogs().isEmpty(); ++round) {
            for (shared::MDialog *dialog : shownDialogs())
                dialog->reject();
            (void)QTest::qWaitFor([] { return shownDialogs().isEmpty(); }, 2000);
        }
        // These pages are not dialogs of the kit, so reject() above does not reach them. Each is
        // left by tapping its own button, and the ones not showing are skipped.
        for (const char *close : {"closeButton", "profileBack", "sketchClose"})
            for (auto *button : m_window->findChildren<QAbstractButton *>(QLatin1String(close)))
                if (button->isVisible())
                    QTest::mouseClick(button, Qt::LeftButton);
        // The editor is a plain widget laid over the window, and deleting it takes it out of its
        // parent at once. With none open findChild() gives null, and deleting null does nothing.
        delete m_window->findChild<features::field::MeasureEditor *>();
        (void)QTest::qWaitFor(
            [this] {
                // In the shell it is not enough that the dialogs are gone: a page has to be
                // showing again, since the next stop navigates from there. On the other screens,
                // the back office among them, closed dialogs are all that is waited for.
                return shownDialogs().isEmpty() && (m_root->screen() != Screen::shell || m_root->shownPage());
            },
            5000);
    }

    /** Every text under `root` that is cut with an ellipsis shows whole under the pointer: the kit's
     *  labels, table cells, painted rows and closed dropdowns. */
    static void expectWholeUnderPointer(QWidget *root)
    {
        // A widget of no width or height has no point to put the pointer on, so it is left out
        // together with the hidden ones.
        const auto seen = [](const QWidget *w) {
            return w->isVisible() && w->width() > 0 && w->height() > 0;
        };
        // Only labels that report themselves cut need a tooltip. The tooltip may hold more than
        // the label's text, which is why it is searched and not compared for equality.
        for (shared::MLabel *label : root->findChildren<shared::MLabel *>())
            if (seen(label) && label->isCut())
                EXPECT_TRUE(mirovel::test::toolTipAt(label, label->rect().center()).contains(label->text()))
                    << "label " << label->objectName().toStdString() << ": "
                    << label->shownText().toStdString();
        for (shared::MTable *table : root->findChildren<shared::MTable *>()) {
            if (!seen(table))
                continue;
            QWidget *viewport = table->view()->viewport();
            for (const shared::MTable::CutCell &cell : table->cutCells()) {
                // A cell whose centre is scrolled out of the viewport cannot be pointed at. Its
                // rectangle is in the viewport's coordinates, so the tooltip is asked of the
                // viewport and not of the table.
                if (!viewport->rect().contains(cell.rect.center()))
                    continue;
                const QString tip = mirovel::test::toolTipAt(viewport, cell.rect.center());
                for (const QString &text : cell.texts)
                    EXPECT_TRUE(tip.contains(text)) << "table " << table->objectName().toStdString()
                                                    << ", row " << cell.row << ": " << text.toStdString();
            }
        }
        for (shared::ElidedTexts *texts : root->findChildren<shared::ElidedTexts *>()) {
            auto *owner = qobject_cast<QWidget *>(texts->parent());
            if (!owner || !seen(owner))
                continue;
            for (const shared::ElidedTexts::Cut &cut : texts->cuts()) {
                // A cut without a rectangle of its own stands for the whole widget. The pointer is
                // put in the middle of the painted text otherwise, so a row that paints two cut
                // texts is asked about each at its own place.
                const QPoint at = (cut.where.isNull() ? QRectF(owner->rect()) : cut.where).center().toPoint();
                EXPECT_TRUE(mirovel::test::toolTipAt(owner, at).contains(cut.text))
                    << owner->metaObject()->className() << " " << owner->objectName().toStdString() << ": "
                    << cut.text.toStdString();
            }
        }
        // A dropdown counts as cut when the text it paints differs from its current entry. Here
        // the tooltip has to equal the entry, with nothing added.
        for (QComboBox *combo : root->findChildren<QComboBox *>())
            if (seen(combo) && shared::dropdownShownText(combo) != combo->currentText())
                EXPECT_EQ(mirovel::test::toolTipAt(combo, combo->rect().center()), combo->currentText())
                    << "dropdown " << combo->objectName().toStdString();
    }

    /** The window, at its width, and every dialog over it hold what they show: nothing asks for more
     *  width than they have, no body scrolls sideways, no text is cut without an ellipsis, and each
     *  text cut with one shows whole under the pointer. */
    void expectFits(const char *where)
    {
        SCOPED_TRACE(where);
        QCoreApplication::processEvents();
        // The limit is the window's present width and not the screen's, which makes this stricter
        // than expectWithinScreen(). In a window 900 wide on a 1440 screen, content asking for
        // 1000 passes there and fails here.
        EXPECT_LE(m_window->minimumSizeHint().width(), m_window->width())
            << tooWide(m_window.get(), m_window->width()).join(QStringLiteral("; ")).toStdString();
        // Collects the windows to look through: the app's window, any page covering it in a window
        // of its own, and the kit's dialogs. The two loops below add to the list and check what is
        // particular to each kind, and the last loop runs the common checks over all of them.
        QList<QWidget *> roots{m_window.get()};
        // A page that covers the window in a window of its own (the sketch's) is held as the window.
        for (QDialog *cover : m_window->findChildren<QDialog *>())
            if (cover->isVisible() && cover->isWindow() && !qobject_cast<shared::MDialog *>(cover)) {
                roots << cover;
                EXPECT_LE(cover->minimumSizeHint().width(), m_window->width())
                    << cover->objectName().toStdString() << ": "
                    << tooWide(cover, m_window->width()).join(QStringLiteral("; ")).toStdString();
                EXPECT_LE(cover->width(), m_window->width()) << cover->objectName().toStdString();
            }
        for (shared::MDialog *dialog : shownDialogs()) {
            roots << dialog;
            // The dialog itself covers the window along with its scrim, so its card is what has to
            // be on the screen. A dialog without a card of this name gets only the common checks.
            if (auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard")))
                EXPECT_TRUE(available().contains(QRect(card->mapToGlobal(QPoint(0, 0)), card->size())))
                    << "the dialog's card is off the screen: "
                    << tooWide(card, available().width()).join(QStringLiteral("; ")).toStdString();
        }
        for (QWidget *root : roots) {
            // A body scrolls up and down only: its content is no wider than what shows of it.
            for (QScrollArea *body : root->findChildren<QScrollArea *>())
                if (body->isVisible() && body->widget() && body->widgetResizable() &&
                    body->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                    EXPECT_LE(body->widget()->width(), body->viewport()->width())
                        << body->objectName().toStdString() << " in "
                        << body->parentWidget()->objectName().toStdString() << ": "
                        << tooWide(body->widget(), body->viewport()->width())
                               .join(QStringLiteral("; "))
                               .toStdString();
            // The list of cut texts is compared with an empty one, so a failure prints the texts
            // themselves. Texts cut with an ellipsis are the business of the next call, which
            // looks for their tooltips.
            EXPECT_EQ(shared::cutTexts(root, false), QStringList()) << "cut without an ellipsis";
            expectWholeUnderPointer(root);
        }
    }
};

// Walks the places where a company's or a customer's name stands (dashboard title, rail, the
// company tab with its dialog, the quote editor). At each one it checks two things: the long name
// does not widen the window, and it can still be read in full.
TEST_F(RootOnScreenTest, ALongTypedTextNeverWidensTheWindowAndShowsWholeInItsTooltip)
{
    const QString companyName = longName(QStringLiteral("Kompania"));
    const QString customerName = longName(QStringLiteral("Klienti"));
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company(companyName);
    // The account has to be signed in and the company made before the repo can write for it, and
    // the quote needs its customer's id. All of it is stored before the window opens, so the app's
    // first load already has the long names.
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
    // A missing button has been reported by expectInWindow() already. The guard lets the quote
    // editor further down still be checked in that case.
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
        // The lambda keeps its own QPointer, which turns null when the dialog is destroyed.
        // Waiting for that, and not just for the dialog to hide, keeps the lookups that follow
        // from meeting its widgets.
        ASSERT_TRUE(QTest::qWaitFor([dialog = QPointer<shared::MDialog>(dialog)] { return !dialog; }));
    }

    m_root->openQuote(quoteId);
    auto *customerValue = shown<QAbstractButton>(QStringLiteral("customerValue"));
    ASSERT_TRUE(customerValue);
    // The button can show before the quote's customer has loaded, so its text is waited for.
    // Measured earlier, the editor could be laid out for a shorter text and pass for the wrong
    // reason. The short wait after it gives the layout time to take in the new text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return customerValue->text() == customerName; }, 10000));
    QTest::qWait(100);
    expectWithinScreen("the quote editor");
    expectInWindow(shown(QStringLiteral("addPosition")), "the quote's add-position button");
    expectInWindow(customerValue, "the quote's customer");
    // expectElided() takes the kit's label and cannot be used on this button, so the help event is
    // sent by hand. It checks the tooltip alone and not the ellipsis.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), customerValue->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(customerValue, &help);
    EXPECT_EQ(QToolTip::text(), customerName);
    QToolTip::hideText();
}

// Works in two halves. The first fills a company with the longest texts, lists as stops the pages
// and dialogs that show them, and sweeps over the stops at three widths. The second signs out,
// adds rows for the back office, signs in as the operator and sweeps over its sections the same
// way. The data is written once and shared, so a stop that changes something leaves it changed for
// the stops and widths after it.
TEST_F(RootOnScreenTest, EveryPageAndDialogFitsTheWindowWithLongTypedTexts)
{
    // Every text a user types at its longest: names of 254 letters, notes of 2,000.
    // The member and the owner signed up with addresses as long as one may be.
    const QString member = account(longAddress(QStringLiteral("besa.")));
    // signUp leaves the client signed in as the new account. The member is made first and signed
    // out again, so that the owner is the one signed in for everything that follows.
    mirovel::test::waitFor(m_client->signOut());
    const QString userId = account(longAddress(QStringLiteral("ana.")));
    const QString companyName = longName(QStringLiteral("Kompania"));
    const QString companyId = company(companyName);
    // account() gives each user the same short name, so the long one is written into the profiles
    // directly. The other updates below also go through the service's store, past the calls the
    // app would use.
    sql(QStringLiteral("UPDATE profiles SET full_name = ? WHERE id IN (?, ?)"),
        {longName(QStringLiteral("Ana")), userId, member});
    // The row makes the member part of the company at once, with no invitation to send or accept.
    // Its id is needed later to find the member's card on the team page.
    sql(QStringLiteral("INSERT INTO memberships (company_id, user_id, role, is_active, created_at) "
                       "VALUES (?, ?, 'sales', ?, ?)"),
        {companyId, member, true, backend::Store::timestampText(QDateTime::currentDateTimeUtc())});
    sql(QStringLiteral("UPDATE companies SET legal_name = ?, address = ?, city = ?, phone = ?, email = ?, "
                       "business_no = ?, vat_no = ? WHERE id = ?"),
        {longName(QStringLiteral("Shoqëria")), longName(QStringLiteral("Rruga")),
         longName(QStringLiteral("Qyteti")), longName(QStringLiteral("+383 44")),
         longAddress(QStringLiteral("zyra.")), longName(QStringLiteral("NUI")),
         longName(QStringLiteral("TVSH")), companyId});
    // The starter catalogue, as the owner's first sign-in writes it.
    mirovel::test::waitFor(catalog::CatalogRepo(*m_client, m_offline, companyId).load(true, true));
    // A table name cannot be bound as a value, so it is put into the statement from this fixed
    // list. The text set in front is 254 characters long already (4 + 10 × 23 + 20), so substr()
    // keeps just that and the rows of a table end up with one and the same name.
    for (const char *table : {"articles", "glass_types", "colors", "systems"})
        sql(QStringLiteral("UPDATE %1 SET name = substr(? || name, 1, 254)").arg(QLatin1String(table)),
            {longName(QStringLiteral("Emri"))});
    // Here the article's own code stays in front and the long text follows it, so codes remain
    // distinct, unlike the names set above. The statement has no WHERE and reaches the articles of
    // all companies in the database.
    sql(QStringLiteral("UPDATE articles SET min_stock = 1000, code = substr(code || ' ' || ?, 1, 254)"),
        {longName(QStringLiteral("Kodi"))});
    sql(QStringLiteral("UPDATE glass_types SET code = ?, composition = ?"),
        {longName(QStringLiteral("Kodi")), longName(QStringLiteral("4-16-4"))});
    sql(QStringLiteral("UPDATE colors SET code = ?"), {longName(QStringLiteral("RAL"))});
    sql(QStringLiteral("UPDATE systems SET brand = ?"), {longName(QStringLiteral("Marka"))});
    // The 2,000th character falls on a space, which the trimming takes off, so the note is stored
    // with 1,999.
    const QString note = longName(QStringLiteral("Shënim"), 2000);
    data::Repo data = repo(companyId);
    const data::Customer customer = mirovel::test::waitFor(
        data.saveCustomer(Json{{"kind", "business"},
                               {"name", longName(QStringLiteral("Klienti")).toStdString()},
                               {"address", longName(QStringLiteral("Rruga")).toStdString()},
                               {"city", longName(QStringLiteral("Qyteti")).toStdString()},
                               {"phone", longName(QStringLiteral("+383 49")).toStdString()},
                               {"business_no", longName(QStringLiteral("NUI")).toStdString()},
                               {"email", longAddress(QStringLiteral("klienti.")).toStdString()},
                               {"notes", note.toStdString()}}));
    // The whole row is kept, not just its id: the supplier's form is opened with it further down,
    // and the purchase order takes the id out of it.
    const Json supplier = mirovel::test::waitFor(
        data.insert(QStringLiteral("suppliers"),
                    Json{{"name", longName(QStringLiteral("Furnitori")).toStdString()},
                         {"contact_person", longName(QStringLiteral("Personi")).toStdString()},
                         {"phone", longName(QStringLiteral("+383 38")).toStdString()},
                         {"email", longAddress(QStringLiteral("furnitori.")).toStdString()},
                         {"notes", note.toStdString()}}));

    // Quotes of a window whose add-on is an article of a long name and of an ordinary window: one
    // a draft, one sent, and one sent, made an order and invoiced.
    const QString systemId =
        textOf(QStringLiteral("SELECT id FROM systems WHERE company_id = ? ORDER BY sort"), companyId);
    // Any glass and any colour of the company will do, so the first row read is taken. textOf()
    // gives an empty string when no row is found, which would surface later as a position that
    // cannot be saved.
    const QString glassId =
        textOf(QStringLiteral("SELECT id FROM glass_types WHERE company_id = ?"), companyId);
    const QString colorId = textOf(QStringLiteral("SELECT id FROM colors WHERE company_id = ?"), companyId);
    // An add-on of a position (a sill, a blind, a net): its name shows on the position and in the
    // configurator's list.
    const QString articleId = textOf(
        QStringLiteral(
            "SELECT id FROM articles WHERE company_id = ? AND kind IN ('blind', 'mosquito_net', 'sill')"),
        companyId);
    const QString articleName = textOf(QStringLiteral("SELECT name FROM articles WHERE id = ?"), articleId);
    // Adds two positions to the quote it is given, from one input that is changed between the
    // saves. Three quotes get their positions this way, so they differ in status and not in
    // content.
    const auto withPositions = [&](const QString &quoteId) {
        data::Repo::ItemInput window{.design = engine::Design::single(1200, 1400)};
        // The fields are filled by their order in the struct: system, glass, the same colour
        // twice, and the kind. Reordering those members would swap ids here with no error, as they
        // are all strings.
        window.meta = {systemId, glassId, colorId, colorId, QStringLiteral("window")};
        window.quoteId = quoteId;
        window.unitPrice = 420;
        window.extras = {data::ItemExtra{.name = articleName, .qty = 1, .price = 12, .articleId = articleId}};
        // The name the user gave the position, and a note of its own.
        window.name = longName(QStringLiteral("Dritarja"));
        window.notes = note;
        // What production takes from stock for it, none of which is there.
        window.bom = Json::array({Json{{"article_id", articleId.toStdString()},
                                       {"qty", 1.3},
                                       {"unit", "m"},
                                       {"label", articleName.toStdString()}}});
        mirovel::test::waitFor(data.saveItem(window));
        // Only the add-on, the name and the note are taken away. The list of materials stays, so
        // the second position needs the same article from stock as the first.
        window.extras.clear();
        window.name.clear();
        window.notes.reset();
        mirovel::test::waitFor(data.saveItem(window));
    };
    // Each quote titled at length.
    const QString quoteTitle = longName(QStringLiteral("Titulli"));
    const QString quoteId = mirovel::test::waitFor(data.createQuote(customer.id, quoteTitle));
    // The note and the opening text have no argument in createQuote() as it is called here, so
    // they are written into the row once the quote exists.
    sql(QStringLiteral("UPDATE quotes SET notes = ?, intro_text = ? WHERE id = ?"), {note, note, quoteId});
    withPositions(quoteId);
    mirovel::test::waitFor(data.saveServices(
        quoteId, {data::QuoteService{.name = longName(QStringLiteral("Shërbimi")), .qty = 2, .price = 35}}));
    // A glass pane of the long-named glass, and a sketch read from a photo but not used yet, whose
    // customer, notes and room were written at length.
    const QString glassName = textOf(QStringLiteral("SELECT name FROM glass_types WHERE id = ?"), glassId);
    mirovel::test::waitFor(data.saveGlass(data::Repo::GlassInput{.quoteId = quoteId,
                                                                 .glassId = glassId,
                                                                 .name = glassName,
                                                                 .width = 600,
                                                                 .height = 800,
                                                                 .pricePerM2 = 45,
                                                                 .costPerM2 = 20,
                                                                 .pieces = 2,
                                                                 .itemId = std::nullopt}));
    // A QImage made from a size has undefined pixels until it is filled. Without the fill the
    // encoded picture would differ from run to run.
    QImage sketch(300, 400, QImage::Format_RGB32);
    sketch.fill(Qt::white);
    // Stands in for the answer of a read photo: a customer, a note and one position. Json::array
    // makes the positions a list even with one entry, where plain braces could be taken for an
    // object.
    const Json sketchResult{
        {"customer", longName(QStringLiteral("Klienti")).toStdString()},
        {"notes", note.toStdString()},
        {"positions", Json::array({Json{{"kind", "window"},
                                        {"label", longName(QStringLiteral("Dhoma")).toStdString()},
                                        {"width_mm", 1200},
                                        {"height_mm", 1400}}})}};
    // The picture goes over as base64 text of its PNG bytes, together with the result it was read
    // to. The sketch stays unused in the quote, which is the state in which the editor offers the
    // button the sketch stop looks for.
    mirovel::test::waitFor(data.saveSketchRead(
        QString::fromLatin1(drawing::encodeImage(sketch, "PNG").toBase64()), quoteId, sketchResult));
    const QString sentId = mirovel::test::waitFor(data.createQuote(customer.id, quoteTitle));
    withPositions(sentId);
    mirovel::test::waitFor(data.setQuoteStatus(sentId, QStringLiteral("sent")));
    // This quote follows the whole path: it is marked as sent, turned into an order, and invoiced.
    // The order and invoice ids that come out are what the production and finance stops open. The
    // draft and the sent quote above stay as they are, so the lists have one of each state.
    const QString acceptedId = mirovel::test::waitFor(data.createQuote(customer.id, quoteTitle));
    withPositions(acceptedId);
    mirovel::test::waitFor(data.setQuoteStatus(acceptedId, QStringLiteral("sent")));
    const QString orderId = mirovel::test::waitFor(data.quoteToOrder(acceptedId));
    // The call answers with the new invoice's id as a JSON string. get<std::string>() throws if
    // the answer is anything else, so a refused invoice stops the test here and not at a later
    // stop.
    const QString invoiceId = QString::fromStdString(
        mirovel::test::waitFor(
            data.rpc(QStringLiteral("invoice_from_quote"),
                     Json{{"p_quote", acceptedId.toStdString()}, {"p_due_days", 15}, {"p_vat_rate", 18}}))
            .get<std::string>());
    sql(QStringLiteral("UPDATE invoices SET notes = ? WHERE id = ?"), {note, invoiceId});
    // An offcut kept where a long text says.
    mirovel::test::waitFor(data.insert(QStringLiteral("offcuts"),
                                       Json{{"article_id", articleId.toStdString()},
                                            {"length_mm", 1200},
                                            {"location", longName(QStringLiteral("Rafti")).toStdString()}}));
    mirovel::test::waitFor(
        data.insert(QStringLiteral("payments"), Json{{"invoice_id", invoiceId.toStdString()},
                                                     {"amount", 100},
                                                     {"method", "cash"},
                                                     {"kind", "deposit"},
                                                     {"paid_at", "2026-01-05"},
                                                     {"notes", note.toStdString()}}));
    mirovel::test::waitFor(data.insert(QStringLiteral("expenses"), Json{{"category", "material"},
                                                                        {"amount", 80},
                                                                        {"spent_at", "2026-01-05"},
                                                                        {"notes", note.toStdString()}}));
    // The visit starts now, which puts it on today's agenda, and the whole row is kept because the
    // visit's form is opened with it.
    const Json visit = mirovel::test::waitFor(
        data.insert(QStringLiteral("visits"),
                    Json{{"kind", "installation"},
                         {"status", "planned"},
                         {"starts_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                         {"customer_id", customer.id.toStdString()},
                         {"contact_name", longName(QStringLiteral("Kontakti")).toStdString()},
                         {"contact_phone", longName(QStringLiteral("+383 45")).toStdString()},
                         {"address", longName(QStringLiteral("Rruga")).toStdString()},
                         {"notes", note.toStdString()}}));
    // Kept whole like the visit, since the editor is given the row. Of its two sizes one is 1200 ×
    // 1400 and the other has a width alone, and it is this second one that makes sending it ask
    // first.
    const Json measurement = mirovel::test::waitFor(data.insert(
        QStringLiteral("visits"),
        Json{{"kind", "measurement"},
             {"status", "done"},
             {"sent_at", "2026-01-05T09:00:00Z"},
             {"contact_name", longName(QStringLiteral("Kontakti")).toStdString()},
             {"address", longName(QStringLiteral("Rruga")).toStdString()},
             {"notes", note.toStdString()},
             // The second size has no height: a quote cannot take it.
             {"measurements",
              Json::array(
                  {features::field::MeasureLine{
                       .room = longName(QStringLiteral("Dhoma")), .width = 1200, .height = 1400}
                       .toJson(),
                   features::field::MeasureLine{.room = longName(QStringLiteral("Korridori")), .width = 900}
                       .toJson()})}}));
    // An invitation to an address as long as one may be.
    mirovel::test::waitFor(data.rpc(QStringLiteral("invite_member"),
                                    Json{{"p_company", companyId.toStdString()},
                                         {"p_email", longAddress(QStringLiteral("ftesa.")).toStdString()},
                                         {"p_role", "sales"}}));
    // Made through the stock feature's own function, with the supplier's id read from the stored
    // row. The order starts without lines, and the stops further down open it by this id.
    const QString poId = mirovel::test::waitFor(features::stock::createPurchaseOrder(
        data, QString::fromStdString(supplier.at("id").get<std::string>())));

    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    // Inserted after the app has started, so the notification travels over the realtime channel as
    // in use. insert() stores it and publish() sends it out. The store belongs to the service's
    // thread, and the work is therefore handed over to it.
    mirovel::test::waitFor(m_transport.onServiceThread([=](backend::Service &service) {
        backend::Notifier notifier(service.store(), &service.realtime());
        notifier.insert(userId, companyId, engine::NotificationKind::quoteAccepted,
                        longName(QStringLiteral("Oferta")), longName(QStringLiteral("Klienti")),
                        Json{{"quote_id", quoteId.toStdString()}});
        notifier.publish();
        return Json();
    }));
    // Until the count arrives the bell's list is empty, and the stop that opens it would find no
    // row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_push.unread() == 1; }, 10000));

    // Each stop opens a page or a dialog and waits until it shows what it is about.
    struct Stop
    {
        std::string name;
        // Tells whether the thing it opens is showing. The sweep calls it once for each width,
        // each time from the shell with nothing open, so it has to work repeatedly and must not
        // count on an earlier stop.
        std::function<bool()> open;
        /** What the stop shows besides what every stop is held to. */
        std::function<void()> check = {};
    };
    // A row that paints a name cut to its width shows it whole under the pointer.
    const auto expectRowsShowWhole = [this](const QString &prefix, const QString &whole) {
        // Counting the rows keeps the check honest: with no row of that prefix the loop would
        // compare nothing, and the expectation after it then fails instead of passing.
        int rows = 0;
        for (QWidget *row : m_window->findChildren<QWidget *>())
            if (row->isVisible() && row->objectName().startsWith(prefix)) {
                ++rows;
                EXPECT_TRUE(mirovel::test::toolTipAt(row, row->rect().center()).contains(whole))
                    << row->objectName().toStdString();
            }
        EXPECT_GT(rows, 0) << "no " << prefix.toStdString();
    };
    // The lambdas are stored here and run later in the sweep, so they hold ids and rows by value.
    // Those marked with `this` as well use the window and root as they stand at that time.
    std::vector<Stop> stops;
    // Every tab of every module: as many as the module's strip (or the field's segments) offers.
    for (const features::shell::ModuleEntry *entry : m_modules.all()) {
        // Each module is opened once just to count its tabs, at the window's opening width. The
        // stops made from the count go to the module again on their own.
        m_root->goTo(entry->number);
        settle();
        // A page with no strip still gets one stop, for tab 0. A strip with four labels gives
        // four, "tab 0" to "tab 3".
        int tabs = 1;
        if (QWidget *page = m_root->shownPage()) {
            // The field's page switches between its agenda and its measurements by segments; the
            // agenda's own strip is not the module's.
            auto *hub = qobject_cast<features::field::FieldHub *>(page);
            // The shown page may be the hub itself or a page that holds it, so both are tried.
            // Where a hub with segments is found, their number is taken and the strips are not
            // looked at.
            if (!hub)
                hub = page->findChild<features::field::FieldHub *>();
            if (auto *segments = hub ? hub->findChild<shared::MSegmented *>() : nullptr)
                tabs = int(segments->items().size());
            else
                for (const shared::MTabs *strip : page->findChildren<shared::MTabs *>())
                    if (strip->isVisible())
                        tabs = std::max(tabs, int(strip->labels().size()));
        }
        for (int tab = 0; tab < tabs; ++tab)
            stops.push_back({entry->id.toStdString() + ", tab " + std::to_string(tab), [=, this] {
                                 m_root->goTo(entry->number, tab);
                                 return true;
                             }});
    }
    // A tap on the shown button `name` opens a dialog.
    const auto tapOpensDialog = [this](const char *name) {
        // Any visible dialog counts as success, whichever button opened it. That it comes from
        // this tap rests on leave() having closed the earlier ones before the stop. The wait for
        // the button gives a page still loading its time.
        auto *button = shown<QAbstractButton>(QLatin1String(name));
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return shownDialog() != nullptr;
    };
    const auto quoteEditor = [this, quoteId] {
        m_root->openQuote(quoteId);
        // The card of positions is the sign that the quote has loaded. Other stops join their own
        // step to this with &&, so a quote that does not open ends them early.
        return shown(QStringLiteral("positionsCard")) != nullptr;
    };
    stops.push_back({"the quote editor", quoteEditor});
    stops.push_back(
        {"the quote's customer choice", [=] { return quoteEditor() && tapOpensDialog("customerValue"); }});
    // The quote's first position: the window with the add-on.
    const auto firstRow = [this]() -> QWidget * {
        // findChildren lists widgets in the order they were made, not as they stand, so the
        // topmost is picked by y. The y values can be compared because the rows are taken to share
        // one parent.
        QWidget *row = nullptr;
        for (QWidget *w : m_window->findChildren<QWidget *>())
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("positionRow_")) &&
                (!row || w->y() < row->y()))
                row = w;
        return row;
    };
    const auto tapInFirstRow = [=](const char *name) {
        // The editor is opened first and the row looked up after, since a row found earlier may
        // belong to an editor that is gone by now. Each missing piece leads to false, and the
        // sweep reports the stop as not opened.
        QWidget *row = quoteEditor() ? firstRow() : nullptr;
        auto *target = row ? row->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
        if (!target)
            return false;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        return shownDialog() != nullptr;
    };
    stops.push_back({"a position's name", [=] { return tapInFirstRow("rowName"); }});
    stops.push_back({"a position's price", [=, this] {
                         if (tapInFirstRow("rowPrice"))
                             return true;
                         // A narrow row offers its price in its menu.
                         QWidget *row = firstRow();
                         // Reached when the first attempt gave no dialog. The quote is open by
                         // then, so the row is looked up directly. The menu need not be shown:
                         // triggering its action runs the same handler a tap on the entry would.
                         auto *menu = row ? row->findChild<QMenu *>(QStringLiteral("rowMenuPopup")) : nullptr;
                         auto *price = menu ? menu->findChild<QAction *>(QStringLiteral("price")) : nullptr;
                         if (!price)
                             return false;
                         price->trigger();
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"the configurator of a position with a long add-on",
                     [=, this] {
                         QWidget *row = quoteEditor() ? firstRow() : nullptr;
                         if (!row)
                             return false;
                         // The tap goes to the row itself, in the middle of its width and 8 px
                         // below its top, and not to one of the buttons in it that open dialogs of
                         // their own.
                         QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 8));
                         return shown(QStringLiteral("addOnList")) != nullptr;
                     },
                     [=] { expectRowsShowWhole(QStringLiteral("addOn_") + articleId, articleName); }});
    stops.push_back({"the name of a position in the configurator", [=, this] {
                         QWidget *row = quoteEditor() ? firstRow() : nullptr;
                         if (!row)
                             return false;
                         QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 8));
                         // The configurator has to show its list first, then its title is tapped.
                         // The name dialog thus opens over the configurator, and the sweep
                         // measures the two together.
                         return shown(QStringLiteral("addOnList")) && tapOpensDialog("titleButton");
                     }});
    // A glass list read from a photo, with a row of each glass type, named at length.
    stops.push_back(
        {"a glass list read from a photo", [=, this] {
             // The types come from the catalogue the running app has loaded, so the names in the
             // list are those the sheet knows. The same list goes to glassRowsFrom() and to the
             // sheet, which keeps the rows and the choices in step.
             const std::vector<engine::GlassRef> types =
                 features::quotes::glassChoices(m_root->companyServices()->catalog()->glass());
             // Starting from an explicit array keeps this a JSON list even if no type were found.
             // Each type gives one row of two panes, 1000 × 500.
             Json rows = Json::array();
             for (const engine::GlassRef &type : types)
                 rows.push_back(
                     Json{{"width_mm", 1000}, {"height_mm", 500}, {"qty", 2}, {"glass", type.name}});
             features::quotes::showGlassSheet(
                 m_root->screenWidget(), features::quotes::glassRowsFrom(Json{{"rows", rows}}, types), types);
             return shownDialog() != nullptr;
         }});
    // What the editor's own taps open.
    const auto tapInEditor = [=](const char *name) { return quoteEditor() && tapOpensDialog(name); };
    stops.push_back({"the quote's VAT", [=] { return tapInEditor("vatLabel"); }});
    stops.push_back({"the quote's total", [=, this] {
                         // The total is looked up as a plain widget, so tapOpensDialog(), which
                         // accepts buttons only, does not fit here.
                         QWidget *total = quoteEditor() ? shown(QStringLiteral("totalValue")) : nullptr;
                         if (!total)
                             return false;
                         QTest::mouseClick(total, Qt::LeftButton);
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"the quote's PDF design", [=] { return tapInEditor("designValue"); }});
    stops.push_back({"the quote sent by e-mail", [=] { return tapInEditor("emailButton"); }});
    stops.push_back({"the quote's cost sheet", [=] { return tapInEditor("costButton"); }});
    stops.push_back({"a glass pane's form", [=, this] {
                         if (!quoteEditor())
                             return false;
                         // The quote was given one pane, so one row is tapped. The row is
                         // recognised by its type because its name is not known here.
                         for (QWidget *row : m_window->findChildren<QWidget *>())
                             if (row->isVisible() && qobject_cast<features::quotes::GlassRow *>(row))
                                 QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 8));
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"a new customer's form, from the quote's customer choice", [=, this] {
                         if (!quoteEditor() || !tapOpensDialog("customerValue"))
                             return false;
                         // The new-customer button sits in the choice dialog that has just opened.
                         // shown() finds it there since the dialog is parented below the window,
                         // and the form is then waited for by name, as the choice dialog would
                         // satisfy shownDialog() already.
                         auto *create = shown<QAbstractButton>(QStringLiteral("customerNew"));
                         if (!create)
                             return false;
                         QTest::mouseClick(create, Qt::LeftButton);
                         return shown(QStringLiteral("customerDialog")) != nullptr;
                     }});
    stops.push_back({"a sketch's positions read from a photo", [=, this] {
                         if (!quoteEditor())
                             return false;
                         // The button's name ends in the sketch's id, so it is found by its
                         // prefix. The page it opens is a window of its own and not a dialog of
                         // the kit, which is why its name is waited for.
                         QAbstractButton *check = nullptr;
                         for (auto *button : m_window->findChildren<QAbstractButton *>())
                             if (button->isVisible() &&
                                 button->objectName().startsWith(QLatin1String("sketchCheck_")))
                                 check = button;
                         if (!check)
                             return false;
                         QTest::mouseClick(check, Qt::LeftButton);
                         return shown(QStringLiteral("sketchPage")) != nullptr;
                     }});
    for (int tab = 0; tab < 3; ++tab)
        stops.push_back({"the order page, tab " + std::to_string(tab), [=, this] {
                             m_root->openOrder(orderId);
                             auto *page = shown<features::production::OrderPage>(QStringLiteral("orderPage"));
                             if (!page)
                                 return false;
                             // The tab is set on the page directly, without a tap on the strip.
                             // settle() in the sweep waits for what the tab loads.
                             page->setTab(tab);
                             return true;
                         }});
    stops.push_back({"the order's shortage", [=, this] {
                         m_root->openOrder(orderId);
                         auto *page = shown<features::production::OrderPage>(QStringLiteral("orderPage"));
                         if (!page)
                             return false;
                         // The banner appears when the check finds something missing. Both
                         // positions of the order list an article that is not in stock, and the
                         // tap helper waits until the banner shows.
                         page->checkStock();
                         return tapOpensDialog("shortageBanner");
                     }});
    stops.push_back({"the customer's form", [=, this] {
                         m_root->goTo(Module::customers);
                         auto *page = shown<features::customers::CustomersPage>(QString());
                         if (!page)
                             return false;
                         // The form is opened by the page's own method with the customer saved at
                         // the start. The stop is about how the form fits and does not depend on
                         // finding the customer's row in the list.
                         page->edit(customer);
                         return shownDialog() != nullptr;
                     }});
    const auto stockPage = [=, this](int tab) {
        // Null comes back when the page does not show in time, and the stops using this test for
        // it before calling the page. The tabs are given by the page's own constants and not by
        // bare numbers.
        m_root->goTo(Module::stock, tab);
        return shown<features::stock::StockPage>(QString());
    };
    stops.push_back({"an offcut's form", [=, this] {
                         auto *page = stockPage(features::stock::StockPage::offcutsTab);
                         if (!page)
                             return false;
                         page->addOffcut();
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"a new purchase order", [=, this] {
                         auto *page = stockPage(features::stock::StockPage::ordersTab);
                         if (!page)
                             return false;
                         page->newPurchaseOrder();
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"the purchase order with what is low",
                     [=, this] {
                         auto *page = stockPage(features::stock::StockPage::ordersTab);
                         if (!page)
                             return false;
                         page->showOrder(poId);
                         // Tapping is optional: the order stays the same through the sweep, and
                         // once its lines are added the button may be missing at the next width.
                         // The stop then waits out shown() and goes on, as the lines are what it
                         // has to show.
                         if (auto *low = shown<QAbstractButton>(QStringLiteral("poAddLow")))
                             QTest::mouseClick(low, Qt::LeftButton);
                         return shown(QStringLiteral("poLines")) != nullptr;
                     },
                     [=, this] {
                         for (const char *name : {"poReceive", "poTotal"})
                             expectWholeSideways(shown(QLatin1String(name)), name);
                     }});
    stops.push_back({"a purchase order's line", [=, this] {
                         auto *page = stockPage(features::stock::StockPage::ordersTab);
                         if (!page)
                             return false;
                         page->showOrder(poId);
                         // The order has to be open with its lines before a line can be edited.
                         // Calling editLine() straight after showOrder() would race the order's
                         // load.
                         if (!shown(QStringLiteral("poLines")))
                             return false;
                         page->editLine();
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"the supplier's form", [=, this] {
                         auto *page = stockPage(features::stock::StockPage::suppliersTab);
                         if (!page)
                             return false;
                         page->editSupplier(supplier);
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"a stock movement", [=, this] {
                         auto *page = stockPage(features::stock::StockPage::stockTab);
                         if (!page)
                             return false;
                         page->moveStock(articleId.toStdString(), articleName, QStringLiteral("copë"), 4);
                         return shownDialog() != nullptr;
                     }});
    const auto financePage = [=, this](int tab) {
        m_root->goTo(Module::finance, tab);
        return shown<features::finance::FinancePage>(QString());
    };
    // Gives the page or null, so the stops below can use it as a condition and add what they wait
    // for. The invoice itself may still be loading when this returns.
    const auto invoicePage = [=] {
        auto *page = financePage(features::finance::FinancePage::invoicesTab);
        if (page)
            page->showInvoice(invoiceId);
        return page;
    };
    stops.push_back({"the invoice page",
                     [=, this] { return invoicePage() && shown(QStringLiteral("invoiceLines")) != nullptr; },
                     [=, this] {
                         for (const char *name : {"invoiceInfo", "invoicePdf", "invoicePay",
                                                  "invoiceTotalValue", "invoiceLeftValue"})
                             expectWholeSideways(shown(QLatin1String(name)), name);
                     }});
    stops.push_back({"a payment's form", [=, this] {
                         return invoicePage() && shown(QStringLiteral("invoiceLines")) &&
                                tapOpensDialog("invoicePay");
                     }});
    stops.push_back({"a new invoice of the quote", [=, this] {
                         auto *page = financePage(features::finance::FinancePage::invoicesTab);
                         if (!page)
                             return false;
                         page->newInvoice();
                         // The dialog may open before the quotes to choose from are there, so the
                         // wait is for the field that lists them.
                         return shown<QComboBox>(QStringLiteral("invoiceQuote")) != nullptr;
                     }});
    stops.push_back({"an expense's form", [=, this] {
                         auto *page = financePage(features::finance::FinancePage::expensesTab);
                         if (!page)
                             return false;
                         page->editExpense();
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"the visit's form", [=, this] {
                         m_root->goTo(Module::field, 0);
                         auto *page = shown<features::field::FieldPage>(QString());
                         if (!page)
                             return false;
                         page->edit(visit);
                         return shownDialog() != nullptr;
                     }});
    const auto measureEditor = [=, this] {
        m_root->goTo(Module::field, 1);
        // The editor is made anew on each call and laid over the window. Nothing in the stop
        // closes it: leave() deletes it before the next one, and without that editors would pile
        // up.
        return shared::coverWindow(
            m_root->screenWidget(),
            new features::field::MeasureEditor(m_root->companyServices()->repo(), measurement, false));
    };
    stops.push_back({"the measurement", measureEditor});
    stops.push_back({"a measured size's drawing", [=, this] {
                         // The first size's line holds the preview button. It is looked up inside
                         // that line because each line may have a button of the same name.
                         QWidget *line = measureEditor() ? shown(QStringLiteral("line_0")) : nullptr;
                         auto *preview =
                             line ? line->findChild<QAbstractButton *>(QStringLiteral("linePreview"))
                                  : nullptr;
                         if (!preview)
                             return false;
                         QTest::mouseClick(preview, Qt::LeftButton);
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"a measurement sent with a size a quote cannot take",
                     [=] { return measureEditor() && tapOpensDialog("measureSend"); }});
    // A catalogue tab's first row, tapped: the form of what it lists.
    const auto catalogForm = [=, this](int tab) {
        m_root->goTo(Module::catalog, tab);
        // The table is found by its type, so the tab must show one table alone for this to be the
        // right one. Its rows arrive after the page does, and tapping before the first row is
        // there would hit nothing.
        auto *table = shown<shared::MTable>(QString());
        if (!table || !QTest::qWaitFor([table] { return table->view()->model()->rowCount() > 0; }))
            return false;
        QAbstractItemView *view = table->view();
        // The view turns the first cell into a rectangle in its viewport, and the tap lands in the
        // middle of it. The event is sent to the viewport because that is the widget which
        // receives mouse events in an item view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        return shownDialog() != nullptr;
    };
    stops.push_back({"an article's form", [=] { return catalogForm(0); }});
    stops.push_back({"a glass's form", [=] { return catalogForm(1); }});
    stops.push_back({"a colour's form", [=] { return catalogForm(2); }});
    stops.push_back({"a system's form", [=] { return catalogForm(3); }});
    stops.push_back({"a norm's form", [=] { return catalogForm(4); }});
    stops.push_back({"the company's form", [=, this] {
                         m_root->goTo(Module::catalog, 5);
                         return tapOpensDialog("companyEdit");
                     }});
    stops.push_back({"the signature's drawing", [=, this] {
                         m_root->goTo(Module::catalog, 5);
                         return tapOpensDialog("brandDraw");
                     }});
    stops.push_back({"a member's role", [=, this] {
                         m_root->goTo(Module::team);
                         auto *page = shown<features::team::TeamPage>(QString());
                         // The card shows that the members have loaded. pickRole() is given the
                         // member and a name directly, so the long name is in the dialog whatever
                         // the card displays.
                         if (!page || !shown(QStringLiteral("member_") + member))
                             return false;
                         page->pickRole(Json{{"user_id", member.toStdString()}, {"role", "sales"}},
                                        longName(QStringLiteral("Ana")));
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"a member's removal", [=, this] {
                         m_root->goTo(Module::team);
                         auto *card = shown(QStringLiteral("member_") + member);
                         auto *remove =
                             card ? card->findChild<QAbstractButton *>(QStringLiteral("memberRemove"))
                                  : nullptr;
                         if (!remove)
                             return false;
                         QTest::mouseClick(remove, Qt::LeftButton);
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"an invitation", [=, this] {
                         m_root->goTo(Module::team);
                         auto *page = shown<features::team::TeamPage>(QString());
                         if (!page)
                             return false;
                         page->invite();
                         return shownDialog() != nullptr;
                     }});
    stops.push_back(
        {"the bell's list",
         [=, this] {
             // Both the title and the line under it are checked by the third part of this stop,
             // each searched for in the row's one tooltip.
             auto *bell = shown<QAbstractButton>(QStringLiteral("notificationBell"));
             if (!bell)
                 return false;
             QTest::mouseClick(bell, Qt::LeftButton);
             return shown(QStringLiteral("notification_0")) != nullptr;
         },
         [=] {
             expectRowsShowWhole(QStringLiteral("notification_0"), longName(QStringLiteral("Oferta")));
             expectRowsShowWhole(QStringLiteral("notification_0"), longName(QStringLiteral("Klienti")));
         }});
    const auto profile = [this] {
        m_root->openProfile();
        return shown(QStringLiteral("profileCompany")) != nullptr;
    };
    stops.push_back({"the profile", profile});
    // Changes made offline that the service refused, of the quote titled at length.
    stops.push_back({"the changes the service refused", [=, this] {
                         // Starts from the app's own offline source and replaces two of its
                         // functions, so the dialog is the real one while the refused change is
                         // made up here. Nothing is written to the offline store, and the other
                         // stops see no refused changes.
                         domain_widgets::OfflineSource source = domain_widgets::OfflineSource::of(m_offline);
                         const std::string at =
                             QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
                         source.refused = [=] {
                             return std::vector<Json>{
                                 Json{{"operation",
                                       {{"op", "delete_item"},
                                        {"quote", quoteId.toStdString()},
                                        {"item", "gone"},
                                        {"was",
                                         {{"position", "P3"},
                                          {"kind", "window"},
                                          {"name", longName(QStringLiteral("Dritarja")).toStdString()}}}}},
                                      {"code", "not_found"},
                                      {"status", 404},
                                      {"failed_at", at}}};
                         };
                         // Answers for one key only, that of the quote named in the refused
                         // change. The dialog can then show the quote's number and long title. Any
                         // other key has no value, as for something never stored offline.
                         source.cached = [=](const QString &key) -> std::optional<Json> {
                             if (key != QStringLiteral("quote.") + quoteId)
                                 return std::nullopt;
                             return Json{{"number", "2026-0001"}, {"title", quoteTitle.toStdString()}};
                         };
                         domain_widgets::showRefusedChanges(m_root->screenWidget(), source);
                         return shownDialog() != nullptr;
                     }});
    stops.push_back({"the PIN's settings", [=] { return profile() && tapOpensDialog("pinButton"); }});
    stops.push_back(
        {"the account's deletion", [=] { return profile() && tapOpensDialog("deleteAccountButton"); }});
    stops.push_back({"the palette listing long names", [=, this] {
                         QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
                         QLineEdit *search = openPaletteSearch();
                         if (!search)
                             return false;
                         QTest::keyClicks(search, QStringLiteral("Klienti"));
                         // Typing starts a search whose quotes arrive later, so an entry of that
                         // kind is waited for. Measured at once, the palette could still be
                         // without the long names.
                         return QTest::qWaitFor(
                             [&] {
                                 for (auto *row : shared::MDialog::of(search)->findChildren<QWidget *>())
                                     if (row->isVisible() &&
                                         row->objectName().startsWith(QLatin1String("paletteQuote")))
                                         return true;
                                 return false;
                             },
                             10000);
                     }});

    // Every stop at each width, each from the shell with nothing over it: the window's opening
    // width, the rail's compact one and the least the window goes to.
    const auto sweep = [this](const std::vector<Stop> &stops) {
        // The widths go from the widest to the least, and all stops run at one width before the
        // next. With 60 stops that would be 180 passes. The height of 900 stays the same.
        for (const int width : {1440, 900, host::kWindowMinimumWidth}) {
            m_window->resize(width, 900);
            for (const Stop &stop : stops) {
                const std::string where = stop.name + " at " + std::to_string(width);
                SCOPED_TRACE(where);
                leave();
                // An expectation and not an assertion, so one stop that fails to open does not
                // hide the results of the rest. The checks below still run, on whatever is
                // showing.
                EXPECT_TRUE(stop.open()) << "it did not open";
                settle();
                // A window cannot be made smaller than its content's least size, so a stop too
                // wide for it would make the window grow. Comparing the width catches that even
                // where the fit checks measure against the grown window.
                EXPECT_EQ(m_window->width(), width);
                expectFits(where.c_str());
                expectTablesInReach();
                if (stop.check)
                    stop.check();
            }
            // Clears the last stop before the window is resized for the next width, so the resize
            // starts from the bare shell.
            leave();
        }
    };
    sweep(stops);

    // The back office, as the platform's operator sees it: what people typed at length there too (a
    // sign-up stuck without a company, a message of the site's contact form, a lead, a post, a
    // message sent).
    mirovel::test::waitFor(m_client->signOut());
    // The app shares the client with the test and follows its sign-out by itself. The wait keeps
    // the next sign-up from overlapping with the screen's change. The same pair of steps comes
    // again after the account without a company.
    ASSERT_TRUE(waitFor(Screen::signIn));
    const QString stuck = account(QStringLiteral("cena@example.com"));
    sql(QStringLiteral("UPDATE profiles SET full_name = ? WHERE id = ?"),
        {longName(QStringLiteral("Cena")), stuck});
    mirovel::test::waitFor(m_client->signOut());
    ASSERT_TRUE(waitFor(Screen::signIn));
    // These rows come from the site and from the platform's own work, so they are inserted on the
    // service's thread without a user. They have to be there before the operator signs in below,
    // since the back office loads some sections right away.
    mirovel::test::waitFor(m_transport.onServiceThread([=](backend::Service &service) {
        const std::string text = note.toStdString();
        // fromUtf8 is needed because some starts hold letters outside ASCII, such as
        // "Përfaqësuesi". longName() then counts letters and not bytes, so the stored UTF-8 text
        // can be longer than 254 bytes.
        const auto name = [](const char *start) { return longName(QString::fromUtf8(start)).toStdString(); };
        backend::insertRow(service.store(), QStringLiteral("site_contacts"),
                           Json{{"name", name("Kontakti")},
                                {"company", name("Kompania")},
                                {"email", longAddress(QStringLiteral("kontakti.")).toStdString()},
                                {"phone", "+355 69 555 0101"},
                                {"kind", "demo"},
                                {"message", text}});
        backend::insertRow(service.store(), QStringLiteral("sent_messages"),
                           Json{{"channel", "email"},
                                {"subject", name("Tema")},
                                {"audience", name("Marrësit")},
                                {"recipients", 3}});
        // The id shows up again in the row's name, "social-long", which the section and post stops
        // wait for. It is due tomorrow, so it is still ahead of its time.
        backend::insertRow(
            service.store(), QStringLiteral("social_posts"),
            Json{{"id", "long"},
                 {"title", name("Postimi")},
                 {"theme", name("Tema")},
                 {"pillar", name("Shtylla")},
                 {"due_at",
                  backend::Store::timestampText(QDateTime::currentDateTimeUtc().addDays(1)).toStdString()},
                 {"kind", "story"},
                 {"manual", true},
                 {"media", {"s1.jpg", "s2.jpg"}},
                 {"stickers", {name("Sondazh"), ""}},
                 {"note", text},
                 {"caption_ig", text},
                 {"caption_fb", text},
                 {"to_fb", true},
                 {"to_ig", true}});
        backend::insertRow(service.store(), QStringLiteral("leads"),
                           Json{{"uin", "811000001"},
                                {"name", name("Biznesi")},
                                {"trade", name("Emri tregtar")},
                                {"city", name("Komuna")},
                                {"business_type", name("Lloji")},
                                {"owners", {name("Pronari"), name("Pronarja")}},
                                {"reps", {name("Përfaqësuesi")}},
                                {"employees", 14},
                                {"phone", "+383 44 210 330"},
                                {"email", longAddress(QStringLiteral("biznesi.")).toStdString()},
                                {"established", "2014-05-12"},
                                {"status", "Aktiv"}});
        return Json();
    }));
    // The fixture's constructor names this address as the operator, and this is what leads to the
    // back office and not to a company's set-up.
    account(QStringLiteral("operator@mirovel.test"));
    ASSERT_TRUE(waitFor(Screen::admin));
    using namespace features::back_office;
    auto *admin = shown<AdminPage>(QString());
    ASSERT_TRUE(admin);
    // The page exists before its data does. Opening a company reads the loaded data, and would
    // find no row if it ran earlier.
    ASSERT_TRUE(QTest::qWaitFor(
        [admin] { return admin->loader()->state() == shared::LoaderView::State::loaded; }, 10000));
    // The shown section once it shows `name` (the sections that load their own rows: when they are
    // there).
    const auto section = [=, this](AdminSection which, const QString &name = QString()) {
        // With no name given the answer is true at once, since the section's data came with the
        // page. With a name the answer waits for that widget, for the sections that load rows of
        // their own.
        admin->select(which);
        return name.isEmpty() || shown(name) != nullptr;
    };
    // The first row of a section's table, tapped: in a table or, narrow, as a card.
    const auto tapFirstRow = [this](const QString &tableName) {
        auto *table = shown<AdminTable>(tableName);
        if (!table || !QTest::qWaitFor([table] { return table->rowCount() > 0; }))
            return false;
        // The same section shows a table or a list of cards, depending on the width, so the sweep
        // comes through both branches. Either way the first entry is tapped and a dialog is
        // expected.
        if (table->showsCards()) {
            auto *card = table->findChild<QWidget *>(QStringLiteral("adminCard_0"));
            if (!card)
                return false;
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
        } else {
            QAbstractItemView *view = table->table()->view();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).center());
        }
        return shownDialog() != nullptr;
    };
    const auto openCompany = [=, this] {
        admin->select(AdminSection::companies);
        const auto *view = admin->findChild<AdminView *>();
        // The cast gives the lambda a single return type. A bare nullptr would have a type of its
        // own and clash with the CompanyDetail pointer returned at the end.
        if (!view)
            return static_cast<CompanyDetail *>(nullptr);
        // The company is looked up by its full name in the data the page has loaded. If none
        // matches, nothing is opened and the wait below ends in null.
        for (const Json &row : adminList(adminField(view->data(), "companies")))
            if (adminText(adminField(row, "name")) == companyName)
                admin->openCompany(row);
        return shown<CompanyDetail>(QString());
    };
    std::vector<Stop> office;
    for (const AdminSectionInfo &info : adminSections())
        office.push_back({std::string("the back office's ") + info.id, [=] {
                              // The social publisher and the leads load their own rows once shown.
                              const QString rows =
                                  info.section == AdminSection::social   ? QStringLiteral("social-long")
                                  : info.section == AdminSection::market ? QStringLiteral("leadsTable")
                                                                         : QString();
                              return section(info.section, rows);
                          }});
    // Opens the company once just to count its tabs, closes it again and keeps the number. It runs
    // at the width the first sweep ended on.
    const int companyTabs = [&] {
        CompanyDetail *detail = openCompany();
        auto *strip = detail ? detail->findChild<shared::MTabs *>() : nullptr;
        const int count = strip ? int(strip->labels().size()) : 0;
        leave();
        return count;
    }();
    // A company that failed to open counts 0 tabs, and the loop below would then add no stops and
    // pass in silence. This line turns that into a failure.
    EXPECT_GE(companyTabs, 3);
    for (int tab = 0; tab < companyTabs; ++tab)
        office.push_back({"the back office's company, tab " + std::to_string(tab), [=] {
                              CompanyDetail *detail = openCompany();
                              if (detail)
                                  detail->showTab(tab);
                              return detail != nullptr;
                          }});
    office.push_back({"a mail to every company",
                      [=] { return section(AdminSection::messages) && tapOpensDialog("messagesAllEmail"); }});
    office.push_back({"a push to every company",
                      [=] { return section(AdminSection::messages) && tapOpensDialog("messagesAllPush"); }});
    office.push_back({"a mail to typed addresses",
                      [=] { return section(AdminSection::messages) && tapOpensDialog("messagesWrite"); }});
    office.push_back({"a mail to a user", [=] {
                          return section(AdminSection::users) && tapFirstRow(QStringLiteral("usersTable"));
                      }});
    office.push_back({"a mail to a stuck sign-up", [=] {
                          return section(AdminSection::stuck) && tapFirstRow(QStringLiteral("stuckTable"));
                      }});
    office.push_back({"an answer to the site's contact form",
                      [=] { return section(AdminSection::contacts) && tapOpensDialog("contactAnswer"); }});
    office.push_back({"a lead", [=] {
                          return section(AdminSection::market, QStringLiteral("leadsTable")) &&
                                 tapFirstRow(QStringLiteral("leadsTable"));
                      }});
    const auto post = [=, this] {
        // The row is asked for twice: section() waits until the publisher has loaded, then the row
        // itself is fetched for the tap.
        auto *row = section(AdminSection::social, QStringLiteral("social-long"))
                        ? shown(QStringLiteral("social-long"))
                        : nullptr;
        if (!row)
            return false;
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 8));
        return shownDialog() != nullptr;
    };
    office.push_back({"a post", post});
    office.push_back({"a post's edit", [=, this] {
                          if (!post())
                              return false;
                          QAbstractButton *edit = nullptr;
                          for (shared::MDialog *dialog : shownDialogs())
                              if (auto *button =
                                      dialog->findChild<QAbstractButton *>(QStringLiteral("socialEdit")))
                                  edit = button;
                          if (!edit)
                              return false;
                          QTest::mouseClick(edit, Qt::LeftButton);
                          // The editor opens in addition to the post's own dialog, so a visible
                          // dialog alone proves nothing. The wait goes on until one of them holds
                          // the editor.
                          return QTest::qWaitFor([] {
                              for (shared::MDialog *dialog : shownDialogs())
                                  if (dialog->findChild<QWidget *>(QStringLiteral("socialEditor")))
                                      return true;
                              return false;
                          });
                      }});
    sweep(office);
}

// Sends one notification and then resizes the window through the shell's three layouts, back and
// forth. The bell is looked up afresh at each step, as a layout may have a bell of its own, and
// its count has to be there each time without a second notification.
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
    // The order matters as much as the widths: full and compact are each entered from both a wider
    // and a narrower window, and the last step goes from the bottom bar straight to the full rail.
    for (const Step step :
         {Step{"wide", 1440, Layout::fullRail}, Step{"narrowed", 900, Layout::compactRail},
          Step{"widened again", 1440, Layout::fullRail}, Step{"narrow again", 1000, Layout::compactRail},
          Step{"bottom bar", 700, Layout::bottomBar}, Step{"wide at last", 1300, Layout::fullRail}}) {
        SCOPED_TRACE(step.name);
        m_window->resize(step.width, 800);
        // The layout follows the resize with a delay, so it is waited for. An assertion is used
        // because the bell's place means nothing in the wrong layout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell->layoutMode() == step.layout; }));
        QTest::qWait(300); // the rail's animation
        auto *bell = shown<features::shell::NotificationBell>(QStringLiteral("notificationBell"));
        ASSERT_TRUE(bell) << "no bell";
        expectInWindow(bell, "the bell");
        EXPECT_EQ(bell->badgeText(), QStringLiteral("1"));
    }
}

// Fills the list in three stages and opens it at each, comparing the rows with one another. Rows
// squeezed to fit the dialog would lose height or overlap as their number grows, and the growing
// counts are there to bring that out.
TEST_F(RootOnScreenTest, TheBellsRowsKeepTheirHeightHoweverManyNotificationsItHolds)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    company();
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    int held = 0;
    for (const int count : {8, 13, 30}) {
        SCOPED_TRACE(count);
        // Only the difference is added, since earlier notifications stay: 8, then 5, then 17 make
        // 8, 13 and 30. The numbers in the titles run on from `held`, so no title comes twice.
        const int more = count - held;
        mirovel::test::waitFor(m_transport.onServiceThread([userId, more, held](backend::Service &service) {
            backend::Notifier notifier(service.store(), &service.realtime());
            for (int n = held; n < held + more; ++n)
                notifier.insert(userId, QString(), engine::NotificationKind::quoteAccepted,
                                QStringLiteral("Quote 2026-%1 accepted").arg(n + 1, 4, 10, QLatin1Char('0')),
                                QStringLiteral("Marko Kupac · 408,54 €"), Json{{"quote_id", "q1"}});
            notifier.publish();
            return Json();
        }));
        held = count;
        // All of them have to reach the app before the bell is tapped, because the loop below
        // looks for each row from 0 to `count` − 1.
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(m_push.items().size()) == count; }, 10000));
        auto *bell = shown<QAbstractButton>(QStringLiteral("notificationBell"));
        ASSERT_TRUE(bell);
        QTest::mouseClick(bell, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown(QStringLiteral("notification_0")) != nullptr; }));
        settle();
        auto *list = shownDialog()->findChild<QWidget *>(QStringLiteral("notificationList"));
        ASSERT_TRUE(list);
        // Each row as high as its title and its line under it need, below the row before it.
        QList<QWidget *> rows;
        for (int n = 0; n < count; ++n) {
            auto *row = list->findChild<QWidget *>(QStringLiteral("notification_") + QString::number(n));
            ASSERT_TRUE(row) << n;
            rows << row;
        }
        // The first row sets the measure and the others must equal it. It has a floor of 56 px of
        // its own, without which rows all squeezed alike would still agree with each other.
        const int height = rows.front()->height();
        EXPECT_GE(height, 56);
        for (int n = 1; n < count; ++n) {
            EXPECT_EQ(rows[n]->height(), height) << n;
            // Both rows are children of the same list, so their y values can be subtracted. A
            // distance smaller than the height means that the row overlaps the one before it.
            EXPECT_GE(rows[n]->y() - rows[n - 1]->y(), height) << "row " << n << " over the one before";
        }
        // The list keeps within its dialog; the last row is reached by scrolling to it.
        auto *scroll = list->findChild<QScrollArea *>(QStringLiteral("notificationScroll"));
        ASSERT_TRUE(scroll);
        // Scrolls just far enough to bring the last row in, with no margin around it. The row's
        // place is then taken in the viewport's coordinates, so it has to lie whole in what is
        // visible.
        scroll->ensureWidgetVisible(rows.back(), 0, 0);
        settle();
        const QRect last(rows.back()->mapTo(scroll->viewport(), QPoint(0, 0)), rows.back()->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(last)) << last.y() << "+" << last.height();
        expectInWindow(scroll->viewport(), "the bell's list");
        // The list is closed before more is added, so the next round opens it with its new number
        // of rows.
        QTest::keyClick(shownDialog(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("notification_0")); }));
        settle();
    }
}

// Takes a member's access away while the app is open and reads the page that then shows. Each of
// the two companies is looked at in two widths and three languages, twelve states in all, because
// the sentence around the name differs in length and wording.
TEST_F(RootOnScreenTest, TheSetUpPageNamesTheCompanyWhoseAccessWentWholeInItsCardInEveryLanguage)
{
    // A member of a company of an ordinary name and of one as long as the service stores.
    const QString longCompany = longName(QStringLiteral("Prozori"));
    int n = 0;
    for (const QString &name : {QStringLiteral("Dritaret Berisha Sh.p.k."), longCompany}) {
        SCOPED_TRACE(name.left(30).toStdString());
        // The growing `n` goes into the e-mail addresses, so the second round signs up owner2 and
        // member2 and does not meet the accounts of the first. Afterwards the member, not the
        // owner, is signed in.
        signedInAs("accountant", "windows", ++n);
        const QString userId = m_client->session()->userId();
        // signedInAs() gives each company the same name, so the one under test is set here. It
        // finds the company through the member's membership, of which a new account has just one.
        sql(QStringLiteral("UPDATE companies SET name = ? WHERE id = (SELECT company_id FROM memberships "
                           "WHERE user_id = ?)"),
            {name, userId});
        startOnScreen(1440);
        ASSERT_TRUE(waitFor(Screen::shell));
        // The membership is switched off behind the app's back. recheck() makes the session ask
        // the service now, so the test does not wait for the next check that comes by itself.
        sql(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"), {false, userId});
        m_root->session().recheck();
        ASSERT_TRUE(waitFor(Screen::companySetup));
        for (const int width : {1440, 900}) {
            m_window->resize(width, 900);
            for (const l10n::Lang lang : {l10n::Lang::en, l10n::Lang::sq, l10n::Lang::sr}) {
                const std::string where = lang.code().toStdString() + " at " + std::to_string(width);
                SCOPED_TRACE(where);
                // Setting the strings changes the language of the page already open, and settle()
                // lets it lay itself out again. The label is then looked up anew, in case the page
                // was rebuilt.
                l10n::StringsScope::instance().setS(l10n::S(lang));
                settle();
                auto *text = shown<shared::MLabel>(QStringLiteral("accessOffText"));
                ASSERT_TRUE(text);
                // Every line of the sentence within its card, and a cut name never followed by a stop.
                expectFits(where.c_str());
                auto *card = shown(QStringLiteral("accessOff"));
                ASSERT_TRUE(card);
                const QRect inCard(text->mapTo(card, QPoint(0, 0)), text->size());
                EXPECT_TRUE(card->contentsRect().contains(inCard));
                // A label lower than its text needs at its present width would lose its last
                // lines. Lying inside the card, as checked above, says nothing about that.
                EXPECT_GE(text->height(), text->heightForWidth(text->width()));
                EXPECT_FALSE(text->shownText().contains(QStringLiteral("\u2026.")))
                    << text->shownText().toStdString();
                EXPECT_FALSE(text->isCut()) << "the sentence shows whole";
            }
        }
        // The next round starts in English with a window of its own. Resetting the window also
        // destroys the root, which is its child, before the next company's accounts are made.
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        m_window.reset();
    }
}

// The role dialog over a window that fills the screen, as the program opens it: each choice whole
// inside the card, the last one too, with nothing to scroll to reach it.
TEST_F(RootOnScreenTest, TheRoleDialogShowsEveryChoiceWholeInItsCard)
{
    const QString member = account(QStringLiteral("besa@example.com"));
    mirovel::test::waitFor(m_client->signOut());
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    sql(QStringLiteral("INSERT INTO memberships (company_id, user_id, role, is_active, created_at) "
                       "VALUES (?, ?, 'sales', ?, ?)"),
        {companyId, member, true, backend::Store::timestampText(QDateTime::currentDateTimeUtc())});
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    const QMargins frame = windowFrame();
    // The window's geometry does not count the frame, so the frame's margins are taken off the
    // screen first. With a title bar of 20 px on a screen 900 high the window gets 880, and the
    // two together fill the screen exactly.
    const QRect filling = available() - frame;
    m_window->setGeometry(filling);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->geometry() == filling; }));
    for (const l10n::Lang lang : {l10n::Lang::en, l10n::Lang::sq, l10n::Lang::sr}) {
        SCOPED_TRACE(lang.code().toStdString());
        l10n::StringsScope::instance().setS(l10n::S(lang));
        m_root->goTo(Module::team);
        auto *page = shown<features::team::TeamPage>(QString());
        // The member's card shows that the team has loaded. The page is looked up again in each
        // round, because changing the language or the module may have replaced it.
        ASSERT_TRUE(page && shown(QStringLiteral("member_") + member));
        settle();
        page->pickRole(Json{{"user_id", member.toStdString()}, {"role", "sales"}}, QStringLiteral("Besa"));
        shared::MDialog *dialog = shownDialog();
        ASSERT_TRUE(dialog);
        // Positions on the screen are settled only once the window system has shown the dialog.
        // Compared before, the global rectangles below could still be the old ones.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        settle();
        auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
        auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
        ASSERT_TRUE(card && body);
        const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        EXPECT_TRUE(available().contains(global(card))) << "the card is off the screen";
        QList<QWidget *> tiles;
        for (QWidget *tile : dialog->findChildren<QWidget *>())
            if (tile->objectName().startsWith(QLatin1String("roleTile_")))
                tiles << tile;
        // Guards the loop after it: if the tiles were renamed, the loop would run over nothing and
        // pass.
        ASSERT_GE(tiles.size(), 5);
        for (QWidget *tile : tiles) {
            SCOPED_TRACE(tile->objectName().toStdString());
            const QRect shown = global(tile);
            // The tile must lie in what the body shows without scrolling, which is stricter than
            // lying in the body's content. Being inside the card is checked separately, as the
            // viewport could itself reach past the card.
            EXPECT_TRUE(global(body->viewport()).contains(shown))
                << "at " << shown.y() << "–" << shown.bottom() << " in a body showing "
                << global(body->viewport()).y() << "–" << global(body->viewport()).bottom();
            EXPECT_TRUE(global(card).contains(shown));
            // Each line of the choice within it.
            for (auto *label : tile->findChildren<shared::MLabel *>())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().toStdString();
        }
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([dialog = QPointer<shared::MDialog>(dialog)] { return !dialog; }));
    }
}

// Gives one user two memberships, a company of their own and a team joined later, and checks which
// of them the app opens. The same state then serves the account's deletion, where the own company
// has to be named and the joined one must not be.
TEST_F(RootOnScreenTest, ATeamJoinedLaterNeverDisplacesTheUsersOwnCompanyAndItsDeletionNamesWhatGoes)
{
    // Two owners of their own companies: the one whose company comes second by key is added to the
    // other's team, where a membership taken in the key's order would come first.
    const QString alice = account(QStringLiteral("alice@example.com"));
    const QString alfa = company(QStringLiteral("Alfa Dritare"));
    mirovel::test::waitFor(m_client->signOut());
    const QString carol = account(QStringLiteral("carol@example.com"));
    const QString ceta = company(QStringLiteral("Ceta Doors"));
    // Which id sorts first is not known beforehand, so the parts are given out by comparing them.
    // If Alfa's id comes first, Carol joins Alfa, and her own company Ceta is second by key.
    // Otherwise Alice joins Ceta, and her own Alfa is the second one.
    const bool carolJoins = alfa < ceta;
    const QString own = carolJoins ? QStringLiteral("Ceta Doors") : QStringLiteral("Alfa Dritare");
    const QString joiner =
        carolJoins ? QStringLiteral("carol@example.com") : QStringLiteral("alice@example.com");
    // The invitation has to come from the owner of the company joined. Carol is signed in at this
    // point, which is right when Alice is the joiner. When Carol joins, Alice has to be signed in
    // first.
    if (carolJoins) {
        mirovel::test::waitFor(m_client->signOut());
        mirovel::test::waitFor(m_client->signInWithPassword(QStringLiteral("alice@example.com"), password()));
    }
    mirovel::test::waitFor(m_client->rpc(QStringLiteral("invite_member"),
                                         Json{{"p_company", (carolJoins ? alfa : ceta).toStdString()},
                                              {"p_email", joiner.toStdString()},
                                              {"p_role", "admin"}}));
    mirovel::test::waitFor(m_client->signOut());
    mirovel::test::waitFor(m_client->signInWithPassword(joiner, password()));
    (void)alice;
    (void)carol;

    // Signed in, and again after a restart, the app opens the user's own company.
    for (const char *when : {"signed in", "restarted"}) {
        SCOPED_TRACE(when);
        startOnScreen(1440);
        ASSERT_TRUE(waitFor(Screen::shell));
        m_root->openProfile();
        auto *profileCompany = shown<shared::MLabel>(QStringLiteral("profileCompany"));
        ASSERT_TRUE(profileCompany);
        // The role shows the right company as well as the name does: the user owns this one and
        // was invited to the other as an admin.
        EXPECT_EQ(profileCompany->text(), own + QStringLiteral(" · Owner"));
        // The second round keeps its window, and the deletion below is checked in it. The first
        // round ends by destroying its window, and the next startOnScreen() then stands for a
        // restart with the session still signed in.
        if (QLatin1String(when) == QLatin1String("restarted"))
            break;
        m_window.reset();
    }

    // The deletion names the company that goes with the account, the one joined stays unnamed; another
    // word than the one asked keeps the dialog open and says which one deletes.
    auto *remove = shown<QAbstractButton>(QStringLiteral("deleteAccountButton"));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    shared::MDialog *dialog = shownDialog();
    ASSERT_TRUE(dialog);
    QStringList named;
    for (auto *line : dialog->findChildren<shared::MLabel *>(QStringLiteral("deletedCompany")))
        named << line->text();
    // The whole list is compared, so the joined company appearing as a second line fails just as a
    // missing own company does.
    EXPECT_EQ(named, QStringList{QStringLiteral("• ") + own});
    EXPECT_EQ(dialog->findChild<shared::MLabel *>(QStringLiteral("deleteCompaniesText"))->text(),
              "You are the only member of this company: it is deleted too, with all its data (quotes, "
              "customers, invoices).");
    auto *word = dialog->findChild<QLineEdit *>(QStringLiteral("deleteWordInput"));
    ASSERT_TRUE(word);
    // The screen is in English and asks for DELETE, so this word is a wrong one.
    QTest::keyClicks(word, QStringLiteral("FSHI"));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("deleteConfirm")), Qt::LeftButton);
    // Nothing is expected to happen, and there is no event to wait for. The pause gives a dialog
    // that would close the time to do so before it is looked at.
    QTest::qWait(200);
    EXPECT_TRUE(dialog->isVisible());
    auto *wrong = dialog->findChild<shared::MLabel *>(QStringLiteral("deleteWordWrong"));
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->isVisible());
    EXPECT_EQ(wrong->text(), "Nothing was deleted. To delete the account, type DELETE.");
    // The session still holds the company, so the refused word has left the account's data in
    // place. The dialog is then cancelled and the account stays.
    EXPECT_EQ(m_root->session().company()->name, own);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("deleteCancel")), Qt::LeftButton);
}

/** The palette's entries in the order they are listed, by object name. */
QStringList paletteRows(QWidget *search)
{
    // The headings are labels and drop out by being no buttons, and entries filtered away drop out
    // by being hidden. What is left is what the arrow keys move through.
    QList<QAbstractButton *> rows;
    for (QAbstractButton *row : shared::MDialog::of(search)->findChildren<QAbstractButton *>())
        if (row->isVisible() && row->objectName().startsWith(QLatin1String("palette")))
            rows << row;
    // findChildren follows the order in which the entries were made, which need not be the order
    // on the screen. Sorting by y gives the latter, and holds as long as the entries share one
    // parent.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList names;
    for (QWidget *row : rows)
        names << row->objectName();
    return names;
}

// Each case opens the palette, types a query, presses the arrows and then Enter, and reads from
// the app's current module which entry ran. The mark itself is never looked at, so the test does
// not depend on how it is painted.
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
        // Every case starts on the team page, which none of them expects as its result. An Enter
        // that ran nothing would leave the app there and fail the comparison.
        m_root->goTo(features::shell::Module::team);
        QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
        QLineEdit *search = openPaletteSearch();
        ASSERT_TRUE(search);
        QTest::keyClicks(search, c.query);
        QTest::qWait(200); // the customers and quotes arrive
        const QStringList rows = paletteRows(search);
        const auto actions = std::count_if(
            rows.begin(), rows.end(), [](const QString &row) { return row.startsWith("paletteAction_"); });
        // The first press marks the first entry, so as many presses as there are actions end on
        // the last action. Two more then reach the second module, quotes. Four more and one back
        // is the third, customers. The actions are counted from the list, so adding one does not
        // break the cases.
        for (qsizetype i = 0; i < actions + c.downs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        for (int i = 0; i < c.ups; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // The keys above went to whichever widget had the focus. If an arrow had moved it to an
        // entry, the next letter typed would be lost to the search.
        EXPECT_EQ(QApplication::focusWidget(), search) << "typing goes on in the search field";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Enter closes the palette and then goes to the module, so the module is read after the
        // palette is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
        const auto item = std::find_if(items.begin(), items.end(), [&](const features::shell::ShellItem &i) {
            return i.module == int(m_root->module());
        });
        // Has to stop the case before the next line, which would read past the end of the list if
        // no item matched.
        ASSERT_NE(item, items.end());
        EXPECT_EQ(item->id, c.module) << rows.join(QLatin1Char(' ')).toStdString();
    }
}

// Runs through three languages in one window, switching by the app's own setting. In each it
// checks the unfiltered palette first, then a query that matches nothing, then Enter on the empty
// list.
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
        // The message must be missing before anything is typed. Without this check a message that
        // is always there would pass the rest.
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
        // The palette stays open after Enter, so it is closed by hand below. Left open, it would
        // take the next round's keys.
        EXPECT_TRUE(m_root->isPaletteOpen());
        shared::MDialog::of(search)->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
    }
}

// A list longer than its space tempts the layout to squeeze its headings, as they can shrink where
// entries do not. The window is made low enough to bring that about, and each heading is measured
// against the height it asks for.
TEST_F(RootOnScreenTest, ALongPaletteListKeepsItsHeadingsWhole)
{
    account(QStringLiteral("ana@example.com"));
    data::Repo data = repo(company());
    // Each customer gets a quote, so a search for "Ana" can find up to eight of both kinds.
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
    // Twelve rows cannot come from the customers or the quotes alone, as there are eight of each.
    // Waiting for that many means that the list has grown past one kind before the headings are
    // measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paletteRows(search).size() >= 12; }, 10000));
    QTest::qWait(100);
    const QList<shared::MLabel *> headings =
        shared::MDialog::of(search)->findChildren<shared::MLabel *>(QStringLiteral("paletteHeading"));
    // At least two headings have to be found, or the loop below would prove nothing.
    ASSERT_GE(headings.size(), 2);
    for (shared::MLabel *heading : headings) {
        SCOPED_TRACE(heading->text().toStdString());
        EXPECT_GE(heading->height(), heading->sizeHint().height()) << "the heading is cut";
    }
    shared::MDialog::of(search)->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
}

// Opens two forms through the palette and looks at a dropdown in each: closed, it must not widen
// its dialog, and opened, its list must hold the entries without scrolling sideways. One dropdown
// has few and very long entries, the other many short ones.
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
        // Enter runs the first entry that the query leaves, so the query has to put the wanted
        // action on top.
        QTest::keyClicks(search, QString::fromLatin1(c.search));
        QTest::keyClick(search, Qt::Key_Return);
        QComboBox *combo = shown<QComboBox>(QString::fromLatin1(c.field));
        ASSERT_TRUE(combo);
        shared::MDialog *dialog = shared::MDialog::of(combo);
        ASSERT_TRUE(dialog);
        // The number of entries is checked before the list is measured, because the height
        // expected below is worked out from it.
        ASSERT_EQ(combo->count(), c.entries);
        QTest::qWait(200);
        auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
        // A dropdown commonly asks for the width of its longest entry. With names of 254 letters
        // that would be far more than the card has, and the dialog would grow with it.
        EXPECT_LE(combo->minimumSizeHint().width(), card->width()) << "the entries widen the dialog";
        EXPECT_TRUE(card->rect().contains(QRect(combo->mapTo(card, QPoint(0, 0)), combo->size())));
        QTest::mouseClick(combo, Qt::LeftButton);
        // The open list stands in a popup window of its own, so its place is compared with the
        // screen and not with the dialog.
        QWidget *list = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
        QTest::qWait(200);
        QAbstractItemView *view = combo->view();
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible())
            << "a sideways scroll bar takes an entry's height";
        // The viewport has to be as high as the rows together. Eight rows of 30 px, say, need 240,
        // and a sideways bar taking some of that would cut off the last one.
        EXPECT_GE(view->viewport()->height(), c.entries * view->sizeHintForRow(0)) << "an entry is cut";
        EXPECT_TRUE(available().contains(list->geometry()));
        EXPECT_LE(list->width(), available().width());
        // The popup is closed before the dialog, so the rejection does not meet a list still open
        // over it.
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
    // The post is due yesterday, and its id gives the row the name "social-late" that is tapped
    // below. It is stored before the window opens.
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
        // The display time is shared by the whole process. Setting it back in the destructor
        // covers an assertion that returns early as well, and the tests after this one do not
        // inherit the minute.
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
    // Takes a new picture of the whole screen at each turn until the message is read off it. A
    // message that exists but is covered or lies off the screen is never seen, and the wait ends
    // in false after ten seconds.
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
    // The second place runs on the same window after the first, so the section and its dialogs
    // have to be closed and ready again by the end of each round.
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        m_window->setGeometry(place.geometry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->geometry() == place.geometry; }));

        ASSERT_TRUE(tap("socialCheck"));
        EXPECT_TRUE(seen(QStringLiteral("Nuk u kontrollua") + refused)) << messageOnScreen().toStdString();
        // The check reached the service: the panel says what it found instead of "not checked yet".
        auto *found = shown<shared::MLabel>(QStringLiteral("socialAccountError"));
        EXPECT_EQ(found ? found->text() : QString(), QStringLiteral("Lidhja nuk punon") + refused);
        // The window's widgets are searched directly here, without waiting. The panel's error has
        // been found just before, so the check is known to be over.
        EXPECT_EQ(m_window->findChildren<QWidget *>(QStringLiteral("socialNeverChecked")).size(), 0);

        // The section is built anew once the check is over: the row to tap is the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // The button is off while the check runs and belongs to the old section. Tapping the
            // post before the new section is there could hit a row that is about to be deleted.
            auto *again = shown<QAbstractButton>(QStringLiteral("socialCheck"));
            return again && again->isEnabled();
        }));
        QTest::qWait(100);
        ASSERT_TRUE(tap("social-late"));
        // Publishing takes three taps, the post, the button and the confirmation, each waiting for
        // its widget. An assertion at each one names the step that is missing.
        ASSERT_TRUE(tap("socialPublish"));
        ASSERT_TRUE(tap("adminConfirmYes"));
        EXPECT_TRUE(seen(QStringLiteral("Nuk u postua") + refused)) << messageOnScreen().toStdString();
        // The detail stays open over the window, its card whole on the screen.
        for (auto *dialog : m_window->findChildren<shared::MDialog *>()) {
            // Dialogs closed earlier may still exist below the window until they are deleted, so
            // the hidden ones are passed over.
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

// A window manager frames the app's windows and places them itself; a dialog shows the same with it.
// Wherever the window stands, a dialog over it shows the window's picture under its scrim where the
// window is, its card where the app placed it, and its dropdown's list at the dropdown. Runs under a
// window manager only (tests/run-on-x-server with MIROVEL_X_WINDOW_MANAGER).
TEST_F(RootOnScreenTest, UnderAWindowManagerADialogShowsInPlaceWhereverTheWindowStands)
{
    // Without a window manager there are no frames and nothing moves a window, so the test would
    // have nothing to show.
    if (qEnvironmentVariableIsEmpty("MIROVEL_X_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs a window manager (MIROVEL_X_WINDOW_MANAGER=openbox tests/run-on-x-server)";
    account(QStringLiteral("ana@example.com"));
    company();
    startOnScreen(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    // Measured while the window stands normally, and used below to work out the rectangle that
    // fills the screen together with its frame.
    const QMargins frame = windowFrame();
    struct Place
    {
        const char *name;
        QRect geometry;
    };
    const std::vector<Place> places{{"away from the screen's corner", QRect(100, 100, 1000, 700)},
                                    {"filling the screen, as the program opens it", available() - frame},
                                    {"reaching past the screen's edges", QRect(700, 400, 1000, 700)}};
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        m_window->setGeometry(place.geometry);
        // The request goes to the window manager, which may move or size the window as it likes.
        // The comparisons below need exactly this geometry, so it is waited for and the test stops
        // if it is not granted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->geometry() == place.geometry; }));
        settle();
        // The window manager frames a dialog anew each time it opens.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
            QLineEdit *search = openPaletteSearch();
            ASSERT_TRUE(search);
            QTest::keyClicks(search, QStringLiteral("expense"));
            QTest::keyClick(search, Qt::Key_Return);
            auto *combo = shown<QComboBox>(QStringLiteral("field_category"));
            ASSERT_TRUE(combo);
            shared::MDialog *dialog = shared::MDialog::of(combo);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
            ASSERT_TRUE(card);
            const QRect window(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
            // The dialog is a window of its own and does not appear in this picture, which holds
            // the app's window alone and without a scrim.
            const QImage under = m_window->grab().toImage();
            double lined = 0;
            double placed = 0;
            (void)QTest::qWaitFor(
                [&] {
                    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                    // Two pictures are compared with the screen in turn. The window's is compared
                    // where the window stands, leaving out the card's rectangle, since the card
                    // covers the window there. The card's rectangle is in the dialog's
                    // coordinates, which match the window's as long as the dialog lies right over
                    // it.
                    lined = sharedEdges(screen, under, window.topLeft(), card->geometry());
                    // The card's own part of the dialog's picture is compared at the place Qt
                    // believes the card to be. If the window manager had moved the dialog without
                    // Qt's knowledge, the edges on the screen would be elsewhere.
                    placed = sharedEdges(screen, dialog->grab().toImage().copy(card->geometry()),
                                         card->mapToGlobal(QPoint(0, 0)));
                    // Nine of ten edges must match, which leaves room for a blinking cursor or
                    // similar. Both shares have to reach it in the same picture, and the last
                    // values measured go into the expectations below.
                    return lined >= 0.9 && placed >= 0.9;
                },
                3000);
            EXPECT_GE(lined, 0.9) << "the window's picture under the scrim is not where the window is";
            EXPECT_GE(placed, 0.9) << "the card is not where the app placed it";
            EXPECT_TRUE(available().contains(QRect(card->mapToGlobal(QPoint(0, 0)), card->size())))
                << "the card is off the screen";

            QTest::mouseClick(combo, Qt::LeftButton);
            QWidget *list = combo->view()->window();
            ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
            // The dialog stands over the window: there is the dropdown the user sees.
            const QRect field(window.topLeft() + combo->mapTo(dialog, QPoint(0, 0)), combo->size());
            SCOPED_TRACE(QStringLiteral("the list opens at %1,%2, its dropdown stands at %3,%4")
                             .arg(list->x())
                             .arg(list->y())
                             .arg(field.x())
                             .arg(field.y())
                             .toStdString());
            // Two pixels either way are allowed for borders. The list has to start at the left
            // edge of the dropdown as it is seen over the window.
            EXPECT_LE(std::abs(list->x() - field.x()), 2);
            // A list standing right under its dropdown touches it without sharing a pixel: if the
            // field ends at 131 the list begins at 132. Growing the list by 2 px above and below
            // makes the two overlap, whichever side it opens on.
            EXPECT_TRUE(list->geometry().adjusted(0, -2, 0, 2).intersects(field));
            combo->hidePopup();
            dialog->reject();
            ASSERT_TRUE(QTest::qWaitFor([dialog = QPointer<shared::MDialog>(dialog)] { return !dialog; }));
        }
    }
}

/** The program as a user starts it: the app library loaded as the host loads it, in the host's
 *  window, on a database, settings and data folder of its own. Each screen is asked to become
 *  narrower than the least width: under a window manager the window manager is asked (it keeps to
 *  what the window's size hints allow, as when the user drags the frame), without one the window. */
class ProgramOnScreen : public ::testing::Test
{
protected:
    // Sets up the surroundings through the environment, because the app library reads them from
    // there and takes no arguments from the test. Everything points into the temporary folder, so
    // a user's own settings and data are not touched.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        // The paths below are built from the temporary folder. If it could not be made they would
        // point elsewhere, so the test has to stop here.
        ASSERT_TRUE(m_home.isValid());
        // Before the app library first reads its settings and opens its store.
        const QByteArray home = m_home.path().toUtf8();
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("MIROVEL_DATA_DIR", home + "/mirovel");
        qputenv("MIROVEL_DB", "sqlite:" + database().toUtf8());
        qputenv("MIROVEL_AUTOCONFIRM", "true");
    }

    void TearDown() override
    {
        // The window goes first, while the variables are still set, as the app in it may read them
        // until it is gone. MIROVEL_OPERATORS is cleared here too, though the test itself sets it.
        m_window.reset();
        for (const char *name :
             {"MIROVEL_DATA_DIR", "MIROVEL_DB", "MIROVEL_AUTOCONFIRM", "MIROVEL_OPERATORS"})
            qunsetenv(name);
    }

    QString database() const { return m_home.filePath(QStringLiteral("mirovel/mirovel.db")); }

    /** Starts the program anew: a new host window with the app library in it, shown. */
    void startProgram()
    {
        // The old window is destroyed before the new one is made. The assignment alone would do it
        // the other way round, and for a moment two programs would run on the same database.
        m_window.reset();
        m_window = std::make_unique<host::HostWindow>();
        // The library is looked up by path in the folder the build passes in as MIROVEL_APP_DIR,
        // and its entry point comes back as a function. A library that does not load leaves
        // `start` null and the reason in `error`.
        const host::AppEntry entry = host::loadAppLibrary(
            QDir(QStringLiteral(MIROVEL_APP_DIR)).absoluteFilePath(QStringLiteral("app")));
        ASSERT_TRUE(entry.start) << entry.error.toStdString();
        // The entry fills the host's window with the app and answers 0 on success. The window is
        // shown only afterwards, so its first appearance already has the app in it.
        ASSERT_EQ(entry.start(m_window.get(), 0, nullptr), 0);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    /** The shown widget of the program named `name`, once it shows; null when none does. */
    QWidget *shown(const char *name, int timeout = 20000)
    {
        QWidget *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = m_window->findChild<QWidget *>(QString::fromLatin1(name));
                return found && found->isVisible();
            },
            timeout);
        // Visibility is asked again because the wait can end with a widget that exists and is
        // still hidden. The caller then gets null and not that widget.
        return found && found->isVisible() ? found : nullptr;
    }

    void type(const char *name, const QString &text)
    {
        // The text is set as a whole and replaces what the field held, so a field filled earlier
        // needs no clearing. The assertion ends this helper only, and the test goes on to the next
        // step.
        auto *input = qobject_cast<QLineEdit *>(shown(name));
        ASSERT_TRUE(input) << name;
        input->setText(text);
    }

    void click(const char *name)
    {
        // A button still hidden is waited for, up to the twenty seconds of shown().
        auto *button = qobject_cast<QAbstractButton *>(shown(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /** Asks the window to become 300 px wide: it stays at the least width, and the window manager is
     *  told that least width. */
    void expectLeastWidth(const char *screen)
    {
        SCOPED_TRACE(screen);
        QTest::qWait(200); // the screen's layout settles
        // The native window is asked along with the widget, since the two can differ for a moment:
        // it carries the size hints that a window manager sees.
        QWindow *handle = m_window->windowHandle();
        ASSERT_TRUE(handle);
        EXPECT_GE(handle->minimumWidth(), host::kWindowMinimumWidth) << "the size hints' least width";
        // Kept so that the wait below can tell an answer from the state before the request. The
        // window has to have changed its width, and the native window and the widget must agree on
        // it.
        const int before = handle->width();
        if (qEnvironmentVariableIsEmpty("MIROVEL_X_WINDOW_MANAGER"))
            m_window->resize(300, m_window->height());
        else
            handle->resize(300, handle->height());
        // The window manager answers after Qt has taken the asked size for a moment.
        QTest::qWait(500);
        (void)QTest::qWaitFor(
            [&] { return handle->width() != before && handle->width() == m_window->width(); }, 2000);
        // The request for 300 has to end at the least width exactly. A larger value would mean
        // that the screen's content holds the window wider than the host allows it to go.
        EXPECT_EQ(handle->width(), host::kWindowMinimumWidth);
        EXPECT_EQ(m_window->width(), host::kWindowMinimumWidth);
        // Makes the window wide again, so the next screen starts from 1200 and its own shrinking
        // can be seen as a change.
        m_window->resize(1200, m_window->height());
        (void)QTest::qWaitFor([&] { return handle->width() == 1200; }, 1000);
    }

    // Declared before the window, and so destroyed after it: the folder with the database is
    // removed only when the program no longer uses it.
    QTemporaryDir m_home;
    std::unique_ptr<host::HostWindow> m_window;
};

// Goes through the screens in the order a user meets them: sign-in, back office, company set-up,
// shell and, after a restart in another role, the field shell. Each screen has its own least size,
// so each is asked in turn to go below the window's.
TEST_F(ProgramOnScreen, EveryScreenGoesNoNarrowerThanTheLeastWidth)
{
    // The embedded service starts once per process, with the settings of the program's first start.
    qputenv("MIROVEL_OPERATORS", "operator@example.com");
    startProgram();
    ASSERT_TRUE(shown("signInPage"));
    expectLeastWidth("the sign-in page");

    // The platform's operator signs up: the back office; then signs out.
    const auto signUp = [this](const QString &email) {
        // The page opens on signing in; the link switches it to signing up.
        QTest::qWait(300);
        auto *name = m_window->findChild<QWidget *>(QStringLiteral("nameInput"));
        // The name field belongs to signing up, so its absence means the page is still on signing
        // in. After the operator's sign-out the page may open either way, and the link is tapped
        // only when needed, since a second tap would switch back.
        if (!name || !name->isVisible())
            click("switchLink");
        type("nameInput", QStringLiteral("Ana Hoxha"));
        type("emailInput", email);
        type("passwordInput", QStringLiteral("Dritare-2026-a"));
        click("submitButton");
    };
    // The address matches the one in MIROVEL_OPERATORS, which is what opens the back office for
    // it. The next sign-up uses another address and comes to the company's set-up.
    signUp(QStringLiteral("operator@example.com"));
    ASSERT_TRUE(shown("adminPage"));
    expectLeastWidth("the back office");
    click("adminSignOut");
    // Waits for the page to be deleted and not just hidden, so the sign-in fields filled next are
    // those of the new screen.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !m_window->findChild<QWidget *>(QStringLiteral("adminPage")); }, 20000));
    ASSERT_TRUE(shown("signInPage"));

    signUp(QStringLiteral("ana@example.com"));
    ASSERT_TRUE(shown("companySetupPage"));
    expectLeastWidth("the company's set-up");

    type("companyNameInput", QStringLiteral("Dritare"));
    click("setupSubmit");
    // Setting up a company gets a minute, longer than the usual twenty seconds.
    ASSERT_TRUE(shown("appShell", 60000));
    expectLeastWidth("the shell");

    // The same member as field staff, after a restart: the field shell.
    m_window.reset();
    {
        // The program is closed before its database file is opened here. A named connection keeps
        // this one apart from any the program opens, and the block ends the life of `db` and
        // `query` before the connection is removed, as Qt requires.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programOnScreen"));
        db.setDatabaseName(database());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("UPDATE memberships SET role = 'field'")));
        // One company with one member was set up, so exactly one row has to change. Any other
        // number means the restart would not show what the test is about.
        EXPECT_EQ(query.numRowsAffected(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("programOnScreen"));
    startProgram();
    // No one signs in after the restart: the session kept in the settings folder is taken up
    // again, this time with the role just written.
    ASSERT_TRUE(shown("fieldWorkerHome"));
    expectLeastWidth("the field shell");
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
    // A window manager may still move or resize the window after it is exposed, so the frame is
    // given five seconds to come to rest inside the screen. The size compared at the end is
    // limited in each direction by itself: a panel of 30 px on a 1440 × 900 screen would make it
    // 1440 × 870.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000))
        << window.frameGeometry().width() << "×" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " on a screen of "
        << area.width() << "×" << area.height();
    // As much of the opening size as the screen holds: no smaller than it must be.
    EXPECT_EQ(window.frameGeometry().size(), QSize(1440, 900).boundedTo(area.size()));
}

// Looks at the bare host window without the app in it, so the least width must come from the host
// itself and not from what a page asks for.
TEST(HostWindowOnScreen, GoesNoNarrowerThanItsLeastWidth)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    host::HostWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowHandle()->minimumWidth(), host::kWindowMinimumWidth)
        << "the window system is told the least width";
    // The request is far below the least width. The native window is read, as that is the size the
    // window system has really given, and it is waited for because the answer comes later.
    window.resize(120, 700);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.windowHandle()->width() == host::kWindowMinimumWidth; }, 5000))
        << window.windowHandle()->width();
}

} // namespace
} // namespace mirovel
