/*
 * Walks the running application through its screens, saves each as a PNG in two themes and three
 * languages, and ends the process with an exit code for success or failure. startShots builds the
 * services and the root widget in a ShotsRun and starts runShots, which writes sample PDFs and
 * then goes through the visit functions. A visit stores rows through the repo, opens a screen and
 * hands it to everyLook, which calls save once the window has settled. The visits share one
 * database, one window and one sign-in, so their order matters. Problems collect in the run's
 * failure list and decide the exit code.
 */
#include "shots.h"

#include "app/app_backend.h"
#include "app/back_office_sample.h"
#include "app/backend_settings.h"
#include "app/invoice_sample.h"
#include "app/pin_lock.h"
#include "app/push.h"
#include "app/session.h"
#include "catalog/catalog.h"
#include "catalog/position_pricer.h"
#include "client/client.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "data/stock_on_hand.h"
#include "documents/production_pdf.h"
#include "documents/quote_pdf.h"
#include "documents/sample_invoice.h"
#include "documents/sample_quote.h"
#include "domain_widgets/customer_choice.h"
#include "domain_widgets/window_thumb.h"
#include "drawing/door_panels.h"
#include "drawing/drawing_samples.h"
#include "drawing/image_bytes.h"
#include "features/back_office/back_office_company_dialog.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/configurator/canvas.h"
#include "features/configurator/configurator_page.h"
#include "features/configurator/configurator_state.h"
#include "features/configurator/panel_host.h"
#include "features/configurator/panel_model_picker.h"
#include "features/configurator/price_card.h"
#include "features/configurator/top_bar.h"
#include "features/configurator/window_3d.h"
#include "features/field/field_page.h"
#include "features/field/field_worker_home.h"
#include "features/field/measure_editor.h"
#include "features/field/measure_line.h"
#include "features/field/measure_line_card.h"
#include "features/field/measures_page.h"
#include "features/finance/finance_page.h"
#include "features/production/order_page.h"
#include "features/quotes/draft_card.h"
#include "features/quotes/glass_import.h"
#include "features/quotes/glass_position.h"
#include "features/quotes/positions.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/sketch_import.h"
#include "features/quotes/sketch_texts.h"
#include "features/shell/app_shell.h"
#include "features/shell/frame_screens.h"
#include "features/shell/module_registry.h"
#include "features/shell/pin_screen.h"
#include "features/shell/services.h"
#include "features/shell/shell_drawer.h"
#include "features/stock/purchase_lines.h"
#include "features/stock/stock_levels.h"
#include "features/stock/stock_page.h"
#include "features/stock/stock_queries.h"
#include "l10n/strings_scope.h"
#include "mirovel_app.h"
#include "modules.h"
#include "shared/formats.h"
#include "shared/m_dialog.h"
#include "shared/m_segmented.h"
#include "shared/page.h"
#include "shared/page_cover.h"
#include "shared/save_file_io.h"
#include "shared/scroll_column.h"
#include "shared/text_fit.h"
#include "theme/theme.h"
#include "updates/update_banner.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace mirovel {

namespace {

using namespace std::chrono_literals;

// The order in which everyLook steps through the languages. It puts the light theme back
// afterwards but not the first language, so whatever is built between two looks, such as a
// position priced for a quote, takes its texts from the last entry, sr.
const QList<l10n::Lang> kLanguages = {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr};

/** Everything of one shots run, kept until the application ends. */
struct ShotsRun
{
    // Declared first so that it is destroyed last: members go in reverse order, and the store's
    // SQLite file lies in this directory. The store has to be gone before the directory is
    // removed.
    QTemporaryDir dir;
    // The offline layer, the PIN lock and the backend are each built with a reference to this
    // store, so it stands before them here and outlives them.
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<app::Push> push;
    std::unique_ptr<app::PinLock> pinLock;
    // Built from the store, the offline layer and the push object, and the owner of the client
    // that s_client points to. It is declared after what it was built from and is therefore
    // destroyed before it.
    std::unique_ptr<app::AppBackend> backend;
    features::shell::ModuleRegistry modules;
    // The window is the widget's parent and may take it along at any await, so this pointer turns
    // null by itself. everyLook and runShots test it before they use it.
    QPointer<MirovelApp> root;
    QString folder;
    // Counts saved pictures and sample documents alike; a document counts once even when it leaves
    // a PDF and two PNGs. A run that ends with 0 here exits with 1, even without a failure.
    int written = 0;
    // Anything added here is printed at the end and makes the exit code 1, but does not by itself
    // stop the run.
    QStringList failures;
    QSet<QString> cut;      // texts already reported as cut, with their language
    // The key is the label's object name, not its text, so labels that share a name, or have none,
    // are reported once between them.
    QSet<QString> guessing; // labels already reported as guessing their text's format
};

// Polls the condition on the event loop until it holds or the time is up, and returns which of the
// two happened. Many callers ignore the result and go on to picture whatever shows then. The
// function object is kept in the coroutine's frame, but what it captures by reference has to
// outlive the wait.
QCoro::Task<bool> until(std::function<bool()> condition, std::chrono::milliseconds limit = 20s)
{
    // The steady clock does not jump when the system time is set, so the limit holds whatever
    // happens to the wall clock.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // Tested after the condition, so a condition that holds at once returns true without
        // suspending, and one that comes true during the last nap still counts. With 20 s and naps
        // of 20 ms there are at most about 1000 checks.
        if (std::chrono::steady_clock::now() > end)
            co_return false;
        // Suspending hands control back to the event loop. A blocking sleep here would hold up the
        // very replies, timers and deferred deletions the condition is waiting for.
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

/** The run's client, whose calls under way tell that a screen is still loading. */
const client::Client *s_client = nullptr;

/** True while an animation that ends (a spinner's goes on for ever) moves a visible widget. */
bool animating()
{
    // Open dialogs are top-level widgets of their own, so their animations count along with the
    // window's. A hidden top-level is skipped, as it does not show in a picture.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // The search goes down the whole tree, so an animation owned by a deeply nested child is
        // found, while one without a parent in the tree is not. A loop count of -1 is Qt's value
        // for endless; waiting for such an animation would run settle into its limit each time.
        for (const QAbstractAnimation *animation : top->findChildren<QAbstractAnimation *>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
                return true;
    }
    return false;
}

/** Nothing under way that changes what shows: no call to the service, no work off the UI thread,
 *  no animation that ends. */
bool quiet()
{
    // The client pointer is null before startShots sets it and after the window is destroyed, and
    // then counts as idle. The thread count covers Qt's global pool; work on a thread of its own
    // is not noticed here.
    return (!s_client || s_client->idle()) && QThreadPool::globalInstance()->activeThreadCount() == 0 &&
           !animating();
}

/** Lets layouts, animations and loads settle before a picture: a few turns of the event loop, then
 *  until the screen is quiet three checks in a row (a load that ends often starts the next, or
 *  posts its rows for the next turn). A fixed pause of 350 ms before each of 450 pictures was most
 *  of the run; the limit is for a machine under load, where loads take longer. */
QCoro::Task<> settle()
{
    constexpr int quietChecks = 3;
    // A first pause before any check: a screen that was opened a moment ago may not have started
    // its loads or animations yet and would look quiet.
    co_await QCoro::sleepFor(30ms);
    // After 5 s the picture is taken as the screen stands, without a failure being recorded, so an
    // animation or call that does not end slows the run down but cannot hang it.
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (int inARow = 0; inARow < quietChecks && std::chrono::steady_clock::now() < end;) {
        // One busy check starts the count again: quiet, quiet, busy, quiet, quiet, quiet ends
        // after the sixth check. The shortest settle is the first 30 ms and three naps of 10 ms,
        // about 60 ms, which comes on top of whatever the caller has waited.
        inARow = quiet() ? inARow + 1 : 0;
        co_await QCoro::sleepFor(10ms);
    }
}

/** The window as the user sees it, with an open dialog on top. */
QImage picture(QWidget *window)
{
    // Grabbing renders the widget and its children into a pixmap without reading the screen, so
    // other windows in front do not matter. Dialogs are windows of their own and are missing from
    // it, which is why they are painted on afterwards.
    QPixmap pixmap = window->grab();
    QPainter painter(&pixmap);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<shared::MDialog *>(top);
        // Both positions are in screen coordinates and their difference is the dialog's place in
        // the picture: with the window at (100, 80) and the dialog at (340, 200) it is drawn at
        // (240, 120). A part that sticks out beyond the window is cut off.
        if (dialog && dialog->isVisible())
            painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
    }
    // The painter has to let go of the pixmap before it is converted, as it would otherwise still
    // be active on it.
    painter.end();
    return pixmap.toImage();
}

/** Writes a picture as PNG at zlib's fastest level: the pictures are looked at, not shipped, and at
 *  the default level compressing them took about half of a run. */
bool writePng(const QImage &image, const QString &path)
{
    constexpr int fastestCompression = 80; // Qt's quality 80 is zlib level 1
    return image.save(path, "PNG", fastestCompression);
}

// Writes one picture and then, in the light theme, checks the texts of what it has just pictured.
// Theme and language are read from the global state rather than passed in, so they must be set,
// and the screen settled, before the call.
void save(ShotsRun &run, QWidget *window, const QString &name)
{
    const QString theme =
        theme::Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    // The name is made of the look, so the six pictures of one screen lie side by side, such as
    // quotes-list-light and quotes-list-dark, each followed by the language code. A name used
    // twice in a run overwrites the first picture, so names must be unique across the visits.
    const QString file = QDir(run.folder)
                             .filePath(name + QLatin1Char('-') + theme + QLatin1Char('-') +
                                       l10n::currentS().lang().code() + QStringLiteral(".png"));
    // A picture that cannot be written is noted with its path, and the checks below still run.
    if (writePng(picture(window), file))
        ++run.written;
    else
        run.failures << file;

    // Every fixed text of the screen and of an open dialog fits where it stands, in each language
    // (the texts are the same in both themes); each cut text is reported once, where first seen.
    if (theme::Theme::instance().isDark())
        return;
    // A segment's label may be cut with an ellipsis (three equal segments in the configurator's
    // 380 px column cannot hold "Materials (norms)"); every other fixed text must fit.
    QStringList cut = shared::cutTexts(window, false);
    // The widgets to search for labels: the window and whatever dialogs are open, the same set
    // that the picture shows.
    QList<QWidget *> shown{window};
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible()) {
            cut += shared::cutTexts(dialog, false);
            shown << dialog;
        }
    const QString lang = l10n::currentS().lang().code();
    // Every label with a text says how it lays it out: left to guess, Qt lays out a text that looks
    // like markup (a customer's "<b>…</b>") as rich text.
    for (const QWidget *root : std::as_const(shown))
        for (const QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty() && label->textFormat() == Qt::AutoText &&
                !run.guessing.contains(label->objectName())) {
                // Remembered before it is reported, so that the same label on the next screen, or
                // in the next language, adds no second line.
                run.guessing.insert(label->objectName());
                run.failures << name + QStringLiteral(": a label guesses its text's format: ") +
                                    label->objectName() + QStringLiteral(" \"") + label->text() +
                                    QLatin1Char('"');
            }
    // The key is the language code followed by the text. A text cut in two languages gives two
    // failures, as its words or its room differ, while one that stands on ten screens in one
    // language gives one.
    for (const QString &text : std::as_const(cut)) {
        if (run.cut.contains(lang + text))
            continue;
        run.cut.insert(lang + text);
        run.failures << name + QLatin1Char('-') + lang + QStringLiteral(": cut ") + text;
    }
}

/** Takes `name` in both themes and the three screen languages; `prepare` runs before each. */
/** `prepare` is taken by reference and named by every caller: GCC 12 destroys twice a
 *  function object built inside a co_await expression. */
QCoro::Task<> everyLook(ShotsRun &run, QWidget *window, QString name,
                        const std::function<QCoro::Task<>()> &prepare = {})
{
    // Two themes times three languages make six pictures for a name. Light comes first, and that
    // is the pass in which save checks the texts.
    for (const bool dark : {false, true}) {
        // The application's root takes the theme and the language itself while it exists. Without
        // it the global theme and strings are set directly, so that a window without a root can be
        // pictured as well.
        if (run.root)
            run.root->setDark(dark);
        else
            theme::Theme::instance().setDark(dark);
        for (const l10n::Lang lang : kLanguages) {
            if (run.root)
                run.root->setLanguage(lang);
            else
                l10n::StringsScope::instance().setS(l10n::S(lang));
            // Runs after the theme and the language are set, so what it builds is in the right
            // look from the start. It runs six times and finds what its last call left, so each
            // one closes or replaces its own dialog, page or drawer first. Without it the screen
            // that stands is pictured as it follows the change of look.
            if (prepare)
                co_await prepare();
            // What was just prepared is usually still loading, laying out or fading in, so the
            // picture has to wait for it.
            co_await settle();
            save(run, window, name);
        }
    }
    // Hands the window back in the light theme. The language is left at the last one of the list.
    if (run.root)
        run.root->setDark(false);
    else
        theme::Theme::instance().setDark(false);
}

// Computes the construction of a sample with default system geometry instead of one from a
// catalogue, so the drawings depend on the design alone. The result is shared and const, as a view
// and its caller may both hold on to it.
std::shared_ptr<const engine::Construction> construct(const engine::Design &design)
{
    return std::make_shared<const engine::Construction>(
        engine::Construction::of(design, engine::SystemGeometry{}));
}

/** Asks for the door-panel pictures of a unit, so they have arrived by the time it is pictured. */
void requestPanels(const engine::Construction &construction)
{
    for (const engine::LeafLayout &layout : construction.leaves()) {
        // The returned picture is dropped; the call is made for the loading it starts. The model
        // is optional, and the test above keeps leaves without one from being dereferenced.
        if (layout.leaf->panelModel())
            drawing::DoorPanels::image(QString::fromStdString(*layout.leaf->panelModel()));
    }
}

