/*
 * Builds the back-office list of people who began signing up but have no company yet, and carries
 * out what the operator does with them: mail them, confirm them, correct an address or delete
 * them. The section keeps the rows it was built with, while the page's state keeps the two filter
 * picks; redraws, buttons and row taps work out the visible rows from both, so an action reaches
 * what the list shows. Confirming and deleting are coroutines that ask first, check that the page
 * still exists, and only then make the operator call. Confirming goes on to mail the people and
 * reload the page, because the section never fetches rows itself.
 */
#include "data/operator_calls.h"
#include "data/row_reading.h"
#include "engine/json_read.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_mail.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/run_action.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

// Closes both confirmation mails and the reminder to the unconfirmed. The mail about the missing
// company ends with its own invitation to reply instead.
const QString kLastLine = QStringLiteral("Për çdo pyetje, thjesht përgjigjuni këtij e-maili.");

// The one test behind the bulk buttons, their counts, the table's cells and the row buttons, so
// they cannot disagree about who is confirmed.
bool isConfirmed(const Json &row)
{
    return engine::isTrue(row, "confirmed");
}

/** The e-mail filter: "all" keeps every row, "sent" the rows the operator wrote to, "none" the others. */
bool mailOk(const Json &row, const QString &filter)
{
    // Must come before the comparison below, which knows only two outcomes and would treat "all"
    // like "none".
    if (filter == QLatin1String("all"))
        return true;
    // Compares two truths: whether "sent" is wanted and whether mail has gone out. With 2 mails,
    // "sent" gives true == true and keeps the row, while "none" gives false == true and drops it;
    // with 0 mails the results swap. A filter text other than "all" or "sent" acts as "none".
    return (filter == QLatin1String("sent")) == (adminInt(adminField(row, "emails")) > 0);
}

/** The mail that tells confirmed people they can sign in, plain or naming the corrected address. */
QString confirmationBody(const QString &oldAddress, const QString &corrected)
{
    // An empty corrected address selects the plain text, and oldAddress is then ignored. The
    // {name} marker stays in the text as it is; nothing here fills it in.
    if (corrected.isEmpty())
        return QStringList{
            QStringLiteral("Përshëndetje {name},"),
            QStringLiteral("E konfirmuam llogarinë tuaj nga ana jonë, kështu që kodi nuk ju duhet më."),
            QStringLiteral("Hyni me e-mailin dhe fjalëkalimin që e keni vënë gjatë regjistrimit, "
                           "shkruani emrin e kompanisë."),
            kLastLine}
            .join(QStringLiteral("\n\n"));
    // Both addresses go into one arg call, which replaces %1 and %2 in a single pass, so a percent
    // sign followed by a digit in the old address is not taken for a marker.
    return QStringList{
        QStringLiteral("Përshëndetje {name},"),
        QStringLiteral("Gjatë regjistrimit në Mirovel e-maili ishte shkruar pak gabim (%1), prandaj kodi "
                       "nuk ju erdhi. E rregulluam në %2 dhe e konfirmuam llogarinë.")
            .arg(oldAddress, corrected),
        QStringLiteral("Hyni me këtë e-mail dhe me fjalëkalimin që e keni vënë gjatë regjistrimit, "
                       "shkruani emrin e kompanisë."),
        kLastLine}
        .join(QStringLiteral("\n\n"));
}

/** Confirms each row's account one after the other, then mails the confirmed ones. A confirmation
 *  that fails part-way still mails those confirmed before it, and says how many. */
