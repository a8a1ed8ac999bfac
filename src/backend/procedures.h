#pragma once

#include "backend/caller.h"
#include "backend/request.h"
#include "engine/json.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <optional>

namespace mirovel::backend {

class Auth;
class MailTransport;

/** A customer page request past its address's limits: the page answers 429 and asks the browser to
 *  wait `retryAfter` seconds. */
struct PortalLimited : std::exception
{
    explicit PortalLimited(int seconds) : retryAfter(seconds) {}
    const char *what() const noexcept override { return "portal rate limit"; }
    int retryAfter;
};

class Notifier;
class Permissions;
class Realtime;
class Store;
struct Settings;

/** The remote procedures of /rest/v1/rpc/<name>: each call one transaction,
 *  with the caller's company rights checked inside it; mails go out and
 *  notifications reach realtime only after the commit. */
class Procedures
{
public:
    Procedures(Store &store, const Settings &settings, MailTransport &mail, Auth &auth,
               Realtime *realtime = nullptr);

    /** Runs a procedure; refusals are thrown as ApiError (404 not_found for an unknown name). The
     *  parameters are taken over (an import's are megabytes: moved in, never copied). */
    Json call(const QString &name, Json params, const Caller &caller, const Request &request);

    bool has(const QString &name) const { return m_registry.contains(name); }

    /** The customer page's procedures (portal_quote, portal_accept, portal_decline), for the server's
     *  page routes alone: over /rest/v1/rpc they answer every caller 401. `peer` is the browser's
     *  address, counted against the page's limits before anything else is read (PortalLimited past
     *  them); an unknown or malformed token counts against it too. Each call is one transaction. */
    Json callPortal(const QString &name, const Json &params, const QString &peer);
    static bool isPortalProcedure(const QString &name);
    /** The parameters of portal_accept or portal_decline from the body of the page's decision, whose
     *  fields are the parameters without their "p_": an absent signature is none, an absent reason the
     *  empty text. Throws 400 bad_parameters for a body that is no object, an unknown field or a
     *  missing one. */
    static Json portalDecisionParameters(const Json &body, bool accept);

    /** Turns sent and viewed quotes whose validity ended before today into expired ones, each with
     *  an activity entry; how many. The server runs it every hour, a service at its start. */
    int expireQuotes();

    /** Test seam: called at named points between the statements of a
     *  procedure; throwing there stands for a crash in the middle of it. */
    void setStepHook(std::function<void(const QString &step)> hook) { m_stepHook = std::move(hook); }

    /** What a running procedure works with. */
    struct Context
    {
        const Json &params;
        const Caller &caller;
        const Request &request;
        Notifier &notifier;
        /** Work for after the commit (mails); each may amend the reply. */
        QList<std::function<void(Json &reply)>> afterCommit;
        /** What the procedure's preparation made before its transaction, if it has one. */
        std::any prepared;
    };

private:
    /** `params` as the arguments of a procedure that takes `names` (a name ending in "?" may be left
     *  out): null is no arguments; throws 400 bad_parameters for another non-object, an unknown
     *  parameter or a missing one. */
    static Json checkedArguments(Json params, const QStringList &names);

    struct Procedure
    {
        QStringList params;
        std::function<Json(Context &)> run;
        /** Reads and conversions done before the transaction, so that a large write holds the write
         *  lock only for its statements; `run` checks again what they rest on. */
        std::function<void(Context &)> prepare;
    };
    /** An order's rows made ready for its transaction (see prepareQuoteToOrder). */
    struct OrderPlan;

    void step(const QString &name) const;
    /** The caller's role in an active membership of `companyId`, checked against `roles`. */
    QString requireRole(const Caller &caller, const QString &companyId, unsigned roles,
                        const QString &procedure) const;
    /** The row `id` of a company's table, when it belongs to a company where the caller is an active
     *  member; otherwise, absent or another company's, 404 not_found with `missing` as the message.
     *  Nothing is locked: a procedure locks the row (lockCompanyRow) once it knows it may. */
    Json memberRow(const Caller &caller, const QString &table, const QString &id, const QString &missing);
    /** The quote named by `p_quote` (404 when absent or another company's), once the caller is SELL in
     *  its company. */
    Json quoteOfSeller(Context &context, const QString &procedure);
    void logActivity(const Caller &caller, const QString &companyId, const char *entity, const char *action,
                     const QString &entityId);
    QString nextNumber(const QString &companyId, const QString &counter, int year);
    /** The company named by `p_company`: 400 22P02 when it is not text, bad_parameters when empty. */
    static QString companyParam(const Context &context);
    /** A required text parameter: 400 22P02 when it is not text, bad_parameters when empty. */
    static QString requiredParam(const Context &context, const char *name);
    QDate today() const;