/** A sample design as the configurator shows it: top bar and canvas, the last leaf selected. */
QWidget *drawingView(const engine::Design &design)
{
    // One construction serves both the request for the panel pictures and the canvas, so the
    // panels asked for are those that are drawn.
    const auto construction = construct(design);
    requestPanels(*construction);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("drawingShot"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new features::configurator::TopBar(view);
    features::configurator::TopBarState barState;
    // The handlers do nothing: the bar is pictured, not used. They are set all the same, so that
    // it has its actions.
    barState.onClose = [] {};
    barState.onRename = [] {};
    barState.title = QStringLiteral("P1");
    // For a design 1300 wide and 1380 high in total this reads "1300 × 1380 mm".
    barState.subtitle = QStringLiteral("%1 × %2 mm").arg(design.width()).arg(design.totalHeight());
    barState.canUndo = true;
    barState.onUndo = [] {};
    barState.onRedo = [] {};
    bar->setState(barState);
    auto *canvas = new features::configurator::Canvas({}, view);
    features::configurator::CanvasState state;
    state.construction = construction;
    // A design without leaves is drawn with nothing selected; taking the last element of an empty
    // list would be undefined.
    if (!construction->leaves().empty())
        state.selectedId = construction->leaves().back().leaf->id();
    canvas->setState(state);
    layout->addWidget(bar);
    // The stretch gives the canvas whatever height the bar leaves over.
    layout->addWidget(canvas, 1);
    return view;
}

/** The configurator's side panel in its stand-in host beside the drawing: a two-sash window with a
 *  shutter and side extensions, its right sash selected; `atEnd` scrolls the panel to its last rows. */
QWidget *panelView(bool atEnd)
{
    const engine::Design design =
        engine::Design::columns({engine::Opening::tiltTurnLeft, engine::Opening::tiltTurnRight}, 1300, 1380)
            .copyWith({.shutter = engine::Shutter(false, "right", engine::ShutterMount::top, 220,
                                                  engine::ShutterDrive::motor),
                       .extLeft = 30,
                       .extRight = 30});
    // The host is built on the demonstration catalogue, so the panel's contents do not depend on
    // what the demo company has stored.
    auto *host = new features::configurator::PanelHost(catalog::Catalog::demo(), design);
    // The id has to be that of a leaf in the design above, here the second of its two columns.
    host->select(std::string("A2"));
    if (atEnd) {
        QScrollBar *bar = host->findChild<QScrollArea *>(QStringLiteral("panelScroll"))->verticalScrollBar();
        // Nothing is laid out yet and the range is still empty, so scrolling now would do nothing.
        // Each time the layout changes the range, the bar follows to the new end. The bar is also
        // the connection's context, so the connection goes when the bar does.
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    }
    return host;
}

/** The door-panel picker as its dialog shows it, opened for a leaf with a white model. */
QWidget *panelPickerView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("panelPickerShot"));
    // A plain child widget paints no background of its own, and this one is laid over the
    // application's window. Without the fill the screen underneath would show around the card.
    view->setAutoFillBackground(true);
    QPalette page = view->palette();
    // The colour is copied from the theme at this moment and does not follow a later change. That
    // is enough because the view is built anew for each look, after the theme has been set.
    page.setColor(QPalette::Window, theme::Theme::colors().bg);
    view->setPalette(page);
    auto *layout = new QVBoxLayout(view);
    auto *card = new QWidget(view);
    card->setFixedSize(760, 620);
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, theme::Theme::colors().surface);
    card->setPalette(palette);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new features::configurator::PanelModelPicker(QStringLiteral("BA-07"), card));
    layout->addWidget(card, 0, Qt::AlignCenter);
    return view;
}

/** Every sample design as list thumbnails at the sizes the lists use. */
QWidget *thumbnails()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("thumbnailShot"));
    view->setAutoFillBackground(true);
    auto *rows = new QVBoxLayout(view);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setSpacing(16);
    // The edge lengths of the square thumbnails, one row for each: with n samples the view holds 4
    // × n thumbnails.
    for (const double side : {34.0, 56.0, 72.0, 76.0}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        for (const drawing::DrawingSample &sample : drawing::drawingSamples()) {
            // Built once for each thumbnail, so a sample's construction is computed four times
            // over the whole view; the thumbnails share nothing with each other.
            const auto construction = construct(sample.design);
            requestPanels(*construction);
            row->addWidget(new domain_widgets::WindowThumb(construction, side, view));
        }
        // Keeps the thumbnails at the left with their fixed spacing instead of spreading them over
        // the row. The stretch after the loop does the same for the rows, towards the top.
        row->addStretch(1);
        rows->addLayout(row);
    }
    rows->addStretch(1);
    return view;
}

/** A sample design in the 3D view, its sashes half open, turned as the view starts. */
QWidget *view3d(const engine::Design &design)
{
    auto *view = new features::configurator::Window3D;
    features::configurator::Window3DScene scene;
    scene.construction = construct(design);
    view->setScene(scene);
    view->setOpen(0.5);
    // Ends the view's intro at once, so that the picture does not depend on how far it has run
    // when it is taken.
    view->finishIntro();
    return view;
}

/** The price card of a sample design on the demonstration catalogue, in the side column's width, with
 *  its breakdown open, a quantity of 2, 18 % VAT and the margin. */
QWidget *priceCard(const engine::Design &design)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("priceCardShot"));
    column->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one above the card push it into the lower right corner, so the column
    // can fill the window without stretching the card.
    layout->addStretch(1);
    auto *stack = new QVBoxLayout;
    stack->addStretch(1);
    features::configurator::ConfiguratorInput input;
    input.design = design;
    // Takes the current language's strings, so the names in the breakdown are in the language of
    // the look for which the card is built.
    const features::configurator::ConfiguratorState state(catalog::Catalog::demo(), input, l10n::currentS());
    const auto priced = state.priced(l10n::currentS());
    auto *card = new features::configurator::PriceCard({.onAdd = [] {}}, column);
    card->setFixedWidth(380);
    // The aliasing form of shared_ptr: it points at the quote inside the priced result but shares
    // ownership of the whole result. The quote therefore stays valid for the card after this
    // function returns, and nothing is copied.
    card->setState({.quote = std::shared_ptr<const engine::Quote1>(priced, &priced->quote),
                    .qty = 2,
                    .open = true,
                    .blocked = priced->figures->blocked,
                    .canSeeCosts = true,
                    .vatRate = 18});
    stack->addWidget(card);
    layout->addLayout(stack);
    return column;
}

/** The configurator page on the demonstration catalogue with a sample design, its last leaf selected, as the
 *  quote editor opens it (add and close offered); in 3D its sashes half open. */
QWidget *configuratorPage(const engine::Design &design, bool in3d)
{
    features::configurator::ConfiguratorPageOptions options;
    options.input.design = design;
    // The options need something to call on adding and closing; nothing presses these buttons
    // here, so both do nothing.
    options.onDone = [](const catalog::ConfiguredItem &) {};
    options.onClose = [] {};
    auto *page = new features::configurator::ConfiguratorPage(catalog::Catalog::demo(), std::move(options));
    if (in3d) {
        // The switch to 3D comes before the sashes are opened, since the 3D view is fetched from
        // the page on the next line and used at once.
        page->setShow3d(true);
        page->view3d()->setOpen(0.5);
    }
    // Brings the page's animations to their end, so that the first picture shows the finished
    // state.
    page->finishAnimations();
    return page;
}

// Finds a descendant of the given type by its object name at any depth and returns null when there
// is none. The names are string literals in the code, hence Latin-1.
template <typename T> T *find(QWidget *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

// Presses the button of that name if there is one, and does nothing otherwise. Callers use this to
// close a page that may not be open. Qt's click runs the connected handlers before it returns and
// has no effect on a disabled button.
void click(QWidget *root, const char *name)
{
    if (auto *button = find<QAbstractButton>(root, name))
        button->click();
}

/** A tap on a widget that acts on the mouse's release (a list row), at its centre. */
void tap(QWidget *widget)
{
    if (!widget)
        return;
    // Computed in floating point: a row of 300 by 40 is touched at (150, 20). The event also
    // carries the same point in screen coordinates.
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    // The events go straight to the widget without a search for what lies under the point, so the
    // tap works even where the row is scrolled out of view or covered.
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // For a release the second argument is the button let go and the third the buttons still held,
    // which is none. For the press above both name the left button.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Rejects the open dialogs as a cancel would. A rejected dialog may still exist until the event
// loop turns, which is why callers that open another one next pause for a moment first.
void closeDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
}

/** A position as the configurator would hand it back, priced with the company's catalogue. */
catalog::ConfiguredItem pricedPosition(const std::shared_ptr<const catalog::Catalog> &catalog,
                                       engine::Design design, const QString &kind, const QString &name,
                                       int qty)
{
    // Takes the first system and the first glass of the catalogue, so both lists must have an
    // entry; visitPositions checks that before it calls.
    const engine::SystemRef &system = catalog->systems().front();
    const engine::GlassRef &glass = catalog->glass().front();
    // The second colour when the catalogue has at least two. The one colour is used for the inside
    // and the outside.
    const engine::ColorRef color =
        catalog->color(catalog->colors().size() > 1 ? catalog->colors()[1].id : "");
    const catalog::PositionPricer pricer(catalog, design, system, glass, color, color, kind, qty);
    // The price is computed before the design is moved into the item below. The extras and the
    // quote come from this price, not from the design, so the order of the fields there does no
    // harm.
    const catalog::PositionPrice price = pricer.price();
    // The names of the extras and the quote's lines are taken in the language set at this moment
    // and stay so in the item, whatever language is pictured later.
    const l10n::S &s = l10n::currentS();
    // The manual price is left empty, so the computed one counts; visitPositions fills it in for
    // one item afterwards.
    return catalog::ConfiguredItem{.manualPrice = std::nullopt,
                                   .extras = price.namedExtras(s),
                                   .design = std::move(design),
                                   .qty = qty,
                                   .quote = price.namedQuote(s),
                                   .systemId = system.id,
                                   .glassId = glass.id,
                                   .colorInId = color.id,
                                   .colorOutId = color.id,
                                   .kind = kind,
                                   .name = name};
}

/** The editor of a full quote: windows, a door with a panel, a shutter, a glass row, services and a
 *  manual price, wide and narrow; the glass dialog and the cost sheet; then sent, and converted. */
QCoro::Task<> visitPositions(ShotsRun &run, QWidget *window, features::shell::CompanyServices &company)
{
    MirovelApp &root = *run.root;
    data::Repo &repo = company.repo();
    const std::shared_ptr<const catalog::Catalog> catalog = company.catalog();
    // pricedPosition and the glass row below take the first entry of both lists. Without one the
    // visit is noted as a failure and ends before anything is stored.
    if (catalog->systems().empty() || catalog->glass().empty()) {
        run.failures << QStringLiteral("positions: the catalogue has no system or glass");
        co_return;
    }
    const std::optional<QString> title = QString::fromUtf8("Shtëpia Berisha");
    const std::optional<QString> noCustomer;
    // Made without a customer. The id is what ties the positions, the glass row, the services and
    // later the order to this quote.
    const QString quoteId = co_await repo.createQuote(noCustomer, title);
    using engine::Opening;
    std::vector<catalog::ConfiguredItem> items;
    items.push_back(pricedPosition(
        catalog, engine::Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1400, 1400),
        QStringLiteral("window"), QStringLiteral("Dhoma e gjumit"), 2));
    // A door leaf filled with a panel of a given model in place of glass; the picture then needs
    // that model's image.
    const auto door = std::make_shared<const engine::Leaf>("A1", Opening::doorInLeft, engine::Fill::panel,
                                                           std::string("AN-1"));
    items.push_back(pricedPosition(catalog, engine::Design(1000, 2150, door, true), QStringLiteral("door"),
                                   QStringLiteral("Dera e hyrjes"), 1));
    engine::Shutter shutter;
    items.push_back(pricedPosition(catalog, engine::Design::shutterAlone(shutter, 1400, 1600),
                                   QStringLiteral("shutter"), QString::fromUtf8("Roletë"), 2));
    catalog::ConfiguredItem manual = pricedPosition(catalog, engine::Design::single(800, 1200, Opening::tilt),
                                                    QStringLiteral("window"), QStringLiteral("Banjo"), 1);
    // Overrides the computed price of this position, so that the editor shows a manual price next
    // to calculated ones.
    manual.manualPrice = 199;
    items.push_back(manual);
    for (const catalog::ConfiguredItem &item : items) {
        const data::Repo::ItemInput input =
            features::quotes::positionInput(item, quoteId, std::nullopt, true);
        co_await repo.saveItem(input);
    }
    const engine::GlassRef &glassType = catalog->glass().front();
    // A piece of 333 × 333 mm has 0.110889 m²; three of them at 45.5 come to about 15.136 before
    // rounding, so this row does not work out to a round sum.
    const data::Repo::GlassInput glass{.quoteId = quoteId,
                                       .glassId = QString::fromStdString(glassType.id),
                                       .name = QString::fromStdString(glassType.name),
                                       .width = 333,
                                       .height = 333,
                                       .pricePerM2 = 45.5,
                                       .costPerM2 = glassType.costM2,
                                       .pieces = 3,
                                       .itemId = std::nullopt};
    co_await repo.saveGlass(glass);
    // One transport at 40 and six pieces of mounting at 35, which is 210, make 250 of services in
    // all.
    std::vector<data::QuoteService> services = {
        {QStringLiteral("transport"), QStringLiteral("Transport"), 1, QStringLiteral("paushall"), 40},
        {QStringLiteral("montim"), QStringLiteral("Montim"), 6, QString::fromUtf8("copë"), 35}};
    co_await repo.saveServices(quoteId, services);

    // Closes what the look before left open, opens the quote and waits for its rows. The root is
    // captured by reference and the id by value; the function objects built on this one copy it.
    const std::function<QCoro::Task<>()> openEditor = [&root, window, quoteId]() -> QCoro::Task<> {
        closeDialogs();
        root.openQuote(quoteId);
        co_await until([window] {
            // Four positions and one glass row make the five items. A row added above or taken
            // away has to be counted here too, or each look waits for the full limit.
            auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor");
            return editor && editor->items().size() == 5 && !editor->isBusy();
        });
    };
    co_await everyLook(run, window, QStringLiteral("quote-positions"), openEditor);
    // The services at the foot of the editor, each line's description in its box.
    const std::function<QCoro::Task<>()> openServices = [window, openEditor]() -> QCoro::Task<> {
        co_await openEditor();
        co_await settle(); // laid out, so that the block's place is known
        auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor");
        auto *block = editor ? editor->findChild<QWidget *>(QStringLiteral("servicesBlock")) : nullptr;
        QScrollArea *scroll = nullptr;
        // Climbs from the block to its nearest scroll area and stops at the first. If the block or
        // a scroll area is missing, the page is pictured where it stands.
        for (QWidget *up = block; up && !scroll; up = up->parentWidget())
            scroll = qobject_cast<QScrollArea *>(up);
        // A margin of 24 pixels is kept above and below the block, so that it does not stick to
        // the edge.
        if (block && scroll)
            scroll->ensureWidgetVisible(block, 0, 24);
    };
    co_await everyLook(run, window, QStringLiteral("quote-services"), openServices);
    window->resize(700, 900);
    co_await everyLook(run, window, QStringLiteral("quote-positions-narrow"), openEditor);
    // Back to the size startShots gave the window. The pictures that follow are taken at the
    // window's current size, so each narrow passage has to end this way.
    window->resize(1440, 900);
    const std::function<QCoro::Task<>()> openGlass = [window, catalog]() -> QCoro::Task<> {
        closeDialogs();
        // Gives the rejected dialog time to go before the next one opens.
        co_await QCoro::sleepFor(50ms);
        // The dialog's result is not waited for: it has to stay open while the picture is taken,
        // and the next look or the closeDialogs below cancels it.
        features::quotes::showGlassDialog(window, features::quotes::glassChoices(catalog->glass()));
    };
    co_await everyLook(run, window, QStringLiteral("quote-glass"), openGlass);
    closeDialogs();
    const std::function<QCoro::Task<>()> openCost = [window]() -> QCoro::Task<> {
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        // The editor is still open from the looks before, so the cost sheet is called up on it
        // directly.
        if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
            editor->showCost();
    };
    co_await everyLook(run, window, QStringLiteral("quote-cost"), openCost);
    closeDialogs();
    co_await settle();
    // The same quote sent, with the customer link and acceptance offered, then handed to production;
    // the editor is opened anew to read what changed.
    const std::function<QCoro::Task<>()> reopenEditor = [&root, openEditor]() -> QCoro::Task<> {
        root.closeQuote();
        co_await openEditor();
    };
    // The status is changed in the repo behind the open editor's back. The picture therefore uses
    // reopenEditor, which closes the editor so that the quote is read again.
    co_await repo.setQuoteStatus(quoteId, QStringLiteral("sent"));
    co_await everyLook(run, window, QStringLiteral("quote-sent"), reopenEditor);
    // Turns the sent quote into an order; from here on the editor shows it as converted.
    co_await repo.quoteToOrder(quoteId);
    co_await everyLook(run, window, QStringLiteral("quote-converted"), reopenEditor);
    // Its services and totals, which show read-only: the page scrolled to its end.
    const std::function<QCoro::Task<>()> reopenAtTotals = [reopenEditor, window]() -> QCoro::Task<> {
        co_await reopenEditor();
        co_await settle(); // the editor closed before is gone
        if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
            if (auto *scroll = editor->findChild<shared::ScrollColumn *>()) {
                QScrollBar *bar = scroll->verticalScrollBar();
                // Two steps towards the same end: this one serves a page that is already laid out,
                // and the connection below follows the range as rows still arrive.
                bar->setValue(bar->maximum());
                QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                                 [bar](int, int max) { bar->setValue(max); });
            }
    };
    co_await everyLook(run, window, QStringLiteral("quote-converted-totals"), reopenAtTotals);
    closeDialogs();
    co_await settle();
    // The next visit begins from a window without an open editor.
    root.closeQuote();
}

