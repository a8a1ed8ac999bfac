#include "features/quotes/quotes_shots.h"

#include "app/quote_sample.h"
#include "catalog/catalog.h"
#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "drawing/image_bytes.h"
#include "features/quotes/draft_card.h"
#include "features/quotes/glass_import.h"
#include "features/quotes/glass_position.h"
#include "features/quotes/positions.h"
#include "features/quotes/quote_answers.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/sketch_import.h"
#include "features/quotes/sketch_texts.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "l10n/strings_scope.h"
#include "shared/m_dialog.h"
#include "shared/scroll_column.h"

#include <QAbstractButton>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QWidget>
#include <vector>

namespace mirovel::features::quotes {

namespace {

using namespace shell::shot_steps;

/** A new quote without a customer, titled `title`, with `items` as its positions in their order; its
 *  id. */
QCoro::Task<QString> seedQuote(data::Repo &repo, QString title, std::vector<catalog::ConfiguredItem> items)
{
    // Named first: GCC 12 destroys a temporary of a co_await expression twice when it suspends.
    const std::optional<QString> noCustomer;
    const std::optional<QString> named = title;
    const QString quoteId = co_await repo.createQuote(noCustomer, named);
    for (const catalog::ConfiguredItem &item : items) {
        const data::Repo::ItemInput input = positionInput(item, quoteId, std::nullopt, true);
        co_await repo.saveItem(input);
    }
    co_return quoteId;
}

/** A full quote: windows, a door with a panel, a shutter, a manual price, a glass row and services;
 *  its id. */
QCoro::Task<QString> seedFullQuote(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog)
{
    using engine::Opening;
    std::vector<catalog::ConfiguredItem> items;
    items.push_back(pricedPosition(
        catalog, engine::Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1400, 1400),
        QStringLiteral("window"), QStringLiteral("Dhoma e gjumit"), 2));
    const auto door = std::make_shared<const engine::Leaf>("A1", Opening::doorInLeft, engine::Fill::panel,
                                                           std::string("AN-1"));
    items.push_back(pricedPosition(catalog, engine::Design(1000, 2150, door, true), QStringLiteral("door"),
                                   QStringLiteral("Dera e hyrjes"), 1));
    engine::Shutter shutter;
    items.push_back(pricedPosition(catalog, engine::Design::shutterAlone(shutter, 1400, 1600),
                                   QStringLiteral("shutter"), QString::fromUtf8("Roletë"), 2));
    catalog::ConfiguredItem manual = pricedPosition(catalog, engine::Design::single(800, 1200, Opening::tilt),
                                                    QStringLiteral("window"), QStringLiteral("Banjo"), 1);
    manual.manualPrice = 199;
    items.push_back(manual);
    const QString title = QString::fromUtf8("Shtëpia Berisha");
    const QString quoteId = co_await seedQuote(repo, title, std::move(items));
    const engine::GlassRef &glassType = catalog->glass().front();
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
    std::vector<data::QuoteService> services = {
        {QStringLiteral("transport"), QStringLiteral("Transport"), 1, QStringLiteral("paushall"), 40},
        {QStringLiteral("montim"), QStringLiteral("Montim"), 6, QString::fromUtf8("copë"), 35}};
    co_await repo.saveServices(quoteId, services);
    co_return quoteId;
}

/** The quote of visitPositions sent, with the customer link and acceptance offered, then handed to
 *  production, its services and totals read-only at the foot. */
QCoro::Task<> visitSentAndConverted(shell::ShotTour &tour, data::Repo &repo, QString quoteId,
                                    std::function<QCoro::Task<>()> openEditor)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    // The editor is opened anew to read what changed.
    const std::function<QCoro::Task<>()> reopenEditor = [&root, openEditor]() -> QCoro::Task<> {
        root.closeQuote();
        co_await openEditor();
    };
    co_await repo.setQuoteStatus(quoteId, QStringLiteral("sent"));
    co_await tour.everyLook(QStringLiteral("quote-sent"), reopenEditor);
    co_await repo.quoteToOrder(quoteId);
    co_await tour.everyLook(QStringLiteral("quote-converted"), reopenEditor);
    // Its services and totals, which show read-only: the page scrolled to its end.
    const std::function<QCoro::Task<>()> reopenAtTotals = [&tour, reopenEditor, window]() -> QCoro::Task<> {
        co_await reopenEditor();
        co_await tour.settle(); // the editor closed before is gone
        if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
            if (auto *scroll = editor->findChild<shared::ScrollColumn *>()) {
                QScrollBar *bar = scroll->verticalScrollBar();
                bar->setValue(bar->maximum());
                QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                                 [bar](int, int max) { bar->setValue(max); });
            }
    };
    co_await tour.everyLook(QStringLiteral("quote-converted-totals"), reopenAtTotals);
    closeDialogs();
    co_await tour.settle();
    root.closeQuote();
}