void confirmAll(AdminPage *page, QList<Json> rows, QString corrected, bool correction)
{
    // Worked out before the rows are moved through the action, and shown only if everything
    // succeeds, so it can name the full number: 1 row gives the singular sentence, 4 rows give "4
    // llogari u konfirmuan".
    const QString done = rows.size() == 1 ? QStringLiteral("U konfirmua dhe iu dërgua e-maili")
                                          : QStringLiteral("%1 llogari u konfirmuan").arg(rows.size());
    OperatorMail mail;
    mail.subject = QStringLiteral("Llogaria juaj në Mirovel është gati");
    // Taking the first row requires a non-empty list, which confirmSignups ensures. Its address
    // appears in the mail only for a correction, and a correction concerns a single row, so the
    // one body suits every recipient.
    mail.body = confirmationBody(data::textOrEmpty(rows.first(), "email").toLower(),
                                 correction ? corrected : QString());
    mail.button = QStringLiteral("Hyr në Mirovel");
    mail.link = AdminPage::webAppUrl();
    // Corrected sign-ups get a tag of their own, matching the different body they receive.
    mail.audience = correction ? QStringLiteral("confirmed:fixed") : QStringLiteral("confirmed");
    shared::ActionOptions options;
    options.failureText = adminFailure;
    // Reloading brings in fresh rows; the section would otherwise go on showing the people as
    // unconfirmed.
    options.done = [page, done] {
        page->reload();
        shared::showMToast(page, done);
    };
    // The captures are copies because the work suspends at each call and can outlast confirmAll,
    // whose own parameters and locals are gone by then.
    shared::runAction(
        page,
        [page, rows, corrected, mail](shared::ActionScope &scope) -> QCoro::Task<> {
            // Grows only after a confirmation has succeeded, so it is both the mailing list and
            // the count of accounts confirmed. An empty failure text means no row has failed so
            // far.
            QStringList recipients;
            QString failure;
            for (const Json &row : rows) {
                // A null p_email accompanies a confirmation without a new address. A corrected
                // address is sent even when it differs only in case, although the mail then uses
                // the plain text.
                const Json params{{"p_user", data::textOrEmpty(row, "id").toStdString()},
                                  {"p_email", corrected.isEmpty() ? Json() : Json(corrected.toStdString())}};
                try {
                    // Awaited inside the loop, so one confirmation finishes before the next begins
                    // and a failure leaves the later rows untouched.
                    const Json address = co_await scope.wait(
                        page->calls().call(QStringLiteral("admin_confirm_signup"), params));
                    // The mail goes to the address the call returns, not to the one in the row,
                    // which may be the misspelled one.
                    recipients << adminText(address);
                } catch (const shared::PageGone &) {
                    // Passed on ahead of the general handler, so that a page that has gone ends
                    // the action and is not recorded as a failed confirmation.
                    throw;
                } catch (const std::exception &error) {
                    // With nobody confirmed there is no one to mail, so the error leaves the
                    // action as an ordinary failure.
                    if (recipients.isEmpty())
                        throw;
                    // Kept as text and not thrown, because the people already confirmed must still
                    // get their mail.
                    failure = adminFailure(error);
                }
                // Stops at the first failed row. With 5 rows and a failure on the third, 2 people
                // are confirmed and mailed, and rows 4 and 5 are never tried.
                if (!failure.isEmpty())
                    break;
            }
            QString mailFailure;
            qint64 mailed = 0;
            try {
                // At least one recipient exists here: the list of rows is not empty, and a failure
                // on the first row has already left the action.
                mailed = co_await sendInBatches(scope, page->calls(), recipients, mail);
            } catch (const PartlySent &sent) {
                // Caught here so that the page is still reloaded below and the operator reads how
                // far the mailing got.
                mailFailure = partlySentText(sent);
            }
            // A full success leaves the reload and the message to options.done.
            if (failure.isEmpty() && mailFailure.isEmpty())
                co_return;
            // Confirmed accounts have changed even though something failed, so this path reloads
            // too, and it shows its own text because the one in options.done claims that every row
            // succeeded.
            page->reload();
            const QString text = failure.isEmpty()
                                     ? mailFailure
                                     : failure + QLatin1Char(' ') +
                                           adminCount(recipients.size(), l10n::nouns::accountsConfirmed) +
                                           QLatin1Char(' ') + adminCount(mailed, l10n::nouns::mailedTo);
            shared::showMToast(page, text, true);
            shared::ActionScope::stop();
        },
        options);
}

