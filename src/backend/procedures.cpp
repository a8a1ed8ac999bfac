/*
 * Runs the procedures a client calls by name. The constructor fills a registry with each one's
 * parameter names, its method and, for quote_to_order, a preparing step. call() checks name,
 * caller and arguments, prepares outside the transaction, runs the method inside it, then
 * publishes notifications and does the work left for after the commit. Methods refuse by throwing
 * ApiError. Those on quotes, invitations and quote texts check the caller's membership and role
 * before they write anything.
 */
#include "backend/procedures.h"

#include "backend/activity.h"
#include "backend/api_error.h"
#include "backend/auth.h"
#include "backend/crypto.h"
#include "backend/email_address.h"
#include "backend/json_text.h"
#include "backend/mail.h"
#include "backend/mail_texts.h"
#include "backend/notifier.h"
#include "backend/procedure_params.h"
#include "backend/quote_link.h"
#include "backend/rate_limit.h"
#include "backend/realtime.h"
#include "backend/roles.h"
#include "backend/rows.h"
#include "backend/service_day.h"
#include "backend/settings.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"
#include "backend/team.h"
#include "engine/order_status.h"
#include "engine/quote_status.h"
#include "engine/quote_totals.h"
#include "engine/rounding.h"
#include "l10n/lang.h"

#include <QLoggingCategory>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcProcedures, "mirovel.backend.procedures")