/** A hand sketch as a phone would photograph it: two windows and a door drawn in ink on paper. */
QByteArray sampleSketch()
{
    // Upright as a phone photo is, in fixed pixels, so that the coordinates below can be read
    // straight off the picture.
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(QColor(0xF6, 0xF3, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x22, 0x2A, 0x44), 4));
    // The first window spans x from 100 to 520, and the line that follows splits it in the middle
    // at 310. Next come the door and the second window below.
    p.drawRect(100, 120, 420, 380);
    p.drawLine(310, 120, 310, 500);
    p.drawRect(600, 120, 200, 600);
    p.drawRect(100, 640, 420, 300);
    QFont font = p.font();
    // A size in pixels instead of points keeps the handwriting the same whatever the screen's
    // resolution is.
    font.setPixelSize(38);
    p.setFont(font);
    p.drawText(220, 100, QStringLiteral("1400"));
    p.drawText(30, 320, QStringLiteral("1400"));
    p.drawText(650, 780, QStringLiteral("900×2100"));
    p.drawText(240, 1000, QStringLiteral("1200×1000"));
    p.drawText(120, 1120, QString::fromUtf8("76 MD · e bardhë · 24mm"));
    // The painter must be finished before the image is encoded.
    p.end();
    return drawing::encodeImage(image, "JPEG", 82);
}

/** The glass list import's dialog reading, with its rows and failing; the sketch page wide, narrow,
 *  with values framed as unsure, and failing. */
QCoro::Task<> visitSketches(ShotsRun &run, QWidget *window, features::shell::CompanyServices &company)
{
    using namespace features::quotes;
    data::Repo &repo = company.repo();
    const std::shared_ptr<const catalog::Catalog> catalog = company.catalog();
    const std::vector<engine::GlassRef> types = glassChoices(catalog->glass());
    // Four rows as a reading would deliver them: one with a price, two with the name of a glass,
    // one with sizes and a quantity alone.
    const Json sheet = Json::parse(R"({"rows":[{"width_mm":1000,"height_mm":500,"qty":2,"price_m2":30},
        {"width_mm":1234,"height_mm":567,"qty":1,"glass":"4-16-4 Low-E"},{"width_mm":800,"height_mm":600,"qty":4,
        "glass":"Float"},{"width_mm":450,"height_mm":1250,"qty":1}]})");
    std::vector<GlassEntry> rows = glassRowsFrom(sheet, types);
    // Gives the first row a glass from the catalogue, so that the list shows a matched row besides
    // the ones as read. Both lists are tested because either may be empty.
    if (!rows.empty() && !types.empty()) {
        rows[0].name = QString::fromStdString(types.front().name);
        rows[0].glassId = QString::fromStdString(types.front().id);
    }
    // Makes the opener for one state of the dialog: no rows means it is still reading, rows mean
    // it has finished, and a failure text puts it into the error state. The values are copied into
    // the returned function, as that runs long after this call is over.
    const auto openSheet = [window, types](std::optional<std::vector<GlassEntry>> shown, QString failure) {
        return [window, types, shown, failure]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            // A new body for each look, because the last one belonged to a dialog that has just
            // been closed.
            auto *body = new GlassSheet(shown, types);
            if (!failure.isEmpty())
                body->showFailure(failure);
            shared::showMDialog<std::vector<GlassEntry>>(window, body,
                                                         texts::glassFromSheet(l10n::currentS()));
        };
    };
    const std::function<QCoro::Task<>()> reading = openSheet(std::nullopt, QString());
    co_await everyLook(run, window, QStringLiteral("glass-sheet-reading"), reading);
    const std::function<QCoro::Task<>()> shown = openSheet(rows, QString());
    co_await everyLook(run, window, QStringLiteral("glass-sheet-rows"), shown);
    const std::function<QCoro::Task<>()> failed = openSheet(std::nullopt, QStringLiteral("empty"));
    co_await everyLook(run, window, QStringLiteral("glass-sheet-error"), failed);
    closeDialogs();

    const std::optional<QString> noCustomer;
    const QString quoteId =
        co_await repo.createQuote(noCustomer, std::optional<QString>(QStringLiteral("Skica")));
    // A reading with three positions that differ in certainty: the first is unsure of its height,
    // the second of its kind and columns, the third of nothing. One picture thus holds framed
    // values beside plain ones.
    const Json result = Json::parse(R"({"system":"76 MD","glass":"4/16/4 24mm","color_in":"e bardhë",
        "customer":"Arben Berisha","notes":"Kati i dytë, pa rrjetë te dera.",
        "positions":[{"kind":"window","label":"1","width_mm":1400,"height_mm":1400,"qty":2,
          "columns":[{"width_mm":700,"opening":"tilt_turn","handle_side":"right"},{"width_mm":700,"opening":"turn","handle_side":"left"}],
          "shutter":true,"insect_net":true,"uncertain":["height"]},
         {"kind":"door","label":"Hyrja","width_mm":900,"height_mm":2100,"columns":[{"width_mm":900,"opening":"door","fill":"panel"}],
          "uncertain":["kind","columns"]},
         {"kind":"window","label":"3","width_mm":1200,"height_mm":1000,"ext_bottom_mm":30,"outer_sill":true}]})");
    const QByteArray photo = sampleSketch();
    // The page is a child of the window and may go on its own, so it is watched by a pointer that
    // turns null. The openers below hold this variable by reference and are used up before the
    // function ends.
    QPointer<SketchImportPage> page;
    const auto openPage = [&page, &repo, catalog, quoteId, window, photo](Json shownResult) {
        return [&page, &repo, catalog, quoteId, window, photo, shownResult]() -> QCoro::Task<> {
            // Removes the page of the look before, which would otherwise stay beneath the new one.
            // On the first call the pointer is null and nothing happens.
            delete page;
            SketchSource source;
            source.photo = photo;
            // With a null result the source carries the photo alone, and the page tries to read it
            // by itself.
            if (!shownResult.is_null())
                source.result = shownResult;
            page = new SketchImportPage(repo, catalog, quoteId, source, window);
            // Takes the window's size at this moment, since the page is not in a layout. That is
            // why the window is resized before the looks that should show the page narrow.
            page->setGeometry(window->rect());
            page->raise();
            page->show();
            // Ends as well when the page has disappeared meanwhile, so a closed page does not hold
            // the run up for the full limit.
            co_await until([&page] { return !page || !page->isReading(); });
        };
    };
    const std::function<QCoro::Task<>()> wide = openPage(result);
    co_await everyLook(run, window, QStringLiteral("sketch-page"), wide);
    window->resize(700, 900);
    co_await everyLook(run, window, QStringLiteral("sketch-page-narrow"), wide);
    window->resize(1440, 900);
    // The service of the shots has no model: the reading fails as an unconfigured one does.
    const std::function<QCoro::Task<>()> failing = openPage(Json());
    co_await everyLook(run, window, QStringLiteral("sketch-page-error"), failing);
    delete page;
}

/** The quotes: the empty list, the customer choice and its form, a filled list wide and narrow, and
 *  a draft in the editor with its VAT dialog, design picker, e-mail form and "Change the total". */
QCoro::Task<> visitQuotes(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    features::shell::CompanyServices *company = root.companyServices();
    if (!company) {
        run.failures << QStringLiteral("quotes: no company");
        co_return;
    }
    data::Repo &repo = company->repo();
    root.goTo(features::shell::Module::quotes);
    // Has to come before the first quote is stored. No preparation is passed: the page stands, and
    // theme and language change around it.
    co_await everyLook(run, window, QStringLiteral("quotes-empty"));

    const std::function<QCoro::Task<>()> openChoice = [window, &repo]() -> QCoro::Task<> {
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        domain_widgets::pickCustomer(window, repo);
    };
    const std::function<QCoro::Task<>()> openForm = [window, &repo]() -> QCoro::Task<> {
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        domain_widgets::showCustomerDialog(window, repo);
    };

    // A few customers and quotes, some with glass positions so their totals are not all zero.
    try {
        // The finance visit later looks up the first and the last of these by name, so a name
        // changed here has to be changed there.
        const QList<std::tuple<const char *, const char *, const char *>> people{
            {"Arta Krasniqi", "044 123 456", "Prishtinë"},
            {"Besnik Gashi", "049 222 333", "Prizren"},
            {"Hotel Drini Sh.p.k.", "038 555 010", "Gjakovë"},
        };
        // The ids in the order of the list above; the quotes below pick their customer by
        // position.
        QStringList customers;
        for (const auto &[name, phone, city] : people) {
            // Named first: GCC 12 cannot take a braced list inside a co_await expression.
            const Json row{{"name", name}, {"phone", phone}, {"city", city}};
            customers << (co_await repo.saveCustomer(row)).id;
        }
        co_await everyLook(run, window, QStringLiteral("customer-choice"), openChoice);
        closeDialogs();
        co_await everyLook(run, window, QStringLiteral("customer-new"), openForm);
        closeDialogs();
        // An address no mail reaches, refused at entry: the field marked, the reason under it.
        const std::function<QCoro::Task<>()> refuseAddress = [window, openForm]() -> QCoro::Task<> {
            co_await openForm();
            co_await settle();
            // The form is found through the window because the dialog is among its descendants. If
            // one of the three widgets is missing, the form is pictured as it opened.
            auto *name = window->findChild<QLineEdit *>(QStringLiteral("customerName"));
            auto *email = window->findChild<QLineEdit *>(QStringLiteral("customerEmail"));
            auto *save = window->findChild<QAbstractButton *>(QStringLiteral("customerSave"));
            if (!name || !email || !save)
                co_return;
            name->setText(QStringLiteral("Besnik Hoxha"));
            // Nothing follows the @ sign, so saving is refused and the form stays open with its
            // message.
            email->setText(QStringLiteral("besnik@"));
            save->click();
        };
        co_await everyLook(run, window, QStringLiteral("customer-new-refused"), refuseAddress);
        closeDialogs();

        // A quote to make: its customer, if it has one, its title or null for none, the number of
        // glass rows and the status it should reach.
        struct Made
        {
            std::optional<QString> customer;
            const char *title;
            int glass;
            const char *status;
        };
        // One quote for each status on the way from draft to accepted, with two drafts. The
        // accepted one is what visitFinance turns into an invoice. The fourth is the one opened in
        // the editor, and it is recognised by its five glass rows.
        const QList<Made> made{
            {customers[0], "Shtëpia në Mati 1", 3, "accepted"},
            {customers[1], nullptr, 1, "sent"},
            {std::nullopt, nullptr, 0, "draft"},
            {customers[2], "Dritaret e katit të dytë dhe dyert e ballkonit", 5, "draft"},
        };
        QString draft;
        for (const Made &m : made) {
            std::optional<QString> title;
            if (m.title)
                title = QString::fromUtf8(m.title);
            const QString id = co_await repo.createQuote(m.customer, title);
            for (int i = 0; i < m.glass; ++i) {
                // Each further row is 100 mm wider. For three rows the widths 1200, 1300 and 1400
                // at a height of 1400 give 5.46 m², and two pieces of each 10.92 m², which at 45
                // comes to 491.40.
                const data::Repo::GlassInput glass{.quoteId = id,
                                                   .glassId = QString(),
                                                   .name = QStringLiteral("Xham 4-16-4"),
                                                   .width = 1200.0 + 100 * i,
                                                   .height = 1400,
                                                   .pricePerM2 = 45,
                                                   .costPerM2 = std::nullopt,
                                                   .pieces = 2,
                                                   .itemId = std::nullopt};
                co_await repo.saveGlass(glass);
            }
            // An accepted quote is first sent and then accepted, as it would be in use. A draft
            // skips both steps.
            if (QString::fromLatin1(m.status) != u"draft")
                co_await repo.setQuoteStatus(id, QStringLiteral("sent"));
            if (QString::fromLatin1(m.status) == u"accepted")
                co_await repo.setQuoteStatus(id, QStringLiteral("accepted"));
            // The number of rows serves as the mark of the quote to open, so no other entry may
            // have five.
            if (m.glass == 5)
                draft = id;
        }
        // The list reads its quotes when it is built, on coming to the module: by way of the dashboard,
        // as the empty list above is still the module's page.
        const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
            root.closeQuote();
            root.goTo(features::shell::Module::dashboard);
            root.goTo(features::shell::Module::quotes);
            co_return;
        };
        co_await everyLook(run, window, QStringLiteral("quotes-list"), openList);
        window->resize(690, 800);
        co_await everyLook(run, window, QStringLiteral("quotes-list-narrow"), openList);
        window->resize(1440, 900);

        // Stored before the editor opens, so the editor reads the discount and both texts with the
        // quote.
        const Json texts{{"discount_pct", 5},
                         {"intro_text", "Dritare PVC me profil 82 mm, xham i trefishtë."},
                         {"notes", "Çmimi përfshin montimin. Pagesa 50% paraprakisht."}};
        co_await repo.updateQuote(draft, texts);
        root.openQuote(draft);
        // The header appears once the quote has loaded; the looks after this start from a filled
        // editor.
        co_await until([window] { return find<QWidget>(window, "editorHeader") != nullptr; });
        co_await everyLook(run, window, QStringLiteral("quote-editor"));
        // The dialogs a tap opens, each opened anew in every look.
        const QList<std::pair<const char *, const char *>> dialogs{
            {"vatLabel", "quote-vat"}, {"designValue", "quote-design"}, {"emailButton", "quote-email"}};
        // Pairs the button to press with the name of the picture.
        for (const auto &[button, name] : dialogs) {
            // The button's name is given to the closure under its own initialiser, because a
            // structured binding is not an ordinary variable to capture. It points to a string
            // literal, which lives as long as the program.
            const std::function<QCoro::Task<>()> open = [window, button = button]() -> QCoro::Task<> {
                closeDialogs();
                co_await QCoro::sleepFor(50ms);
                click(window, button);
            };
            co_await everyLook(run, window, QString::fromLatin1(name), open);
            closeDialogs();
        }
        const std::function<QCoro::Task<>()> openTotal = [window]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
                editor->editTotal();
        };
        co_await everyLook(run, window, QStringLiteral("quote-total"), openTotal);
        closeDialogs();
        co_await settle();
        root.closeQuote();
        // Runs inside this try block, as does the sketch visit after it, so an error from the repo
        // in either one is reported under "quotes" and ends the rest of this visit.
        co_await visitPositions(run, window, *company);
        co_await visitSketches(run, window, *company);
        root.goTo(features::shell::Module::dashboard);
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("quotes: ") + QString::fromUtf8(error.what());
    }
}

