#include "tour/tour.h"

#include "app/app_backend.h"
#include "app/backend_settings.h"
#include "app/pin_lock.h"
#include "app/push.h"
#include "app/session.h"
#include "catalog/catalog.h"
#include "client/client.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "documents/production_pdf.h"
#include "documents/quote_pdf.h"
#include "documents/sample_invoice.h"
#include "documents/sample_quote.h"
#include "features/auth/company_setup_page.h"
#include "features/back_office/back_office_shots.h"
#include "features/catalog/catalog_shots.h"
#include "features/configurator/configurator_shots.h"
#include "features/customers/customers_shots.h"
#include "features/field/field_shots.h"
#include "features/finance/finance_shots.h"
#include "features/production/production_shots.h"
#include "features/quotes/quotes_shots.h"
#include "features/shell/app_shell.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/shell/shell_drawer.h"
#include "features/shell/shell_shots.h"
#include "features/shell/shots.h"
#include "features/stock/stock_shots.h"
#include "l10n/strings_scope.h"
#include "mirovel_app.h"
#include "modules.h"
#include "shared/m_dialog.h"
#include "shared/page.h"
#include "shared/text_fit.h"
#include "theme/theme.h"
#include "tour/stored_position.h"
#include "updates/update_banner.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QSet>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace mirovel {

namespace {

using namespace std::chrono_literals;
using features::shell::shot_steps::click;
using features::shell::shot_steps::find;
using features::shell::shot_steps::until;

const QList<l10n::Lang> kLanguages = {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr};

/** Everything of one shots run, kept until the application ends. */
struct ShotsRun
{
    QTemporaryDir dir;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<app::Push> push;
    std::unique_ptr<app::PinLock> pinLock;
    std::unique_ptr<app::AppBackend> backend;
    features::shell::ModuleRegistry modules;
    features::shell::ShotsRegistry shots;
    QPointer<MirovelApp> root;
    QString folder;
    ShotsPart part;
    int written = 0;
    QStringList failures;
    QSet<QString> cut;      // texts already reported as cut, with their language
    QSet<QString> guessing; // labels already reported as guessing their text's format
};

/** The run's client, whose calls under way tell that a screen is still loading. */
const client::Client *s_client = nullptr;

/** Nothing under way that changes what shows (see shared::screenQuiet). */
bool quiet()
{
    return shared::screenQuiet(s_client);
}

/** Lets layouts, animations and loads settle before a picture: a few turns of the event loop, then
 *  until the screen is quiet three checks in a row (a load that ends often starts the next, or
 *  posts its rows for the next turn). A fixed pause of 350 ms before each of 450 pictures was most
 *  of the run; the limit is for a machine under load, where loads take longer. */
QCoro::Task<> settle()
{
    constexpr int quietChecks = 3;
    co_await QCoro::sleepFor(30ms);
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (int inARow = 0; inARow < quietChecks && std::chrono::steady_clock::now() < end;) {
        inARow = quiet() ? inARow + 1 : 0;
        co_await QCoro::sleepFor(10ms);
    }
}

/** Puts every endless animation of the shown windows (a spinner's turn) at its start: pictured
 *  wherever it had come to, a spinner would differ from run to run. */
void stillEndlessAnimations()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QAbstractAnimation *animation : top->findChildren<QAbstractAnimation *>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() == -1)
                animation->setCurrentTime(0);
    }
}

const char *const kShownAt = "mirovelShotShownAt";

/** Notes in each dialog when it was shown, so that a picture draws the open dialogs in the order they
 *  were shown, the last on top: the application lists its windows in no fixed order. */
class DialogOrder final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<shared::MDialog *>(watched))
            watched->setProperty(kShownAt, ++m_shown);
        return false;
    }

private:
    qulonglong m_shown = 0;
};

