/*
 * Shows a list of businesses to win as customers, with search, filters, a detail dialog and e-mail
 * to one or many of them. A load turns the backend's rows into leads; each change of search or
 * filter then runs through one refresh that picks the matching indexes and rebuilds the summary,
 * picks, button and table from them. Writing goes from chosen leads to distinct addresses, asks
 * for the text, sends in batches and marks each accepted batch with the backend. The list is then
 * loaded again, so its written state comes from the service and not from a local guess.
 */
#include "data/row_reading.h"
#include "features/back_office/back_office_dialog.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_links.h"
#include "features/back_office/back_office_mail.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/back_office/leads_backend.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/run_action.h"
#include "shared/spinner.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

/** A value of a lead as text: texts as they are, numbers written out, anything else empty. */
QString shown(const Json &value)
{
    if (value.is_string())
        return adminText(value);
    // Integers must be tested before numbers in general, as both tests accept them. Through the
    // double branch, which writes six significant digits, 810123456 would come out as 8.10123e+08.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    return {};
}

/** A list value (owners, representatives, further addresses) as texts; anything else is empty. */
QStringList names(const Json &value)
{
    QStringList list;
    if (!value.is_array())
        return list;
    // Each entry keeps its place: one that is neither text nor number becomes an empty text and is
    // not dropped.
    for (const Json &entry : value)
        list << shown(entry);
    return list;
}

// The enumerators double as the option values of the first pick, cast to int there and back in its
// callback.
enum class Show { all, withEmail, notWritten, registered };

/** One lead as the section filters and shows it, read once per load. */
struct Lead
{
    Json row;
    QString uin;
    QString email;
    std::optional<QString> city;
    bool onMirovel = false;
    bool written = false;
    /** The searched values in lower case: name, trade, uin, phone, e-mail, further addresses, owners. */
    QStringList haystack;

    // Reads from row and not from value, which has been moved from by the time the body runs.
    explicit Lead(Json value) : row(std::move(value))
    {
        uin = shown(adminField(row, "uin"));
        email = shown(adminField(row, "email"));
        const Json &place = adminField(row, "city");
        // A missing city stays unset, which differs from an empty text: such a lead adds no option
        // to the city pick and fails any chosen city.
        if (!place.is_null())
            city = shown(place);
        // Both flags rest on presence alone: any value that is not null counts, whatever it holds.
        onMirovel = !adminField(row, "company").is_null();
        written = !adminField(row, "emailed_at").is_null();
        // Lower case here pairs with the lowered needle in refreshList; changing one side alone
        // would make searches with capitals miss.
        for (const char *key : {"name", "trade", "uin", "phone", "email"})
            haystack << shown(adminField(row, key)).toLower();
        for (const char *key : {"other_emails", "owners"})
            for (const QString &entry : names(adminField(row, key)))
                haystack << entry.toLower();
    }

    // The one rule for who still waits for a first e-mail. The "not written" filter, the count on
    // the write button and the leads that button takes all use it, so they stay in step.
    bool unwrittenWithEmail() const { return !email.isEmpty() && !written && !onMirovel; }
};

const QString kSubject = QStringLiteral("Mirovel: program për prodhuesit e dritareve dhe dyerve");

// The starting text handed to askMail for every send. Paragraphs are joined by an empty line, and
// the last one tells the reader how to be taken off the list.
QString firstBody()
{
    return QStringList{
        QStringLiteral("Përshëndetje,"),
        QStringLiteral("Jemi Mirovel, program i bërë në Kosovë për prodhuesit e dritareve dhe dyerve. Masa "
                       "merret në terren nga telefoni, dritarja vizatohet, çmimi del nga katalogu juaj dhe "
                       "oferta shkon te klienti në PDF. Pastaj vijnë lista e prerjes, stoku dhe faturat, "
                       "në një vend."),
        QStringLiteral("Nëse doni, jua tregojmë në një takim të shkurtër."),
        QStringLiteral("Nëse nuk doni të merrni më e-maile nga ne, na shkruani dhe ju heqim nga lista.")}
        .join(QStringLiteral("\n\n"));
}

/** An ISO date text as day.month.year; a text that is no date stays as it is. */
QString dayOf(const QString &text)
{
    // A text read as 7 March 2019 becomes 07.03.2019; an empty or odd text passes through
    // unchanged, so the dialog can still show what the registry holds.
    const std::optional<QDate> date = data::parsedDay(text);
    return date ? date->toString(QStringLiteral("dd.MM.yyyy")) : text;
}