/** The editor of a full quote: windows, a door with a panel, a shutter, a glass row, services and a
 *  manual price, wide and narrow; the glass dialog and the cost sheet; then sent, and converted. */
QCoro::Task<> visitPositions(shell::ShotTour &tour, shell::CompanyServices &company)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    data::Repo &repo = company.repo();
    const std::shared_ptr<const catalog::Catalog> catalog = company.catalog();
    if (catalog->systems().empty() || catalog->glass().empty()) {
        tour.fail(QStringLiteral("positions: the catalogue has no system or glass"));
        co_return;
    }
    const QString quoteId = co_await seedFullQuote(repo, catalog);

    const std::function<QCoro::Task<>()> openEditor = [&root, window, quoteId]() -> QCoro::Task<> {
        closeDialogs();
        root.openQuote(quoteId);
        co_await until([window] {
            auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor");
            return editor && editor->items().size() == 5 && !editor->isBusy();
        });
    };
    co_await tour.everyLook(QStringLiteral("quote-positions"), openEditor);
    // Narrow before the services are scrolled to, so that it shows the editor from its top.
    window->resize(700, 900);
    co_await tour.everyLook(QStringLiteral("quote-positions-narrow"), openEditor);
    window->resize(1440, 900);
    // The services at the foot of the editor, each line's description in its box.
    const std::function<QCoro::Task<>()> openServices = [&tour, window, openEditor]() -> QCoro::Task<> {
        co_await openEditor();
        co_await tour.settle(); // laid out, so that the block's place is known
        auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor");
        auto *block = editor ? editor->findChild<QWidget *>(QStringLiteral("servicesBlock")) : nullptr;
        QScrollArea *scroll = nullptr;
        for (QWidget *up = block; up && !scroll; up = up->parentWidget())
            scroll = qobject_cast<QScrollArea *>(up);
        if (block && scroll) {
            // From the top, as the editor opens: where the page stood before would decide how far
            // it scrolls.
            scroll->verticalScrollBar()->setValue(0);
            scroll->ensureWidgetVisible(block, 0, 24);
        }
    };
    co_await tour.everyLook(QStringLiteral("quote-services"), openServices);
    // The glass dialog and the cost sheet over the editor at its services, scrolled to them anew for
    // each look as their picture is: the page moves as its texts change language.
    const std::function<QCoro::Task<>()> openGlass = [window, catalog, openServices]() -> QCoro::Task<> {
        closeDialogs();
        co_await openServices();
        co_await QCoro::sleepFor(50ms);
        features::quotes::showGlassDialog(window, features::quotes::glassChoices(catalog->glass()));
    };
    co_await tour.everyLook(QStringLiteral("quote-glass"), openGlass);
    closeDialogs();
    const std::function<QCoro::Task<>()> openCost = [window, openServices]() -> QCoro::Task<> {
        closeDialogs();
        co_await openServices();
        co_await QCoro::sleepFor(50ms);
        if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
            editor->showCost();
    };
    co_await tour.everyLook(QStringLiteral("quote-cost"), openCost);
    closeDialogs();
    co_await tour.settle();
    co_await visitSentAndConverted(tour, repo, quoteId, openEditor);
}