// Asks the operator, then confirms: with fix set, a form for the right address of the first row;
// otherwise a yes-or-no question about all the rows. The parameters are copies and the page a
// QPointer because the dialog suspends the coroutine, and the section or page may be gone when it
// resumes. Callers drop the returned task; a QCoro task starts at once and runs on without it.
QCoro::Task<> confirmSignups(QPointer<AdminPage> page, QList<Json> rows, bool fix)
{
    // Everything below reads the first row, so an empty list has to end here.
    if (rows.isEmpty())
        co_return;
    QString corrected;
    if (fix) {
        const QList<shared::F> fields{shared::F{.key = QStringLiteral("email"),
                                                .label = QStringLiteral("E-maili i saktë"),
                                                .required = true,
                                                .check = shared::emailProblem}};
        shared::FormOptions options;
        // Starts from the address on record, so the operator can mend a letter without typing it
        // all again.
        options.initial = {{QStringLiteral("email"), data::textOrEmpty(rows.first(), "email")}};
        options.saveLabel = QStringLiteral("Ruaj dhe konfirmo");
        const std::optional<shared::FormValues> values =
            co_await shared::showForm(page, fields, QStringLiteral("Ndrysho e-mailin dhe konfirmo"), options);
        // The page is tested first, since it can be destroyed while the form is open; no values
        // means the form was left without saving.
        if (!page || !values)
            co_return;
        // Trimmed and lowercased so that the comparison below, which lowercases the old address as
        // well, sees only real differences.
        corrected = values->value(QStringLiteral("email")).toString().trimmed().toLower();
    } else {
        const bool one = rows.size() == 1;
        const QString title = one ? QStringLiteral("Të konfirmohet llogaria?")
                                  : QStringLiteral("Të konfirmohen %1 llogari?").arg(rows.size());
        const QString who = one ? data::textOrEmpty(rows.first(), "email")
                                : QStringLiteral("Të gjithë të pakonfirmuarit në listë");
        auto *body = new shared::MLabel(
            who + QStringLiteral(
                      ": llogaria konfirmohet pa kod dhe personi merr një e-mail që mund të hyjë me "
                      "fjalëkalimin e vet. Adresat e shkruara gabim më parë rregulloji me laps ose fshiji."),
            MText::body(), ColorRole::ink2);
        body->setWordWrap(true);
        const QList<QWidget *> actions{
            shared::answerButton(QStringLiteral("Anulo"), shared::MButtonKind::secondary,
                                 QStringLiteral("stuckNo"), false),
            shared::answerButton(QStringLiteral("Konfirmo"), shared::MButtonKind::accent,
                                 QStringLiteral("stuckYes"), true)};
        const std::optional<bool> yes = co_await shared::showMDialog<bool>(page, body, title, actions);
        // An empty result, from a dialog closed without an answer, counts as a refusal just like
        // the cancel button.
        if (!page || !yes || !*yes)
            co_return;
    }
    // A correction that only changes the letters' case is no correction.
    const bool correction =
        !corrected.isEmpty() && corrected != data::textOrEmpty(rows.first(), "email").toLower();
    // Nothing suspends between the page check and this call, so the page is still there to be
    // passed as a plain pointer.
    confirmAll(page, rows, corrected, correction);
}

