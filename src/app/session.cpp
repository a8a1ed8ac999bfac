#include "app/session.h"

#include "app/push.h"
#include "client/client.h"
#include "client/errors.h"
#include "data/offline.h"

#include <QPointer>
#include <exception>
#include <qcoro/qcorosignal.h>

namespace mirovel::app {

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// The request bodies are built here, outside the coroutines: GCC cannot compile nested
// brace lists inside a coroutine body.

Json signUpData(const QString &fullName, const QString &locale)
{
    return Json{{"full_name", text(fullName.trimmed())}, {"locale", text(locale)}};
}

Json passwordChange(const QString &password)
{
    return Json{{"password", text(password)}};
}

Json companyParameters(const QString &name, const QString &city, const QString &phone)
{
    return Json{{"p_name", text(name)}, {"p_city", text(city)}, {"p_phone", text(phone)}};
}

} // namespace

/** What one refresh found; nullopt companies means "keep what is there" (a failed read). */
struct AppSession::Outcome
{
    AuthStage stage = AuthStage::needsCompany;
    QString userId;
    bool isPlatformAdmin = false;
    std::optional<QList<Company>> companies;
    /** The companies whose owner switched the user's access off, with their names as they are now,
     *  in the order read. */
    QList<Company> switchedOff;
};

AppSession::AppSession(client::Client &client, data::Offline &offline, Push &push, Options options,
                       QObject *parent)
    : QObject(parent), m_client(client), m_offline(offline), m_push(push), m_options(std::move(options))
{
    m_authSubscription =
        connect(&m_client, &client::Client::authStateChanged, this, [this] { startRefresh(); });
    // A refusal for the member's standing means the memberships read before no longer hold; a row
    // not found may be one of a company the member no longer sees.
    connect(&m_client, &client::Client::refused, this, [this](int status, const QString &code) {
        if (client::BackendError::mayComeOfStanding(status, code) ||
            (status == 403 && code == QLatin1String("company_suspended")))
            recheck();
    });
    // The service tells a member on their own channel that their access is back.
    connect(&m_push, &Push::incoming, this, [this](const AppNotification &notification) {
        if (notification.kind == engine::NotificationKind::accessRestored)
            recheck();
    });
    startRefresh();
}

AppSession::~AppSession()
{
    dispose();
}

void AppSession::dispose()
{
    disconnect(m_authSubscription);
}

QString AppSession::cacheKey(const QString &userId)
{
    return QStringLiteral("session.") + userId;
}

Json AppSession::user() const
{
    return m_client.currentUser();
}

QCoro::Task<Json> AppSession::readUser()
{
    co_return co_await m_client.fetchUser();
}

QString AppSession::userId() const
{
    const auto &session = m_client.session();
    return session ? session->userId() : QString();
}

QString AppSession::email() const
{
    const auto &session = m_client.session();
    return session ? session->email() : QString();
}

// --- refresh -----------------------------------------------------------------------------

void AppSession::startRefresh()
{
    refresh(); // runs on by itself; its outcome reaches the listeners through changed()
}

void AppSession::recheck()
{
    if (m_rechecking || !m_client.session())
        return;
    m_rechecking = true;
    runRecheck(); // runs on by itself; its outcome reaches the listeners through changed()
}

QCoro::Task<void> AppSession::runRecheck()
{
    QPointer<AppSession> self(this);
    co_await refresh();
    if (!self)
        co_return;
    m_rechecking = false;
    emit recheckEnded();
}

QCoro::Task<void> AppSession::rechecked()
{
    if (m_rechecking)
        co_await qCoro(this, &AppSession::recheckEnded);
}

QCoro::Task<void> AppSession::refresh()
{
    const quint64 generation = ++m_startedGeneration;
    QPointer<AppSession> self(this);
    co_await runRefresh(generation);
    // A newer refresh overtook this one; the state is final only once that one has written.
    while (self && m_writtenGeneration < generation)
        co_await qCoro(this, &AppSession::changed);
}