/** Site measurements: the office's list with drawings and every state, a measurement in its editor
 *  (editable and read-only) with the preview of a line, and the field worker's home. */
QCoro::Task<> visitMeasurements(ShotsRun &run, QWidget *window, data::Repo &repo)
{
    using features::field::MeasureLine;
    MirovelApp &root = *run.root;
    features::shell::CompanyServices *company = root.companyServices();
    // Turns measured lines into the JSON array in which a visit keeps them, with the lines' own
    // toJson, so that the samples have the form the editor reads.
    const auto lines = [](std::initializer_list<MeasureLine> measured) {
        Json list = Json::array();
        for (const MeasureLine &line : measured)
            list.push_back(line.toJson());
        return list;
    };
    // One day ago, in UTC. The two measurements that carry it count as sent.
    const QString sentAt = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODateWithMs);
    const Json many = lines(
        {MeasureLine{
             .room = QStringLiteral("Kuzhina"), .width = 1200, .height = 1500, .qty = 2, .shutter = true},
         MeasureLine{.room = QStringLiteral("Dhoma e gjumit"),
                     .kind = QStringLiteral("window1"),
                     .width = 800,
                     .height = 1400},
         MeasureLine{.room = QStringLiteral("Sallon"),
                     .kind = QStringLiteral("sliding"),
                     .width = 2400,
                     .height = 2200},
         MeasureLine{
             .room = QStringLiteral("Hyrja"), .kind = QStringLiteral("door"), .width = 1000, .height = 2100},
         MeasureLine{
             .room = QStringLiteral("Banjo"), .kind = QStringLiteral("fixed"), .width = 600, .height = 600},
         MeasureLine{.room = QStringLiteral("Ballkoni"),
                     .kind = QStringLiteral("balcony"),
                     .width = 900,
                     .height = 2200},
         MeasureLine{.kind = QStringLiteral("shutter"), .width = 1000, .height = 1600}});
    // The position in this list matters further down: the first, sent and with seven lines, is
    // opened read-only, and the third, not sent and without a name, is the one being edited. The
    // second has a line with a quantity but no sizes.
    const QList<Json> measured{
        Json{{"contact_name", "Arben Krasniqi"},
             {"contact_phone", "044 123 456"},
             {"address", "Rr. Nëna Terezë 22, Prishtinë"},
             {"measurements", many},
             {"notes", "Kati i tretë, pa ashensor. Ngjyra antracit jashtë."},
             {"sent_at", sentAt.toStdString()}},
        Json{{"contact_name", "Vjosa Berisha"},
             {"address", "Ferizaj"},
             {"sent_at", sentAt.toStdString()},
             {"measurements", lines({MeasureLine{.width = 1400, .height = 1400}, MeasureLine{.qty = 2}})}},
        Json{{"contact_name", ""},
             {"address", "Lagjja Dardania"},
             {"measurements", lines({MeasureLine{.room = QStringLiteral("Kuzhina"), .width = 1200}})}},
    };
    Json rows = Json::array();
    // A copy of the entry, because the kind and the status are added to it before it is stored.
    for (Json row : measured) {
        row["kind"] = "measurement";
        // The status follows from the sending time: the first two become done, the third in
        // progress.
        row["status"] = row.contains("sent_at") ? "done" : "in_progress";
        const QString table = QStringLiteral("visits");
        // Keeps what the insert returned instead of what was sent, in the same order as the list
        // above.
        rows.push_back(co_await repo.insert(table, row));
    }

    const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
        root.goTo(features::shell::Module::field, 1);
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("field-measurements"), openList);
    window->resize(690, 800);
    co_await everyLook(run, window, QStringLiteral("field-measurements-narrow"), openList);
    window->resize(1440, 900);

    // A page over the window, made anew for each look.
    auto cover = std::make_shared<QPointer<QWidget>>();
    // Puts a new page over the window after removing the last one. The pointer sits behind a
    // shared_ptr so that the copies of this function in the openers work on the same page. It
    // turns null if a page closes itself, so that page is not deleted a second time.
    const auto show = [window, cover](QWidget *page) {
        delete cover->data();
        *cover = page;
        shared::coverWindow(window, page);
    };
    const std::function<QCoro::Task<>()> openEditor = [&repo, rows, show]() -> QCoro::Task<> {
        closeDialogs();
        Json draft = rows[2];
        show(new features::field::MeasureEditor(repo, draft, false));
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("measure-editor"), openEditor);
    window->resize(690, 900);
    co_await everyLook(run, window, QStringLiteral("measure-editor-narrow"), openEditor);
    window->resize(1440, 900);
    const std::function<QCoro::Task<>()> openSent = [&repo, rows, show]() -> QCoro::Task<> {
        closeDialogs();
        // The last argument makes the editor read-only.
        show(new features::field::MeasureEditor(repo, rows[0], true));
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("measure-editor-read-only"), openSent);
    const std::function<QCoro::Task<>()> openPreview = [&repo, rows, show, cover]() -> QCoro::Task<> {
        closeDialogs();
        show(new features::field::MeasureEditor(repo, rows[0], true));
        // Lets the editor build the cards of its lines before the first is looked for.
        co_await QCoro::sleepFor(50ms);
        if (*cover)
            if (auto *card =
                    (*cover)->findChild<features::field::MeasureLineCard *>(QStringLiteral("line_0")))
                card->preview();
    };
    co_await everyLook(run, window, QStringLiteral("measure-preview"), openPreview);
    closeDialogs();
    // Sending a line a quote cannot take asks first; a quote made anyway says what it left out.
    const std::function<QCoro::Task<>()> openWarning = [&repo, show, cover, lines]() -> QCoro::Task<> {
        closeDialogs();
        // Passed to the editor without being stored. The second line, 100 wide and 5000 high, is
        // the one a quote cannot take.
        const Json unsent{
            {"contact_name", "Arben Krasniqi"},
            {"measurements",
             lines({MeasureLine{.room = QStringLiteral("Kuzhina"), .width = 1200, .height = 1400},
                    MeasureLine{.room = QStringLiteral("Koridori"), .width = 100, .height = 5000}})}};
        show(new features::field::MeasureEditor(repo, unsent, false));
        co_await QCoro::sleepFor(50ms);
        // The cover holds a plain widget, so the cast also answers whether the editor is still
        // there. Saving then stops at its question, and that is what is pictured.
        if (auto *editor = qobject_cast<features::field::MeasureEditor *>(cover->data()))
            editor->save(true);
    };
    co_await everyLook(run, window, QStringLiteral("measure-send-warning"), openWarning);
    closeDialogs();
    const std::function<QCoro::Task<>()> openLeftOut = [window, cover]() -> QCoro::Task<> {
        closeDialogs();
        delete cover->data(); // over the list the quote was made from
        co_await QCoro::sleepFor(50ms);
        // Three lines are offered: one with usual sizes, one that is too narrow and too high, and
        // one without a room or sizes. leftOutLines picks the ones to list and words them in the
        // current language.
        features::field::showLeftOutOfQuote(
            window, features::field::leftOutLines(
                        {MeasureLine{.width = 1200, .height = 1400},
                         MeasureLine{.room = QStringLiteral("Koridori"), .width = 100, .height = 5000},
                         MeasureLine{}},
                        l10n::currentS()));
    };
    co_await everyLook(run, window, QStringLiteral("measure-quote-left-out"), openLeftOut);
    closeDialogs();
    // The home needs the company's services; without them its two pictures are left out.
    if (company) {
        const std::function<QCoro::Task<>()> openHome = [&root, company, show]() -> QCoro::Task<> {
            auto *home = new features::field::FieldWorkerHome(root.run(), *company);
            QObject::connect(home, &features::field::FieldWorkerHome::languagePicked, &root,
                             &MirovelApp::setLanguage);
            show(home);
            co_return;
        };
        co_await everyLook(run, window, QStringLiteral("field-worker-home"), openHome);
        window->resize(420, 800);
        co_await everyLook(run, window, QStringLiteral("field-worker-home-narrow"), openHome);
        window->resize(1440, 900);
    }
    // Takes the last page off the window; deleting a pointer that has turned null does nothing.
    delete cover->data();
    co_await settle();
}

/** The customer register wide and narrow with its dialog for a business, and the field agenda
 *  over visits on several days with its visit form. */
QCoro::Task<> visitCustomersAndField(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    features::shell::CompanyServices *company = root.companyServices();
    if (!company) {
        run.failures << QStringLiteral("customers: no company");
        co_return;
    }
    data::Repo &repo = company->repo();
    try {
        // Customers with different gaps: the first is a business with all its details, the second
        // has no street, the third no phone. The finance visit looks the second up by name.
        const QList<Json> more{
            Json{{"name", "Dyer e Dritare Kosova L.L.C."},
                 {"kind", "business"},
                 {"phone", "038 600 700"},
                 {"email", "zyra@dyerdritare-kosova.com"},
                 {"address", "Rr. Agim Ramadani 14"},
                 {"city", "Prishtinë"},
                 {"business_no", "811 234 567"},
                 {"notes", "Fatura në emër të firmës; pagesa me bankë."}},
            Json{{"name", "Vjosa Berisha"},
                 {"phone", "045 333 888"},
                 {"email", "vjosa.b@mail.com"},
                 {"city", "Ferizaj"}},
            Json{{"name", "Luan Morina"}, {"address", "Lagjja Dardania"}, {"city", "Mitrovicë"}},
        };
        // The first one saved, which is the business in the list above. Its stored form is what
        // the dialog opens for editing.
        std::optional<data::Customer> business;
        QStringList ids;
        for (const Json &row : more) {
            const data::Customer saved = co_await repo.saveCustomer(row);
            ids << saved.id;
            if (!business)
                business = saved;
        }
        const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
            root.goTo(features::shell::Module::customers);
            co_return;
        };
        co_await everyLook(run, window, QStringLiteral("customers-list"), openList);
        window->resize(690, 800);
        co_await everyLook(run, window, QStringLiteral("customers-list-narrow"), openList);
        window->resize(1440, 900);
        const std::function<QCoro::Task<>()> openBusiness = [window, &repo, business]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            // With a customer passed in, the dialog edits that one; the call in visitQuotes has
            // none and opens an empty form.
            domain_widgets::showCustomerDialog(window, repo, business);
        };
        co_await everyLook(run, window, QStringLiteral("customer-edit-business"), openBusiness);
        closeDialogs();

        // Visits from yesterday to next week, in every status, some with a crew and notes.
        const QDate today = QDate::currentDate();
        // The signed-in user, who is put down as the crew of installations. Without an id those
        // visits are stored with nobody assigned.
        const std::optional<QString> me = repo.userId();
        // Times are relative, so the agenda looks alike on whatever day the run takes place: a day
        // counted from today, an hour of local time, and a length in which 0 means that the visit
        // has no end. The customer is a position in the list of ids above.
        struct Planned
        {
            int day;
            int hour;
            int minutes;
            const char *kind;
            const char *status;
            int customer;
            const char *notes;
        };
        // The days run from 3 before today to 3 after it. The finished and the cancelled visit lie
        // in the past, the one under way and the one being driven to are today.
        const QList<Planned> planned{
            {-1, 15, 120, "measurement", "planned", 0, nullptr},
            {0, 8, 90, "installation", "in_progress", 1,
             "Dritaret e katit të dytë; sillni silikonin e bardhë."},
            {0, 13, 60, "measurement", "on_the_way", 2, nullptr},
            {1, 9, 120, "installation", "planned", 0,
             "Klienti kërkon që montimi të nisë pas orës 9. Parkimi në oborr; kujdes me shkallët e ngushta."},
            {1, 14, 0, "service", "planned", 2, nullptr},
            {3, 10, 180, "measurement", "planned", 1, nullptr},
            {-2, 9, 60, "service", "done", 1, nullptr},
            {-3, 11, 60, "measurement", "cancelled", 2, nullptr},
        };
        for (const Planned &p : planned) {
            // Meant in local time and converted to UTC when stored. The entry for day 0 at hour 8
            // with 90 minutes lasts from 08:00 to 09:30 local time.
            const QDateTime start(today.addDays(p.day), QTime(p.hour, 0), Qt::LocalTime);
            Json row{{"kind", p.kind},
                     {"status", p.status},
                     {"customer_id", ids[p.customer].toStdString()},
                     {"starts_at", start.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
            if (p.minutes > 0)
                row["ends_at"] =
                    start.addSecs(p.minutes * 60).toUTC().toString(Qt::ISODateWithMs).toStdString();
            // Comparing with a string_view compares the characters; two plain char pointers would
            // compare addresses.
            if (me && p.kind == std::string_view("installation"))
                row["assignees"] = Json::array({me->toStdString()});
            if (p.notes)
                row["notes"] = p.notes;
            const QString table = QStringLiteral("visits");
            co_await repo.insert(table, row);
        }
        const std::function<QCoro::Task<>()> openAgenda = [&root]() -> QCoro::Task<> {
            root.goTo(features::shell::Module::field);
            co_return;
        };
        co_await everyLook(run, window, QStringLiteral("field-agenda"), openAgenda);
        window->resize(690, 800);
        co_await everyLook(run, window, QStringLiteral("field-agenda-narrow"), openAgenda);
        window->resize(1440, 900);
        const std::function<QCoro::Task<>()> openVisit = [window]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            // Called without a visit, so the form opens for a new one.
            if (auto *agenda = window->findChild<features::field::FieldPage *>())
                agenda->edit();
        };
        co_await everyLook(run, window, QStringLiteral("field-visit-form"), openVisit);
        closeDialogs();
        co_await settle();
        // Comes after the agenda has been pictured, because it adds its own rows to the same
        // visits table. An error in it is caught below and reported under "customers".
        co_await visitMeasurements(run, window, repo);
        root.goTo(features::shell::Module::dashboard);
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("customers: ") + QString::fromUtf8(error.what());
    }
}

