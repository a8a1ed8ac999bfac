/*
 * Fills the service with sample visits and measurements, then leads the picture tour through the
 * field module's screens. registerShots hands over visitField, which seeds the agenda, pictures it
 * and its form, and goes on to the measurements. Those are seeded before their editor is shown,
 * because later steps pick stored rows by position. The steps share one window and one cover slot
 * for the page laid over it, so a step that resizes the window has to set the size back. Opening
 * steps are functions, so that a look can start from a fresh page.
 */
#include "features/field/field_shots.h"

#include "data/customer.h"
#include "data/repo.h"
#include "engine/text_rules.h"
#include "features/field/field_page.h"
#include "features/field/field_worker_home.h"
#include "features/field/measure_editor.h"
#include "features/field/measure_line.h"
#include "features/field/measure_line_card.h"
#include "features/field/measures_page.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "l10n/strings_scope.h"
#include "shared/page_cover.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace mirovel::features::field {

namespace {

using namespace shell::shot_steps;

/** Measured lines as a visit stores them. */
Json measureLines(std::initializer_list<features::field::MeasureLine> measured)
{
    Json list = Json::array();
    for (const features::field::MeasureLine &line : measured)
        list.push_back(line.toJson());
    return list;
}

/** The page over the window that a look shows, made anew for each look. */
using Cover = std::shared_ptr<QPointer<QWidget>>;

/** Puts a page over the window in place of the one before. */
void showOver(QWidget *window, const Cover &cover, QWidget *page)
{
    // The guarded pointer reads as null once its page is gone, and deleting null does nothing, so
    // this also holds for the first page and for one that closed itself. The slot is shared, so
    // steps holding a copy of `cover` see the new page.
    delete cover->data();
    *cover = page;
    shared::coverWindow(window, page);
}

/** Three measuring visits: two sent, one still being measured; their stored rows. */
QCoro::Task<Json> seedMeasurements(data::Repo &repo)
{
    using features::field::MeasureLine;
    // Counted back from the present, so the sent measurements are one day old whenever the tour
    // runs.
    const QString sentAt = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODateWithMs);
    // Seven lines with different kinds and sizes. The first leaves its kind at the default and
    // adds a count and a shutter; the last has no room name.
    const Json many = measureLines(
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
    // The order is relied on later: measureEditors opens row 0, with the many lines, read-only and
    // for the preview, and row 2, the unsent one, as the editable draft. Row 1 holds a line with a
    // count but no sizes, and row 2 a line with a width alone.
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
             {"measurements",
              measureLines({MeasureLine{.width = 1400, .height = 1400}, MeasureLine{.qty = 2}})}},
        Json{{"contact_name", ""},
             {"address", "Lagjja Dardania"},
             {"measurements", measureLines({MeasureLine{.room = QStringLiteral("Kuzhina"), .width = 1200}})}},
    };
    // Written in turn: the lists, newest first, would picture visits of one millisecond in another
    // order every run.
    const std::function<QCoro::Task<Json>(Json)> insert = [&repo](Json row) {
        // The status follows from sent_at: rows that have it are stored as done, the one without
        // as in progress. The row is a parameter by value, so the samples themselves stay
        // unchanged.
        row["kind"] = "measurement";
        row["status"] = row.contains("sent_at") ? "done" : "in_progress";
        return repo.insert(QStringLiteral("visits"), std::move(row));
    };
    const std::vector<Json> stored = co_await writeInTurn(measured, insert);
    // Gathers the rows as the service returned them, so the editors open with stored records
    // instead of the bare samples.
    Json rows = Json::array();
    for (const Json &row : stored)
        rows.push_back(row);
    co_return rows;
}