QCoro::Task<void> AppSession::runRefresh(quint64 generation)
{
    const auto &session = m_client.session();
    if (!session) {
        Outcome outcome;
        outcome.stage = AuthStage::signedOut;
        apply(generation, outcome);
        co_return;
    }
    const QString userId = session->userId();
    QPointer<AppSession> self(this);

    bool isPlatformAdmin = false;
    try {
        const Json answer = co_await m_client.rpc(QStringLiteral("is_platform_admin"));
        isPlatformAdmin = answer.is_boolean() && answer.get<bool>();
    } catch (...) {
        // Not known to be the operator: treated as any member.
    }
    if (!self)
        co_return;

    Outcome outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await readMemberships(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (data::Offline::isNetworkError(failure)) {
            outcome = fromCache(userId, isPlatformAdmin);
        } else {
            outcome = Outcome{};
            outcome.userId = userId;
        }
    }
    outcome.isPlatformAdmin = isPlatformAdmin;
    apply(generation, outcome);
}

QCoro::Task<AppSession::Outcome> AppSession::readMemberships(QString userId)
{
    // Read directly, not through the offline store: a failure here must not switch the
    // app offline, and the fallback is this session's own cached copy. The memberships switched off
    // come too: of their companies the service gives the name alone.
    const Json rows = co_await m_client.from(QStringLiteral("memberships"))
                          .select(QStringLiteral("role, is_active, companies(id, name, status, trade)"))
                          .eq(QStringLiteral("user_id"), text(userId))
                          .timeLimit(data::Offline::kReadLimit)
                          .get();
    if (!rows.is_array())
        throw std::runtime_error("memberships answer is not a list");

    Outcome outcome;
    outcome.userId = userId;
    QList<Company> companies;
    Json cached = Json::array();
    for (const Json &row : rows) {
        if (row.is_object() && row.value("is_active", Json(true)) == Json(false)) {
            const Json company = row.value("companies", Json());
            const Json id = company.is_object() ? company.value("id", Json()) : Json();
            const Json name = company.is_object() ? company.value("name", Json()) : Json();
            if (id.is_string() && name.is_string()) {
                Company off;
                off.id = QString::fromStdString(id.get<std::string>());
                off.name = QString::fromStdString(name.get<std::string>());
                outcome.switchedOff.append(off);
            }
            continue;
        }
        companies.append(Company::fromMembershipRow(row));
        cached.push_back(companies.back().toCached());
    }
    m_offline.put(cacheKey(userId), cached);
    outcome.companies = companies;
    co_return outcome;
}

AppSession::Outcome AppSession::fromCache(const QString &userId, bool isPlatformAdmin) const
{
    Outcome outcome;
    outcome.userId = userId;
    outcome.isPlatformAdmin = isPlatformAdmin;
    const auto cached = m_offline.get(cacheKey(userId));
    if (!cached || !cached->is_array())
        return outcome;
    QList<Company> companies;
    for (const Json &entry : *cached) {
        if (auto company = Company::fromCached(entry))
            companies.append(*company);
    }
    if (!companies.isEmpty())
        outcome.companies = companies;
    return outcome;
}

std::optional<Company> AppSession::select(const QList<Company> &companies) const
{
    if (m_company) {
        for (const Company &company : companies) {
            if (company.id == m_company->id)
                return company;
        }
    }
    if (companies.isEmpty())
        return std::nullopt;
    return companies.first();
}

void AppSession::apply(quint64 generation, const Outcome &outcome)
{
    if (generation != m_startedGeneration)
        return;
    m_writtenGeneration = generation;
    m_isPlatformAdmin = outcome.isPlatformAdmin;
    if (outcome.stage == AuthStage::signedOut) {
        m_stage = AuthStage::signedOut;
        m_companies.clear();
        m_company.reset();
        m_lostCompany.reset();
        m_switchedOff.clear();
        m_companiesUser.clear();
    } else if (outcome.companies) {
        const std::optional<Company> before =
            m_companiesUser == outcome.userId ? m_company : std::optional<Company>();
        m_companies = *outcome.companies;
        m_companiesUser = outcome.userId;
        m_company = select(m_companies);
        if (m_company)
            m_lostCompany.reset();
        else if (before)
            m_lostCompany = before; // the one selected went away during the run
        m_switchedOff = outcome.switchedOff;
        // Named as it is now: its owner may have renamed it since this session last read it.
        if (m_lostCompany)
            for (const Company &off : m_switchedOff)
                if (off.id == m_lostCompany->id)
                    m_lostCompany->name = off.name;
        m_stage = m_company ? AuthStage::ready : AuthStage::needsCompany;
    } else {
        // The memberships could not be read. The previous ones stay for the same user, but
        // another user's never carry over to the one now signed in.
        m_stage = AuthStage::needsCompany;
        if (m_companiesUser != outcome.userId) {
            m_companies.clear();
            m_company.reset();
            m_lostCompany.reset();
            m_switchedOff.clear();
            m_companiesUser = outcome.userId;
        }
    }
    emit changed();
}