namespace {

using engine::round2;

/** The status of a quote row; nullopt when it holds no known status. */
std::optional<engine::QuoteStatus> statusOf(const Json &quote)
{
    // A missing or unknown status ends as nullopt. setQuoteTotal and convertibleQuote refuse such
    // a quote, while recalcQuote takes it as not converted and still recalculates.
    const auto status = quote.find("status");
    if (status == quote.end() || !status->is_string())
        return std::nullopt;
    return engine::quoteStatusFromName(status->get<std::string>());
}

const QString kNotConvertible = QStringLiteral("not_convertible");

/** Unit codes: "U-" and 10 characters of Crockford base32, 50 random bits. */
QString unitCode()
{
    // Thirty-two characters, one for each value of five bits; I, L, O and U are left out.
    static const char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    const QByteArray bytes = crypto::randomBytes(8);
    quint64 bits = 0;
    for (char b : bytes)
        bits = (bits << 8) | quint8(b);
    QString code = QStringLiteral("U-");
    // Ten rounds of five bits use the low 50 of the 64 random bits and drop the upper 14. As the
    // alphabet has exactly 32 characters, masking with 31 favours none of them.
    for (int i = 0; i < 10; ++i, bits >>= 5)
        code += QLatin1Char(alphabet[bits & 31]);
    return code;
}

/** `count` unit codes, distinct and not taken yet, looked up a few hundred at a time: 50 random bits make
 *  a collision rare, but every code must be unique. */
QStringList freshUnitCodes(Store &store, qsizetype count)
{
    QStringList codes;
    QSet<QString> drawn;
    // Runs until enough free codes are found: 1200 codes take lookups of 500, 500 and 200, and a
    // code found taken leaves a gap that another round fills. drawn also keeps the refused codes,
    // so none is tried twice. A count of zero returns an empty list without a query.
    while (codes.size() < count) {
        QStringList candidates;
        while (candidates.size() < std::min<qsizetype>(count - codes.size(), 500)) {
            const QString code = unitCode();
            if (!drawn.contains(code)) {
                drawn.insert(code);
                candidates.append(code);
            }
        }
        QVariantList binds;
        for (const QString &code : candidates)
            binds.append(code);
        // The list of placeholders is never empty: the loop only runs while a code is lacking, so
        // at least one candidate was drawn.
        StoreQuery taken =
            store.exec(QStringLiteral("SELECT code FROM units WHERE code IN (") +
                           QStringList(candidates.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                           QLatin1Char(')'),
                       binds);
        QSet<QString> used;
        while (taken.next())
            used.insert(taken.value(0).toString());
        for (const QString &code : candidates) {
            if (!used.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

/** The rows of units first to last (serials) of an order item, with fresh codes. */
QList<Json> unitRows(Store &store, const QString &companyId, const QString &orderId, const QString &itemId,
                     qint64 first, qint64 last)
{
    // Both ends are included: serials 501 to 1000 need 500 codes, and serial 501 takes codes[0].
    const QStringList codes = freshUnitCodes(store, qsizetype(last - first + 1));
    QList<Json> units;
    for (qint64 serial = first; serial <= last; ++serial)
        units.append(Json{{"company_id", str(companyId)},
                          {"order_id", str(orderId)},
                          {"item_id", str(itemId)},
                          {"serial", serial},
                          {"code", str(codes[serial - first])},
                          {"status", engine::name(engine::OrderStage::newOrder)}});
    return units;
}

/** A quote's positions in the order their order items take. */
QList<Json> positionsOf(Store &store, const QString &quoteId)
{
    // The id as last sort key settles every tie, so two reads of unchanged positions give equal
    // lists. quoteToOrder relies on this when it compares the positions with those of its plan.
    return selectRows(store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId},
                      QStringLiteral("sort, created_at, id"));
}

} // namespace

Procedures::Procedures(Store &store, const Settings &settings, MailTransport &mail, Auth &auth,
                       Realtime *realtime)
    : m_store(store), m_settings(settings), m_mail(mail), m_auth(auth), m_realtime(realtime)
{
    // Wraps the member pointers so that call() needs nothing but a Context. The wrappers hold
    // this, so they work on the object being built and must not be used after it is gone.
    auto add = [this](const char *name, QStringList params, Json (Procedures::*run)(Context &),
                      void (Procedures::*prepare)(Context &) = nullptr) {
        Procedure procedure{std::move(params), [this, run](Context &c) { return (this->*run)(c); }, {}};
        if (prepare)
            procedure.prepare = [this, prepare](Context &c) { (this->*prepare)(c); };
        m_registry.insert(QLatin1String(name), std::move(procedure));
    };
    // The names listed here are the ones a client may send. A question mark at the end marks a
    // parameter as optional and is not part of the key; checkedArguments reads it.
    add("is_platform_admin", {}, &Procedures::isPlatformAdmin);
    add("create_company", {"p_name", "p_city", "p_phone"}, &Procedures::createCompany);
    add("invite_member", {"p_company", "p_email", "p_role"}, &Procedures::inviteMember);
    add("resend_invite", {"p_invite"}, &Procedures::resendInvite);
    add("mark_notifications_read", {}, &Procedures::markNotificationsRead);
    add("delete_my_account", {}, &Procedures::deleteMyAccount);
    add("account_deletion_companies", {}, &Procedures::accountDeletionCompanies);
    add("track_open", {"p_company", "p_platform", "p_version"}, &Procedures::trackOpen);
    add("create_quote_with_id", {"p_id", "p_company", "p_customer", "p_title"},
        &Procedures::createQuoteWithId);
    add("recalc_quote", {"p_quote"}, &Procedures::recalcQuote);
    add("apply_quote_change", {"p_change"}, &Procedures::applyQuoteChange);
    add("apply_quote_changes", {"p_changes"}, &Procedures::applyQuoteChanges);
    add("set_quote_total", {"p_quote", "p_total"}, &Procedures::setQuoteTotal);
    add("save_quote_texts", {"p_company", "p_lang", "p_intro", "p_terms"}, &Procedures::saveQuoteTexts);
    // The one entry with a preparing step, which draws the units' codes before the transaction
    // opens.
    add("quote_to_order", {"p_quote"}, &Procedures::quoteToOrder, &Procedures::prepareQuoteToOrder);
    add("quote_from_measurement", {"p_visit", "p_quote", "p_title", "p_items"},
        &Procedures::quoteFromMeasurement);
    add("portal_base", {}, &Procedures::portalBase);
    add("send_quote_email", {"p_quote", "p_to", "p_message", "p_pdf", "p_lang"}, &Procedures::sendQuoteEmail);
    add("seed_catalog", {"p_company"}, &Procedures::seedCatalog);
    add("import_articles", {"p_company", "p_rows"}, &Procedures::importArticles);
    add("save_article", {"p_company", "p_id", "p_article", "p_cost"}, &Procedures::saveArticle);
    add("dashboard_figures", {"p_company"}, &Procedures::dashboardFigures);
    add("scan_unit", {"p_code", "p_status"}, &Procedures::scanUnit);
    add("move_order", {"p_order", "p_status"}, &Procedures::moveOrder);
    add("consume_order", {"p_order", "p_moves"}, &Procedures::consumeOrder);
    add("create_purchase_order", {"p_company", "p_supplier"}, &Procedures::createPurchaseOrder);
    add("receive_purchase_order", {"p_po"}, &Procedures::receivePurchaseOrder);
    add("admin_overview", {}, &Procedures::adminOverview);
    add("admin_insights", {"p_now?", "p_today?", "p_tomorrow?"}, &Procedures::adminInsights);
    add("admin_people",
        {"p_filter?", "p_search?", "p_order?", "p_descending?", "p_offset?", "p_limit?", "p_now?", "p_today?",
         "p_tomorrow?"},
        &Procedures::adminPeople);
    add("admin_people_emails", {"p_filter?", "p_search?", "p_now?", "p_today?", "p_tomorrow?"},
        &Procedures::adminPeopleEmails);
    add("admin_send_email", {"p_emails", "p_subject", "p_body", "p_button", "p_link", "p_audience"},
        &Procedures::adminSendEmail);
    add("admin_send_push", {"p_companies", "p_title", "p_body", "p_audience"}, &Procedures::adminSendPush);
    add("admin_confirm_signup", {"p_user", "p_email"}, &Procedures::adminConfirmSignup);
    add("admin_delete_signup", {"p_user"}, &Procedures::adminDeleteSignup);
    add("admin_company_detail", {"p_company"}, &Procedures::adminCompanyDetail);
    add("admin_update_company", {"p_company", "p_status", "p_trade?"}, &Procedures::adminUpdateCompany);
    add("admin_leads", {}, &Procedures::adminLeads);
    add("admin_leads_mark", {"p_uins"}, &Procedures::adminLeadsMark);
    add("admin_suppress_email", {"p_email", "p_reason?"}, &Procedures::adminSuppressEmail);
    add("invoice_from_quote", {"p_quote", "p_due_days", "p_vat_rate"}, &Procedures::invoiceFromQuote);
    add("create_invoice", {"p_company", "p_customer", "p_lines", "p_vat_rate", "p_due_days", "p_notes"},
        &Procedures::createInvoice);
    add("finance_summary", {"p_company", "p_from", "p_to", "p_today"}, &Procedures::financeSummary);
    add("job_profits", {"p_company"}, &Procedures::jobProfits);
}

// Takes null as no arguments at all, then checks both ways: each key sent must be listed, as it
// stands or with the question mark added, and each name listed without a mark must be sent. Values
// are not looked at, so a required parameter sent as null passes here and is left to the method's
// reader to judge.
Json Procedures::checkedArguments(Json params, const QStringList &names)
{
    Json args = params.is_null() ? Json::object() : std::move(params);
    if (!args.is_object())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                   QStringLiteral("Parameters must be a JSON object"));
    for (const auto &[key, value] : args.items())
        if (!names.contains(QString::fromStdString(key)) &&
            !names.contains(QString::fromStdString(key) + QLatin1Char('?')))
            throw ApiError::badRequest(
                QStringLiteral("bad_parameters"),
                QStringLiteral("Unknown parameter %1").arg(QString::fromStdString(key)));
    for (const QString &param : names)
        if (!param.endsWith(QLatin1Char('?')) && !args.contains(str(param)))
            throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                       QStringLiteral("Missing parameter %1").arg(param));
    return args;
}

// The name is looked up before the caller is checked, so an unknown procedure is answered as not
// found even without a login. An exception from the preparation or the transaction leaves the rest
// undone: nothing is published and no work after the commit runs.
Json Procedures::call(const QString &name, Json params, const Caller &caller, const Request &request)
{
    const auto found = m_registry.constFind(name);
    if (found == m_registry.constEnd())
        throw ApiError::notFound(QStringLiteral("Unknown procedure"));
    if (caller.anonymous())
        throw ApiError::notAuthenticated();
    const Json args = checkedArguments(std::move(params), found->params);

    Notifier notifier(m_store, m_realtime);
    Context context{args, caller, request, notifier, {}, {}};
    if (found->prepare)
        found->prepare(context);
    Json reply = m_store.transaction([&] { return found->run(context); });
    notifier.publish();
    // The work gets the reply by reference and may still change it, as sendTeamMail does with
    // "emailed". An exception from here answers the client with an error although the change is
    // already stored.
    for (auto &work : context.afterCommit)
        work(reply);
    return reply;
}

// Methods call this between their writes with the name of the point reached. A hook that throws
// ends the method there, just as a failing statement at that place would.
void Procedures::step(const QString &name) const
{
    if (m_stepHook)
        m_stepHook(name);
}

// The day is that of the service's time zone, so a quote's number changes its year, and its
// validity starts, at local midnight and not at UTC's.
QDate Procedures::today() const
{
    return dayIn(m_store.now(), m_settings.timeZone);
}

// Reads the caller's active membership together with the company's status. Suspension is tested
// before the role, so any active member of a suspended company is told of that first. No
// membership and a role outside allowed give the same 403, which leaves open whether the company
// exists. procedure only serves the error's text; the role's name is returned for callers that
// need it.
QString Procedures::requireRole(const Caller &caller, const QString &companyId, unsigned allowed,
                                const QString &procedure) const
{
    // Rights come from the caller's membership in the store, never from the request.
    StoreQuery found = m_store.exec(
        QStringLiteral("SELECT m.role, c.status FROM memberships m JOIN companies c ON c.id = m.company_id "
                       "WHERE m.company_id = ? AND m.user_id = ? AND m.is_active = ?"),
        {companyId, caller.userId, sqlBool(m_store, true)});
    if (!found.next())
        throw ApiError(403, QStringLiteral("42501"),
                       QStringLiteral("permission denied for function ") + procedure);
    if (found.value(1).toString() == QLatin1String("suspended"))
        throw ApiError::companySuspended();
    const QString role = found.value(0).toString();
    // allowed is a mask of role bits, so a single test covers a group of roles such as SELL or
    // MGR.
    if (!(roles::fromName(role) & allowed))
        throw ApiError(403, QStringLiteral("42501"),
                       QStringLiteral("permission denied for function ") + procedure);
    return role;
}

// Finds a row only within the companies where the caller is an active member, so another company's
// id and an id that does not exist get the same answer. Neither role nor suspension is looked at:
// callers take company_id from the row and pass it to requireRole before they change anything.
Json Procedures::memberRow(const Caller &caller, const QString &table, const QString &id,
                           const QString &missing)
{
    const auto row = selectRow(m_store, table,
                               QStringLiteral("id = ? AND company_id IN (SELECT company_id FROM memberships "
                                              "WHERE user_id = ? AND is_active = ?)"),
                               {id, caller.userId, sqlBool(m_store, true)});
    if (!row)
        throw ApiError::notFound(missing);
    return *row;
}

// Reads the quote before checking the role, because only the row tells which company's role
// counts. The caller gets the quote as it was at this moment; a method that must rule out changes
// made meanwhile has to lock the row and read it again, as quoteToOrder does.
Json Procedures::quoteOfSeller(Context &context, const QString &procedure)
{
    const QString quoteId = requiredText(context.params, "p_quote");
    Json quote =
        memberRow(context.caller, QStringLiteral("quotes"), quoteId, QStringLiteral("Quote not found"));
    requireRole(context.caller, textOf(quote["company_id"]), roles::SELL, procedure);
    return quote;
}

void Procedures::logActivity(const Caller &caller, const QString &companyId, const char *entity,
                             const char *action, const QString &entityId)
{
    // The namespace is needed: without it the call would look to this method itself instead of the
    // free function.
    backend::logActivity(m_store, caller, companyId, entity, action, entityId);
}

QString Procedures::nextNumber(const QString &companyId, const QString &counter, int year)
{
    // Four digits are the least, not the most: 7 in 2026 gives 2026-0007, and 12345 gives
    // 2026-12345. The year is part of the counter's key as well as of the text.
    return QStringLiteral("%1-%2").arg(year).arg(nextCounter(m_store, companyId, counter, year), 4, 10,
                                                 QLatin1Char('0'));
}

QString Procedures::companyParam(const Context &context)
{
    return requiredText(context.params, "p_company");
}

QString Procedures::requiredParam(const Context &context, const char *name)
{
    return requiredText(context.params, name);
}

Json Procedures::isPlatformAdmin(Context &context)
{
    return context.caller.isOperator;
}

// Makes the company and the caller's owner membership in the same transaction. One without the
// other would be of no use: rights come from memberships, so requireRole would refuse everyone for
// a company that has none.
Json Procedures::createCompany(Context &context)
{
    const QString name = textParam(context.params, "p_name").trimmed();
    const QString city = textParam(context.params, "p_city").trimmed();
    const QString phone = textParam(context.params, "p_phone").trimmed();
    if (name.isEmpty())
        throw ApiError::validationFailed(QStringLiteral("The company name is empty"));
    // Taken after the name check, so an empty name does not use up one of the five companies a
    // user may create in a day.
    const QString key = QStringLiteral("create-company:") + context.caller.userId;
    if (!RateLimit::take(m_store, key, {{86400, 5}}))
        throw ApiError::rateLimit();

    // Stays "sq" when the caller has no profile row or its locale is empty.
    QString locale = QStringLiteral("sq");
    StoreQuery profile =
        m_store.exec(QStringLiteral("SELECT locale FROM profiles WHERE id = ?"), {context.caller.userId});
    if (profile.next() && !profile.value(0).toString().isEmpty())
        locale = profile.value(0).toString();
    // An empty city or phone is stored as null, not as an empty text. The VAT rate, the days of
    // validity and the locale set here are what insertQuote later takes for the company's new
    // quotes.
    const Json company = insertRow(m_store, QStringLiteral("companies"),
                                   Json{{"name", str(name)},
                                        {"city", city.isEmpty() ? Json() : Json(str(city))},
                                        {"phone", phone.isEmpty() ? Json() : Json(str(phone))},
                                        {"locale", str(locale)},
                                        {"vat_rate", 18},
                                        {"quote_valid_days", engine::kQuoteValidDays}});
    step(QStringLiteral("create_company:membership"));
    insertRow(m_store, QStringLiteral("memberships"),
              Json{{"company_id", company["id"]},
                   {"user_id", str(context.caller.userId)},
                   {"role", "owner"},
                   {"is_active", true}});
    return company["id"];
}

// Adds the account of a confirmed address to the company at once, and stores an invitation for any
// other address, including one whose account is not confirmed yet. The mail limits decide only
// whether a mail goes out now, not whether the membership or invitation is stored. The reply tells
// the two outcomes apart by "joined" and a held-back mail by "mail_waits".
Json Procedures::inviteMember(Context &context)
{
    const QString companyId = requiredText(context.params, "p_company");
    requireRole(context.caller, companyId, roles::MGR, QStringLiteral("invite_member"));
    const auto email = normalizedEmail(textParam(context.params, "p_email"));
    if (!email)
        throw ApiError::emailAddressBad();
    const QString role = textParam(context.params, "p_role");
    // Owner is a known role and needs its own test; without it the second one would let an
    // invitation hand out ownership.
    if (role == QLatin1String("owner") || !roles::fromName(role))
        throw ApiError::checkViolation(QStringLiteral("invitations"),
                                       QStringLiteral("invitations_role_check"));

    const auto account =
        selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("email = ?"), {*email});
    if (account) {
        // is_active is not asked for, so somebody whose membership is switched off also counts as
        // already a member.
        StoreQuery member =
            m_store.exec(QStringLiteral("SELECT 1 FROM memberships WHERE company_id = ? AND user_id = ?"),
                         {companyId, textOf((*account)["id"])});
        if (member.next())
            throw ApiError::conflict(QStringLiteral("already_member"),
                                     QStringLiteral("Already a member of this company"));
    }
    const bool joins = account && !(*account)["email_confirmed_at"].is_null();
    const bool mails = takeTeamMail(companyId, *email);
    if (joins) {
        addMember(m_store, context.notifier, companyId, textOf((*account)["id"]), role);
        step(QStringLiteral("invite_member:joined"));
    } else {
        Json change{{"role", str(role)}, {"invited_by", str(context.caller.userId)}};
        if (mails)
            change["last_sent_at"] = str(Store::timestampText(m_store.now()));
        // A pending invitation is changed in place and a new row made only when there is none, so
        // inviting an address twice with different roles leaves one invitation with the later
        // role. last_sent_at is set only when a mail goes out; otherwise resendInvite would hold
        // back a mail because of one that was not sent.
        const int updated = updateRows(m_store, QStringLiteral("invitations"), change,
                                       QStringLiteral("company_id = ? AND email = ? AND accepted_at IS NULL"),
                                       {companyId, *email});
        if (updated == 0) {
            change["company_id"] = str(companyId);
            change["email"] = str(*email);
            insertRow(m_store, QStringLiteral("invitations"), change);
        }
    }
    if (mails) {
        sendTeamMail(context, companyId, *email, joins);
        // "emailed" starts as false and is turned to true by the work after the commit, once the
        // mail has been handed over.
        return Json{{"joined", joins}, {"emailed", false}};
    }
    // The invitation (or membership) is stored and only its mail waits, for "Send again": a success,
    // told as one (a refusal here would be sent again by the client and read as a failure).
    return Json{{"joined", joins}, {"emailed", false}, {"mail_waits", true}};
}

// Two limits apply: one mail a minute to an address and fifty a day from a company. The address
// key holds no company, so all companies share an address's minute.
bool Procedures::takeTeamMail(const QString &companyId, const QString &email)
{
    const QString addressKey = QStringLiteral("team-mail:") + email;
    const auto address = RateLimit::take(m_store, addressKey, {{60, 1}});
    if (!address)
        return false;
    if (RateLimit::take(m_store, QStringLiteral("team-mail-company:") + companyId, {{86400, 50}}))
        return true;
    // The company's limit refused after the address's had been taken. Giving that one back keeps
    // the address free for another company's mail within the same minute, as nothing was sent.
    RateLimit::giveBack(m_store, addressKey, *address);
    return false;
}

// Builds the message now, while the transaction can read the company and the profile, and sends it
// only after the commit. So no mail tells of an invitation that was rolled back, and a slow mail
// server does not hold the transaction open. The message is captured by value because this method
// has returned by then.
void Procedures::sendTeamMail(Context &context, const QString &companyId, const QString &email, bool added)
{
    const auto company =
        selectRow(m_store, QStringLiteral("companies"), QStringLiteral("id = ?"), {companyId});
    const QString companyName = company ? textOf((*company)["name"]) : QString();
    const QString locale = company ? textOf((*company)["locale"]) : QString();
    // The caller's address stands in when the profile is missing or its name is blank.
    QString inviter = context.caller.email;
    StoreQuery profile =
        m_store.exec(QStringLiteral("SELECT full_name FROM profiles WHERE id = ?"), {context.caller.userId});
    if (profile.next() && !profile.value(0).toString().trimmed().isEmpty())
        inviter = profile.value(0).toString().trimmed();
    MailMessage message = added ? addedToTeamMail(locale, companyName)
                                : invitationMail(locale, inviter, companyName, email, m_settings.webAppUrl);
    message.to = email;
    // A failed mail keeps the membership or invitation; the reply says so and
    // the team page offers to send it again.
    context.afterCommit.append([this, message](Json &reply) {
        try {
            m_mail.send(message);
            if (reply.is_object())
                reply["emailed"] = true;
        } catch (const MailError &error) {
            qCWarning(lcProcedures) << "team mail not sent:" << error.what();
            // invite_member replies with an object that can say the mail failed. resend_invite
            // replies with null and has no place for it, so there the failure becomes an error,
            // although last_sent_at is already stored.
            if (!reply.is_object())
                throw ApiError::internal();
        }
    });
}

// Sends a pending invitation's mail again. The checks run from the row to the rights to its state:
// the invitation must be in one of the caller's companies, the caller must hold a managing role,
// and it must not be accepted yet. Null means that the mail was sent; an object with "mail_waits"
// means that a limit holds it back.
Json Procedures::resendInvite(Context &context)
{
    const QString inviteId = requiredText(context.params, "p_invite");
    const Json invitation = memberRow(context.caller, QStringLiteral("invitations"), inviteId,
                                      QStringLiteral("Invitation not found"));
    const QString companyId = textOf(invitation["company_id"]);
    requireRole(context.caller, companyId, roles::MGR, QStringLiteral("resend_invite"));
    if (!invitation["accepted_at"].is_null())
        throw ApiError::notFound(QStringLiteral("Invitation not pending"));
    // Within its minute, or past the company's mails of the day, the invitation stays pending and only
    // its mail waits: a success, told as one (a refusal here would be sent again by the client and read
    // as a failure).
    const Json mailWaits{{"emailed", false}, {"mail_waits", true}};
    // An invitation without a readable time of sending is not held back here; only the limits in
    // takeTeamMail then apply.
    const QDateTime lastSent = Store::timestampFrom(textOf(invitation["last_sent_at"]));
    if (lastSent.isValid() && lastSent.secsTo(m_store.now()) < 60)
        return mailWaits;
    // An invitation stored before addresses were held to ASCII is not mailed (nor counted).
    const auto email = normalizedEmail(textOf(invitation["email"]));
    if (!email)
        throw ApiError::emailAddressBad();
    if (!takeTeamMail(companyId, *email))
        return mailWaits;
    // Stored with the transaction, before the mail goes out, so a repeated call within the minute
    // already sees this time and answers that the mail waits.
    updateRows(m_store, QStringLiteral("invitations"),
               Json{{"last_sent_at", str(Store::timestampText(m_store.now()))}}, QStringLiteral("id = ?"),
               {inviteId});
    sendTeamMail(context, companyId, *email, false);
    return nullptr;
}

Json Procedures::markNotificationsRead(Context &context)
{
    // Rows that have been read are left out, so they keep the time at which they were first read.
    updateRows(m_store, QStringLiteral("notifications"),
               Json{{"read_at", str(Store::timestampText(m_store.now()))}},
               QStringLiteral("user_id = ? AND read_at IS NULL"), {context.caller.userId});
    return nullptr;
}

// Names the companies that deleting the account would delete with it. The test is the same
// soleMember flag that deleteMyAccount uses, so the two agree as long as no membership changes in
// between.
Json Procedures::accountDeletionCompanies(Context &context)
{
    Json companies = Json::array();
    for (const AccountCompany &company : companiesOfAccount(m_store, context.caller.userId))
        if (company.soleMember)
            companies.push_back(Json{{"id", str(company.id)}, {"name", str(company.name)}});
    return companies;
}

// Deletes the caller's account with the companies nobody else belongs to, and takes the caller out
// of the others. The order matters: lock, look for refusals, note the open sessions, delete the
// companies, then the rows by user, and the account last. Whatever a later step needs is read
// before the rows that hold it are gone.
Json Procedures::deleteMyAccount(Context &context)
{
    const QString userId = context.caller.userId;
    // The caller's companies are locked first, in one order, as an owner stepping down locks its
    // company: the last two owners never both go.
    if (m_store.dialect().kind() == SqlDialect::Kind::Postgres)
        m_store.exec(QStringLiteral("SELECT 1 FROM companies WHERE id IN (SELECT company_id FROM memberships "
                                    "WHERE user_id = ?) ORDER BY id FOR UPDATE"),
                     {userId});

    // First every refusal, so that nothing changes when one company blocks it.
    QStringList companies;
    QStringList soleMember;
    for (const AccountCompany &company : companiesOfAccount(m_store, userId)) {
        if (company.blocks)
            throw ApiError::transferOwnershipFirst();
        companies << company.id;
        if (company.soleMember)
            soleMember << company.id;
    }

    // The ids are read now because the sessions go with the account below, and the work after the
    // commit still needs them.
    QStringList sessions;
    StoreQuery open = m_store.exec(
        QStringLiteral("SELECT id FROM auth_sessions WHERE user_id = ? AND revoked_at IS NULL"), {userId});
    while (open.next())
        sessions << open.value(0).toString();

    for (const QString &companyId : soleMember) {
        // Every company table is deleted with its company.
        m_store.exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {companyId});
        step(QStringLiteral("delete_my_account:company"));
    }
    // Companies deleted just above are skipped; only those that live on with other members have
    // visits to release.
    for (const QString &companyId : companies)
        if (!soleMember.contains(companyId))
            releaseVisits(m_store, companyId, userId);
    m_store.exec(QStringLiteral("DELETE FROM memberships WHERE user_id = ?"), {userId});
    m_store.exec(QStringLiteral("DELETE FROM notifications WHERE user_id = ?"), {userId});
    m_store.exec(QStringLiteral("DELETE FROM profiles WHERE id = ?"), {userId});
    // The other companies' activity keeps who acted by id; the address goes with the account.
    m_store.exec(
        QStringLiteral("UPDATE activity_log SET email = NULL WHERE user_id = ? AND email IS NOT NULL"),
        {userId});
    step(QStringLiteral("delete_my_account:profile"));
    // Codes are stored by address and not by user id, so they need a statement of their own.
    const QString email = context.caller.email;
    m_store.exec(QStringLiteral("DELETE FROM auth_codes WHERE email = ?"), {email});
    // Sessions, their tokens and the account's sign-ups go with it.
    m_store.exec(QStringLiteral("DELETE FROM auth_users WHERE id = ?"), {userId});
    // Live connections are told only after the commit; if the deletion fails, the sessions still
    // exist and must stay connected. m_realtime may be null, and then nobody is told.
    context.afterCommit.append([this, sessions](Json &) {
        if (m_realtime)
            for (const QString &sessionId : sessions)
                m_realtime->sessionRevoked(sessionId);
    });
    return nullptr;
}