    Json isPlatformAdmin(Context &context);
    Json createCompany(Context &context);
    Json inviteMember(Context &context);
    Json resendInvite(Context &context);
    Json markNotificationsRead(Context &context);
    Json deleteMyAccount(Context &context);
    Json accountDeletionCompanies(Context &context);
    Json trackOpen(Context &context);
    Json createQuoteWithId(Context &context);
    /** A new quote with the defaults of a new one (number, token, language, VAT, terms, validity)
     *  and its activity entry; 409 23505 for an id in use, 409 23503 for a customer of another
     *  company. */
    void insertQuote(const Caller &caller, const QString &companyId, const QString &quoteId,
                     const QString &customerId, const QString &title);
    /** A priced draft quote from a site measurement sent from the field, with its customer found or
     *  recorded, its positions and the visit's link, all or nothing; a repeat answers the quote
     *  made (measurement_procedures.cpp). */
    Json quoteFromMeasurement(Context &context);
    Json recalcQuote(Context &context);
    /** One offline-capable quote or position change, all its steps and the recalculation in one
     *  transaction (defined in quote_change.cpp). */
    Json applyQuoteChange(Context &context);
    /** Up to 200 such changes in one transaction, each in its own savepoint, with one recalculation
     *  per quote at the end (quote_changes.cpp). */
    Json applyQuoteChanges(Context &context);
    /** The writes of one change without the recalculation; the ids of the quotes it changed: its
     *  own, then the one a position it moved there came from. */
    QStringList writeQuoteChange(const Json &change, const Caller &caller, const Permissions &permissions);
    /** The changes of a batch in order, each in its own savepoint; their results. With
     *  `recalculateEach` every change recalculates its quote inside its savepoint, as a single call
     *  does; otherwise each changed quote is recalculated once at the end. */
    Json applyChangesInOrder(Context &context, const Json &changes, bool recalculateEach);
    /** recalculate() unless the quote is converted (read-only, its figures stay as ordered). */
    void recalculateUnlessConverted(const QString &quoteId);
    Json setQuoteTotal(Context &context);
    /** One language's standard quote texts, the other languages' left as stored. */
    Json saveQuoteTexts(Context &context);
    /** The address customer links start with (quote_mail.cpp): the `web_app_url` setting without a
     *  trailing "/", null when none is set. */
    Json portalBase(Context &context);
    QString portalLinkBase() const;
    /** A quote's PDF to a customer by mail, at most `quote_emails_per_day` a company a day
     *  (quote_mail.cpp): {ok:true}, or {ok:false} with the code "limit" or "send_failed". */
    Json sendQuoteEmail(Context &context);
    Json quoteToOrder(Context &context);
    void prepareQuoteToOrder(Context &context);
    /** The quote of `p_quote` once it may become an order (SELL, no order yet, a convertible status). */
    Json convertibleQuote(Context &context);
    /** Draws the order's ids for the quote's positions as read now, and the units (codes drawn, rows
     *  converted) of the first positions up to `unitsAhead` units in all; only reads. */
    OrderPlan planOrder(const Json &quote, QList<Json> items, qint64 unitsAhead);
    /** The starter catalogue for a company without an active system; the extras check always. */
    Json seedCatalog(Context &context);
    /** Articles of a spreadsheet import in one transaction: each row inserted, updated by its code
     *  or refused with a reason (catalog_procedures.cpp). */
    Json importArticles(Context &context);
    /** One article (new when `p_id` is null) with its cost row, both or neither
     *  (catalog_procedures.cpp); the article's id. */
    Json saveArticle(Context &context);
    /** An invoice of a quote's positions, services and discount (invoice_procedures.cpp); its id. */
    Json invoiceFromQuote(Context &context);
    /** An invoice of free lines (invoice_procedures.cpp); its id. */
    Json createInvoice(Context &context);
    /** Numbers, dates and figures of a new invoice from its net amount, then its row and activity entry;
     *  the new id. */
    Json insertInvoice(Context &context, const QString &companyId, Json invoice, double net, double rate,
                       int days);
    /** The finance summary of a period, counted by the store over every row (finance_procedures.cpp). */
    Json financeSummary(Context &context);
    /** Sale, planned and real cost of every job, counted by the store (finance_procedures.cpp). */
    Json jobProfits(Context &context);
    /** The dashboard's figures of one company, counted by the store (dashboard_procedures.cpp). */
    Json dashboardFigures(Context &context);