// --- account operations --------------------------------------------------------------------

QCoro::Task<void> AppSession::signIn(QString email, QString password)
{
    co_await m_client.signInWithPassword(email.trimmed(), password);
}

QCoro::Task<bool> AppSession::signUp(QString email, QString locale, QString fullName, QString password)
{
    const Json data = signUpData(fullName, locale);
    const client::SignUpResult result =
        co_await m_client.signUp(email.trimmed(), password, data, m_options.webAppUrl);
    const auto identities = result.user.is_object() ? result.user.find("identities") : result.user.end();
    if (result.user.is_object() && identities != result.user.end() && identities->is_array() &&
        identities->empty())
        throw client::BackendError(422, QStringLiteral("user_already_exists"),
                                   QStringLiteral("already registered"));
    co_return !result.session.has_value();
}

QCoro::Task<void> AppSession::verifySignupCode(QString email, QString code)
{
    co_await m_client.verifyOtp(client::OtpType::Signup, email.trimmed(), code.trimmed());
}

QCoro::Task<void> AppSession::resendConfirmation(QString email)
{
    co_await m_client.resend(email.trimmed(), m_options.webAppUrl);
}

QCoro::Task<void> AppSession::sendRecoveryCode(QString email)
{
    co_await m_client.recover(email.trimmed());
}

QCoro::Task<void> AppSession::verifyRecoveryCode(QString email, QString code)
{
    m_recovering = true;
    emit changed();
    QPointer<AppSession> self(this);
    std::exception_ptr failure;
    try {
        co_await m_client.verifyOtp(client::OtpType::Recovery, email.trimmed(), code.trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            m_recovering = false;
            emit changed();
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AppSession::setNewPassword(QString password)
{
    QPointer<AppSession> self(this);
    co_await m_client.updateUser(passwordChange(password));
    if (!self)
        co_return;
    m_recovering = false;
    emit changed();
}

QCoro::Task<void> AppSession::createCompany(QString name, QString city, QString phone)
{
    QPointer<AppSession> self(this);
    co_await m_client.rpc(QStringLiteral("create_company"), companyParameters(name, city, phone));
    if (self)
        co_await refresh();
}

QCoro::Task<void> AppSession::saveFullName(QString name)
{
    QPointer<AppSession> self(this);
    const QString id = userId();
    Json account = Json::object();
    account["data"]["full_name"] = name.toStdString();
    co_await m_client.updateUser(account);
    if (!self)
        co_return;
    // Named first: GCC 12 cannot take a braced list inside a co_await expression.
    Json values = Json::object();
    values["full_name"] = name.toStdString();
    co_await updateProfile(id, std::move(values));
}

QCoro::Task<void> AppSession::saveLocale(QString code)
{
    const QString id = userId();
    if (id.isEmpty())
        co_return;
    Json values = Json::object();
    values["locale"] = code.toStdString();
    co_await updateProfile(id, std::move(values));
}

QCoro::Task<QString> AppSession::readLocale()
{
    const QString id = userId();
    if (id.isEmpty())
        co_return QString();
    const Json rows = co_await m_client.from(QStringLiteral("profiles"))
                          .select(QStringLiteral("locale"))
                          .eq(QStringLiteral("id"), text(id))
                          .timeLimit(data::Offline::kReadLimit)
                          .get();
    const Json locale = rows.is_array() && !rows.empty() && rows.front().is_object()
                            ? rows.front().value("locale", Json())
                            : Json();
    co_return locale.is_string() ? QString::fromStdString(locale.get<std::string>()) : QString();
}

QCoro::Task<void> AppSession::updateProfile(QString userId, Json values)
{
    client::Query query = m_client.from(QStringLiteral("profiles"));
    query.eq(QStringLiteral("id"), userId.toStdString()).minimal();
    co_await query.update(values);
}

QCoro::Task<void> AppSession::signOut()
{
    // The channel goes while the session that joined it still exists.
    co_await m_push.stop();
    co_await m_client.signOut();
}

} // namespace mirovel::app