// Records that the app was opened, for a company or for none: an empty p_company skips the
// membership test and is stored as null. A company that is named must have a membership of the
// caller, active or not.
Json Procedures::trackOpen(Context &context)
{
    const QString companyId = textParam(context.params, "p_company");
    if (!companyId.isEmpty()) {
        // Suspended companies still count their opens; only membership matters.
        StoreQuery member =
            m_store.exec(QStringLiteral("SELECT 1 FROM memberships WHERE company_id = ? AND user_id = ?"),
                         {companyId, context.caller.userId});
        if (!member.next())
            throw ApiError(403, QStringLiteral("42501"),
                           QStringLiteral("permission denied for function track_open"));
    }
    const QString platform = textParam(context.params, "p_platform");
    const QString version = textParam(context.params, "p_version");
    const QByteArray agent = context.request.header("user-agent");
    // These texts come from the client, so their length is bounded here: 40 for platform and
    // version, 300 for the user agent, which is cut after decoding so that the limit does not
    // count bytes. Empty values become null.
    insertRow(
        m_store, QStringLiteral("app_opens"),
        Json{
            {"user_id", str(context.caller.userId)},
            {"company_id", companyId.isEmpty() ? Json() : Json(str(companyId))},
            {"platform", platform.isEmpty() ? Json() : Json(str(platform.left(40)))},
            {"version", version.isEmpty() ? Json() : Json(str(version.left(40)))},
            {"user_agent", agent.isEmpty() ? Json() : Json(QString::fromUtf8(agent).left(300).toStdString())},
            {"ip", context.request.peerAddress.isEmpty() ? Json() : Json(str(context.request.peerAddress))}});
    // Written on each open, without the five-minute pause that Presence keeps for the same column.
    updateRows(m_store, QStringLiteral("profiles"),
               Json{{"last_seen", str(Store::timestampText(m_store.now()))}}, QStringLiteral("id = ?"),
               {context.caller.userId});
    return nullptr;
}

