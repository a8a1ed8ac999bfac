/*
 * Runs the operator's back office page: it fetches the service's figures, hands them to a view,
 * and carries out the writes its sections ask for. The loader calls load(), whose merged JSON
 * object goes into a new AdminView, and m_view then points at that view. What the operator chose
 * sits in m_state on the page, so a reload can replace the view without losing it. E-mail, push
 * and company changes work on copies of their input, because they can go on after the caller has
 * returned. Push and company changes go through run(), which loads everything again on success.
 */
#include "features/back_office/back_office_page.h"

#include "data/operator_calls.h"
#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "features/back_office/back_office_company_dialog.h"
#include "features/back_office/back_office_mail.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/web_app.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/page.h"
#include "shared/page_background.h"
#include "shared/run_action.h"
#include "shared/toast.h"

#include <QSet>
#include <QVBoxLayout>
#include <memory>

namespace mirovel::features::back_office {

const QList<AdminSectionInfo> &adminSections()
{
    // Built on the first call and kept until the program ends, so the references handed out from
    // it stay valid. The order matters beyond the rail: adminSectionInfo() picks its fallback by
    // position, and messages is at index 7 (overview is 0, contacts 6). A row put in or taken out
    // above it shifts that index.
    static const QList<AdminSectionInfo> sections{
        {AdminSection::overview, "overview", QStringLiteral("Përmbledhje"), QStringLiteral("dashboard")},
        {AdminSection::companies, "companies", QStringLiteral("Kompanitë"), QStringLiteral("team")},
        {AdminSection::users, "users", QStringLiteral("Përdoruesit"), QStringLiteral("people")},
        {AdminSection::aiCosts, "aiCosts", QStringLiteral("AI · shpenzimet"), QStringLiteral("wallet")},
        {AdminSection::logins, "logins", QStringLiteral("Kyçjet"), QStringLiteral("key")},
        {AdminSection::stuck, "stuck", QStringLiteral("Regjistrime të mbetura"), QStringLiteral("search")},
        {AdminSection::contacts, "contacts", QStringLiteral("Kontaktet"), QStringLiteral("person")},
        {AdminSection::messages, "messages", QStringLiteral("Mesazhet"), QStringLiteral("bell")},
        {AdminSection::social, "social", QStringLiteral("Social"), QStringLiteral("route")},
        {AdminSection::market, "market", QStringLiteral("Tregu"), QStringLiteral("box")},
    };
    return sections;
}

const AdminSectionInfo &adminSectionInfo(AdminSection section)
{
    for (const AdminSectionInfo &info : adminSections())
        if (info.section == section)
            return info;
    return adminSections()[7]; // the messages section stands in for any other value
}

AdminPage::AdminPage(client::Client &client, std::function<void()> onSignOut, const QString &email,
                     std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent), m_calls(client), m_onSignOut(std::move(onSignOut)), m_email(email),
      m_now(std::move(now))
{
    setObjectName(QStringLiteral("adminPage"));
    // The fallback must be in place before load() can run: load() calls clockParams(), which calls
    // m_now, and an empty std::function would throw there.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *loader = new shared::Loader<Json>([this] { return load(); },
                                            [this](const Json &data, const std::function<void()> &) {
                                                auto *view = new AdminView(*this, data);
                                                // A QPointer turns null when the view is deleted, so
                                                // select() and refreshSection() can test it instead
                                                // of reaching a dead view.
                                                m_view = view;
                                                return view;
                                            },
                                            this);
    m_loader = loader;
    layout->addWidget(loader);
    shared::usePageBackground(this);
}

AdminPage::~AdminPage() = default;

QString AdminPage::webAppUrl()
{
    return shell::webAppUrl();
}

QString AdminPage::websiteUrl()
{
    // QStringLiteral builds its text at compile time, so the macro must expand to a quoted string
    // literal even when no site is set.
    return QStringLiteral(MIROVEL_WEBSITE_URL);
}

bool AdminPage::isNarrow() const
{
    // Strictly less: a page exactly as wide as the limit counts as wide.
    return width() < AdminView::kNarrowBelow;
}

Json AdminPage::clockParams() const
{
    // The clock is read once, so the three values agree on the day even when midnight passes
    // during the call.
    const QDateTime now = m_now();
    const QDateTime local = now.toLocalTime();
    // Qt writes no offset for a plain local time, so each value first becomes one with a fixed
    // offset. At 14:30, two hours ahead of UTC, p_now ends in 14:30:00.000+02:00 and p_today in
    // 00:00:00.000+02:00. The offset is taken per value, so on a day when summer time starts or
    // ends p_tomorrow can carry another one than p_today.
    const auto text = [](const QDateTime &time) {
        return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
    };
    return Json{{"p_now", text(local)},
                {"p_today", text(QDateTime(local.date(), QTime(0, 0)))},
                {"p_tomorrow", text(QDateTime(local.date().addDays(1), QTime(0, 0)))}};
}

QCoro::Task<Json> AdminPage::load()
{
    // Both at once; the page is built only when both have answered. Without the insights the page
    // still shows companies and sign-ups.
    QCoro::Task<Json> overview = m_calls.call(QStringLiteral("admin_overview"));
    // A QCoro task starts when it is created, so both requests are under way before the first
    // co_await. No member of the page is touched after that point.
    QCoro::Task<std::optional<Json>> insights =
        shared::orNothing(m_calls.call(QStringLiteral("admin_insights"), clockParams()));
    Json data = co_await std::move(overview);
    const std::optional<Json> more = co_await std::move(insights);
    // The insights are stored under a string key, which an array or a plain value cannot take, so
    // such an answer is replaced by an empty object.
    if (!data.is_object())
        data = Json::object();
    data["insights"] = more && more->is_object() ? *more : Json::object();
    co_return data;
}