/** A sent quote of two windows that the customer answers on the customer page; its id. */
QCoro::Task<QString> answeredQuote(shell::ShotTour &tour, QString title, bool accept, QString words)
{
    data::Repo &repo = tour.company().repo();
    const std::shared_ptr<const catalog::Catalog> catalog = tour.company().catalog();
    using engine::Opening;
    std::vector<catalog::ConfiguredItem> windows;
    windows.push_back(pricedPosition(
        catalog, engine::Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1400, 1400),
        QStringLiteral("window"), QStringLiteral("Dhoma e ndenjes"), 2));
    windows.push_back(pricedPosition(catalog, engine::Design::single(800, 1200, Opening::tilt),
                                     QStringLiteral("window"), QStringLiteral("Banjo"), 1));
    const QString quoteId = co_await seedQuote(repo, title, std::move(windows));
    const QString sent = QStringLiteral("sent");
    co_await repo.setQuoteStatus(quoteId, sent);
    const bool answered = co_await app::answerSampleQuote(tour.backend(), quoteId, accept, words);
    if (!answered)
        tour.fail(QStringLiteral("answers: the customer's answer was not stored"));
    co_return quoteId;
}

/** The customer's answers on the customer page as the editor shows them: an acceptance, the question
 *  before a change takes it back, the acceptance taken back; a decline, and the questions before it
 *  goes to production all the same or to another customer. */
QCoro::Task<> visitAnswers(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    data::Repo &repo = tour.company().repo();
    const auto editorOf = [&root, window](QString quoteId) {
        return [&root, window, quoteId]() -> QCoro::Task<> {
            closeDialogs();
            root.closeQuote();
            root.openQuote(quoteId);
            // Named first: GCC 12 destroys a function object built inside a co_await expression twice.
            const std::function<bool()> shown = [window, quoteId] {
                auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor");
                return editor && editor->quoteId() == quoteId && editor->quote() && !editor->isBusy();
            };
            co_await until(shown);
        };
    };
    /** `ask`'s question over the editor shown, asked anew for each look. */
    const auto askedOver = [window](QCoro::Task<bool> (*ask)(QWidget *, data::QuoteRow)) {
        return [window, ask]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
                ask(editor, *editor->quote());
        };
    };

    // Named first: GCC 12 mishandles temporaries inside co_await expressions.
    const QString acceptedTitle = QString::fromUtf8("Shtëpia Gashi");
    const QString signer = QStringLiteral("Arta Berisha");
    const QString accepted = co_await answeredQuote(tour, acceptedTitle, true, signer);
    const std::function<QCoro::Task<>()> acceptedEditor = editorOf(accepted);
    co_await tour.everyLook(QStringLiteral("quote-accepted-online"), acceptedEditor);
    const std::function<QCoro::Task<>()> takeBack = askedOver(features::quotes::askTakeBack);
    co_await tour.everyLook(QStringLiteral("quote-take-back"), takeBack);
    const std::function<QCoro::Task<>()> customerChange = askedOver(features::quotes::askCustomerChange);
    co_await tour.everyLook(QStringLiteral("quote-customer-change-accepted"), customerChange);
    closeDialogs();
    const data::QuoteRow acceptance = co_await repo.quote(accepted);
    if (acceptance.acceptedAt) {
        const data::Repo::TakingBack agreed(repo, accepted, data::acceptanceStamp(*acceptance.acceptedAt));
        const Json discount = {{"discount_pct", 10}};
        co_await repo.updateQuote(accepted, discount);
    }
    co_await tour.everyLook(QStringLiteral("quote-taken-back"), acceptedEditor);
    // Sent again and not accepted since: production asks first.
    const std::function<QCoro::Task<>()> unanswered = askedOver(features::quotes::askProductionAnyway);
    co_await tour.everyLook(QStringLiteral("quote-production-unanswered"), unanswered);
    co_await tour.everyLook(QStringLiteral("quote-customer-change"), customerChange);
    closeDialogs();

    const QString declinedTitle = QString::fromUtf8("Shtëpia Krasniqi");
    const QString reason = QString::fromUtf8("Pak e shtrenjtë për ne tani.");
    const QString declined = co_await answeredQuote(tour, declinedTitle, false, reason);
    const std::function<QCoro::Task<>()> declinedEditor = editorOf(declined);
    co_await tour.everyLook(QStringLiteral("quote-declined"), declinedEditor);
    const std::function<QCoro::Task<>()> production = askedOver(features::quotes::askProductionAnyway);
    co_await tour.everyLook(QStringLiteral("quote-production-declined"), production);
    co_await tour.everyLook(QStringLiteral("quote-customer-change-declined"), customerChange);
    closeDialogs();
    co_await tour.settle();
    root.closeQuote();
}