/** The open dialogs, the last shown last. */
QList<shared::MDialog *> openDialogs()
{
    QList<shared::MDialog *> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            dialogs << dialog;
    std::sort(dialogs.begin(), dialogs.end(), [](const shared::MDialog *a, const shared::MDialog *b) {
        return a->property(kShownAt).toULongLong() < b->property(kShownAt).toULongLong();
    });
    return dialogs;
}

/** The window as the user sees it, with the open dialogs on top. */
QImage picture(QWidget *window)
{
    // Layouts asked for and not yet done (a text that changed, rows that arrived) are done first: on
    // a busy machine the screen would otherwise be pictured half laid out.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    stillEndlessAnimations();
    QPixmap pixmap = window->grab();
    QPainter painter(&pixmap);
    for (shared::MDialog *dialog : openDialogs())
        painter.drawPixmap(dialog->geometry().topLeft() - window->geometry().topLeft(), dialog->grab());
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

void save(ShotsRun &run, QWidget *window, const QString &name)
{
    const QString theme =
        theme::Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    const QString file = QDir(run.folder)
                             .filePath(name + QLatin1Char('-') + theme + QLatin1Char('-') +
                                       l10n::currentS().lang().code() + QStringLiteral(".png"));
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
                run.guessing.insert(label->objectName());
                run.failures << name + QStringLiteral(": a label guesses its text's format: ") +
                                    label->objectName() + QStringLiteral(" \"") + label->text() +
                                    QLatin1Char('"');
            }
    for (const QString &text : std::as_const(cut)) {
        if (run.cut.contains(lang + text))
            continue;
        run.cut.insert(lang + text);
        run.failures << name + QLatin1Char('-') + lang + QStringLiteral(": cut ") + text;
    }
}

void setDark(ShotsRun &run, bool dark)
{
    if (run.root)
        run.root->setDark(dark);
    else
        theme::Theme::instance().setDark(dark);
}

void setLanguage(ShotsRun &run, l10n::Lang lang)
{
    if (run.root)
        run.root->setLanguage(lang);
    else
        l10n::StringsScope::instance().setS(l10n::S(lang));
}

/** Takes `name` in the themes and screen languages of the run's part; `prepare` runs before each. A screen
 * that keeps a language of its own (the back office's Albanian) is taken by the part of that language. The
 * app is left as the whole tour leaves it, light and in its last language: what the tour writes next (a
 * position's named extras, the user's language for the service's notifications) is written in it whatever the
 * part. */
/** `prepare` is taken by reference and named by every caller: GCC 12 destroys twice a
 *  function object built inside a co_await expression. */
QCoro::Task<> everyLook(ShotsRun &run, QWidget *window, QString name,
                        const std::function<QCoro::Task<>()> &prepare = {})
{
    for (const bool dark : {false, true}) {
        if (!(dark ? run.part.dark : run.part.light))
            continue;
        setDark(run, dark);
        for (const l10n::Lang lang : kLanguages) {
            if (!run.part.languages.contains(lang))
                continue;
            setLanguage(run, lang);
            if (!run.part.languages.contains(l10n::currentS().lang()))
                continue;
            if (prepare)
                co_await prepare();
            co_await settle();
            save(run, window, name);
        }
    }
    setDark(run, false);
    if (l10n::currentS().lang() != kLanguages.back())
        setLanguage(run, kLanguages.back());
}

/** The tour as the modules' shots see it, over one run. */
class Tour final : public features::shell::ShotTour
{
public:
    Tour(ShotsRun &run, QWidget *window) : m_run(run), m_window(window) {}

    QWidget *window() const override { return m_window; }
    features::shell::Navigator &navigator() override { return *m_run.root; }
    features::shell::RunServices &run() override { return m_run.root->run(); }
    features::shell::CompanyServices &company() const override { return *m_run.root->companyServices(); }
    app::AppBackend &backend() override { return *m_run.backend; }
    app::PinLock &pinLock() override { return *m_run.pinLock; }
    data::Repo::ItemInput position(const catalog::ConfiguredItem &item, const QString &quoteId) override
    {
        return storedPosition(item, quoteId);
    }