// Asks before deleting. The row is a copy, so it stays valid while the dialog is open even if the
// section that held it is replaced.
QCoro::Task<> deleteSignup(QPointer<AdminPage> page, Json row)
{
    const QString address = data::textOrEmpty(row, "email");
    auto *body = new shared::MLabel(
        address + QStringLiteral(" fshihet përgjithmonë. Personi mund të regjistrohet sërish."),
        MText::body(), ColorRole::ink2);
    body->setWordWrap(true);
    const QList<QWidget *> actions{shared::answerButton(QStringLiteral("Anulo"),
                                                        shared::MButtonKind::secondary,
                                                        QStringLiteral("stuckNo"), false),
                                   shared::answerButton(QStringLiteral("Fshije"), shared::MButtonKind::accent,
                                                        QStringLiteral("stuckYes"), true)};
    const std::optional<bool> yes =
        co_await shared::showMDialog<bool>(page, body, QStringLiteral("Të fshihet regjistrimi?"), actions);
    if (!page || !yes || !*yes)
        co_return;
    // Read only after the page check above, as it reaches into the page.
    data::OperatorCalls *calls = &page->calls();
    const Json params{{"p_user", data::textOrEmpty(row, "id").toStdString()}};
    // The task takes its own copies of the pointer and the parameters, because this coroutine may
    // end before the call returns.
    page->run(
        [calls, params]() -> QCoro::Task<> {
            co_await calls->call(QStringLiteral("admin_delete_signup"), params);
        },
        address + QStringLiteral(" u fshi"));
}

// Shared by the bulk button and the button in each unconfirmed row, so the same action looks the
// same in both places.
QIcon confirmIcon()
{
    return shell::shellIcon(QStringLiteral("seal"));
}

// Shows the rows under two filters, mail sent and time of registration, with bulk buttons above
// the table. Bulk actions, taps and drawing all go through shown(), and the position of a table
// row is its position in that list. A change to the filter state must therefore be followed by
// refresh(), or taps would be matched against a different list from the one on screen.
class StuckSection : public AdminSectionView
{
public:
    // Takes the rows out of the data once. The page is held by reference and must outlive the
    // section.
    StuckSection(AdminPage &page, const Json &data)
        : m_page(page), m_rows(adminList(adminField(data, "stuck")))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto *explain = new shared::MLabel(
            QStringLiteral(
                "Njerëz që nisën regjistrimin por s'kanë kompani: ose s'e konfirmuan e-mailin, ose u ndalën "
                "te krijimi i kompanisë. Butonat u shkruajnë vetëm atyre që shihen në listë. Kliko një "
                "rresht "
                "për t'i shkruar vetëm atij; me koshin e fshin."),
            MText::body(), ColorRole::ink3, this);
        explain->setWordWrap(true);
        column->addWidget(explain);
        // Created without picks; refresh() supplies them, because their counts depend on the rows
        // and the current state.
        m_filters = new AdminFilters(QString(), {}, this);
        m_filters->setObjectName(QStringLiteral("stuckFilters"));
        column->addWidget(m_filters);

        column->addWidget(mailButtons());
        addList(column);
        // Has to come last: it writes to the filters, the three buttons, the empty line and the
        // table, which must all exist by then.
        refresh();
    }