/** The first visible dialog's child of that name. */
template <typename T> T *inDialogs(const char *name)
{
    // Looks through the visible dialogs alone, so a dialog that was rejected but still exists is
    // not mistaken for the new one. The order of the top-level widgets is Qt's, so a name should
    // be unique among the dialogs open together.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            if (T *found = dialog->findChild<T *>(QString::fromLatin1(name)))
                return found;
    return nullptr;
}

/** Opens `module` on `tab` of its page of type `Page`, then waits until the tab shows one of the
 *  children named in `shown`. */
template <typename Page>
std::function<QCoro::Task<>()> tabOpener(MirovelApp &root, QWidget *window, features::shell::Module module,
                                         int tab, std::vector<const char *> shown)
{
    // The names are moved into the returned function, which is called once for each look. The
    // inner wait refers to them in place, so the function object has to live until its coroutine
    // is done; callers keep it in a named variable.
    return [&root, window, module, tab, shown = std::move(shown)]() -> QCoro::Task<> {
        // Searched for again at each use, since going to a module may replace its page.
        const auto page = [window] { return window->findChild<Page *>(); };
        closeDialogs();
        root.goTo(module);
        co_await until([page] { return page() != nullptr; });
        page()->setTab(tab);
        // Several names cover a tab that shows either its table or its notice for an empty list;
        // the first one to appear ends the wait. The page is looked up once here, when the tab has
        // just been set on it.
        co_await until([onPage = page(), &shown] {
            return std::any_of(shown.begin(), shown.end(),
                               [onPage](const char *name) { return find<QWidget>(onPage, name) != nullptr; });
        });
    };
}

/** The parameters of a free invoice. */
Json freeInvoice(const data::Repo &repo, Json customer, Json lines, double vatRate, int days)
{
    // The keys are the parameter names of the create_invoice procedure. A null customer makes an
    // invoice for nobody in particular, and the days run from the issue to the due day.
    return Json{{"p_company", repo.companyId().toStdString()},
                {"p_customer", std::move(customer)},
                {"p_lines", std::move(lines)},
                {"p_vat_rate", vatRate},
                {"p_due_days", days},
                {"p_notes", ""}};
}

/** A payment row of today. */
Json payment(const QString &invoiceId, double amount, const char *kind, const char *method, int monthsAgo = 0)
{
    // A refund is passed with a positive amount too; the kind tells the direction. Going back by
    // months keeps within the month reached: from 31 March, one month back is the last day of
    // February.
    return Json{{"invoice_id", invoiceId.toStdString()},
                {"amount", amount},
                {"method", method},
                {"kind", kind},
                {"paid_at", QDate::currentDate().addMonths(-monthsAgo).toString(Qt::ISODate).toStdString()}};
}

// An expense row dated today or some whole months back, counted in the same way as a payment's.
Json expense(const char *category, double amount, const char *notes, int monthsAgo = 0)
{
    return Json{{"category", category},
                {"amount", amount},
                {"notes", notes},
                {"spent_at", QDate::currentDate().addMonths(-monthsAgo).toString(Qt::ISODate).toStdString()}};
}

/** The finance module over invoices in every state, payments over six months and expenses: the
 *  summary, the list, an invoice with its payments, the payment form, the debts, and the
 *  new-invoice dialog from a quote and as free lines. */