    QCoro::Task<> everyLook(QString name, const std::function<QCoro::Task<>()> &prepare) override
    {
        co_await mirovel::everyLook(m_run, m_window, std::move(name), prepare);
    }
    QCoro::Task<> everyLookOf(QWidget *widget, QString name,
                              const std::function<QCoro::Task<>()> &prepare) override
    {
        co_await mirovel::everyLook(m_run, widget, std::move(name), prepare);
    }
    QCoro::Task<> alone(QString name, std::function<QWidget *()> make) override;
    QCoro::Task<> settle() override { co_await mirovel::settle(); }
    void fail(const QString &what) override { m_run.failures << what; }

private:
    ShotsRun &m_run;
    QWidget *m_window;
};

QCoro::Task<> Tour::alone(QString name, std::function<QWidget *()> make)
{
    QWidget *window = m_window;
    const std::function<QCoro::Task<>()> showAlone = [window, make]() -> QCoro::Task<> {
        delete window->findChild<QWidget *>(QStringLiteral("shotAlone"));
        QWidget *widget = make();
        widget->setObjectName(widget->objectName()); // keep the screen's own name for its pictures
        auto *holder = new QWidget(window);
        holder->setObjectName(QStringLiteral("shotAlone"));
        holder->setGeometry(window->rect());
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        widget->setParent(holder);
        layout->addWidget(widget);
        holder->show();
        holder->raise();
        co_return;
    };
    co_await everyLook(std::move(name), showAlone);
    delete window->findChild<QWidget *>(QStringLiteral("shotAlone"));
}

/** The app's own looks over the dashboard: the profile, the shell compact, narrow and with its
 *  drawer, and the palette. */
QCoro::Task<> visitAppLooks(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
    root.goTo(features::shell::Module::dashboard);
    const std::function<QCoro::Task<>()> openProfile = [&root, window]() -> QCoro::Task<> {
        click(window, "profileBack");
        co_await QCoro::sleepFor(50ms);
        root.openProfile();
    };
    co_await everyLook(run, window, QStringLiteral("profile"), openProfile);
    click(window, "profileBack");
    window->resize(960, 800);
    co_await everyLook(run, window, QStringLiteral("shell-compact"));
    window->resize(720, 800);
    co_await everyLook(run, window, QStringLiteral("shell-narrow"));
    const std::function<QCoro::Task<>()> openDrawer = [window]() -> QCoro::Task<> {
        // The drawer is built in the look it opened with (any entry closes it first), so it
        // opens anew for each look.
        auto *shell = find<features::shell::AppShell>(window, "appShell");
        if (!shell)
            co_return;
        delete shell->drawer();
        shell->openDrawer();
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("shell-drawer"), openDrawer);
    if (auto *shell = find<features::shell::AppShell>(window, "appShell"); shell && shell->drawer())
        shell->drawer()->closeThen({});
    window->resize(1440, 900);
    co_await settle();

    const std::function<QCoro::Task<>()> openPalette = [&root]() -> QCoro::Task<> {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        co_await QCoro::sleepFor(50ms);
        root.openPalette();
        co_return;
    };
    co_await everyLook(run, window, QStringLiteral("palette"), openPalette);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    co_await until([&root] { return !root.isPaletteOpen(); });
}

/** The modules' pictures, in the order they are taken: each module registers its own. */
void gatherShots(ShotsRun &run)
{
    features::shell::ShotsRegistry &shots = run.shots;
    features::catalog::registerShots(shots);
    // The app's own looks come between the catalogue's pictures and the quotes' data: each picture
    // shows what the user has at that point of the run (the notifications come with the quotes).
    shots.add({.id = QStringLiteral("app"), .visit = [&run](features::shell::ShotTour &tour) {
                   return visitAppLooks(run, tour.window());
               }});
    features::quotes::registerShots(shots);
    features::customers::registerShots(shots);
    features::field::registerShots(shots);
    features::finance::registerShots(shots);
    features::stock::registerShots(shots);
    features::production::registerShots(shots);
    features::shell::registerShots(shots);
    features::configurator::registerShots(shots);
    features::back_office::registerShots(shots);
}