/** A hand sketch as a phone would photograph it: two windows and a door drawn in ink on paper. */
QByteArray sampleSketch()
{
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(QColor(0xF6, 0xF3, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x22, 0x2A, 0x44), 4));
    p.drawRect(100, 120, 420, 380);
    p.drawLine(310, 120, 310, 500);
    p.drawRect(600, 120, 200, 600);
    p.drawRect(100, 640, 420, 300);
    QFont font = p.font();
    font.setPixelSize(38);
    p.setFont(font);
    p.drawText(220, 100, QStringLiteral("1400"));
    p.drawText(30, 320, QStringLiteral("1400"));
    p.drawText(650, 780, QStringLiteral("900×2100"));
    p.drawText(240, 1000, QStringLiteral("1200×1000"));
    p.drawText(120, 1120, QString::fromUtf8("76 MD · e bardhë · 24mm"));
    p.end();
    return drawing::encodeImage(image, "JPEG", 82);
}

/** The glass list import's dialog reading, with its rows and failing; the sketch page wide, narrow,
 *  with values framed as unsure, and failing. */
QCoro::Task<> visitSketches(shell::ShotTour &tour, shell::CompanyServices &company)
{
    QWidget *window = tour.window();
    using namespace features::quotes;
    data::Repo &repo = company.repo();
    const std::shared_ptr<const catalog::Catalog> catalog = company.catalog();
    const std::vector<engine::GlassRef> types = glassChoices(catalog->glass());
    const Json sheet = Json::parse(R"({"rows":[{"width_mm":1000,"height_mm":500,"qty":2,"price_m2":30},
        {"width_mm":1234,"height_mm":567,"qty":1,"glass":"4-16-4 Low-E"},{"width_mm":800,"height_mm":600,"qty":4,
        "glass":"Float"},{"width_mm":450,"height_mm":1250,"qty":1}]})");
    std::vector<GlassEntry> rows = glassRowsFrom(sheet, types);
    if (!rows.empty() && !types.empty()) {
        rows[0].name = QString::fromStdString(types.front().name);
        rows[0].glassId = QString::fromStdString(types.front().id);
    }
    const auto openSheet = [window, types](std::optional<std::vector<GlassEntry>> shown, QString failure) {
        return [window, types, shown, failure]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            auto *body = new GlassSheet(shown, types);
            if (!failure.isEmpty())
                body->showFailure(failure);
            shared::showMDialog<std::vector<GlassEntry>>(window, body,
                                                         texts::glassFromSheet(l10n::currentS()));
        };
    };
    const std::function<QCoro::Task<>()> reading = openSheet(std::nullopt, QString());
    co_await tour.everyLook(QStringLiteral("glass-sheet-reading"), reading);
    const std::function<QCoro::Task<>()> shown = openSheet(rows, QString());
    co_await tour.everyLook(QStringLiteral("glass-sheet-rows"), shown);
    const std::function<QCoro::Task<>()> failed = openSheet(std::nullopt, QStringLiteral("empty"));
    co_await tour.everyLook(QStringLiteral("glass-sheet-error"), failed);
    closeDialogs();

    const std::optional<QString> noCustomer;
    const QString quoteId =
        co_await repo.createQuote(noCustomer, std::optional<QString>(QStringLiteral("Skica")));
    const Json result = Json::parse(R"({"system":"76 MD","glass":"4/16/4 24mm","color_in":"e bardhë",
        "customer":"Arben Berisha","notes":"Kati i dytë, pa rrjetë te dera.",
        "positions":[{"kind":"window","label":"1","width_mm":1400,"height_mm":1400,"qty":2,
          "columns":[{"width_mm":700,"opening":"tilt_turn","handle_side":"right"},{"width_mm":700,"opening":"turn","handle_side":"left"}],
          "shutter":true,"insect_net":true,"uncertain":["height"]},
         {"kind":"door","label":"Hyrja","width_mm":900,"height_mm":2100,"columns":[{"width_mm":900,"opening":"door","fill":"panel"}],
          "uncertain":["kind","columns"]},
         {"kind":"window","label":"3","width_mm":1200,"height_mm":1000,"ext_bottom_mm":30,"outer_sill":true}]})");
    const QByteArray photo = sampleSketch();
    QPointer<SketchImportPage> page;
    const auto openPage = [&page, &repo, catalog, quoteId, window, photo](Json shownResult) {
        return [&page, &repo, catalog, quoteId, window, photo, shownResult]() -> QCoro::Task<> {
            delete page;
            SketchSource source;
            source.photo = photo;
            if (!shownResult.is_null())
                source.result = shownResult;
            page = new SketchImportPage(repo, catalog, quoteId, source, window);
            page->setGeometry(window->rect());
            page->raise();
            page->show();
            co_await until([&page] { return !page || !page->isReading(); });
        };
    };
    const std::function<QCoro::Task<>()> wide = openPage(result);
    co_await tour.everyLook(QStringLiteral("sketch-page"), wide);
    window->resize(700, 900);
    co_await tour.everyLook(QStringLiteral("sketch-page-narrow"), wide);
    window->resize(1440, 900);
    // The service of the shots has no model: the reading fails as an unconfigured one does.
    const std::function<QCoro::Task<>()> failing = openPage(Json());
    co_await tour.everyLook(QStringLiteral("sketch-page-error"), failing);
    delete page;
}