QCoro::Task<> visitFinance(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    features::shell::CompanyServices *company = root.companyServices();
    if (!company) {
        run.failures << QStringLiteral("finance: no company");
        co_return;
    }
    data::Repo &repo = company->repo();
    try {
        const std::vector<data::Customer> customers = co_await repo.customers();
        // Gives the customer's id as JSON, or null when no name matches; the invoice is then made
        // without a customer. The names are those stored by the two visits before.
        const auto customerNamed = [&customers](const char *name) {
            for (const data::Customer &customer : customers)
                if (customer.name == QString::fromUtf8(name))
                    return Json(customer.id.toStdString());
            return Json();
        };
        // Named first: GCC 12 cannot take literals or braced lists inside a co_await expression.
        const std::vector<data::QuoteRow> quotes = co_await repo.quotes();
        QString accepted;
        // The first accepted quote in the list's order. It comes from visitQuotes, so that visit
        // has to run before this one.
        for (const data::QuoteRow &quote : quotes)
            if (accepted.isEmpty() && quote.status == u"accepted")
                accepted = quote.id;
        // Caught at the end of this function: the finance pictures are left out with a failure
        // noted, and the run goes on.
        if (accepted.isEmpty())
            throw std::runtime_error("no accepted quote to invoice");
        const Json fromQuoteParams{
            {"p_quote", accepted.toStdString()}, {"p_due_days", 15}, {"p_vat_rate", 18}};
        const QString procedure = QStringLiteral("invoice_from_quote");
        const Json fromQuoteId = co_await repo.rpc(procedure, fromQuoteParams);
        const QString fromQuote = QString::fromStdString(fromQuoteId.get<std::string>());
        // The deposit and the payment after it give the invoice made from the quote two entries,
        // 230 together, for its detail page.
        const Json deposit = payment(fromQuote, 150, "deposit", "bank");
        const Json later = payment(fromQuote, 80, "payment", "cash");
        const QString payments = QStringLiteral("payments");
        co_await repo.insert(payments, deposit);
        co_await repo.insert(payments, later);

        // 4 × 35, 1 × 40 and 12 × 6.5 make 140 + 40 + 78 = 258, with 18 % VAT 304.44. Nothing is
        // paid on it, so it becomes overdue in full once it is dated back.
        const Json hotel = freeInvoice(
            repo, customerNamed("Hotel Drini Sh.p.k."),
            Json::array({Json{{"description", "Montim i dritareve"}, {"qty", 4}, {"unit_price", 35}},
                         Json{{"description", "Transport"}, {"qty", 1}, {"unit_price", 40}},
                         Json{{"description", "Silikon dhe shkumë"}, {"qty", 12}, {"unit_price", 6.5}}}),
            18, 30);
        // 420 with 18 % VAT is 495.60, which is exactly what is paid on it further down.
        const Json vjosa = freeInvoice(
            repo, customerNamed("Vjosa Berisha"),
            Json::array({Json{{"description", "Dritare PVC 1200 × 1400"}, {"qty", 1}, {"unit_price", 420}}}),
            18, 15);
        // No customer, no VAT and due at once: 2 × 15 = 30. It is cancelled later, so that the
        // list has an invoice in that state.
        const Json repair = freeInvoice(
            repo, Json(),
            Json::array({Json{{"description", "Riparim dorezash"}, {"qty", 2}, {"unit_price", 15}}}), 0, 0);
        // 1180 with 18 % VAT is 1392.40. A deposit and four earlier entries are booked on it, and
        // it stays partly open.
        const Json arta = freeInvoice(
            repo, customerNamed("Arta Krasniqi"),
            Json::array({Json{{"description", "Derë hyrëse alumini"}, {"qty", 1}, {"unit_price", 1180}}}), 18,
            10);
        const QString create = QStringLiteral("create_invoice");
        const QString hotelId = QString::fromStdString((co_await repo.rpc(create, hotel)).get<std::string>());
        const QString vjosaId = QString::fromStdString((co_await repo.rpc(create, vjosa)).get<std::string>());
        const QString repairId =
            QString::fromStdString((co_await repo.rpc(create, repair)).get<std::string>());
        const QString artaId = QString::fromStdString((co_await repo.rpc(create, arta)).get<std::string>());
        // The invoice's whole amount, 420 × 1.18. A change to its line or its rate has to be
        // repeated here, or it no longer shows as paid.
        const Json paidInFull = payment(vjosaId, 495.6, "payment", "card");
        const Json artaDeposit = payment(artaId, 300, "deposit", "cash");
        co_await repo.insert(payments, paidInFull);
        co_await repo.insert(payments, artaDeposit);
        // Earlier months of collections for the summary's chart, a refund among them.
        const Json earlier[] = {
            payment(artaId, 220, "payment", "bank", 1), payment(artaId, 140, "payment", "cash", 2),
            payment(artaId, 60, "refund", "cash", 2), payment(artaId, 310, "payment", "bank", 4)};
        // Three payments and a refund, all on one invoice: 220 + 140 − 60 + 310 = 610. With the
        // deposit of 300 that makes 910 of 1392.40. Two months back the chart has 140 less 60,
        // which is 80.
        for (const Json &row : earlier)
            co_await repo.insert(payments, row);
        const QString expenses = QStringLiteral("expenses");
        const Json spent[] = {expense("rent", 450, "Qiraja e punëtorisë"), expense("fuel", 86.4, "Karburant"),
                              expense("materials", 1240, "Profile PVC", 1),
                              expense("salaries", 1800, "Pagat e muajit", 2)};
        for (const Json &row : spent)
            co_await repo.insert(expenses, row);
        const Json cancelled{{"status", "cancelled"}};
        const QString invoices = QStringLiteral("invoices");
        // Cancelled by a plain update of the status, after the invoice has been made in the usual
        // way.
        co_await repo.update(invoices, repairId, cancelled);
        // Two of them issued weeks ago and past their due day, for Needs attention and the lists.
        const QDate today = QDate::currentDate();
        // The issue day and the due day of each. Both due days are in the past, 15 and 4 days ago,
        // and both invoices still have something open, which makes them overdue.
        const QList<app::SampleInvoiceDays> backdated{{hotelId, today.addDays(-45), today.addDays(-15)},
                                                      {artaId, today.addDays(-24), today.addDays(-4)}};
        // Goes through the backend rather than the repo, which the rows above used. If the days
        // cannot be written the visit ends here, as its pictures would lack the overdue invoices.
        if (!co_await app::dateSampleInvoices(*run.backend, backdated))
            throw std::runtime_error("the sample invoices could not be dated back");

        using features::finance::FinancePage;
        const auto page = [window] { return window->findChild<FinancePage *>(); };
        const std::function<QCoro::Task<>()> openSummary = tabOpener<FinancePage>(
            root, window, features::shell::Module::finance, FinancePage::summaryTab, {"summaryChart"});
        co_await everyLook(run, window, QStringLiteral("finance-summary"), openSummary);
        // The summary as a sales member sees it (three tabs, no expense figure), over the window.
        app::Company salesMember = company->company();
        // Changed on a copy, so the company in use keeps its role and the pictures after this one
        // show the owner's view again.
        salesMember.role = engine::roles::Sales;
        auto salesPage = std::make_shared<QPointer<QWidget>>();
        const std::function<QCoro::Task<>()> openSalesSummary = [&repo, salesMember, window,
                                                                 salesPage]() -> QCoro::Task<> {
            closeDialogs();
            // Removes the page of the look before. The pointer is shared with the waiting function
            // and turns null when the page goes.
            delete salesPage->data();
            *salesPage = new FinancePage(repo, salesMember);
            shared::coverWindow(window, *salesPage);
            // Named first: GCC 12 destroys a temporary inside a co_await expression twice, and this
            // one holds a share of salesPage.
            const std::function<bool()> shown = [salesPage] {
                return *salesPage && find<QWidget>(*salesPage, "summaryChart");
            };
            co_await until(shown);
        };
        co_await everyLook(run, window, QStringLiteral("finance-summary-sales"), openSalesSummary);
        // The page lies over the whole window and would hide the pictures that follow.
        delete salesPage->data();
        const std::function<QCoro::Task<>()> openProfit =
            tabOpener<FinancePage>(root, window, features::shell::Module::finance, FinancePage::profitTab,
                                   {"profitTable", "profitEmpty"});
        co_await everyLook(run, window, QStringLiteral("finance-profit"), openProfit);
        const std::function<QCoro::Task<>()> openExpenses = tabOpener<FinancePage>(
            root, window, features::shell::Module::finance, FinancePage::expensesTab, {"expensesTable"});
        co_await everyLook(run, window, QStringLiteral("finance-expenses"), openExpenses);
        // Builds on the opener of the tab, held by reference: it is a local variable of this
        // function and is still there whenever this one runs.
        const std::function<QCoro::Task<>()> openExpenseForm = [&openExpenses, page]() -> QCoro::Task<> {
            co_await openExpenses();
            page()->editExpense();
            // The dialog is a window of its own, so the field is looked for among the dialogs and
            // not in the page.
            co_await until([] { return inDialogs<QWidget>("field_order_id") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("finance-expense-form"), openExpenseForm);
        closeDialogs();
        const std::function<QCoro::Task<>()> openList = tabOpener<FinancePage>(
            root, window, features::shell::Module::finance, FinancePage::invoicesTab, {"invoicesTable"});
        co_await everyLook(run, window, QStringLiteral("finance-invoices"), openList);
        const std::function<QCoro::Task<>()> openDetail = [&root, page, fromQuote]() -> QCoro::Task<> {
            closeDialogs();
            root.goTo(features::shell::Module::finance);
            co_await until([page] { return page() != nullptr; });
            page()->showInvoice(fromQuote);
            // The page is tested again at each check, as it may be replaced while the invoice
            // loads. The button to pay shows that the detail has arrived.
            co_await until([page] { return page() && find<QWidget>(page(), "invoicePay") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("finance-invoice-detail"), openDetail);
        const std::function<QCoro::Task<>()> openPayment = [&openDetail, page]() -> QCoro::Task<> {
            co_await openDetail();
            click(page(), "invoicePay");
            co_await until([] { return inDialogs<QWidget>("field_amount") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("finance-payment-form"), openPayment);
        closeDialogs();
        const std::function<QCoro::Task<>()> openDebts = tabOpener<FinancePage>(
            root, window, features::shell::Module::finance, FinancePage::debtsTab, {"debtsTable"});
        co_await everyLook(run, window, QStringLiteral("finance-debts"), openDebts);
        const std::function<QCoro::Task<>()> openNewFromQuote = [&openList, page]() -> QCoro::Task<> {
            co_await openList();
            page()->newInvoice();
            co_await until([] { return inDialogs<QWidget>("newInvoice") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("finance-new-invoice-quote"), openNewFromQuote);
        // Starts from the dialog for a quote, switches it over and fills in one line, 4 × 35 =
        // 140.
        const std::function<QCoro::Task<>()> openNewFree = [&openNewFromQuote]() -> QCoro::Task<> {
            co_await openNewFromQuote();
            if (auto *mode = inDialogs<shared::MSegmented>("invoiceMode"))
                emit mode->changed(false);
            if (auto *description = inDialogs<QLineEdit>("lineDescription"))
                description->setText(QStringLiteral("Montim i dritareve"));
            if (auto *qty = inDialogs<QLineEdit>("lineQty"))
                qty->setText(QStringLiteral("4"));
            if (auto *price = inDialogs<QLineEdit>("linePrice"))
                price->setText(QStringLiteral("35"));
        };
        co_await everyLook(run, window, QStringLiteral("finance-new-invoice-free"), openNewFree);
        closeDialogs();
        co_await settle();
        root.goTo(features::shell::Module::dashboard);
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("finance: ") + QString::fromUtf8(error.what());
    }
}

/** The stock module: the levels (all and the low ones), the movement form, the offcuts (none and
 *  some), the purchase orders (none and some), an order with its lines and the line form, the
 *  suppliers and a supplier's form. */
QCoro::Task<> visitStock(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    features::shell::CompanyServices *company = root.companyServices();
    if (!company) {
        run.failures << QStringLiteral("stock: no company");
        co_return;
    }
    data::Repo &repo = company->repo();
    try {
        // Built before the awaits: GCC 12 cannot hold string literals of a braced list in a co_await.
        const std::vector<Json> suppliers{
            Json{{"name", "Alumil Albania"},
                 {"contact_person", "Ilir Hoxha"},
                 {"phone", "+355 69 201 4455"},
                 {"email", "porosi@alumil.al"}},
            Json{{"name", "Profine Kosova"}, {"contact_person", "Besa Gashi"}, {"phone", "+383 44 310 220"}},
            Json{{"name", "Xhami Cacaj"}, {"email", "shitje@xhamicacaj.com"}},
        };
        const QString table = QStringLiteral("suppliers");
        std::vector<QString> supplierIds;
        for (const Json &supplier : suppliers) {
            const Json stored = co_await repo.insert(table, supplier);
            supplierIds.push_back(data::rowId(stored));
        }
        // Stock for the first articles: some plenty, some short, one gone below nothing.
        std::vector<Json> moves;
        const std::shared_ptr<const catalog::Catalog> catalog = company->catalog();
        // The amount for the first article, the second and so on. An amount of 0 books nothing and
        // leaves that article without a movement; -2 takes its stock below zero.
        const double amounts[] = {84, 12.5, 3, 240, 0, 46, 1.5, 18, -2, 600, 35, 7};
        std::size_t booked = 0;
        // Without a catalogue the loop runs over an empty list. The conditional makes a temporary
        // copy that lives until the loop ends, so nothing may keep a reference to an article
        // beyond it; the movements copy what they need.
        for (const catalog::CatalogArticle &article :
             catalog ? catalog->articles() : std::vector<catalog::CatalogArticle>{}) {
            if (booked == std::size(amounts))
                break;
            if (article.kind != "other" && amounts[booked] != 0)
                moves.push_back(
                    Json{{"article_id", article.id}, {"kind", "adjust"}, {"qty", amounts[booked]}});
            // Counts articles, not bookings: one that is skipped uses up its amount too, so an
            // amount stays with the same place in the catalogue.
            ++booked;
        }
        const QString stockMoves = QStringLiteral("stock_moves");
        for (const Json &move : moves)
            co_await repo.insert(stockMoves, move);

        using features::stock::StockPage;
        const auto page = [window] { return window->findChild<StockPage *>(); };
        const std::function<QCoro::Task<>()> openStock = tabOpener<StockPage>(
            root, window, features::shell::Module::stock, StockPage::stockTab, {"stockTable"});
        co_await everyLook(run, window, QStringLiteral("stock-levels"), openStock);
        const std::function<QCoro::Task<>()> openLow = [&openStock, page]() -> QCoro::Task<> {
            co_await openStock();
            page()->setLowOnly(true);
            co_await until([window = page()] { return find<QWidget>(window, "stockTable") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("stock-levels-low"), openLow);
        const std::function<QCoro::Task<>()> openMove = [&openStock, page, catalog]() -> QCoro::Task<> {
            co_await openStock();
            // The look before left the filter on the low articles, and the page remembers it.
            page()->setLowOnly(false);
            if (catalog && !catalog->articles().empty()) {
                const catalog::CatalogArticle &article = catalog->articles().front();
                // The form is told a stock of 84, the amount booked for the first article above.
                page()->moveStock(article.id, QString::fromStdString(article.name),
                                  shared::unitText(article.unit), 84);
            }
            co_await until([] { return inDialogs<QWidget>("field_qty") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("stock-movement-form"), openMove);
        closeDialogs();
        const std::function<QCoro::Task<>()> openOffcuts =
            tabOpener<StockPage>(root, window, features::shell::Module::stock, StockPage::offcutsTab,
                                 {"offcutsTable", "offcutsEmpty"});
        // Has to be pictured before the offcuts are stored below; the same opener then shows the
        // filled table.
        co_await everyLook(run, window, QStringLiteral("stock-offcuts-empty"), openOffcuts);
        std::vector<Json> pieces;
        const char *racks[] = {"Rafti A2", "Rafti A2", nullptr, "Rafti B1"};
        const int lengths[] = {2350, 1480, 920, 640};
        std::size_t piece = 0;
        for (const catalog::CatalogArticle &article :
             catalog ? catalog->articles() : std::vector<catalog::CatalogArticle>{}) {
            // Articles without a bar length have no offcuts and do not use up a length. After the
            // fourth piece the rest of the list is passed over.
            if (!article.barLengthMm || piece == std::size(lengths))
                continue;
            // The third piece has no rack, which is stored as null instead of a text.
            pieces.push_back(Json{{"article_id", article.id},
                                  {"length_mm", lengths[piece]},
                                  {"location", racks[piece] ? Json(racks[piece]) : Json()}});
            ++piece;
        }
        const QString offcutsTable = QStringLiteral("offcuts");
        for (const Json &offcut : pieces)
            co_await repo.insert(offcutsTable, offcut);
        co_await everyLook(run, window, QStringLiteral("stock-offcuts"), openOffcuts);
        const std::function<QCoro::Task<>()> openOrders =
            tabOpener<StockPage>(root, window, features::shell::Module::stock, StockPage::ordersTab,
                                 {"purchaseOrdersTable", "purchaseOrdersEmpty"});
        // The tab has to be pictured before the first order exists.
        co_await everyLook(run, window, QStringLiteral("stock-purchase-orders-empty"), openOrders);
        // Three orders as the page makes them: one received, one sent, and a draft of what is low.
        std::vector<QString> orders;
        // One order for each supplier, in their order. The first is received below, the second
        // sent, and the third stays a draft.
        for (const QString &supplier : supplierIds)
            orders.push_back(co_await features::stock::createPurchaseOrder(repo, supplier));
        std::vector<Json> lines;
        const double ordered[] = {120, 36, 8, 250, 14};
        std::size_t line = 0;
        for (const catalog::CatalogArticle &article :
             catalog ? catalog->articles() : std::vector<catalog::CatalogArticle>{}) {
            if (line == std::size(ordered) || article.kind == "other")
                continue;
            // The lines go to the first two orders in turn: the quantities 120, 8 and 14 to the
            // first, 36 and 250 to the second. The price is nine tenths of the article's cost, or
            // 0 where it has none.
            lines.push_back(features::stock::lineRow(article, orders[line % 2], ordered[line],
                                                     article.cost.value_or(0) * 0.9));
            ++line;
        }
        // Lines are added order by order, so the mixed list is sorted out by the order id that
        // lineRow has put into each row.
        for (std::size_t i = 0; i < 2; ++i) {
            std::vector<Json> ofOrder;
            for (const Json &row : lines)
                if (row["po_id"] == orders[i].toStdString())
                    ofOrder.push_back(row);
            co_await features::stock::addPurchaseLines(repo, orders[i], ofOrder);
        }
        // Comes after the lines are stored, since receiving an order is about what is in it. The
        // second order is marked as sent and not received, so both states show in the list.
        co_await features::stock::receivePurchaseOrder(repo, orders[0]);
        co_await features::stock::markPurchaseOrderSent(repo, orders[1]);
        if (catalog) {
            // Read after the first order has been received, so that the proposal of what is low
            // starts from the stock as it is then.
            const std::map<std::string, double> onHand = co_await data::readOnHand(repo);
            std::vector<Json> low = features::stock::lowLines(*catalog, {}, onHand, orders[2]);
            // With nothing low the draft stays without lines.
            if (!low.empty())
                co_await features::stock::addPurchaseLines(repo, orders[2], std::move(low));
        }
        co_await everyLook(run, window, QStringLiteral("stock-purchase-orders"), openOrders);
        // The draft of what is low: every button of an open order over its lines.
        const std::function<QCoro::Task<>()> openOrder = [&openOrders, page,
                                                          order = orders[2]]() -> QCoro::Task<> {
            co_await openOrders();
            page()->showOrder(order);
            co_await until([page] { return page() && find<QWidget>(page(), "poLines") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("stock-purchase-order"), openOrder);
        const std::function<QCoro::Task<>()> openLine = [&openOrder, page]() -> QCoro::Task<> {
            co_await openOrder();
            page()->editLine();
            co_await until([] { return inDialogs<QWidget>("field_unit_cost") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("stock-purchase-line-form"), openLine);
        closeDialogs();
        const std::function<QCoro::Task<>()> openSuppliers = tabOpener<StockPage>(
            root, window, features::shell::Module::stock, StockPage::suppliersTab, {"suppliersTable"});
        co_await everyLook(run, window, QStringLiteral("stock-suppliers"), openSuppliers);
        const std::function<QCoro::Task<>()> openForm = [&openSuppliers, page]() -> QCoro::Task<> {
            co_await openSuppliers();
            // The form is filled from a row written out here, not from one of the stored
            // suppliers, so it shows an address as well.
            page()->editSupplier(Json{{"id", ""},
                                      {"name", "Alumil Albania"},
                                      {"contact_person", "Ilir Hoxha"},
                                      {"phone", "+355 69 201 4455"},
                                      {"email", "porosi@alumil.al"},
                                      {"address", "Rruga e Durrësit, Tiranë"}});
            co_await until([] { return inDialogs<QWidget>("field_name") != nullptr; });
        };
        co_await everyLook(run, window, QStringLiteral("stock-supplier-form"), openForm);
        closeDialogs();
        co_await settle();
        root.goTo(features::shell::Module::dashboard);
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("stock: ") + QString::fromUtf8(error.what());
    }
}

/** An order made as the app makes one: a quote of `items`, sent, handed to production, its units
 *  moved to `stage`. */
QCoro::Task<QString> orderFromQuote(data::Repo &repo, std::vector<catalog::ConfiguredItem> items,
                                    QString stage)
{
    // The items and the stage are taken by value: a coroutine outlives the full expression that
    // calls it only with what it holds itself.
    const std::optional<QString> noCustomer;
    const QString quoteId = co_await repo.createQuote(noCustomer, std::optional<QString>());
    for (const catalog::ConfiguredItem &item : items)
        co_await repo.saveItem(features::quotes::positionInput(item, quoteId, std::nullopt, true));
    const QString sent = QString::fromLatin1("sent");
    // The order of the steps is that of real use: the positions are stored, the quote is sent, the
    // order is made from it, and its units are moved on last.
    co_await repo.setQuoteStatus(quoteId, sent);
    const QString orderId = co_await repo.quoteToOrder(quoteId);
    const QString procedure = QString::fromLatin1("move_order");
    const Json params{{"p_order", orderId.toStdString()}, {"p_status", stage.toStdString()}};
    // A fresh order is already in "new", so there is nothing to move.
    if (stage != QLatin1String("new"))
        co_await repo.rpc(procedure, params);
    co_return orderId;
}

/** Production: orders in several stages, the list wide and narrow, and one order whose frame is too
 *  long for a bar and whose material is short, on its three tabs and with its shortage dialog. */
QCoro::Task<> visitProduction(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    features::shell::CompanyServices *company = root.companyServices();
    if (!company) {
        run.failures << QStringLiteral("production: no company");
        co_return;
    }
    data::Repo &repo = company->repo();
    const std::shared_ptr<const catalog::Catalog> catalog = company->catalog();
    try {
        using engine::Opening;
        // Built before the awaits: GCC 12 cannot hold string literals of a braced list in a co_await.
        const QString windowKind = QStringLiteral("window");
        // The first unit is a fixed window 7000 mm wide, whose frame is longer than a bar; the
        // second, three windows with two sashes, adds to the material needed.
        const std::vector<catalog::ConfiguredItem> longItems{
            pricedPosition(catalog, engine::Design::single(7000, 1500, Opening::fixed), windowKind,
                           QStringLiteral("Vitrina"), 1),
            pricedPosition(
                catalog, engine::Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1400, 1400),
                windowKind, QStringLiteral("Dhoma e ndenjes"), 3)};
        const std::vector<catalog::ConfiguredItem> kitchen{pricedPosition(
            catalog, engine::Design::single(900, 1200), windowKind, QStringLiteral("Kuzhina"), 2)};
        const std::vector<catalog::ConfiguredItem> bath{pricedPosition(
            catalog, engine::Design::single(1000, 1000), windowKind, QStringLiteral("Banjo"), 1)};
        const QString materials = QStringLiteral("materials");
        const QString welding = QStringLiteral("welding");
        const QString done = QStringLiteral("done");
        // Just this order's id is kept, as it is the one opened below. The other two fill further
        // stages of the list.
        const QString longOrder = co_await orderFromQuote(repo, longItems, materials);
        co_await orderFromQuote(repo, kitchen, welding);
        co_await orderFromQuote(repo, bath, done);

        const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
            // Leaving the module first makes the list be built anew, so that it holds the orders
            // stored a moment ago.
            root.goTo(features::shell::Module::dashboard);
            root.goTo(features::shell::Module::production);
            co_return;
        };
        co_await everyLook(run, window, QStringLiteral("production-list"), openList);
        window->resize(690, 800);
        co_await everyLook(run, window, QStringLiteral("production-list-narrow"), openList);
        window->resize(1440, 900);

        // Makes the opener for one tab. The order's id is copied into it, because it runs later
        // and several times.
        const auto openTab = [&root, window, longOrder](int tab) {
            return [&root, window, longOrder, tab]() -> QCoro::Task<> {
                closeDialogs();
                root.openOrder(longOrder);
                const auto ready = [window] {
                    auto *page = find<features::production::OrderPage>(window, "orderPage");
                    // Waits for the shortages too, not just for the order: the pictures should
                    // show them, and confirmShort works with them. The material of this order has
                    // to be short for the wait to end early.
                    return page && page->order() && !page->isBusy() && !page->shortages().empty();
                };
                co_await until(ready);
                if (auto *page = find<features::production::OrderPage>(window, "orderPage"))
                    page->setTab(tab);
            };
        };
        const std::function<QCoro::Task<>()> positions = openTab(0);
        co_await everyLook(run, window, QStringLiteral("order-positions"), positions);
        const std::function<QCoro::Task<>()> cuts = openTab(1);
        co_await everyLook(run, window, QStringLiteral("order-cutting"), cuts);
        const std::function<QCoro::Task<>()> glass = openTab(2);
        co_await everyLook(run, window, QStringLiteral("order-glass"), glass);
        // Goes back to the positions tab first, which also closes the dialog of the look before.
        const std::function<QCoro::Task<>()> shortage = [window, positions]() -> QCoro::Task<> {
            co_await positions();
            if (auto *page = find<features::production::OrderPage>(window, "orderPage"))
                page->confirmShort();
        };
        co_await everyLook(run, window, QStringLiteral("order-shortage"), shortage);
        closeDialogs();
        co_await settle();
        // "Print cutting list" shows the list in the PDF preview with its actions.
        co_await positions();
        click(window, "orderCutList");
        co_await until([window] { return find<shared::PdfPreviewWindow>(window, "pdfPreview") != nullptr; });
        // The preview is a window that can close during the awaits below, so it is held by a
        // pointer that turns null and is tested again afterwards.
        if (QPointer<shared::PdfPreviewWindow> preview =
                find<shared::PdfPreviewWindow>(window, "pdfPreview")) {
            preview->resize(1200, 800);
            // Pictured in place of the main window: the preview itself is grabbed and its own
            // texts are checked.
            co_await everyLook(run, preview, QStringLiteral("order-cut-list-preview"));
            if (preview) {
                // The path is read while the preview still exists.
                const QString folder = QFileInfo(preview->filePath()).absolutePath();
                delete preview;
                // Removes the folder that holds the PDF with everything in it, so the preview's
                // file must lie in a folder of its own. The preview is deleted first, so that it
                // no longer has the file open.
                QDir(folder).removeRecursively();
            }
        }
        root.closeOrder();
        root.goTo(features::shell::Module::dashboard);
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("production: ") + QString::fromUtf8(error.what());
    }
}

// Takes a new user from the sign-in to a company and through its modules, then shows the remaining
// screens one at a time. If one of the first three screens does not appear, the walk ends there,
// since nothing after it could be reached.
QCoro::Task<> visitAll(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    // Makes a condition for until. It asks the root at each check, so it notices a change of
    // screen whatever caused it.
    const auto screenIs = [&root](MirovelApp::Screen screen) {
        return [&root, screen] { return root.screen() == screen; };
    };
    const auto fail = [&run](const QString &what) { run.failures << what; };

    if (!co_await until(screenIs(MirovelApp::Screen::signIn))) {
        fail(QStringLiteral("the sign-in screen never showed"));
        co_return;
    }
    co_await everyLook(run, window, QStringLiteral("sign-in"));
    window->resize(720, 800);
    co_await everyLook(run, window, QStringLiteral("sign-in-narrow"));
    window->resize(1440, 900);
    // The same link leads to the sign-up and back again, so it is pressed a second time after the
    // pictures.
    click(window, "switchLink");
    co_await everyLook(run, window, QStringLiteral("sign-up"));
    click(window, "switchLink");
    click(window, "forgotLink");
    co_await everyLook(run, window, QStringLiteral("forgot-password"));
    click(window, "backButton");

    const QString email = QStringLiteral("demo@mirovel.test");
    const QString password = QStringLiteral("demo password 1");
    try {
        // Goes through the session instead of the form. The root notices the new user by itself,
        // and the wait below shows that it has moved on. No confirmation is needed, because
        // startShots switches autoconfirm on.
        co_await root.session().signUp(email, QStringLiteral("sq"), QStringLiteral("Arta Demo"), password);
    } catch (const std::exception &error) {
        fail(QStringLiteral("sign-up: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!co_await until(screenIs(MirovelApp::Screen::companySetup))) {
        fail(QStringLiteral("the company set-up never showed"));
        co_return;
    }
    co_await everyLook(run, window, QStringLiteral("company-setup"));
    try {
        co_await root.session().createCompany(QStringLiteral("Dritare Demo Sh.p.k."),
                                              QStringLiteral("Tiranë"), QString());
    } catch (const std::exception &error) {
        fail(QStringLiteral("company: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!co_await until(screenIs(MirovelApp::Screen::shell))) {
        fail(QStringLiteral("the shell never showed"));
        co_return;
    }

    // The modules are pictured while the company has no data of its own yet; the visits further
    // down show them filled.
    for (const features::shell::ModuleEntry *entry : run.modules.all()) {
        const std::function<QCoro::Task<>()> open = [&root, entry]() -> QCoro::Task<> {
            root.goTo(entry->number);
            co_return;
        };
        // The picture is named after the module's id, so a module added to the registry gets its
        // pictures without a change here.
        const QString name = QStringLiteral("shell-") + entry->id;
        co_await everyLook(run, window, name, open);
    }
    const QList<std::pair<int, QString>> catalogTabs{
        {0, QStringLiteral("catalog-articles")}, {1, QStringLiteral("catalog-glass")},
        {2, QStringLiteral("catalog-colours")},  {3, QStringLiteral("catalog-systems")},
        {4, QStringLiteral("catalog-norms")},    {5, QStringLiteral("catalog-company")}};
    for (const auto &[tab, name] : catalogTabs) {
        // The tab number is captured with an initialiser because it comes from a structured
        // binding.
        const std::function<QCoro::Task<>()> open = [&root, tab = tab]() -> QCoro::Task<> {
            root.goTo(features::shell::Module::catalog, tab);
            co_return;
        };
        co_await everyLook(run, window, name, open);
    }
    root.goTo(features::shell::Module::dashboard);
    const std::function<QCoro::Task<>()> openProfile = [&root, window]() -> QCoro::Task<> {
        // Closes the profile of the look before; on the first look there is no such button and
        // nothing happens.
        click(window, "profileBack");
        co_await QCoro::sleepFor(50ms);
        root.openProfile();
    };
    co_await everyLook(run, window, QStringLiteral("profile"), openProfile);
    click(window, "profileBack");
    window->resize(960, 800);
    // The dashboard is still the page here, as it was gone to before the profile. The width alone
    // makes the difference, 960 for this picture and 720 for the next.
    co_await everyLook(run, window, QStringLiteral("shell-compact"));
    window->resize(720, 800);
    co_await everyLook(run, window, QStringLiteral("shell-narrow"));
    const std::function<QCoro::Task<>()> openDrawer = [window]() -> QCoro::Task<> {
        // The drawer is built in the look it opened with (any entry closes it first), so it
        // opens anew for each look.
        auto *shell = find<features::shell::AppShell>(window, "appShell");
        if (!shell)
            co_return;
        // Removed outright instead of closed with its animation, so that the new one does not meet
        // the old. Deleting a null pointer does nothing.
        delete shell->drawer();
        shell->openDrawer();
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("shell-drawer"), openDrawer);
    // Closed while the window is still narrow, with nothing to do afterwards; the settle after the
    // resize waits for the animation.
    if (auto *shell = find<features::shell::AppShell>(window, "appShell"); shell && shell->drawer())
        shell->drawer()->closeThen({});
    window->resize(1440, 900);
    co_await settle();

    const std::function<QCoro::Task<>()> openPalette = [&root]() -> QCoro::Task<> {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        // Gives the rejected palette time to go, so that opening it again makes a new one.
        co_await QCoro::sleepFor(50ms);
        root.openPalette();
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("palette"), openPalette);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    // The visits open dialogs of their own, and the palette must not be among them any more.
    co_await until([&root] { return !root.isPaletteOpen(); });
    // The order counts: this visit stores the customers and the accepted quote, and the next one a
    // further customer, that the finance visit looks up. The two after it build on the same
    // company.
    co_await visitQuotes(run, window);
    co_await visitCustomersAndField(run, window);
    co_await visitFinance(run, window);
    co_await visitStock(run, window);
    co_await visitProduction(run, window);

    // Screens the demo user does not meet on the way: shown on their own in the window's place.
    const QString userId = root.session().userId();
    // Shows a widget of its own over the application's window in the six looks and takes it away
    // again. It captures this function's variables by reference, which holds because its coroutine
    // is awaited here before they go.
    const auto alone = [&](QString name, std::function<QWidget *()> make) -> QCoro::Task<> {
        const std::function<QCoro::Task<>()> showAlone = [&, make]() -> QCoro::Task<> {
            // Deletes the holder of the look before, and with it the widget inside. On the first
            // look there is none.
            delete window->findChild<QWidget *>(QStringLiteral("shotAlone"));
            // Made at this point, after theme and language have been set, because several of these
            // views read their colours and texts while they are built.
            QWidget *widget = make();
            widget->setObjectName(widget->objectName()); // keep the screen's own name for its pictures
            auto *holder = new QWidget(window);
            holder->setObjectName(QStringLiteral("shotAlone"));
            // The holder is not part of the window's layout, so it is given the window's whole
            // area and then raised above the application.
            holder->setGeometry(window->rect());
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            widget->setParent(holder);
            layout->addWidget(widget);
            // A child added to a window that is already visible stays hidden until it is shown.
            holder->show();
            holder->raise();
            co_return;
        };
        co_await everyLook(run, window, name, showAlone);
        delete window->findChild<QWidget *>(QStringLiteral("shotAlone"));
    };
    // The PIN is set before its screen is made, so that the screen meets a user who has one.
    co_await run.pinLock->set(userId, QStringLiteral("1234"));
    const std::function<QWidget *()> pinScreen = [&run, userId, email] {
        return new features::shell::PinScreen(*run.pinLock, userId, email);
    };
    co_await alone(QStringLiteral("pin-screen"), pinScreen);
    const std::function<QWidget *()> suspended = [] {
        return new features::shell::SuspendedNotice(QStringLiteral("support@mirovel.app"));
    };
    co_await alone(QStringLiteral("suspended"), suspended);

    // The window drawing as the configurator shows it, and the thumbnails of the lists.
    for (const drawing::DrawingSample &sample : drawing::drawingSamples()) {
        // Copied out of the list, and copied again into the function, which builds the drawing
        // anew for each look.
        const engine::Design design = sample.design;
        const std::function<QWidget *()> drawing = [design] { return drawingView(design); };
        co_await alone(QStringLiteral("drawing-") + sample.name, drawing);
    }
    const std::function<QWidget *()> thumbs = [] { return thumbnails(); };
    co_await alone(QStringLiteral("drawing-thumbnails"), thumbs);

    // The configurator's side panel, its last rows, and the door-panel picker.
    const std::function<QWidget *()> panel = [] { return panelView(false); };
    co_await alone(QStringLiteral("configurator-panel"), panel);
    const std::function<QWidget *()> panelEnd = [] { return panelView(true); };
    co_await alone(QStringLiteral("configurator-panel-end"), panelEnd);
    const std::function<QWidget *()> picker = [] { return panelPickerView(); };
    co_await alone(QStringLiteral("configurator-panel-picker"), picker);

    // The configurator's 3D view of the same designs, and the price card of the first.
    for (const drawing::DrawingSample &sample : drawing::drawingSamples()) {
        const engine::Design design = sample.design;
        const std::function<QWidget *()> solid = [design] { return view3d(design); };
        co_await alone(QStringLiteral("window3d-") + sample.name, solid);
    }
    // A copy of the design, so nothing refers to the list once this statement is over. The list
    // must have a first sample.
    const engine::Design priced = drawing::drawingSamples().front().design;
    const std::function<QWidget *()> card = [priced] { return priceCard(priced); };
    co_await alone(QStringLiteral("price-card"), card);

    // The configurator page itself, in 2D and in 3D.
    const engine::Design shown = drawing::drawingSamples().front().design;
    const std::function<QWidget *()> page2d = [shown] { return configuratorPage(shown, false); };
    co_await alone(QStringLiteral("configurator"), page2d);
    const std::function<QWidget *()> page3d = [shown] { return configuratorPage(shown, true); };
    co_await alone(QStringLiteral("configurator-3d"), page3d);
}

/** The update card over the shell in its three looks, offered by a stand-in for the download site:
 *  the offer, a download at 42 % and the failure after it. */
QCoro::Task<> visitUpdateCard(ShotsRun &run, QWidget *window)
{
    // The switch that lets the pretended download end. The download refers to it in this
    // function's frame, so the function waits for the card to report the failure before it
    // returns.
    bool downloadEnds = false;
    // The first function names the version on offer, which is greater than the installed one
    // handed to the card below and so counts as newer. The second stands for the download.
    updates::UpdateSource source{
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("99991231235959"); },
        [&downloadEnds](std::function<void(double)> onProgress) -> QCoro::Task<bool> {
            // Reports one step and then stands still, so that the card shows the same 42 % in all
            // six looks.
            onProgress(0.42);
            // The limit is far above the usual 20 s because six pictures are taken meanwhile. If
            // it ran out, the card would show the failure too early.
            co_await until([&downloadEnds] { return downloadEnds; }, 120s);
            // False tells the card that the download did not succeed.
            co_return false;
        },
    };
    auto *banner =
        new updates::UpdateBanner(std::move(source), QStringLiteral("20261207140040"), nullptr, window);
    banner->setGeometry(window->rect());
    banner->show();
    banner->raise();
    // The card asks for the version after it is shown. Without an offer there is nothing to press,
    // so the card is removed and the visit ends.
    if (!co_await until([banner] { return banner->isOffered(); })) {
        run.failures << QStringLiteral("the update card never showed");
        delete banner;
        co_return;
    }
    co_await everyLook(run, window, QStringLiteral("update-offer"));
    click(banner, "updateButton");
    co_await everyLook(run, window, QStringLiteral("update-downloading"));
    // Noticed by the waiting download at its next check, within about 20 ms.
    downloadEnds = true;
    co_await until([banner] { return banner->isFailed(); });
    co_await everyLook(run, window, QStringLiteral("update-failed"));
    delete banner;
}

/** Writes `pdf` as DIR/documents/<name>.pdf and its first page, rasterised as the preview does, as
 *  <name>.png beside it; with `lastPage` also its last page as <name>-last.png. */
void writeDocument(ShotsRun &run, const QString &name, const QByteArray &pdf, bool lastPage = false)
{
    const QDir folder(run.folder + QStringLiteral("/documents"));
    const QString path = folder.filePath(name + QStringLiteral(".pdf"));
    QFile file(path);
    // A write that takes fewer bytes than the document has, as on a full disk, counts as a failure
    // just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        run.failures << QStringLiteral("cannot write %1").arg(path);
        return;
    }
    // Closed before it is read back, so that what was buffered is in the file.
    file.close();
    QPdfDocument document;
    // Reading the file back also proves that the PDF can be opened and has a page. If not, the PDF
    // stays on disk but is not counted.
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) {
        run.failures << QStringLiteral("cannot read back %1").arg(path);
        return;
    }
    // PDF sizes are in points of 1/72 inch, so this renders at 110 dots per inch: an A4 page of
    // 595 × 842 points becomes about 909 × 1286 pixels.
    constexpr double dotsPerPoint = 110.0 / 72.0;
    const QImage page = document.render(0, (document.pagePointSize(0) * dotsPerPoint).toSize());
    if (page.isNull() || !writePng(page, folder.filePath(name + QStringLiteral(".png")))) {
        run.failures << QStringLiteral("cannot rasterise %1").arg(path);
        return;
    }
    if (lastPage) {
        // In a document of one page this is page 0 again, and the second picture equals the first.
        const int last = document.pageCount() - 1;
        const QImage lastImage =
            document.render(last, (document.pagePointSize(last) * dotsPerPoint).toSize());
        if (lastImage.isNull() || !writePng(lastImage, folder.filePath(name + QStringLiteral("-last.png")))) {
            run.failures << QStringLiteral("cannot rasterise the last page of %1").arg(path);
            return;
        }
    }
    // Reached once the PDF and its pictures are all written; each failure above returns before it.
    ++run.written;
}

/** The sample quote in its six designs in English, in Albanian and German, the order sheet and
 *  sketches of its positions, and the cutting list and labels of the order it becomes, all on the
 *  demonstration catalogue. */
void writeSampleDocuments(ShotsRun &run)
{
    // Creates missing parents as well and does nothing when the folder is there, so a second run
    // into the same folder works.
    QDir().mkpath(run.folder + QStringLiteral("/documents"));
    const std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo();
    try {
        // One English quote for each design. The two after the loop show the plan design in
        // Albanian and in German, and German is not among the languages of the screens.
        for (engine::QuoteTemplate design : engine::QuoteTemplate::all()) {
            // The name comes as a pointer and a length, and the length is passed on, so the text
            // need not end in a zero byte.
            const QString name = QString::fromLatin1(design.name().data(), qsizetype(design.name().size()));
            writeDocument(
                run, QStringLiteral("quote-") + name,
                documents::QuotePdf::build(documents::sampleQuote(catalog, design, l10n::Lang::en)));
        }
        writeDocument(run, QStringLiteral("quote-plan-sq"),
                      documents::QuotePdf::build(
                          documents::sampleQuote(catalog, engine::QuoteTemplate::plan, l10n::Lang::sq)));
        writeDocument(run, QStringLiteral("quote-plan-de"),
                      documents::QuotePdf::build(
                          documents::sampleQuote(catalog, engine::QuoteTemplate::plan, l10n::Lang::de)));
        // This one quote feeds the order sheet, the sketches, the cutting list and the labels, so
        // these documents agree with each other in customer, positions and number.
        const documents::QuoteDocument sample =
            documents::sampleQuote(catalog, engine::QuoteTemplate::plan, l10n::Lang::en);
        writeDocument(run, QStringLiteral("order-sheet"),
                      documents::QuotePdf::orderSheet(
                          sample.company, sample.quote.customer->name, sample.quote.createdAt.date(),
                          documents::sampleSheetItems(sample), QStringLiteral("P-") + sample.quote.number,
                          sample.s, *catalog));
        writeDocument(
            run, QStringLiteral("sketches"),
            documents::QuotePdf::sketches(sample.company, sample.items, sample.quote, sample.s, *catalog));
        // The order made from the sample. The cutting list plans its items with the catalogue,
        // while the labels take the same items as they are.
        const documents::SampleOrder order = documents::sampleOrder(sample);
        writeDocument(run, QStringLiteral("cut-list"),
                      documents::ProductionPdf::cutList(sample.company.name, order.order,
                                                        catalog::ProductionPlan::of(order.items, *catalog),
                                                        sample.s));
        writeDocument(run, QStringLiteral("labels"),
                      documents::ProductionPdf::labels(sample.company.name, order.items, order.order));
        // The invoice is the one document for which the last page is pictured too.
        writeDocument(run, QStringLiteral("invoice"),
                      documents::invoicePdf(documents::sampleInvoice(l10n::Lang::en)), true);
    } catch (const std::exception &error) {
        // An error leaves out the documents that would have come after it; those already written
        // stay and are counted.
        run.failures << QStringLiteral("sample documents: %1").arg(QString::fromUtf8(error.what()));
    }
}

/** The back office, signed in as the operator of the sample data set: the page wide and narrow,
 *  the companies, messages and stuck sign-ups sections, and the e-mail form. */
QCoro::Task<> visitBackOffice(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    try {
        // Written while the demo user is still signed in, through the backend and not through the
        // user's repo. It has to be there before the operator signs in, so that the page finds it
        // at its first load.
        if (!co_await app::seedBackOfficeSample(*run.backend, QDateTime::currentDateTime())) {
            run.failures << QStringLiteral("back office: the sample data set was not written");
            co_return;
        }
        co_await root.session().signOut();
        co_await until([&root] { return root.screen() == MirovelApp::Screen::signIn; });
        // The address has to be the one startShots lists as an operator; another one would end up
        // at the company set-up like the demo user.
        co_await root.session().signUp(QStringLiteral("operator@mirovel.test"), QStringLiteral("sq"),
                                       QStringLiteral("Bora Operatore"),
                                       QStringLiteral("operator password 1"));
        // Waits for the page's data and not just for the page, since the visits below look for
        // rows in it.
        const bool shown = co_await until([window] {
            auto *page = window->findChild<features::back_office::AdminPage *>();
            return page && page->loader()->state() == shared::LoaderView::State::loaded;
        });
        if (!shown) {
            run.failures << QStringLiteral("back office: the page never loaded");
            co_return;
        }
        // This pointer is used to the end of the visit, so nothing below may lead away from the
        // page.
        auto *page = window->findChild<features::back_office::AdminPage *>();
        using features::back_office::AdminSection;
        // Pictures one section. The section is selected again before each of the six pictures.
        const auto look = [&](QString name, AdminSection section) -> QCoro::Task<> {
            const std::function<QCoro::Task<>()> show = [page, section]() -> QCoro::Task<> {
                page->select(section); // again in each language: the ages' words are the operator's
                co_return;
            };
            co_await everyLook(run, window, std::move(name), show);
        };
        co_await look(QStringLiteral("back-office"), AdminSection::overview);
        co_await look(QStringLiteral("back-office-companies"), AdminSection::companies);
        co_await look(QStringLiteral("back-office-users"), AdminSection::users);
        co_await look(QStringLiteral("back-office-messages"), AdminSection::messages);
        co_await look(QStringLiteral("back-office-stuck"), AdminSection::stuck);
        co_await look(QStringLiteral("back-office-ai"), AdminSection::aiCosts);
        co_await look(QStringLiteral("back-office-logins"), AdminSection::logins);
        co_await look(QStringLiteral("back-office-contacts"), AdminSection::contacts);
        const auto companyTab = [page](int tab) -> std::function<QCoro::Task<>()> {
            return [page, tab]() -> QCoro::Task<> {
                using namespace features::back_office;
                closeDialogs();
                co_await QCoro::sleepFor(50ms);
                page->select(AdminSection::companies);
                const auto *view = page->findChild<AdminView *>();
                // Looks for the company by its name in the data the page has already loaded. If
                // the view is missing or the name is not found, nothing is opened.
                for (const Json &row : adminList(adminField(view ? view->data() : Json(), "companies")))
                    if (adminText(adminField(row, "name")) == QStringLiteral("Dritare Sh.p.k."))
                        page->openCompany(row);
                QWidget *window = page->window();
                co_await until([window] {
                    auto *detail = window->findChild<CompanyDetail *>();
                    // The detail has loaded once the spinner of its tab 1 is gone; switching tabs
                    // before that could picture an empty one.
                    return detail && !detail->findChild<QWidget *>(QStringLiteral("tabSpinner_1"));
                });
                if (auto *detail = window->findChild<CompanyDetail *>())
                    detail->showTab(tab);
            };
        };
        co_await everyLook(run, window, QStringLiteral("back-office-company"), companyTab(0));
        co_await everyLook(run, window, QStringLiteral("back-office-company-people"), companyTab(1));
        co_await everyLook(run, window, QStringLiteral("back-office-company-activity"), companyTab(4));
        closeDialogs();
        const std::function<QCoro::Task<>()> mailForm = [page]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            page->select(AdminSection::stuck);
            // The section has just been selected, and its button is there if the sample data holds
            // a sign-up to write to.
            if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("stuckEmailUnconfirmed")))
                button->click();
        };
        co_await everyLook(run, window, QStringLiteral("back-office-email"), mailForm);
        closeDialogs();
        // The publisher and the leads load their own data once shown.
        const auto loaded = [&](QString name, AdminSection section, const char *shown) -> QCoro::Task<> {
            // Unlike look, this waits for a named widget, as these two sections show up before
            // their content does. The name is a literal and outlives the coroutine.
            const std::function<QCoro::Task<>()> show = [page, section, shown]() -> QCoro::Task<> {
                closeDialogs();
                page->select(section);
                co_await until([page, shown] { return find<QWidget>(page, shown) != nullptr; });
            };
            co_await everyLook(run, window, std::move(name), show);
        };
        co_await loaded(QStringLiteral("back-office-social"), AdminSection::social, "socialConnection");
        co_await loaded(QStringLiteral("back-office-leads"), AdminSection::market, "leadsTable");
        // A post by hand, with its stickers, and the edit dialog of a planned one.
        const auto post = [&](QString name, const char *row, bool edit) -> QCoro::Task<> {
            const std::function<QCoro::Task<>()> open = [page, row, edit]() -> QCoro::Task<> {
                closeDialogs();
                // The closed dialogs go once the event loop turns: none of their buttons is taken.
                co_await until([] {
                    for (QWidget *top : QApplication::topLevelWidgets())
                        if (find<QWidget>(top, "socialDetail"))
                            return false;
                    return true;
                });
                page->select(AdminSection::social);
                co_await until([page, row] { return find<QWidget>(page, row) != nullptr; });
                // The row acts on a mouse release and is no button, so it is tapped. It is looked
                // up again because the list may have been rebuilt since the wait began.
                tap(find<QWidget>(page, row));
                if (!edit)
                    co_return;
                // The button sits in a dialog, so all the top-level widgets are searched. Both
                // returns need the same type, hence the cast of the null pointer.
                const auto editButton = [] {
                    for (QWidget *top : QApplication::topLevelWidgets())
                        if (auto *button = find<QAbstractButton>(top, "socialEdit"))
                            return button;
                    return static_cast<QAbstractButton *>(nullptr);
                };
                co_await until([editButton] { return editButton() != nullptr; });
                if (QAbstractButton *button = editButton())
                    button->click();
                // The editor is a further dialog; without this wait the picture could still show
                // the detail alone.
                co_await until([] {
                    for (QWidget *top : QApplication::topLevelWidgets())
                        if (find<QWidget>(top, "socialEditor"))
                            return true;
                    return false;
                });
            };
            co_await everyLook(run, window, std::move(name), open);
        };
        co_await post(QStringLiteral("back-office-social-post"), "social-sample-post-5", false);
        co_await post(QStringLiteral("back-office-social-edit"), "social-sample-post-6", true);
        closeDialogs();
        window->resize(760, 900);
        co_await look(QStringLiteral("back-office-narrow"), AdminSection::companies);
        co_await look(QStringLiteral("back-office-stuck-narrow"), AdminSection::stuck);
        co_await look(QStringLiteral("back-office-users-narrow"), AdminSection::users);
        // The last visit gives the window its usual size back as the others do.
        window->resize(1440, 900);
        co_await settle();
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("back office: ") + QString::fromUtf8(error.what());
    }
}

// The run from start to end. It takes the run by pointer and the window by a watching pointer,
// because it goes on long after startShots has returned and the window can be closed meanwhile.
QCoro::Task<> runShots(ShotsRun *run, QPointer<QWidget> window)
{
    co_await QCoro::sleepFor(100ms); // the host shows the window first
    // Needs neither the window nor a signed-in user and runs through without suspending, so it
    // comes before the screens.
    writeSampleDocuments(*run);
    // The window and the root are tested before each visit, since either may have gone while the
    // visit before was waiting.
    if (window && run->root)
        co_await visitAll(*run, window);
    if (window && run->root)
        co_await visitUpdateCard(*run, window);
    // Comes last because it signs the demo user out, and the visits before need that user's
    // company.
    if (window && run->root)
        co_await visitBackOffice(*run, window);
    for (const QString &failure : run->failures)
        std::fprintf(stderr, "mirovel --shots: %s\n", qPrintable(failure));
    std::fprintf(stderr, "mirovel --shots: %d pictures in %s\n", run->written, qPrintable(run->folder));
    // Ends the event loop with 0 when there is no failure and at least one picture was written,
    // otherwise with 1. The second condition catches a run that did nothing.
    QCoreApplication::exit(run->failures.isEmpty() && run->written > 0 ? 0 : 1);
}

} // namespace

// Builds the services and the application in the given window, starts the run and returns at once;
// the rest happens on the event loop. The folder is created if it is missing.
void startShots(QWidget *window, const QString &folder)
{
    auto *run = new ShotsRun;
    // The run belongs to the window: it is freed when the window is destroyed and not when the
    // coroutine ends, because the screens go on using the services until then.
    QObject::connect(window, &QObject::destroyed, [run] {
        // Cleared before the backend that owns the client is deleted, so that quiet cannot reach a
        // client that is gone.
        s_client = nullptr;
        delete run->root; // the screens go before the services they use
        // Destroys the services in the reverse of their declaration, the backend before the store
        // and the temporary directory last.
        delete run;
    });
    // Made absolute at the start, so a later change of the working directory does not move the
    // output.
    run->folder = QDir(folder).absolutePath();
    QDir().mkpath(run->folder);
    // Loaded before the first widget or document is laid out, as text is measured with these
    // fonts.
    theme::Theme::loadFonts();
    window->resize(1440, 900);

    app::BackendSettings settings;
    // The service runs inside this process, with its files in the run's temporary directory, so a
    // run neither finds nor leaves any data on the machine.
    settings.embedded = backend::Settings::embeddedIn(run->dir.path());
    // The database lives in memory, so each run starts without users or companies and the empty
    // screens are really empty.
    settings.embedded.db = QStringLiteral("sqlite::memory:");
    // A new sign-up counts as confirmed without a mail, which the two sign-ups of the run depend
    // on.
    settings.embedded.autoconfirm = true;
    // Makes this address an operator. visitBackOffice signs up with the same one, so the two have
    // to be changed together.
    settings.embedded.operators = QStringLiteral("operator@mirovel.test");
    run->store = data::KeyValueStore::open(run->dir.filePath(QStringLiteral("store.sqlite")));
    run->offline = std::make_unique<data::Offline>(*run->store);
    run->push = std::make_unique<app::Push>();
    run->pinLock = std::make_unique<app::PinLock>(*run->store);
    run->backend = std::make_unique<app::AppBackend>(settings, *run->store, *run->offline, *run->push);
    // Set when the backend exists and before the first settle, which asks this client whether
    // calls are under way.
    s_client = &run->backend->client();
    // The root takes the registry when it is built, so the modules must be in it by then.
    registerModules(run->modules);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    run->root = new MirovelApp(run->backend->client(), *run->offline, *run->push, *run->pinLock, *run->store,
                               run->modules, RootOptions{}, window);
    layout->addWidget(run->root);
    // The task runs at once as far as its first pause and then goes on from the event loop, so it
    // need not be awaited here.
    runShots(run, window);
}

} // namespace mirovel