// The section's widget and its state. Rows are addressed by their index in m_leads, which holds
// only until the next load replaces that list, so whatever has to survive a wait is passed on as a
// copy of the lead.
class LeadsSection : public AdminSectionView
{
public:
    LeadsSection(std::unique_ptr<LeadsBackend> backend, QString siteUrl)
        : m_backend(std::move(backend)), m_siteUrl(std::move(siteUrl))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_progress = new shared::Spinner(24, 2.5, ColorRole::accent, this);
        m_progress->setObjectName(QStringLiteral("leadsProgress"));
        column->addWidget(m_progress, 0, Qt::AlignHCenter);
        m_failure = new shared::MLabel(MText::body(), ColorRole::danger, this);
        m_failure->setObjectName(QStringLiteral("leadsError"));
        m_failure->setWordWrap(true);
        column->addWidget(m_failure);

        m_body = new QWidget(this);
        auto *body = new QVBoxLayout(m_body);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(12);
        m_summary = new shared::MLabel(MText::bodyS(), ColorRole::ink3, m_body);
        m_summary->setObjectName(QStringLiteral("leadsSummary"));
        m_summary->setWordWrap(true);
        body->addWidget(m_summary);
        // The callback only stores the text and refreshes; trimming and lower-casing happen at
        // each refresh, so m_search keeps what was typed.
        m_filters = new AdminFilters(
            QStringLiteral("Emri, pronari, telefoni…"),
            [this](const QString &text) {
                m_search = text;
                refreshList();
            },
            m_body);
        m_filters->setObjectName(QStringLiteral("leadsFilters"));
        body->addWidget(m_filters);
        m_write = new shared::MButton(QString(), shared::MButtonKind::secondary, m_body);
        m_write->setObjectName(QStringLiteral("leadsWrite"));
        m_write->setIcon(shell::shellIcon(QStringLiteral("send")));
        m_write->setButtonHeight(36);
        body->addWidget(m_write, 0, Qt::AlignLeft);
        // The targets are gathered at the click from the rows now shown, so the search and both
        // picks narrow who is written to. Registered leads and those already written to are left
        // out even when they are in the table.
        connect(m_write, &QAbstractButton::clicked, this, [this] {
            QList<int> unwritten;
            for (int index : m_shown)
                if (m_leads[index].unwrittenWithEmail())
                    unwritten << index;
            write(unwritten);
        });
        m_empty = new shared::MLabel(QStringLiteral("Asnjë biznes."), MText::body(), ColorRole::ink3, m_body);
        m_empty->setObjectName(QStringLiteral("leadsEmpty"));
        body->addWidget(m_empty);
        m_table = new AdminTable({{QStringLiteral("Biznesi"), 3},
                                  {QStringLiteral("Pronari"), 2},
                                  {QStringLiteral("Komuna"), 1, 120},
                                  {QStringLiteral("Telefoni"), 1, 140},
                                  {QStringLiteral("E-mail"), 3},
                                  {QStringLiteral("Gjendja"), 1, 140}},
                                 m_body);
        m_table->setObjectName(QStringLiteral("leadsTable"));
        m_table->setTappable(true);
        // The reported row is a position in m_shown, not in m_leads, and is checked against the
        // current length before it is used.
        connect(m_table, &AdminTable::rowTapped, this, [this](int row) {
            if (row >= 0 && row < m_shown.size())
                open(m_shown[row]);
        });
        body->addWidget(m_table);
        column->addWidget(m_body);
        // Every widget exists by now, which both calls need. With nothing loaded and no error yet,
        // this first call leaves just the spinner visible, and load then fills the section.
        showState();
        load();
    }