/** Runs one module's shots; what it throws fails the run with the module's id. */
QCoro::Task<> visitOne(ShotsRun &run, Tour &tour, const features::shell::ModuleShots &shots)
{
    try {
        co_await shots.visit(tour);
    } catch (const std::exception &error) {
        run.failures << shots.id + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
}

/** Runs the shots of `stage` in the order of registration; the company's each with the company
 *  selected. A visit that throws is reported with its module's id, and the next one runs. */
QCoro::Task<> visitStage(ShotsRun &run, Tour &tour, features::shell::ShotsStage stage)
{
    for (const features::shell::ModuleShots &shots : run.shots.all()) {
        if (shots.stage != stage || !run.root)
            continue;
        if (stage == features::shell::ShotsStage::company && !run.root->companyServices())
            run.failures << shots.id + QStringLiteral(": no company");
        else
            co_await visitOne(run, tour, shots);
    }
}

/** The sign-in screens, the sign-up and the company set-up, the shell on each module; then the
 *  pictures taken in the demonstration company, the app's own looks among the modules'. */
QCoro::Task<> visitAll(ShotsRun &run, QWidget *window)
{
    MirovelApp &root = *run.root;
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
    click(window, "switchLink");
    co_await everyLook(run, window, QStringLiteral("sign-up"));
    click(window, "switchLink");
    click(window, "forgotLink");
    co_await everyLook(run, window, QStringLiteral("forgot-password"));
    click(window, "backButton");

    const QString email = QStringLiteral("demo@mirovel.test");
    const QString password = QStringLiteral("demo password 1");
    try {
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
    {
        // The set-up as a member meets it whose access its owner switched off during the run.
        Tour setup(run, window);
        app::AppSession *session = &root.session();
        const std::function<QWidget *()> accessOff = [session] {
            return new features::auth::CompanySetupPage(*session, QStringLiteral("Dritaret Berisha Sh.p.k."));
        };
        co_await setup.alone(QStringLiteral("company-setup-access-off"), accessOff);
    }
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

    for (const features::shell::ModuleEntry *entry : run.modules.all()) {
        const std::function<QCoro::Task<>()> open = [&root, entry]() -> QCoro::Task<> {
            root.goTo(entry->number);
            co_return;
        };
        const QString name = QStringLiteral("shell-") + entry->id;
        co_await everyLook(run, window, name, open);
    }
    Tour tour(run, window);
    co_await visitStage(run, tour, features::shell::ShotsStage::company);
}

/** The update card over the shell in its three looks, offered by a stand-in for the download site:
 *  the offer, a download at 42 % and the failure after it. */
QCoro::Task<> visitUpdateCard(ShotsRun &run, QWidget *window)
{
    bool downloadEnds = false;
    updates::UpdateSource source{
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("99991231235959"); },
        [&downloadEnds](std::function<void(double)> onProgress) -> QCoro::Task<bool> {
            onProgress(0.42);
            co_await until([&downloadEnds] { return downloadEnds; }, 120s);
            co_return false;
        },
    };
    auto *banner =
        new updates::UpdateBanner(std::move(source), QStringLiteral("20261207140040"), nullptr, window);
    banner->setGeometry(window->rect());
    banner->show();
    banner->raise();
    if (!co_await until([banner] { return banner->isOffered(); })) {
        run.failures << QStringLiteral("the update card never showed");
        delete banner;
        co_return;
    }
    co_await everyLook(run, window, QStringLiteral("update-offer"));
    click(banner, "updateButton");
    co_await everyLook(run, window, QStringLiteral("update-downloading"));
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
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        run.failures << QStringLiteral("cannot write %1").arg(path);
        return;
    }
    file.close();
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) {
        run.failures << QStringLiteral("cannot read back %1").arg(path);
        return;
    }
    constexpr double dotsPerPoint = 110.0 / 72.0;
    const QImage page = document.render(0, (document.pagePointSize(0) * dotsPerPoint).toSize());
    if (page.isNull() || !writePng(page, folder.filePath(name + QStringLiteral(".png")))) {
        run.failures << QStringLiteral("cannot rasterise %1").arg(path);
        return;
    }
    if (lastPage) {
        const int last = document.pageCount() - 1;
        const QImage lastImage =
            document.render(last, (document.pagePointSize(last) * dotsPerPoint).toSize());
        if (lastImage.isNull() || !writePng(lastImage, folder.filePath(name + QStringLiteral("-last.png")))) {
            run.failures << QStringLiteral("cannot rasterise the last page of %1").arg(path);
            return;
        }
    }
    ++run.written;
}