/** The customer choice, the new customer's form and an address it refuses, over three customers
 *  it makes; their ids. */
QCoro::Task<QStringList> customerLooks(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    data::Repo &repo = tour.company().repo();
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
    const QList<std::tuple<const char *, const char *, const char *>> people{
        {"Arta Krasniqi", "044 123 456", "Prishtinë"},
        {"Besnik Gashi", "049 222 333", "Prizren"},
        {"Hotel Drini Sh.p.k.", "038 555 010", "Gjakovë"},
    };
    QList<Json> rows;
    for (const auto &[name, phone, city] : people)
        rows.append(Json{{"name", name}, {"phone", phone}, {"city", city}});
    const std::function<QCoro::Task<data::Customer>(Json)> save = [&repo](Json row) {
        return repo.saveCustomer(std::move(row));
    };
    const std::vector<data::Customer> saved = co_await writeInTurn(rows, save);
    QStringList customers;
    for (const data::Customer &customer : saved)
        customers << customer.id;
    co_await tour.everyLook(QStringLiteral("customer-choice"), openChoice);
    closeDialogs();
    co_await tour.everyLook(QStringLiteral("customer-new"), openForm);
    closeDialogs();
    // An address no mail reaches, refused at entry: the field marked, the reason under it.
    const std::function<QCoro::Task<>()> refuseAddress = [&tour, window, openForm]() -> QCoro::Task<> {
        co_await openForm();
        co_await tour.settle();
        auto *name = window->findChild<QLineEdit *>(QStringLiteral("customerName"));
        auto *email = window->findChild<QLineEdit *>(QStringLiteral("customerEmail"));
        auto *save = window->findChild<QAbstractButton *>(QStringLiteral("customerSave"));
        if (!name || !email || !save)
            co_return;
        name->setText(QStringLiteral("Besnik Hoxha"));
        email->setText(QStringLiteral("besnik@"));
        save->click();
    };
    co_await tour.everyLook(QStringLiteral("customer-new-refused"), refuseAddress);
    closeDialogs();
    co_return customers;
}