private:
    /** Loads the leads; a failure replaces the section with its text, a success clears it. */
    QCoro::Task<> load()
    {
        // Taken before the first wait, since the section can be destroyed while the backend
        // answers and no member may be touched after that without a check.
        QPointer<LeadsSection> self(this);
        std::optional<QList<Lead>> leads;
        QString failure;
        try {
            const Json reply = co_await m_backend->leads();
            leads.emplace();
            for (const Json &row : adminList(reply))
                leads->append(Lead(row));
        } catch (const std::exception &error) {
            failure = shared::errorText(l10n::currentS(), error);
        }
        if (!self)
            co_return;
        if (leads) {
            // The old list is replaced in one step. On a failure it stays in m_leads, hidden
            // behind the error text, because showState lets an error win over loaded data.
            m_leads = std::move(*leads);
            m_loaded = true;
            m_error.clear();
        } else {
            m_error = failure;
        }
        showState();
    }

    void showState()
    {
        // Exactly one of three things shows: the error if there is one, else the spinner before
        // the first successful load, else the body. A later reload therefore keeps the list on
        // screen while it runs.
        const bool failed = !m_error.isEmpty();
        m_progress->setVisible(!failed && !m_loaded);
        m_failure->setVisible(failed);
        m_failure->setText(QStringLiteral("Lista nuk u ngarkua: ") + m_error);
        m_body->setVisible(!failed && m_loaded);
        // Asks whether the body would show within the section. isVisible would be false while the
        // section itself is not yet on screen, and the list would then stay unfilled.
        if (m_body->isVisibleTo(this))
            refreshList();
    }

    // City, state and search must all agree. The needle is expected trimmed and in lower case, as
    // refreshList prepares it.
    bool passes(const Lead &lead, const QString &needle) const
    {
        // Compares two optionals: with a city chosen, a lead without one is unequal and drops out.
        if (m_city && lead.city != m_city)
            return false;
        switch (m_show) {
        case Show::all:
            break;
        case Show::withEmail:
            if (lead.email.isEmpty())
                return false;
            break;
        case Show::notWritten:
            if (!lead.unwrittenWithEmail())
                return false;
            break;
        case Show::registered:
            if (!lead.onMirovel)
                return false;
            break;
        }
        if (needle.isEmpty())
            return true;
        // The whole needle must lie within a single value. A search for part of a name followed by
        // part of a phone number finds nothing, since the two are separate entries.
        return std::any_of(lead.haystack.begin(), lead.haystack.end(),
                           [&needle](const QString &value) { return value.contains(needle); });
    }

    // Rebuilds everything that depends on the leads, the search or the picks, so any change to
    // those ends with a call here. The order matters at one point: m_shown must be filled before
    // the write button and the table are refreshed from it.
    void refreshList()
    {
        const QString needle = m_search.trimmed().toLower();
        m_shown.clear();
        for (int i = 0; i < m_leads.size(); ++i)
            if (passes(m_leads[i], needle))
                m_shown << i;

        // Counted over all leads, not the matching ones. The summary therefore stays the same
        // while filtering, and the city pick keeps offering every city after one has been chosen.
        qint64 withEmail = 0;
        qint64 registered = 0;
        QStringList cities;
        QSet<QString> seen;
        for (const Lead &lead : m_leads) {
            withEmail += lead.email.isEmpty() ? 0 : 1;
            registered += lead.onMirovel ? 1 : 0;
            if (lead.city && !seen.contains(*lead.city)) {
                seen.insert(*lead.city);
                cities << *lead.city;
            }
        }
        std::sort(cities.begin(), cities.end());
        m_summary->setText(
            QStringLiteral(
                "Prodhues dritaresh dhe dyersh nga regjistri i bizneseve (ARBK): %1 biznese, %2 me "
                "e-mail, %3 tashmë në Mirovel. Ata që janë në Mirovel dalin të parët. Kliko një "
                "rresht për krejt të dhënat.")
                .arg(m_leads.size())
                .arg(withEmail)
                .arg(registered));

        // An invalid QVariant stands for "all cities" and comes first, so it is the option of an
        // unset m_city and leaves the dropdown unmarked.
        QList<AdminOpt> places{AdminOpt{QVariant(), QStringLiteral("Të gjitha komunat")}};
        for (const QString &city : cities)
            places << AdminOpt{city, city};
        // The picks are built anew at each refresh so that they carry the current choice. Their
        // callbacks lead back here and so replace the very control that reported the choice, which
        // is why a choice has to arrive after its tap is handled, as choose does it.
        m_filters->setPicks({AdminPick{QStringLiteral("Shfaq"),
                                       int(m_show),
                                       {AdminOpt{int(Show::all), QStringLiteral("Të gjitha")},
                                        AdminOpt{int(Show::withEmail), QStringLiteral("Me e-mail")},
                                        AdminOpt{int(Show::notWritten), QStringLiteral("Pa u shkruar ende")},
                                        AdminOpt{int(Show::registered), QStringLiteral("Në Mirovel")}},
                                       [this](const QVariant &value) {
                                           m_show = Show(value.toInt());
                                           refreshList();
                                       }},
                             AdminPick{QStringLiteral("Komuna"), m_city ? QVariant(*m_city) : QVariant(),
                                       places, [this](const QVariant &value) {
                                           // The reverse of the value given above: the invalid
                                           // QVariant of the first option clears the city, any
                                           // other value sets it.
                                           m_city = value.isValid() ? std::optional<QString>(value.toString())
                                                                    : std::nullopt;
                                           refreshList();
                                       }}});
        refreshWrite();

        m_empty->setVisible(m_shown.isEmpty());
        m_table->setVisible(!m_shown.isEmpty());
        QList<QList<shared::MCell>> rows;
        rows.reserve(m_shown.size());
        auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("–") : text; };
        for (int index : m_shown) {
            const Lead &lead = m_leads[index];
            shared::MCell name = shared::MCell::plain(shown(adminField(lead.row, "name")));
            name.stacked = true;
            name.detail = shown(adminField(lead.row, "trade"));
            shared::MCell phone = shared::MCell::number(0, orDash(shown(adminField(lead.row, "phone"))));
            // Every phone cell is created with the same number 0, which could not order the rows,
            // so the text itself becomes the sort value.
            phone.sortValue = phone.text;
            phone.color = ColorRole::ink2;
            // Being registered wins over having been written to: a lead with both shows only the
            // first chip.
            shared::MCell state =
                lead.onMirovel ? shared::MCell::chip(QStringLiteral("Në Mirovel"), ColorRole::success,
                                                     ColorRole::successSoft)
                : lead.written
                    ? shared::MCell::chip(QStringLiteral("I shkruar"), ColorRole::info, ColorRole::infoSoft)
                    : shared::MCell::plain(QStringLiteral("–"), ColorRole::ink3);
            rows.append(
                {name,
                 shared::MCell::plain(names(adminField(lead.row, "owners")).join(QStringLiteral(", ")),
                                      ColorRole::ink2),
                 shared::MCell::plain(orDash(lead.city.value_or(QString())), ColorRole::ink2), phone,
                 shared::MCell::plain(orDash(lead.email), ColorRole::ink2), state});
        }
        // Rows go in the order of m_shown, one for each index; rowTapped relies on that match.
        m_table->setRows(rows);
    }

    // Also called on its own when a send starts or ends, as only the button changes then. The
    // number counts leads, not addresses: two leads sharing one e-mail count as 2 here and become
    // a single recipient in writeTo.
    void refreshWrite()
    {
        qint64 count = 0;
        for (int index : m_shown)
            count += m_leads[index].unwrittenWithEmail() ? 1 : 0;
        m_write->setText(QStringLiteral("E-mail atyre pa u shkruar (%1)").arg(count));
        // Taking m_sending into account here keeps the button disabled and busy even when a filter
        // change refreshes the list during a send.
        m_write->setEnabled(count > 0 && !m_sending);
        m_write->setBusy(m_sending);
    }

    /** The lead's detail: every fact of the registry, the phone as a call, and writing to it. */
    void open(int index)
    {
        // A copy, because the dialog outlasts this call and a reload meanwhile would give the
        // index another meaning. What the dialog needs later is handed on by value.
        const Lead lead = m_leads[index];
        auto *body = new AdminDialogBody(460);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        if (lead.onMirovel) {
            auto *chip =
                new shared::MChip(QStringLiteral("Në Mirovel · ") + shown(adminField(lead.row, "company")),
                                  ColorRole::success, ColorRole::successSoft, body);
            chip->setObjectName(QStringLiteral("leadCompany"));
            column->addWidget(chip, 0, Qt::AlignLeft);
        }
        const QString phone = shown(adminField(lead.row, "phone"));
        // The labels are more than captions: the loop below finds the phone line by its label, so
        // renaming it here alone would turn the call link into plain text.
        const QList<std::pair<QString, QString>> facts{
            {QStringLiteral("Emri tregtar"), shown(adminField(lead.row, "trade"))},
            {QStringLiteral("Nr. i biznesit"), lead.uin},
            {QStringLiteral("Komuna"), lead.city.value_or(QString())},
            {QStringLiteral("Lloji"), shown(adminField(lead.row, "business_type"))},
            {QStringLiteral("Pronarët"), names(adminField(lead.row, "owners")).join(QStringLiteral(", "))},
            {QStringLiteral("Përfaqësuesit"), names(adminField(lead.row, "reps")).join(QStringLiteral(", "))},
            {QStringLiteral("Punëtorë"), shown(adminField(lead.row, "employees"))},
            {QStringLiteral("Telefoni"), phone},
            {QStringLiteral("E-mail"), lead.email},
            {QStringLiteral("E-maile të tjera"),
             names(adminField(lead.row, "other_emails")).join(QStringLiteral(", "))},
            {QStringLiteral("Themeluar"), dayOf(shown(adminField(lead.row, "established")))},
            {QStringLiteral("Statusi në ARBK"), shown(adminField(lead.row, "status"))},
            {QStringLiteral("E-mail i dërguar"),
             lead.written ? adminDate(adminTime(adminField(lead.row, "emailed_at"))) : QString()},
        };
        QPointer<LeadsSection> self(this);
        for (const auto &[label, value] : facts) {
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            auto *name = new shared::MLabel(label, MText::bodyS(), ColorRole::ink3, body);
            name->setFixedWidth(130);
            line->addWidget(name, 0, Qt::AlignTop);
            if (label == QLatin1String("Telefoni") && !phone.isEmpty()) {
                auto *call = new shared::MLink(phone, MText::body(), ColorRole::accent, body);
                call->setObjectName(QStringLiteral("leadPhone"));
                // The body is the connection's context, so the link stops working with the dialog;
                // self covers the section being destroyed while the dialog is still there.
                connect(call, &QAbstractButton::clicked, body, [self, phone] {
                    if (self)
                        adminCall(self, phone);
                });
                line->addWidget(call, 0, Qt::AlignLeft);
                line->addStretch(1);
            } else {
                // Empty facts keep their line and show a dash, including a missing phone, which
                // gets no link.
                auto *text = new shared::MLabel(value.isEmpty() ? QStringLiteral("–") : value, MText::body(),
                                                ColorRole::ink, body);
                text->setWordWrap(true);
                line->addWidget(text, 1);
            }
            column->addLayout(line);
        }
        QList<QWidget *> actions{shared::answerButton(QStringLiteral("Mbyll"), shared::MButtonKind::secondary,
                                                      QStringLiteral("leadClose"), false)};
        // The only condition is an address. A lead already written to, or already registered, can
        // still be written to from its detail, unlike through the button above the list.
        if (!lead.email.isEmpty())
            actions << shared::answerButton(QStringLiteral("Shkruaji e-mail"), shared::MButtonKind::accent,
                                            QStringLiteral("leadWrite"), true);
        detail(self, body, shown(adminField(lead.row, "name")), actions, lead.row);
    }

    // Static with parameters by value: they are copied into the coroutine and stay valid through
    // the wait, where the caller's locals and a plain this might not.
    static QCoro::Task<> detail(QPointer<LeadsSection> self, QWidget *body, QString title,
                                QList<QWidget *> actions, Json row)
    {
        const std::optional<bool> write = co_await shared::showMDialog<bool>(self, body, title, actions);
        // No answer and the close button's false both end here; only the write button goes on.
        if (!self || !write || !*write)
            co_return;
        // The lead is read again from its stored row, so it is the one the dialog showed even if
        // the list was reloaded in between.
        self->writeTo({Lead(row)});
    }

    void write(const QList<int> &indexes)
    {
        QList<Lead> leads;
        for (int index : indexes)
            leads << m_leads[index];
        writeTo(leads);
    }

    void writeTo(QList<Lead> leads)
    {
        // Only addresses with an at-sign are mailed and marked; the others stay as they were.
        QList<Lead> kept;
        for (const Lead &lead : leads)
            if (lead.email.contains(QLatin1Char('@')))
                kept << lead;
        if (kept.isEmpty()) {
            shared::showMToast(this, QStringLiteral("Asnjë adresë e-mail"), true);
            return;
        }
        // Each address is written to once, in list order, while kept retains every lead. Of three
        // leads where two share an address, two recipients result and all three can still be
        // marked. The comparison is exact, so spellings that differ in case count as two
        // addresses.
        QStringList recipients;
        QSet<QString> seen;
        for (const Lead &lead : kept)
            if (!seen.contains(lead.email)) {
                seen.insert(lead.email);
                recipients << lead.email;
            }
        send(QPointer<LeadsSection>(this), kept, recipients, m_siteUrl);
    }

    // Asks for the mail, then sends it to the recipients as one action with a busy state. The
    // leads travel along only so that accepted addresses can be traced back to their uins.
    static QCoro::Task<> send(QPointer<LeadsSection> self, QList<Lead> kept, QStringList recipients,
                              QString siteUrl)
    {
        std::optional<OperatorMail> mail =
            co_await askMail(self, recipients.size(), QStringLiteral("Teksti"), firstBody(),
                             MailTexts{kSubject, QStringLiteral("Shiko Mirovelën"), siteUrl}, siteUrl);
        // Leaving the mail dialog without a mail sends nothing and marks nothing.
        if (!self || !mail)
            co_return;
        mail->audience = QStringLiteral("market");
        LeadsSection *section = self;
        shared::ActionOptions options;
        // For errors other than PartlySent, which the action catches itself and reports with its
        // own text.
        options.failureText = [](const std::exception &error) {
            return QStringLiteral("Nuk u dërgua: ") + shared::errorText(l10n::currentS(), error);
        };
        options.busy = [section](bool busy) {
            section->m_sending = busy;
            section->refreshWrite();
        };
        options.success = QStringLiteral("E-maili u dërgua te %1 marrës").arg(recipients.size());
        // Borrowed from the section's unique_ptr and valid only as long as the section lives; both
        // callbacks below use it.
        LeadsBackend *backend = section->m_backend.get();
        const MailCall call = [backend](Json params) { return backend->sendEmail(std::move(params)); };
        // Each batch's leads are marked as soon as the service took the batch: a later failure leaves
        // exactly the leads written to marked, so none is written to twice.
        const BatchAccepted mark = [backend, kept](QStringList batch) -> QCoro::Task<> {
            // Marks every lead whose address is in the batch, so two leads that share an address
            // are both marked although one e-mail went out.
            const QSet<QString> addresses(batch.begin(), batch.end());
            QStringList uins;
            for (const Lead &lead : kept)
                if (addresses.contains(lead.email))
                    uins << lead.uin;
            co_await backend->mark(uins);
        };
        shared::runAction(
            section,
            [section, call, mark, recipients, mail = *mail](shared::ActionScope &scope) -> QCoro::Task<> {
                // The exception is copied out of the handler because C++ does not allow co_await
                // inside a catch block, and the reload has to be awaited.
                std::optional<PartlySent> partly;
                try {
                    co_await sendInBatches(scope, call, recipients, mail, mark);
                } catch (const PartlySent &sent) {
                    partly = sent;
                }
                if (partly) {
                    // What went out is marked now: the list shows it.
                    co_await scope.wait(section->load());
                    // Names both the cause and the number already queued, so the operator knows
                    // that part of the recipients has the mail.
                    shared::showMToast(section,
                                       QStringLiteral("Nuk u dërgua: %1 Më parë u dërgua te %2 marrës.")
                                           .arg(partly->error)
                                           .arg(partly->queued),
                                       true);
                    shared::ActionScope::stop();
                }
                // load catches its own errors, so a reload that fails after a complete send shows
                // the section's error text and is not reported as a failed send.
                co_await scope.wait(section->load());
            },
            options);
    }

    // Owned here and used by load and by the send callbacks, which hold it as a plain pointer.
    std::unique_ptr<LeadsBackend> m_backend;
    QString m_siteUrl;
    QList<Lead> m_leads;
    bool m_loaded = false;
    QString m_error;
    // The text as typed; it outlives reloads, so the same search applies to the new list.
    QString m_search;
    // Unset means all cities.
    std::optional<QString> m_city;
    Show m_show = Show::all;
    // Set only by the busy callback of a send and read by refreshWrite.
    bool m_sending = false;
    // Indexes into m_leads in table order. Refilled by refreshList, which has to run after m_leads
    // is replaced and before any of these is used again.
    QList<int> m_shown;
    shared::Spinner *m_progress;
    shared::MLabel *m_failure;
    QWidget *m_body;
    shared::MLabel *m_summary;
    AdminFilters *m_filters;
    shared::MButton *m_write;
    shared::MLabel *m_empty;
    AdminTable *m_table;
};

} // namespace

// The section is created without a parent, so the caller has to place it in a widget or delete it.
// Its first load starts during construction.
AdminSectionView *leadsSection(std::unique_ptr<LeadsBackend> backend, const QString &siteUrl)
{
    return new LeadsSection(std::move(backend), siteUrl);
}

} // namespace mirovel::features::back_office