/** The measurement list and the editor: wide, narrow, read only and a line's preview. */
QCoro::Task<> measureEditors(shell::ShotTour &tour, data::Repo &repo, Json rows, Cover cover)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    // Captures the slot by value; the copies share one pointer, so a page shown by one step is
    // removed by the next, whichever lambda shows it.
    const auto show = [window, cover](QWidget *page) { showOver(window, cover, page); };
    const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
        root.goTo(shell::Module::field, 1);
        co_return;
    };
    co_await tour.wideAndNarrow(QStringLiteral("field-measurements"), openList);

    // Dialogs of the look before are closed first, or they would stay in the picture. The draft is
    // a copy of the row, and the last argument, false here and true for the sent one, makes the
    // editor read-only.
    const std::function<QCoro::Task<>()> openEditor = [&repo, rows, show]() -> QCoro::Task<> {
        closeDialogs();
        Json draft = rows[2];
        show(new features::field::MeasureEditor(repo, draft, false));
        co_return;
    };
    co_await tour.everyLook(QStringLiteral("measure-editor"), openEditor);
    // The same opening step at a narrow width. The size set back afterwards is the one the
    // following pictures count on.
    window->resize(690, 900);
    co_await tour.everyLook(QStringLiteral("measure-editor-narrow"), openEditor);
    window->resize(1440, 900);
    const std::function<QCoro::Task<>()> openSent = [&repo, rows, show]() -> QCoro::Task<> {
        closeDialogs();
        show(new features::field::MeasureEditor(repo, rows[0], true));
        co_return;
    };
    co_await tour.everyLook(QStringLiteral("measure-editor-read-only"), openSent);
    // Inputs held full: each says it takes no more.
    const std::function<QCoro::Task<>()> openFull = [&repo, rows, show]() -> QCoro::Task<> {
        closeDialogs();
        Json draft = rows[2];
        // The phrase has 38 characters, so eight of them make 304. The contact name is cut to the
        // engine's bound, which fills the input exactly as long as that bound is no more than 304;
        // the room is handed over uncut.
        const QString longest = QStringLiteral("Blerim Gashi, Ndërtimi Kosova Sh.p.k. ").repeated(8);
        draft["contact_name"] = longest.left(int(engine::textBounds::name)).toStdString();
        draft["measurements"] =
            measureLines({features::field::MeasureLine{.room = longest, .width = 1200, .height = 1400}});
        show(new features::field::MeasureEditor(repo, draft, false));
        co_return;
    };
    co_await tour.everyLook(QStringLiteral("measure-editor-full"), openFull);
    const std::function<QCoro::Task<>()> openPreview = [&repo, rows, show, cover]() -> QCoro::Task<> {
        closeDialogs();
        show(new features::field::MeasureEditor(repo, rows[0], true));
        // Gives the event loop time to lay out the new page before its line is looked up. The slot
        // is tested afterwards, since the page could have been deleted during the wait.
        co_await QCoro::sleepFor(50ms);
        // "line_0" is the first line's card. Row 0 has seven lines, so there is one to find;
        // without a match the step just shows the editor.
        if (*cover)
            if (auto *card =
                    (*cover)->findChild<features::field::MeasureLineCard *>(QStringLiteral("line_0")))
                card->preview();
    };
    co_await tour.everyLook(QStringLiteral("measure-preview"), openPreview);
    closeDialogs();
}