private:
    /** The buttons that write to, or confirm, everyone the list shows. */
    QWidget *mailButtons()
    {
        auto *buttons = new QWidget(this);
        auto *flow = new shared::FlowLayout(8, 8, false, buttons);
        flow->setContentsMargins(0, 0, 0, 0);
        // The buttons start without text, since their labels carry counts that refresh() fills in.
        // The order of the calls below is the order on screen.
        auto make = [&](const char *name, const QIcon &icon) {
            auto *button = new shared::MButton(QString(), shared::MButtonKind::secondary, buttons);
            button->setObjectName(QLatin1String(name));
            button->setIcon(icon);
            button->setButtonHeight(36);
            flow->addWidget(button);
            return button;
        };
        m_mailUnconfirmed = make("stuckEmailUnconfirmed", shared::kitIcon(shared::KitIcon::inbox));
        m_confirmAll = make("stuckConfirmAll", confirmIcon());
        m_mailNoCompany = make("stuckEmailNoCompany", shell::shellIcon(QStringLiteral("personPlus")));
        // The handlers work out their people at the moment of the click, so they follow the
        // filters as they stand then.
        connect(m_mailUnconfirmed, &QAbstractButton::clicked, this, [this] { mailUnconfirmed(); });
        connect(m_mailNoCompany, &QAbstractButton::clicked, this, [this] { mailNoCompany(); });
        connect(m_confirmAll, &QAbstractButton::clicked, this, [this] { confirmShown(); });
        return buttons;
    }

    /** Those who never confirmed their address: how to finish signing up. */
    void mailUnconfirmed()
    {
        // Recipients are the unconfirmed among the shown rows, not among all of them, so a
        // narrower filter also narrows the mailing.
        m_page.email(
            addresses(false), QStringLiteral("stuck:unconfirmed"),
            QStringList{QStringLiteral("Përshëndetje {name},"),
                        QStringLiteral("E nisët regjistrimin në Mirovel, por e-maili ende s'është "
                                       "konfirmuar. Hyni me e-mailin tuaj dhe do t'ju dërgojmë kodin me 6 "
                                       "shifra."),
                        kLastLine}
                .join(QStringLiteral("\n\n")),
            MailTexts{QStringLiteral("Përfundoni regjistrimin në Mirovel"),
                      QStringLiteral("Përfundo regjistrimin"), AdminPage::webAppUrl()});
    }

    /** Those confirmed but without a company: the one step left. */
    void mailNoCompany()
    {
        // Only the confirmed flag is tested here; that these people lack a company rests on what
        // the list contains.
        m_page.email(
            addresses(true), QStringLiteral("stuck:no_company"),
            QStringList{QStringLiteral("Përshëndetje {name},"),
                        QStringLiteral("Llogaria juaj në Mirovel është gati. Mbetet vetëm emri i "
                                       "kompanisë, dhe brenda një minute mund të bëni ofertën e parë: "
                                       "vizatoni dritaren ose bëni foto skicës."),
                        QStringLiteral("Nëse doni, ju ndihmojmë ta përgatisim katalogun me çmimet tuaja. "
                                       "Përgjigjuni këtij e-maili.")}
                .join(QStringLiteral("\n\n")),
            MailTexts{QStringLiteral("Edhe një hap: krijoni kompaninë në Mirovel"),
                      QStringLiteral("Krijo kompaninë"), AdminPage::webAppUrl()});
    }

    // Confirmed people are left out first, so the number in the question and in the final message
    // counts only accounts that need it.
    void confirmShown()
    {
        QList<Json> unconfirmed;
        for (const Json &row : shown())
            if (!isConfirmed(row))
                unconfirmed << row;
        confirmSignups(&m_page, unconfirmed, false);
    }

    /** The list, or the line saying nobody is left. */
    void addList(QVBoxLayout *column)
    {
        m_empty =
            new shared::MLabel(QStringLiteral("Askush i mbetur."), MText::body(), ColorRole::ink3, this);
        m_empty->setObjectName(QStringLiteral("stuckEmpty"));
        column->addWidget(m_empty);
        // The column order is a contract: the cells built in refresh() follow it, and the button
        // handler below knows the last three by the numbers 5, 6 and 7.
        m_table = new AdminTable({{QStringLiteral("E-mail"), 3},
                                  {QStringLiteral("Emri"), 2},
                                  {QStringLiteral("Konfirmuar"), 1, 110},
                                  {QStringLiteral("E-mail nga ne"), 1, 120},
                                  {QStringLiteral("Regjistruar"), 1, 110, true},
                                  {QString(), 1, 40},
                                  {QString(), 1, 40},
                                  {QString(), 1, 44}},
                                 this);
        m_table->setObjectName(QStringLiteral("stuckTable"));
        m_table->setTappable(true);
        connect(m_table, &AdminTable::rowTapped, this, [this](int row) {
            const QList<Json> rows = shown();
            // The list is worked out anew at the tap, so an index from the table is checked
            // against its present length before use.
            if (row >= 0 && row < rows.size())
                m_page.email({data::textOrEmpty(rows[row], "email")}, QStringLiteral("stuck:one"),
                             QStringLiteral("Përshëndetje {name},\n\n"));
        });
        connect(m_table, &AdminTable::buttonTapped, this, [this](int row, int column) {
            const QList<Json> rows = shown();
            if (row < 0 || row >= rows.size())
                return;
            // Column 5 confirms, 6 corrects the address and confirms, 7 deletes. Confirmed rows
            // have no button in column 5, and the test here keeps to the same rule; correcting and
            // deleting stay open to them.
            if (column == 5 && !isConfirmed(rows[row]))
                confirmSignups(&m_page, {rows[row]}, false);
            else if (column == 6)
                confirmSignups(&m_page, {rows[row]}, true);
            else if (column == 7)
                deleteSignup(&m_page, rows[row]);
        });
        column->addWidget(m_table);
    }