Json Procedures::createQuoteWithId(Context &context)
{
    const QString id = requiredText(context.params, "p_id");
    // The client chooses the id, so its form is checked before it is used as a key.
    if (!crypto::isUuid(id))
        throw ApiError::invalidValue(QStringLiteral("invalid input syntax for type uuid"));
    const QString companyId = requiredText(context.params, "p_company");
    requireRole(context.caller, companyId, roles::SELL, QStringLiteral("create_quote_with_id"));
    // Hexadecimal letters may come in either case. With lower case throughout, the duplicate check
    // in insertQuote finds the same UUID however it was written.
    insertQuote(context.caller, companyId, id.toLower(), textParam(context.params, "p_customer"),
                textParam(context.params, "p_title"));
    return nullptr;
}

// Stores a draft quote filled with the company's defaults. It does not check the caller's rights,
// so callers must have done so for companyId. An id in use or an unknown customer is refused
// first; then the number is taken, the quote stored together with its link fields and the activity
// logged, all within the caller's transaction.
void Procedures::insertQuote(const Caller &caller, const QString &companyId, const QString &quoteId,
                             const QString &customerId, const QString &title)
{
    const QString trimmedTitle = title.trimmed();
    // Looked up without the company, because ids are unique across all of them.
    StoreQuery existing = m_store.exec(QStringLiteral("SELECT 1 FROM quotes WHERE id = ?"), {quoteId});
    if (existing.next())
        throw ApiError::duplicate(QStringLiteral("quotes_pkey"));
    if (!customerId.isEmpty()) {
        // Asking for the company as well keeps another company's customer from being linked; such
        // an id is answered like one that does not exist.
        StoreQuery customer =
            m_store.exec(QStringLiteral("SELECT 1 FROM customers WHERE id = ? AND company_id = ?"),
                         {customerId, companyId});
        if (!customer.next())
            throw ApiError::foreignKey(QStringLiteral("quotes"), QStringLiteral("quotes_customer_id_fkey"));
    }
    const auto company =
        selectRow(m_store, QStringLiteral("companies"), QStringLiteral("id = ?"), {companyId});
    // The row has to exist, as nothing tests for it here. createQuoteWithId has already met it in
    // requireRole, which joins the company to the membership.
    const Json &c = *company;
    const QDate day = today();
    const int validDays =
        c["quote_valid_days"].is_number() ? c["quote_valid_days"].get<int>() : engine::kQuoteValidDays;
    const QString language = l10n::Lang::fromCode(textOf(c["locale"])).code();
    // Taken after the checks above, so a refused quote does not reach the counter.
    const QString number = nextNumber(companyId, QStringLiteral("quote"), day.year());
    step(QStringLiteral("create_quote_with_id:insert"));
    // The values are copied, so a later change of the company's terms or VAT rate leaves this
    // quote as it is. valid_until counts from the service's day: 2026-03-07 with 30 days gives
    // 2026-04-06.
    Json quote{{"id", str(quoteId)},
               {"company_id", str(companyId)},
               {"customer_id", customerId.isEmpty() ? Json() : Json(str(customerId))},
               {"number", str(number)},
               {"status", engine::name(engine::QuoteStatus::draft)},
               {"title", trimmedTitle.isEmpty() ? Json() : Json(str(trimmedTitle))},
               {"language", str(language)},
               {"template", "plan"},
               {"vat_rate", c["vat_rate"].is_number() ? c["vat_rate"] : Json(18)},
               {"discount_pct", 0},
               {"services", Json::array()},
               {"notes", c["quote_terms"]},
               {"intro_text", nullptr},
               {"valid_until", str(day.addDays(validDays).toString(Qt::ISODate))},
               {"created_by", str(caller.userId)}};
    quote.update(newQuoteLink());
    insertRow(m_store, QStringLiteral("quotes"), quote);
    step(QStringLiteral("create_quote_with_id:activity"));
    logActivity(caller, companyId, "quote", "created", quoteId);
}