void AdminPage::select(AdminSection section)
{
    // Stored before the view is asked to redraw, and kept even when there is no view at the
    // moment.
    m_state.section = section;
    if (m_view)
        m_view->showSection();
}

void AdminPage::reload()
{
    m_loader->reload();
}

void AdminPage::refreshSection()
{
    if (m_view)
        m_view->refreshSection();
}

void AdminPage::run(std::function<QCoro::Task<>()> action, const QString &done)
{
    shared::ActionOptions options;
    options.failureText = adminFailure;
    options.done = [this, done] {
        reload();
        shared::showMToast(this, done);
    };
    // The action is a function, not a running task: the write starts only when this wrapper calls
    // it.
    shared::runAction(
        this, [action](shared::ActionScope &scope) -> QCoro::Task<> { co_await scope.wait(action()); },
        options);
}

void AdminPage::email(const QStringList &addresses, const QString &audience, const QString &body,
                      const MailTexts &texts)
{
    // Only entries with an at-sign, each once, compared exactly: the service drops the rest itself.
    QStringList kept;
    // The set only tells whether an address was met; the list keeps the order of first appearance.
    // From a@x, b, A@x, a@x comes a@x, A@x: b has no at-sign and the last one is a repeat.
    QSet<QString> seen;
    for (const QString &address : addresses) {
        if (!address.contains(QLatin1Char('@')) || seen.contains(address))
            continue;
        seen.insert(address);
        kept << address;
    }
    if (kept.isEmpty()) {
        shared::showMToast(this, QStringLiteral("Asnjë adresë e-mail"), true);
        return;
    }
    sendEmail(kept, audience, body, texts);
}

QCoro::Task<> AdminPage::sendEmail(QStringList kept, QString audience, QString body, MailTexts texts)
{
    // The page can be deleted while the form is open. The pointer is then null, and the coroutine
    // must end without touching a member.
    QPointer<AdminPage> self(this);
    std::optional<OperatorMail> mail = co_await askMail(
        this, kept.size(), QStringLiteral("Teksti ({name} = emri i marrësit)"), body, texts, webAppUrl());
    if (!self || !mail)
        co_return;
    // The form is not given the audience, so the caller's label is added to its result here.
    mail->audience = audience;
    runMail(*this, kept, *mail,
            [](qint64 queued) { return QStringLiteral("E-maili u dërgua te %1 marrës").arg(queued); });
}

void AdminPage::push(const QStringList &companyIds, const QString &audience)
{
    // Unlike email(), an empty list ends here without a toast.
    if (companyIds.isEmpty())
        return;
    sendPush(companyIds, audience);
}

QCoro::Task<> AdminPage::sendPush(QStringList ids, QString audience)
{
    QPointer<AdminPage> self(this);
    const QList<shared::F> fields{
        shared::F{.key = QStringLiteral("title"),
                  .label = QStringLiteral("Titulli"),
                  .required = true,
                  .maxLength = engine::textBounds::heading},
        shared::F{.key = QStringLiteral("body"),
                  .label = QStringLiteral("Teksti"),
                  .kind = shared::FKind::multiline,
                  .required = true},
    };
    shared::FormOptions options;
    options.saveLabel = QStringLiteral("Dërgo");
    const QString title = QStringLiteral("Njoftim push · %1 kompani").arg(ids.size());
    const std::optional<shared::FormValues> values = co_await shared::showForm(this, fields, title, options);
    if (!self || !values)
        co_return;
    Json companies = Json::array();
    for (const QString &id : ids)
        companies.push_back(id.toStdString());
    const Json params{{"p_companies", companies},
                      {"p_title", values->value(QStringLiteral("title")).toString().toStdString()},
                      {"p_body", values->value(QStringLiteral("body")).toString().toStdString()},
                      {"p_audience", audience.toStdString()}};
    // The write can outlast this coroutine, so the lambda copies the parameters and holds a plain
    // pointer to the page's m_calls, which is valid as long as the page lives.
    data::OperatorCalls *calls = &m_calls;
    run([calls,
         params]() -> QCoro::Task<> { co_await calls->call(QStringLiteral("admin_send_push"), params); },
        QStringLiteral("Njoftimi u dërgua"));
}

void AdminPage::openCompany(const Json &company)
{
    showCompanyDetail(*this, company);
}

void AdminPage::setCompanyStatus(const Json &company, const QString &status)
{
    const Json params{{"p_company", data::textOrEmpty(company, "id").toStdString()},
                      {"p_status", status.toStdString()}};
    // Read out now because the done text is shown after the write, when the caller's row may be
    // gone.
    const QString name = data::textOrEmpty(company, "name");
    data::OperatorCalls *calls = &m_calls;
    run([calls,
         params]() -> QCoro::Task<> { co_await calls->call(QStringLiteral("admin_update_company"), params); },
        name + (status == u"suspended" ? QStringLiteral(" u pezullua") : QStringLiteral(" u aktivizua")));
}

} // namespace mirovel::features::back_office