/** What sending asks first, what a quote left out, and the field worker's home. */
QCoro::Task<> sendingAndHome(shell::ShotTour &tour, data::Repo &repo, Cover cover)
{
    using features::field::MeasureLine;
    QWidget *window = tour.window();
    shell::CompanyServices &company = tour.company();
    const auto show = [window, cover](QWidget *page) { showOver(window, cover, page); };
    // Sending a line a quote cannot take asks first; a quote made anyway says what it left out.
    const std::function<QCoro::Task<>()> openWarning = [&repo, show, cover]() -> QCoro::Task<> {
        closeDialogs();
        // One line of ordinary size beside one 100 wide and 5000 high, the kind of line that makes
        // sending ask. It has no stored id or sent_at, so the editor starts from unsent input.
        const Json unsent{
            {"contact_name", "Arben Krasniqi"},
            {"measurements",
             measureLines({MeasureLine{.room = QStringLiteral("Kuzhina"), .width = 1200, .height = 1400},
                           MeasureLine{.room = QStringLiteral("Koridori"), .width = 100, .height = 5000}})}};
        show(new features::field::MeasureEditor(repo, unsent, false));
        co_await QCoro::sleepFor(50ms);
        // The cast gives null both for a deleted page and for one of another type, so the step
        // then does nothing. Sending comes after the wait, so that its question appears over an
        // editor already shown.
        if (auto *editor = qobject_cast<features::field::MeasureEditor *>(cover->data()))
            editor->save(true);
    };
    co_await tour.everyLook(QStringLiteral("measure-send-warning"), openWarning);
    closeDialogs();
    // Leaving input that is not stored asks first.
    const std::function<QCoro::Task<>()> openLeave = [&repo, show, cover]() -> QCoro::Task<> {
        closeDialogs();
        // Starts without a measurement, so the name typed below is the whole of the unsaved input.
        show(new features::field::MeasureEditor(repo, std::nullopt, false));
        co_await QCoro::sleepFor(50ms);
        if (auto *editor = qobject_cast<features::field::MeasureEditor *>(cover->data())) {
            // The name has to be set before leaving: with nothing typed there would be no input to
            // ask about, and the picture would lack its question.
            if (auto *name = editor->findChild<QLineEdit *>(QStringLiteral("measureName")))
                name->setText(QStringLiteral("Arben Krasniqi"));
            editor->leave();
        }
    };
    co_await tour.everyLook(QStringLiteral("measure-leave-question"), openLeave);
    closeDialogs();
    const std::function<QCoro::Task<>()> openLeftOut = [window, cover]() -> QCoro::Task<> {
        closeDialogs();
        delete cover->data(); // over the list the quote was made from
        co_await QCoro::sleepFor(50ms);
        // Three lines go through the choice: one of ordinary size, one of 100 by 5000 and one with
        // no measures at all. The message is attached to the window itself, as the cover was just
        // removed.
        features::field::showLeftOutOfQuote(
            window, features::field::leftOutLines(
                        {MeasureLine{.width = 1200, .height = 1400},
                         MeasureLine{.room = QStringLiteral("Koridori"), .width = 100, .height = 5000},
                         MeasureLine{}},
                        l10n::currentS()));
    };
    co_await tour.everyLook(QStringLiteral("measure-quote-left-out"), openLeftOut);
    closeDialogs();
    // The home's own language menu is not used here: each look sets the language itself.
    const std::function<QCoro::Task<>()> openHome = [&company, show]() -> QCoro::Task<> {
        auto *home = new features::field::FieldWorkerHome(company);
        show(home);
        co_return;
    };
    co_await tour.everyLook(QStringLiteral("field-worker-home"), openHome);
    // A narrow, phone-like size for the same step, set back to the full size right after the
    // pictures.
    window->resize(420, 800);
    co_await tour.everyLook(QStringLiteral("field-worker-home-narrow"), openHome);
    window->resize(1440, 900);
    // Takes the last page off the window, so the steps that follow see the application itself;
    // settle then lets the window come to rest.
    delete cover->data();
    co_await tour.settle();
}

/** Site measurements: the office's list with drawings and every state, a measurement in its editor
 *  (editable and read-only) with the preview of a line, and the field worker's home. */
QCoro::Task<> visitMeasurements(shell::ShotTour &tour, data::Repo &repo)
{
    // Seeding comes first, because the list picture needs the stored visits and the editors need
    // their rows. One cover serves both parts: the preview page left by the first is removed when
    // the second shows its own.
    const Json rows = co_await seedMeasurements(repo);
    const Cover cover = std::make_shared<QPointer<QWidget>>();
    co_await measureEditors(tour, repo, rows, cover);
    co_await sendingAndHome(tour, repo, cover);
}

/** The field agenda over visits on several days, for the customers the register holds, with its
 *  visit form; then the site measurements. */