// Prices a stored quote anew: reads the quote and its positions, lets the engine work out the
// figures, checks their bounds and writes them back. It returns the totals, which setQuoteTotal
// goes on to use. Rights and status are not checked, so callers must do both, and the quote must
// exist.
Json Procedures::recalculate(const QString &quoteId)
{
    const auto quote = selectRow(m_store, QStringLiteral("quotes"), QStringLiteral("id = ?"), {quoteId});
    const QList<Json> rows =
        selectRows(m_store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId},
                   QStringLiteral("sort, created_at, id"));
    // This array is a copy that the engine changes, while rows keeps the values as stored for the
    // comparison further down.
    Json items = Json::array();
    for (const Json &row : rows)
        items.push_back(row);
    Json totals;
    try {
        totals = engine::recalcQuoteTotals(*quote, items);
    } catch (const engine::QuoteTotalsError &error) {
        throw ApiError::validationFailed(QString::fromUtf8(error.what()));
    }
    // Money stays finite and within its bound, so no total is ever stored as null, infinite or
    // beyond what a price may be; a quote that would need more is refused as it stands.
    const auto withinBound = [](const Json &value) {
        // isfinite catches infinity and NaN, and abs bounds negative amounts as well. A value that
        // is not a number passes, since this test judges amounts only.
        return !value.is_number() ||
               (std::isfinite(value.get<double>()) && std::abs(value.get<double>()) <= bounds::money);
    };
    for (const char *name : {"subtotal", "discount", "vat", "total"}) {
        if (!withinBound(totals[name]))
            throw ApiError::checkViolation(QStringLiteral("quotes"), QStringLiteral("quotes_total_check"));
    }
    for (const Json &item : items) {
        if (!withinBound(item["line_total"]) || !withinBound(item["unit_price"]))
            throw ApiError::checkViolation(QStringLiteral("quote_items"),
                                           QStringLiteral("quote_items_line_total_check"));
    }
    // Untouched positions keep their updated_at; only what moved is written, all in one statement
    // where the store has round trips (a run of new positions moves each one's line total).
    QList<Json> moved;
    // Index i must mean the same position in both lists, so the engine may change the items but
    // not reorder, add or drop any.
    for (size_t i = 0; i < items.size(); ++i) {
        const Json &before = rows[qsizetype(i)];
        const Json &after = items[i];
        if (before["line_total"] != after["line_total"] || before["unit_price"] != after["unit_price"])
            moved.append(Json{{"id", after["id"]},
                              {"line_total", after["line_total"]},
                              {"unit_price", after["unit_price"]}});
    }
    updateRowsByKey(m_store, QStringLiteral("quote_items"), QStringLiteral("id"), moved);
    // Unlike the positions, the quote's own row is written on each run, changed or not.
    updateRows(m_store, QStringLiteral("quotes"),
               Json{{"subtotal", totals["subtotal"]},
                    {"discount", totals["discount"]},
                    {"vat", totals["vat"]},
                    {"total", totals["total"]}},
               QStringLiteral("id = ?"), {quoteId});
    totals["updated_at"] = Store::timestampText(m_store.now()).toStdString();
    return totals;
}