public:
    // Redraws everything from the stored rows and the page's state without loading anything.
    // Filters, button labels, the empty line and the table are updated together so that their
    // numbers agree.
    void refresh() override
    {
        const AdminState &state = m_page.state();
        // One reading of the time serves the filter counts and the ages in the table.
        const QDateTime now = m_page.now();
        const AdminNow at(now);
        // Counts the rows an option would show if picked, with the other filter left as it is. If
        // 3 of 5 rows fall within the chosen days and 1 of those was mailed, the mail options read
        // 3 for all, 1 for sent and 2 for none.
        auto counted = [&](const QString &mailed, std::optional<int> days) {
            qint64 n = 0;
            for (const Json &row : m_rows)
                n += mailOk(row, mailed) && at.within(adminInstant(adminField(row, "created_at")), days) ? 1
                                                                                                         : 0;
            return n;
        };
        AdminPage *page = &m_page;
        m_filters->setPicks(
            {AdminPick{QStringLiteral("E-mail nga ne"),
                       state.stuckMailed,
                       {AdminOpt{QStringLiteral("all"), QStringLiteral("Të gjithë"),
                                 counted(QStringLiteral("all"), state.stuckDays)},
                        AdminOpt{QStringLiteral("none"), QStringLiteral("Pa e-mail nga ne"),
                                 counted(QStringLiteral("none"), state.stuckDays)},
                        AdminOpt{QStringLiteral("sent"), QStringLiteral("U kemi shkruar"),
                                 counted(QStringLiteral("sent"), state.stuckDays)}},
                       [page](const QVariant &value) {
                           // The choice is stored before the redraw is requested, because the
                           // redraw reads it back from the state.
                           page->state().stuckMailed = value.toString();
                           page->refreshSection();
                       }},
             AdminPick{
                 QStringLiteral("Regjistruar"),
                 state.stuckDays ? QVariant(*state.stuckDays) : QVariant(),
                 {AdminOpt{QVariant(), QStringLiteral("Kurdo"), counted(state.stuckMailed, std::nullopt)},
                  AdminOpt{1, QStringLiteral("Sot"), counted(state.stuckMailed, 1)},
                  AdminOpt{7, QStringLiteral("7 ditët e fundit"), counted(state.stuckMailed, 7)}},
                 [page](const QVariant &value) {
                     // Having no limit is an invalid QVariant in the pick and an empty optional in
                     // the state, converted here and in the opposite direction above. Picking 7
                     // stores 7; picking "Kurdo" stores no value.
                     page->state().stuckDays =
                         value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
                     page->refreshSection();
                 }}});
        const QList<Json> rows = shown();
        // Both numbers cover only the shown rows and together add up to all of them. They count
        // rows, so an address that occurs twice counts twice.
        qsizetype unconfirmed = addresses(false).size();
        qsizetype noCompany = addresses(true).size();
        m_mailUnconfirmed->setText(QStringLiteral("E-mail të pakonfirmuarve (%1)").arg(unconfirmed));
        m_confirmAll->setText(QStringLiteral("Konfirmoji vetë (%1)").arg(unconfirmed));
        m_mailNoCompany->setText(QStringLiteral("E-mail atyre pa kompani (%1)").arg(noCompany));
        // A button with no one to act on is disabled, so its count of 0 and its state match.
        m_mailUnconfirmed->setEnabled(unconfirmed > 0);
        m_confirmAll->setEnabled(unconfirmed > 0);
        m_mailNoCompany->setEnabled(noCompany > 0);
        // Exactly one of the empty line and the table is visible.
        m_empty->setVisible(rows.isEmpty());
        m_table->setVisible(!rows.isEmpty());

        const l10n::S &s = l10n::currentS();
        QList<QList<shared::MCell>> cells;
        for (const Json &row : rows) {
            const bool confirmed = isConfirmed(row);
            const QString name = data::textOrEmpty(row, "name");
            const bool mailed = adminInt(adminField(row, "emails")) >= 1;
            // Eight cells, one for each column, in the header's order. An unnamed person gets a
            // dash, and a confirmed one an empty cell where the confirm button would be, which
            // keeps the later buttons in their columns.
            cells.append({shared::MCell::plain(data::textOrEmpty(row, "email")),
                          shared::MCell::plain(name.isEmpty() ? QStringLiteral("–") : name, ColorRole::ink2),
                          shared::MCell::plain(confirmed ? QStringLiteral("Po") : QStringLiteral("Jo"),
                                               confirmed ? ColorRole::success : ColorRole::danger),
                          shared::MCell::plain(adminMailed(s, row, now),
                                               mailed ? ColorRole::success : ColorRole::ink3),
                          shared::MCell::plain(adminAgo(s, adminTime(adminField(row, "created_at")), now),
                                               ColorRole::ink2),
                          confirmed ? shared::MCell{} : shared::MCell::button(QString(), confirmIcon()),
                          shared::MCell::button(QString(), shared::kitIcon(shared::KitIcon::pencil)),
                          shared::MCell::button(QString(), shell::shellIcon(QStringLiteral("trash")))});
        }
        // Rows go in the order shown() returned them, which the tap handlers rely on to find the
        // person again.
        m_table->setRows(cells);
    }