/** The sample quote in its six designs in English and in Albanian, German and Serbian, the order
 *  sheet of its positions in English, Albanian and Serbian, their sketches, and the cutting list and
 *  labels of the order it becomes, all on the demonstration catalogue. */
void writeSampleDocuments(ShotsRun &run)
{
    QDir().mkpath(run.folder + QStringLiteral("/documents"));
    const std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo();
    try {
        // The plan design in each language it prints in, built once for its quote, its order sheet
        // and, in English, the documents of the order it becomes.
        const auto plan = [&](l10n::Lang lang) {
            return documents::sampleQuote(catalog, engine::QuoteTemplate::plan, lang);
        };
        const documents::QuoteDocument sample = plan(l10n::Lang::en);
        const documents::QuoteDocument planSq = plan(l10n::Lang::sq);
        const documents::QuoteDocument planDe = plan(l10n::Lang::de);
        const documents::QuoteDocument planSr = plan(l10n::Lang::sr);
        for (engine::QuoteTemplate design : engine::QuoteTemplate::all()) {
            const QString name = QString::fromLatin1(design.name().data(), qsizetype(design.name().size()));
            writeDocument(
                run, QStringLiteral("quote-") + name,
                design == engine::QuoteTemplate::plan
                    ? documents::QuotePdf::build(sample)
                    : documents::QuotePdf::build(documents::sampleQuote(catalog, design, l10n::Lang::en)));
        }
        writeDocument(run, QStringLiteral("quote-plan-sq"), documents::QuotePdf::build(planSq));
        writeDocument(run, QStringLiteral("quote-plan-de"), documents::QuotePdf::build(planDe));
        writeDocument(run, QStringLiteral("quote-plan-sr"), documents::QuotePdf::build(planSr));
        for (const documents::QuoteDocument *sheet : {&sample, &planSq, &planSr}) {
            const l10n::Lang lang = sheet->s.lang();
            writeDocument(run,
                          QStringLiteral("order-sheet") +
                              (lang == l10n::Lang::en ? QString() : QLatin1Char('-') + lang.code()),
                          documents::QuotePdf::orderSheet(
                              sheet->company, sheet->quote.customer->name, sheet->quote.createdAt.date(),
                              documents::sampleSheetItems(*sheet), QStringLiteral("P-") + sheet->quote.number,
                              sheet->s, *catalog));
        }
        writeDocument(
            run, QStringLiteral("sketches"),
            documents::QuotePdf::sketches(sample.company, sample.items, sample.quote, sample.s, *catalog));
        const documents::SampleOrder order = documents::sampleOrder(sample);
        writeDocument(run, QStringLiteral("cut-list"),
                      documents::ProductionPdf::cutList(sample.company.name, order.order,
                                                        catalog::ProductionPlan::of(order.items, *catalog),
                                                        sample.s));
        writeDocument(run, QStringLiteral("labels"),
                      documents::ProductionPdf::labels(sample.company.name, order.items, order.order));
        writeDocument(run, QStringLiteral("invoice"),
                      documents::invoicePdf(documents::sampleInvoice(l10n::Lang::en)), true);
    } catch (const std::exception &error) {
        run.failures << QStringLiteral("sample documents: %1").arg(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> runShots(ShotsRun *run, QPointer<QWidget> window)
{
    co_await QCoro::sleepFor(100ms); // the host shows the window first
    const bool screens = !run->part.languages.isEmpty() && (run->part.light || run->part.dark);
    if (screens && window && run->root)
        co_await visitAll(*run, window);
    if (screens && window && run->root)
        co_await visitUpdateCard(*run, window);
    if (screens && window && run->root) {
        Tour tour(*run, window);
        co_await visitStage(*run, tour, features::shell::ShotsStage::backOffice);
    }
    // After the screens: drawing the documents first changed how the screens' texts were drawn, so
    // the pictures of a part without them differed from the whole tour's.
    if (run->part.documents)
        writeSampleDocuments(*run);
    for (const QString &failure : run->failures)
        std::fprintf(stderr, "mirovel --shots: %s\n", qPrintable(failure));
    std::fprintf(stderr, "mirovel --shots: %d pictures in %s\n", run->written, qPrintable(run->folder));
    QCoreApplication::exit(run->failures.isEmpty() && run->written > 0 ? 0 : 1);
}

} // namespace

ShotsPart wholeTour()
{
    return {.languages = kLanguages, .light = true, .dark = true, .documents = true};
}

std::optional<ShotsPart> shotsPart(const QString &name)
{
    if (name == u"documents")
        return ShotsPart{.languages = {}, .light = false, .dark = false, .documents = true};
    if (name == u"light" || name == u"dark")
        return ShotsPart{
            .languages = kLanguages, .light = name == u"light", .dark = name == u"dark", .documents = false};
    for (const l10n::Lang lang : kLanguages)
        if (name == lang.code())
            return ShotsPart{.languages = {lang}, .light = true, .dark = true, .documents = false};
    return std::nullopt;
}

void startShots(QWidget *window, const QString &folder, const ShotsPart &part)
{
    auto *run = new ShotsRun;
    run->part = part;
    QObject::connect(window, &QObject::destroyed, [run] {
        s_client = nullptr;
        delete run->root; // the screens go before the services they use
        delete run;
    });
    run->folder = QDir(folder).absolutePath();
    QDir().mkpath(run->folder);
    theme::Theme::loadFonts();
    // A text cursor that blinks would be pictured shown or hidden as the moment of the picture falls.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    qApp->installEventFilter(new DialogOrder(window));
    window->resize(1440, 900);

    app::BackendSettings settings;
    settings.embedded = backend::Settings::embeddedIn(run->dir.path());
    settings.embedded.db = QStringLiteral("sqlite::memory:");
    settings.embedded.autoconfirm = true;
    settings.embedded.operators = QStringLiteral("operator@mirovel.test");
    run->store = data::KeyValueStore::open(run->dir.filePath(QStringLiteral("store.sqlite")));
    run->offline = std::make_unique<data::Offline>(*run->store);
    run->push = std::make_unique<app::Push>();
    run->pinLock = std::make_unique<app::PinLock>(*run->store);
    run->backend = std::make_unique<app::AppBackend>(settings, *run->store, *run->offline, *run->push);
    s_client = &run->backend->client();
    registerModules(run->modules);
    gatherShots(*run);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    run->root = new MirovelApp(run->backend->client(), *run->offline, *run->push, *run->pinLock, *run->store,
                               run->modules, RootOptions{}, window);
    layout->addWidget(run->root);
    runShots(run, window);
}

} // namespace mirovel