// Answers null whether or not it recalculated, so a call on a converted quote is a success that
// changes nothing.
Json Procedures::recalcQuote(Context &context)
{
    const Json quote = quoteOfSeller(context, QStringLiteral("recalc_quote"));
    // A converted quote is read-only: its figures stay as they were ordered.
    if (statusOf(quote) != engine::QuoteStatus::converted)
        recalculate(textOf(quote["id"]));
    return nullptr;
}

// Makes the quote come to a wanted total, VAT and discount included, by multiplying all its prices
// by one factor. The figures are recalculated first so that the factor rests on current ones, then
// the positions and services are scaled and recalculated, and last the cents lost to rounding go
// onto one position. The discount and VAT rates themselves stay as they are.
Json Procedures::setQuoteTotal(Context &context)
{
    const double target = numberParam(context.params, "p_total");
    const Json quote = quoteOfSeller(context, QStringLiteral("set_quote_total"));
    const QString quoteId = textOf(quote["id"]);
    if (target < 1 || target > 9999999)
        throw ApiError::checkViolation(QStringLiteral("quotes"), QStringLiteral("quotes_total_check"));
    const auto status = statusOf(quote);
    if (!status || !engine::isOpen(*status))
        throw ApiError::conflict(QStringLiteral("not_editable"),
                                 QStringLiteral("The quote can no longer be changed"));

    const Json totals = recalculate(quoteId);
    const double discountPct = quote["discount_pct"].get<double>();
    const double vatRate = quote["vat_rate"].get<double>();
    // What one unit of subtotal comes to in the total: 10 % discount and 18 % VAT give 0.9 × 1.18
    // = 1.062.
    const double netFactor = (1 - discountPct / 100) * (1 + vatRate / 100);
    const double subtotal = totals["subtotal"].get<double>();
    // Both are divisors below. An empty quote has a subtotal of 0, and a discount of 100 % makes
    // the net factor 0.
    if (subtotal <= 0 || netFactor <= 0)
        throw ApiError::conflict(QStringLiteral("nothing_to_spread"),
                                 QStringLiteral("The quote has no amount to spread"));
    // With a net factor of 1.062, a subtotal of 1000 comes to 1062. A target of 1000 gives a
    // factor of about 0.9416, which turns a unit price of 200 into 188.32.
    const double factor = target / netFactor / subtotal;

    const QList<Json> items =
        selectRows(m_store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId},
                   QStringLiteral("sort, created_at, id"));
    for (const Json &item : items) {
        Json change = Json::object();
        // A glass-only position takes its price from the design's price per square metre, so that
        // is scaled and not unit_price. Four decimals instead of two keep the rounding error small
        // once an area multiplies it.
        if (engine::isGlassOnly(item)) {
            Json design = item["design"];
            const double m2Price =
                design.value("m2_price", Json(0)).is_number() ? design["m2_price"].get<double>() : 0.0;
            design["m2_price"] = engine::round4(m2Price * factor);
            change["design"] = design;
        } else {
            change["unit_price"] = round2(item["unit_price"].get<double>() * factor);
            // Extras carry prices of their own and have to move by the same factor. Entries
            // without a numeric price are kept as they are.
            Json extras = item["extras"];
            if (extras.is_array())
                for (Json &extra : extras)
                    if (extra.is_object() && extra.contains("price") && extra["price"].is_number())
                        extra["price"] = round2(extra["price"].get<double>() * factor);
            change["extras"] = extras;
            change["manual_price"] = true;
        }
        updateRows(m_store, QStringLiteral("quote_items"), change, QStringLiteral("id = ?"),
                   {textOf(item["id"])});
        step(QStringLiteral("set_quote_total:item"));
    }
    // This copy was read before the first recalculation. It is still current, because
    // recalculate() writes only the four totals to the quote's row.
    Json services = quote["services"];
    if (services.is_array())
        for (Json &service : services)
            if (service.is_object() && service.contains("price") && service["price"].is_number())
                service["price"] = round2(service["price"].get<double>() * factor);
    updateRows(m_store, QStringLiteral("quotes"), Json{{"services", services}}, QStringLiteral("id = ?"),
               {quoteId});

    const Json spread = recalculate(quoteId);
    const double remainder = target - spread["total"].get<double>();
    // Less than half a cent is only the inexactness of floating point, and the total already is
    // the target.
    if (std::abs(remainder) >= 0.005) {
        // The rounding left-over goes onto the largest ordinary position, taken back to the net.
        const QList<Json> now =
            selectRows(m_store, QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId},
                       QStringLiteral("line_total DESC, sort, created_at, id"));
        for (const Json &item : now) {
            // The correction below changes unit_price, which is not where a glass-only position's
            // price lies. When the quote has no other positions, the loop ends without a change
            // and the total stays as spread.
            if (engine::isGlassOnly(item))
                continue;
            const double qty = item["qty"].get<double>();
            // The remainder is part of the total, so it is taken back to the net and shared among
            // the pieces: 0.03 with a net factor of 1.062 and 2 pieces adds 0.01 to the unit
            // price.
            const double unitPrice = item["unit_price"].get<double>() + round2(remainder / netFactor / qty);
            updateRows(m_store, QStringLiteral("quote_items"), Json{{"unit_price", round2(unitPrice)}},
                       QStringLiteral("id = ?"), {textOf(item["id"])});
            recalculate(quoteId);
            break;
        }
    }
    return nullptr;
}