private:
    // The rows that pass both filters, in their stored order. It is recomputed at each call and
    // not cached, so callers get the state as it is now.
    QList<Json> shown() const
    {
        const AdminState &state = m_page.state();
        const AdminNow now(m_page.now());
        QList<Json> rows;
        for (const Json &row : m_rows)
            if (mailOk(row, state.stuckMailed) &&
                now.within(adminInstant(adminField(row, "created_at")), state.stuckDays))
                rows << row;
        return rows;
    }

    /** The addresses of the shown rows that are confirmed (or not), repeats kept. */
    QStringList addresses(bool confirmed) const
    {
        QStringList list;
        for (const Json &row : shown())
            if (isConfirmed(row) == confirmed)
                list << data::textOrEmpty(row, "email");
        return list;
    }

    // Not owned; also the home of the filter picks, which is why the section has no fields for
    // them.
    AdminPage &m_page;
    // Set once in the constructor and never changed; filtering always starts from this full list.
    QList<Json> m_rows;
    // This and the widget pointers below belong to Qt's parent tree, so the section does not
    // delete them itself.
    AdminFilters *m_filters;
    shared::MButton *m_mailUnconfirmed;
    shared::MButton *m_confirmAll;
    shared::MButton *m_mailNoCompany;
    shared::MLabel *m_empty;
    AdminTable *m_table;
};

} // namespace

// The section is created without a parent, so the caller has to place it in a widget tree or
// otherwise own it.
AdminSectionView *stuckSection(AdminPage &page, const Json &data)
{
    return new StuckSection(page, data);
}

} // namespace mirovel::features::back_office