    // Production stages (production_procedures.cpp).
    /** One produced unit, found by its printed code among the caller's companies, to a stage; its
     *  position and order then take the lowest stage of their units. */
    Json scanUnit(Context &context);
    /** Every unit of an order to a stage in one transaction, then its positions and the order as
     *  after scanUnit. */
    Json moveOrder(Context &context);
    /** An order's material taken from stock: one consumption move per article, all or none. */
    Json consumeOrder(Context &context);
    /** Locks the company's order row against another move of its units (PostgreSQL; SQLite has one
     *  writer). */
    void lockOrder(const QString &orderId, const QString &companyId);
    /** Sets the item and the order to the lowest stage of their units; the stages set, by name. */
    QString deriveItemStage(const QString &itemId);
    QString deriveOrderStage(const QString &orderId);

    // Purchasing (purchase_procedures.cpp).
    /** A numbered draft purchase order of a company for one of its suppliers; its id. */
    Json createPurchaseOrder(Context &context);
    /** Books what is outstanding on every line of a purchase order into stock, once. */
    Json receivePurchaseOrder(Context &context);

    // The customer page (portal_procedures.cpp).
    /** The quote of a portal token, locked for the decision on PostgreSQL, expired on the way when its
     *  validity ended; none for a malformed or unknown token. `known` is set when the token names a
     *  quote, so that the place it took among the address's unknown tokens is given back. */
    std::optional<Json> portalQuoteRow(const QString &token, bool &known, bool lock);
    /** Expires an open quote whose validity ended before today; the row as it is now. */
    Json expireIfPast(Json quote);
    Json portalQuote(Context &context, bool &known);
    Json portalDecision(Context &context, bool &known, bool accept);
    /** The offer bundle: exactly the keys the customer page reads. */
    Json portalBundle(const Json &quote);

    // The back office (admin_procedures.cpp, operator_mail.cpp): every one for the operator alone,
    // whom the session names (403 not_operator for anyone else).
    static void requireOperator(const Context &context);
    /** Companies with their figures, stuck sign-ups, website contacts and the sent messages log. */
    Json adminOverview(Context &context);
    /** The back office's figures: how many people each filter of the users section passes, the
     *  people who had sketches read, and insightTotals(). */
    Json adminInsights(Context &context);
    /** One page of the people a filter and a search pass, in the asked order, with how many they
     *  pass in all: {"total": n, "people": [...]} (admin_people.cpp). */
    Json adminPeople(Context &context);
    /** The addresses of every person a filter and a search pass, newest account first. */
    Json adminPeopleEmails(Context &context);
    /** One mail per kept address queued for the sender, at most 500 addresses a call and 5000
     *  queued recipients a day across all operators: {"queued": n}. */
    Json adminSendEmail(Context &context);
    /** A notification of kind "message" to each active member of the companies, each user once:
     *  {"recipients": n}. */
    Json adminSendPush(Context &context);
    /** Confirms a sign-up without its code, after an optional correction of its address; the
     *  address to write to. */
    Json adminConfirmSignup(Context &context);
    /** Deletes an account that belongs to no company, so that the person can sign up again. */
    Json adminDeleteSignup(Context &context);
    /** The insights besides the people: the latest openings, 30 day rows ending today in the
     *  service's time zone, and the model costs (admin_insights.cpp). */
    Json insightTotals();
    /** One company's members, openings, live sessions, model readings and activity, each newest first. */
    Json adminCompanyDetail(Context &context);
    /** Suspends or reactivates a company, and sets its trade when given; an activity entry. */
    Json adminUpdateCompany(Context &context);
    /** The market leads with the name of the company whose business number is theirs. */
    Json adminLeads(Context &context);
    /** Marks leads as written to now. */
    Json adminLeadsMark(Context &context);
    /** Lists an address that operator mails never reach again (suppressEmail). */
    Json adminSuppressEmail(Context &context);
    /** The sent messages log's row of one sending ("email" or "push"). */
    void logSentMessage(const Context &context, const char *channel, const QString &subject,
                        const QString &audience, qsizetype recipients);

    /** Recomputes and stores a quote's totals; the quote row as stored after. */
    Json recalculate(const QString &quoteId);
    void sendTeamMail(Context &context, const QString &companyId, const QString &email, bool added);
    /** Takes the place of one team mail (invitation or "added"): at most one per address a minute
     *  and 50 per company a day, for invite_member and resend_invite together; false when over. */
    bool takeTeamMail(const QString &companyId, const QString &email);

    Store &m_store;
    const Settings &m_settings;
    MailTransport &m_mail;
    Auth &m_auth;
    Realtime *m_realtime;
    QHash<QString, Procedure> m_registry;
    std::function<void(const QString &)> m_stepHook;
};

} // namespace mirovel::backend