Json Procedures::saveQuoteTexts(Context &context)
{
    const QString companyId = requiredText(context.params, "p_company");
    requireRole(context.caller, companyId, roles::SELL, QStringLiteral("save_quote_texts"));
    const QString language = textParam(context.params, "p_lang");
    // The code must come back unchanged. One that fromCode turns into another language's is
    // refused here and does not become a key of its own in quote_texts.
    if (l10n::Lang::fromCode(language).code() != language)
        throw ApiError::checkViolation(QStringLiteral("companies"), QStringLiteral("quote_texts_lang_check"));
    Json entry = Json::object();
    // Both texts replace the language's entry together, and null is a value to store: sending null
    // for p_terms clears the terms, it does not keep the old ones.
    for (const auto &[param, key] : {std::pair{"p_intro", "intro"}, std::pair{"p_terms", "terms"}}) {
        const Json &value = context.params[param];
        constexpr qsizetype kMaxText = 20000;
        if (!value.is_null() && (!value.is_string() || textOf(value).size() > kMaxText))
            throw ApiError::validationFailed(
                QStringLiteral("%1 must be null or text of at most 20000 characters")
                    .arg(QLatin1String(param)));
        entry[key] = value;
    }
    // Only this language's entry changes: the row is read and written in one transaction, locked
    // on PostgreSQL (SQLite's write transaction already excludes every other writer), so another
    // member saving another language at the same time keeps theirs.
    lockRow(m_store, QStringLiteral("companies"), QStringLiteral("id"), companyId);
    // Read after the lock, not before: texts read earlier could lack what another member has just
    // saved, and writing them back would undo it.
    const auto company =
        selectRow(m_store, QStringLiteral("companies"), QStringLiteral("id = ?"), {companyId});
    if (!company)
        throw ApiError::notFound(QStringLiteral("Unknown company"));
    // The default serves only when the column is missing from the row; a stored null comes back as
    // null, hence the second test.
    Json texts = company->value("quote_texts", Json::object());
    if (!texts.is_object())
        texts = Json::object();
    texts[language.toStdString()] = entry;
    updateRows(m_store, QStringLiteral("companies"), Json{{"quote_texts", texts}}, QStringLiteral("id = ?"),
               {companyId});
    return nullptr;
}

namespace {

// The most units one order makes (the sum of its positions' quantities). An order's units are made
// (codes drawn, rows converted, about 1 KB each meanwhile) before its transaction, which then only
// writes them, a few hundred to a statement.
constexpr qint64 maxOrderUnits = 20'000;

/** Refuses an order of more units than one order makes. */
void checkOrderSize(const QList<Json> &items)
{
    // Three positions of 7,000 make 21,000 and are refused, while exactly 20,000 pass. A quantity
    // that is not stored as an integer adds nothing to the sum.
    qint64 units = 0;
    for (const Json &item : items)
        units += item["qty"].is_number_integer() ? item["qty"].get<qint64>() : 0;
    if (units > maxOrderUnits)
        throw ApiError::conflict(QStringLiteral("order_too_large"),
                                 QStringLiteral("An order takes at most %L1 units").arg(maxOrderUnits));
}

} // namespace

// What can be made of an order before its transaction starts: the ids and the units' finished
// statements. prepareQuoteToOrder leaves it in the context, and quoteToOrder uses it only if
// company and positions are still the same. items and itemIds run in parallel; unitsAhead follows
// the same index but may end earlier.
struct Procedures::OrderPlan
{
    QString companyId;
    QList<Json> items; // the quote's positions the plan was made for, as read
    QString orderId;
    QStringList itemIds; // the order items' ids, one per position
    // The units' statements of the first positions, one list each; the others' units are made later.
    QList<QList<PreparedInsert>> unitsAhead;
};

// Returns the caller's quote if it can become an order now. It runs twice for each conversion:
// first before the transaction, so that a hopeless call costs no drawing of codes, and again under
// the lock, where the answer counts. The order is looked for before the status is judged, so a
// quote that has one gets the more exact "already_converted".
Json Procedures::convertibleQuote(Context &context)
{
    const Json quote = quoteOfSeller(context, QStringLiteral("quote_to_order"));
    StoreQuery existing =
        m_store.exec(QStringLiteral("SELECT 1 FROM orders WHERE quote_id = ?"), {textOf(quote["id"])});
    if (existing.next())
        throw ApiError::conflict(QStringLiteral("already_converted"),
                                 QStringLiteral("The quote already has an order"));
    const auto status = statusOf(quote);
    if (!status || !engine::canBecomeOrder(*status))
        throw ApiError::conflict(kNotConvertible,
                                 QStringLiteral("Only a sent or accepted quote becomes an order"));
    return quote;
}