QCoro::Task<> visitField(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    data::Repo &repo = tour.company().repo();
    // The customers of the register's pictures, newest first as the list reads them.
    const std::vector<data::Customer> customers = co_await repo.customers();
    // Filled in the order of the names below, so position 0, 1 or 2 is what the `customer` field
    // of a planned visit refers to.
    QStringList ids;
    for (const char *name : {"Dyer e Dritare Kosova L.L.C.", "Vjosa Berisha", "Luan Morina"}) {
        const auto found = std::find_if(customers.begin(), customers.end(), [name](const data::Customer &c) {
            return c.name == QString::fromUtf8(name);
        });
        // A missing customer is reported and ends the field pictures before any visit is written,
        // as the index into `ids` would otherwise not fit.
        if (found == customers.end()) {
            tour.fail(QStringLiteral("field: no customer ") + QString::fromUtf8(name));
            co_return;
        }
        ids << found->id;
    }

    // Visits from yesterday to next week, in every status, some with a crew and notes.
    const QDate today = QDate::currentDate();
    const std::optional<QString> me = repo.userId();
    struct Planned
    {
        // Days are counted from today, negative ones in the past; the hour is local and the length
        // is in minutes, with 0 for a visit without an end.
        int day;
        int hour;
        int minutes;
        const char *kind;
        const char *status;
        int customer; // of the register's pictures; -1: none, the contact the field worker wrote down
        const char *notes;
    };
    // The entry {0, 8, 90} runs today from 08:00 to 09:30. Yesterday's visit is still planned, so
    // it appears under Upcoming, which goes by status and not by date. The long notes need more
    // than the two lines a card gives them.
    const QList<Planned> planned{
        {-1, 15, 120, "measurement", "planned", 0, nullptr},
        {0, 8, 90, "installation", "in_progress", 1, "Dritaret e katit të dytë; sillni silikonin e bardhë."},
        {0, 13, 60, "measurement", "on_the_way", 2, nullptr},
        {1, 9, 120, "installation", "planned", 0,
         "Klienti kërkon që montimi të nisë pas orës 9. Parkimi në oborr; kujdes me shkallët e ngushta."},
        {1, 14, 0, "service", "planned", 2, nullptr},
        {3, 10, 180, "measurement", "planned", 1, nullptr},
        {-2, 9, 60, "service", "done", 1, nullptr},
        {-3, 11, 60, "measurement", "cancelled", 2, nullptr},
        {2, 11, 60, "measurement", "planned", -1, nullptr},
    };
    for (const Planned &p : planned) {
        // Built as local wall-clock time and stored as UTC, so the agenda, which converts back,
        // shows the planned hour in whichever zone the tour runs.
        const QDateTime start(today.addDays(p.day), QTime(p.hour, 0), Qt::LocalTime);
        Json row{{"kind", p.kind},
                 {"status", p.status},
                 {"starts_at", start.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
        // Without a customer the contact's name, phone and address are written into the visit
        // itself, which brings up the card's fallback to the contact.
        if (p.customer >= 0) {
            row["customer_id"] = ids[p.customer].toStdString();
        } else {
            row["contact_name"] = "Blerim Gashi";
            row["contact_phone"] = "049 555 111";
            row["address"] = "Rr. Agim Ramadani 5, Prishtinë";
        }
        // A length of 0 leaves the field out altogether, so the card shows a start time alone.
        if (p.minutes > 0)
            row["ends_at"] = start.addSecs(p.minutes * 60).toUTC().toString(Qt::ISODateWithMs).toStdString();
        // The string_view makes this a comparison of text; two char pointers would compare by
        // address. Installations get the signed-in user as their crew, and the other open visits
        // show as unassigned.
        if (me && p.kind == std::string_view("installation"))
            row["assignees"] = Json::array({me->toStdString()});
        if (p.notes)
            row["notes"] = p.notes;
        const QString table = QStringLiteral("visits");
        co_await repo.insert(table, row);
    }
    const std::function<QCoro::Task<>()> openAgenda = [&root]() -> QCoro::Task<> {
        root.goTo(shell::Module::field);
        co_return;
    };
    co_await tour.wideAndNarrow(QStringLiteral("field-agenda"), openAgenda);
    // Finds the agenda below the window and opens its form for a new visit, as edit gets no row.
    // The wait lets closed dialogs go and the page appear first; if there is no agenda, the step
    // shows no form.
    const std::function<QCoro::Task<>()> openVisit = [window]() -> QCoro::Task<> {
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        if (auto *agenda = window->findChild<features::field::FieldPage *>())
            agenda->edit();
    };
    co_await tour.everyLook(QStringLiteral("field-visit-form"), openVisit);
    // The form must be gone before the measurement list is pictured in the same window.
    closeDialogs();
    co_await tour.settle();
    co_await visitMeasurements(tour, repo);
    // Leaves the window on the dashboard, not on the field module, once the pictures are done.
    root.goTo(shell::Module::dashboard);
}

} // namespace

// Adds the field pictures under the id "field"; nothing is seeded or shown until the tour calls
// visitField.
void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("field"), .visit = visitField});
}

} // namespace mirovel::features::field