/** Four quotes in several states, some with glass positions so their totals are not all zero; the
 *  id of the draft the editor's pictures show. */
QCoro::Task<QString> seedQuotes(data::Repo &repo, QStringList customers)
{
    struct Made
    {
        std::optional<QString> customer;
        const char *title;
        int glass;
        const char *status;
    };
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
        if (QString::fromLatin1(m.status) != u"draft")
            co_await repo.setQuoteStatus(id, QStringLiteral("sent"));
        if (QString::fromLatin1(m.status) == u"accepted")
            co_await repo.setQuoteStatus(id, QStringLiteral("accepted"));
        if (m.glass == 5)
            draft = id;
    }
    co_return draft;
}

/** The quote list wide and narrow, and the editor of the draft with the dialogs its taps open. */
QCoro::Task<> editorLooks(shell::ShotTour &tour, QString draft)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    data::Repo &repo = tour.company().repo();
    // The list reads its quotes when it is built, on coming to the module: by way of the dashboard,
    // as the empty list above is still the module's page.
    const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
        root.closeQuote();
        root.goTo(shell::Module::dashboard);
        root.goTo(shell::Module::quotes);
        co_return;
    };
    co_await tour.wideAndNarrow(QStringLiteral("quotes-list"), openList);

    const Json texts{{"discount_pct", 5},
                     {"intro_text", "Dritare PVC me profil 82 mm, xham i trefishtë."},
                     {"notes", "Çmimi përfshin montimin. Pagesa 50% paraprakisht."}};
    co_await repo.updateQuote(draft, texts);
    root.openQuote(draft);
    co_await until([window] { return find<QWidget>(window, "editorHeader") != nullptr; });
    co_await tour.everyLook(QStringLiteral("quote-editor"));
    // The dialogs a tap opens, each opened anew in every look.
    const QList<std::pair<const char *, const char *>> dialogs{
        {"vatLabel", "quote-vat"}, {"designValue", "quote-design"}, {"emailButton", "quote-email"}};
    for (const auto &[button, name] : dialogs) {
        const std::function<QCoro::Task<>()> open = [window, button = button]() -> QCoro::Task<> {
            closeDialogs();
            co_await QCoro::sleepFor(50ms);
            click(window, button);
        };
        co_await tour.everyLook(QString::fromLatin1(name), open);
        closeDialogs();
    }
    const std::function<QCoro::Task<>()> openTotal = [window]() -> QCoro::Task<> {
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        if (auto *editor = find<features::quotes::QuoteEditorPage>(window, "quoteEditor"))
            editor->editTotal();
    };
    co_await tour.everyLook(QStringLiteral("quote-total"), openTotal);
    closeDialogs();
}

/** The quotes: the empty list, the customer choice and its form, a filled list wide and narrow, and
 *  a draft in the editor with its VAT dialog, design picker, e-mail form and "Change the total". */
QCoro::Task<> visitQuotes(shell::ShotTour &tour)
{
    shell::Navigator &root = tour.navigator();
    shell::CompanyServices &company = tour.company();
    data::Repo &repo = company.repo();
    root.goTo(shell::Module::quotes);
    co_await tour.everyLook(QStringLiteral("quotes-empty"));

    const QStringList customers = co_await customerLooks(tour);
    const QString draft = co_await seedQuotes(repo, customers);
    co_await editorLooks(tour, draft);
    co_await tour.settle();
    root.closeQuote();
    co_await visitPositions(tour, company);
    co_await visitAnswers(tour);
    co_await visitSketches(tour, company);
    root.goTo(shell::Module::dashboard);
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("quotes"), .visit = visitQuotes});
}

} // namespace mirovel::features::quotes