// Draws the ids of an order and its items and makes the units of the first positions, as far as
// the budget unitsAhead reaches. It stores nothing; the only use of the store is to look up codes
// and prepare statements. With a budget of 0, positions with pieces are left for quoteToOrder to
// make.
Procedures::OrderPlan Procedures::planOrder(const Json &quote, QList<Json> items, qint64 unitsAhead)
{
    OrderPlan plan;
    plan.items = std::move(items);
    plan.orderId = crypto::uuidV4();
    plan.companyId = textOf(quote["company_id"]);
    for (const Json &item : plan.items) {
        plan.itemIds.append(crypto::uuidV4());
        const qint64 qty = item["qty"].get<qint64>();
        // The first test holds once an earlier position was skipped, since itemIds has then run
        // ahead of unitsAhead. It keeps the finished lists an unbroken run from the start, so that
        // index i means position i. With a budget of 100 and quantities of 60, 50 and 30, the
        // first is made and leaves 40, the second is too large, and the third is skipped too,
        // although it would fit.
        if (plan.unitsAhead.size() + 1 < plan.itemIds.size() || qty > unitsAhead)
            continue;
        unitsAhead -= qty;
        QList<Json> units;
        // Serials start at 1 for each position: a quantity of 1200 is made as 1 to 500, 501 to
        // 1000 and 1001 to 1200.
        for (qint64 first = 1; first <= qty; first += 500)
            units += unitRows(m_store, plan.companyId, plan.orderId, plan.itemIds.last(), first,
                              std::min(qty, first + 499));
        plan.unitsAhead.append(prepareInsert(m_store, QStringLiteral("units"), units));
    }
    return plan;
}

void Procedures::prepareQuoteToOrder(Context &context)
{
    // Outside the transaction: an order of the largest positions takes most of its time drawing codes
    // and converting its units, and on a SQLite file the other writers would wait for all of it.
    const Json quote = convertibleQuote(context);
    QList<Json> items = positionsOf(m_store, textOf(quote["id"]));
    checkOrderSize(items);
    // The size check has passed, so the quantities together fit this budget and the units of all
    // positions are made ahead.
    context.prepared = planOrder(quote, std::move(items), maxOrderUnits);
    step(QStringLiteral("quote_to_order:planned"));
}

// Turns the quote into an order within the transaction: lock, check again, settle on a plan, then
// write the order, its items, their units and the quote's new status. Items are written before
// units because each unit names its item. The reply is the new order's id.
Json Procedures::quoteToOrder(Context &context)
{
    // Two conversions of one quote at once: the second waits here until the first commits, and then
    // finds its order (SQLite's write transaction already excludes every other writer). Only a quote
    // of the caller's companies is locked.
    const Json named = quoteOfSeller(context, QStringLiteral("quote_to_order"));
    lockCompanyRow(m_store, QStringLiteral("quotes"), textOf(named["id"]), textOf(named["company_id"]));
    // The quote is read once more because named dates from before the wait for the lock, and its
    // status may have changed since.
    const Json quote = convertibleQuote(context);
    const QString quoteId = textOf(quote["id"]);
    const QString companyId = textOf(quote["company_id"]);
    QList<Json> items = positionsOf(m_store, quoteId);
    checkOrderSize(items);
    // The plan holds while the positions are as it read them (a code drawn meanwhile by another order
    // would fail the insert on its unique key, and the whole order with it). Otherwise every unit is
    // made here, 500 at a time.
    const auto *prepared = std::any_cast<OrderPlan>(&context.prepared);
    // The pointer is null when no plan was left in the context. The lists are compared whole, so
    // any edit to a position since then, even to a field the units do not use, discards the plan.
    // The items are moved only in the second branch, after the comparison is done with them.
    const OrderPlan plan = prepared && prepared->companyId == companyId && prepared->items == items
                               ? *prepared
                               : planOrder(quote, std::move(items), 0);

    // The order takes over the quote's number and draws none from a counter.
    insertRow(m_store, QStringLiteral("orders"),
              Json{{"id", str(plan.orderId)},
                   {"company_id", str(companyId)},
                   {"number", quote["number"]},
                   {"status", engine::name(engine::OrderStage::newOrder)},
                   {"customer_id", quote["customer_id"]},
                   {"quote_id", str(quoteId)},
                   {"created_by", str(context.caller.userId)}});
    step(QStringLiteral("quote_to_order:order"));

    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        const Json &item = plan.items[i];
        // A position without a row of costs gets an empty list, not null.
        Json bom = Json::array();
        if (const auto costs = selectRow(m_store, QStringLiteral("quote_item_costs"),
                                         QStringLiteral("item_id = ?"), {textOf(item["id"])}))
            bom = (*costs)["bom"];
        // The position is copied rather than only referred to, so the order item carries its own
        // name, quantity and design.
        insertRow(m_store, QStringLiteral("order_items"),
                  Json{{"id", str(plan.itemIds[i])},
                       {"company_id", str(companyId)},
                       {"order_id", str(plan.orderId)},
                       {"quote_item_id", item["id"]},
                       {"kind", item["kind"]},
                       {"position", item["position"]},
                       {"name", item["name"]},
                       {"qty", item["qty"]},
                       {"design", item["design"]},
                       {"status", engine::name(engine::OrderStage::newOrder)},
                       {"bom", bom},
                       {"sort", item["sort"]}});
        step(QStringLiteral("quote_to_order:item"));
    }
    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        // Positions with finished statements come first, so one comparison with the list's length
        // tells them from those whose units are still to be made.
        if (i < plan.unitsAhead.size()) {
            runPrepared(m_store, plan.unitsAhead[i]);
            continue;
        }
        // Made and written a few hundred at a time: the request's time ends a larger order.
        const qint64 qty = plan.items[i]["qty"].get<qint64>();
        for (qint64 first = 1; first <= qty; first += 500)
            insertRows(m_store, QStringLiteral("units"),
                       unitRows(m_store, companyId, plan.orderId, plan.itemIds[i], first,
                                std::min(qty, first + 499)));
    }
    step(QStringLiteral("quote_to_order:status"));
    // From here on recalcQuote leaves the quote's figures alone.
    updateRows(m_store, QStringLiteral("quotes"),
               Json{{"status", engine::name(engine::QuoteStatus::converted)}}, QStringLiteral("id = ?"),
               {quoteId});
    logActivity(context.caller, companyId, "order", "created", plan.orderId);
    logActivity(context.caller, companyId, "quote", "updated", quoteId);
    return plan.orderId.toStdString();
}

} // namespace mirovel::backend
