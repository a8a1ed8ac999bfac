/*
 * Answers the /auth/v1 endpoints and tells the rest of the service who is calling. handle() counts
 * the request against its source and dispatches it; sign-in, sign-up and code checks end in
 * createSession, and a refresh swaps one pair of tokens for the next. Sign-ups wait in
 * auth_signups, each with its own password, until one is proven and the others of the address are
 * voided. Passwords are hashed before a transaction opens, while mail, notices and realtime news
 * follow its commit. The store holds tokens and codes only hashed or sealed, and resolveCaller
 * finds a token's session by its hash, from SessionCache or readSession.
 */
#include "backend/auth.h"

#include "backend/api_error.h"
#include "backend/crypto.h"
#include "backend/email_address.h"
#include "backend/json_input.h"
#include "backend/json_text.h"
#include "backend/mail.h"
#include "backend/mail_texts.h"
#include "backend/notifier.h"
#include "backend/rate_limit.h"
#include "backend/request_deadline.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "backend/team.h"
#include "l10n/lang.h"

#include <QLoggingCategory>
#include <QSqlQuery>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcAuth, "mirovel.backend.auth")

namespace {

// These words are the types a request may name, and kRecovery is also stored as the purpose of a
// code. Changing it would leave the codes already stored unfindable.
const QString kSignup = QStringLiteral("signup");
const QString kRecovery = QStringLiteral("recovery");

// The sign-in page reads auth errors by their words ("invalid login", "not
// confirmed", "already registered", "password should", "expired", "invalid",
// "token"), so each message below uses those words only for its own case.

ApiError badShape(const QString &message)
{
    return {422, QStringLiteral("validation_failed"), message};
}

// The same answer for a malformed address, an unknown one, a wrong password and an unconfirmed
// account with a wrong password, so it does not tell which of them it was.
ApiError invalidCredentials()
{
    return {400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials")};
}

// One refusal for every way a code can fail: a missing field, an unknown address, an expired code,
// wrong digits or no tries left.
ApiError codeRefused()
{
    return {403, QStringLiteral("otp_expired"), QStringLiteral("Token has expired or is invalid")};
}

// Sent when an address has had its share of code mails, while requestRate below is about the
// number of requests from one source. The two have separate codes, so a client can tell them
// apart.
ApiError mailRate()
{
    return ApiError::rateLimit(QStringLiteral("over_email_send_rate_limit"),
                               QStringLiteral("Email rate limit exceeded"));
}

ApiError requestRate()
{
    return ApiError::rateLimit(QStringLiteral("over_request_rate_limit"),
                               QStringLiteral("Request rate limit reached"));
}

/** The refusal of an address and source past their wrong passwords, saying the way out. */
ApiError signInLocked()
{
    // The 15 minutes repeat the 900 seconds of the limit in passwordGrant, so the two must change
    // together. A code by e-mail helps at once because verify calls liftSignInLocks.
    return ApiError::rateLimit(QStringLiteral("over_sign_in_rate_limit"),
                               QStringLiteral("Too many failed sign-ins from here: set a new password with a "
                                              "code by e-mail, or wait 15 minutes"));
}

// Wrong passwords are counted per address and per source, so a stranger elsewhere who knows only
// the address locks out only themselves. An address holds no whitespace, so the space ends it.
const QString kSignInFailures = QStringLiteral("sign-in-failure:");

// For address a@b and source S the key is "sign-in-failure:a@b S". Without a peer address the
// source is empty and the key ends in the space, which liftSignInLocks still matches.
QString signInFailureKey(const QString &email, const QString &source)
{
    return kSignInFailures + email + QLatin1Char(' ') + source;
}

/** Lifts every source's count of wrong passwords of `email`: done when the mailbox is proven. */
void liftSignInLocks(Store &store, const QString &email)
{
    // The address goes into a LIKE pattern, where "_" stands for any one character: unescaped,
    // a_b@x would also lift the locks of axb@x. Backslashes are doubled first, or those added for
    // "%" and "_" would be doubled in turn.
    QString prefix = kSignInFailures + email + QLatin1Char(' ');
    prefix.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    store.exec(QStringLiteral("DELETE FROM rate_counters WHERE key LIKE ? ESCAPE '\\'"),
               {prefix + QLatin1Char('%')});
}

Json bodyObject(const Request &request)
{
    // An empty body counts as an empty object, so an endpoint that needs fields refuses it for the
    // missing field and not for its shape.
    if (request.body.trimmed().isEmpty())
        return Json::object();
    Json body = parseJsonInput(request.body);
    if (!body.is_object())
        throw badShape(QStringLiteral("The request body must be a JSON object"));
    return body;
}

QDateTime timeOf(const Json &value)
{
    // Anything but a text, null above all, gives an invalid time. Qt orders that before any valid
    // time, so a missing expiry counts as already past in the comparisons below.
    return value.is_string() ? Store::timestampFrom(QString::fromStdString(value.get<std::string>()))
                             : QDateTime();
}

QString stamp(const QDateTime &time)
{
    return Store::timestampText(time);
}

/** Length counted in code points as typed, spaces included; a byte cap keeps hashing bounded. */
void checkPassword(const QString &password)
{
    // A QString's own size counts UTF-16 units, by which four emoji would pass as 8. As UCS-4 they
    // count as 4 and are refused.
    if (password.toUcs4().size() < 8)
        throw ApiError(422, QStringLiteral("weak_password"),
                       QStringLiteral("Password should be at least 8 characters."));
    // Measured in UTF-8 bytes and not in characters: 512 two-byte letters make 1024 and pass, 513
    // make 1026 and do not.
    if (password.toUtf8().size() > 1024)
        throw ApiError(422, QStringLiteral("weak_password"),
                       QStringLiteral("Password should be at most 1024 bytes."));
}

QString normalizedLocale(const QString &locale)
{
    // The round trip through Lang means that what is stored is a code Lang itself gives, and not
    // the text as the client sent it.
    return l10n::Lang::fromCode(locale).code();
}

/** The name trimmed and, past the bound of a stored name, cut at it: the account holds what its
 *  `profiles` row holds, so neither loses what the other kept. */
QString normalizedName(const QString &name)
{
    return cutToBound(name.trimmed(), bounds::name);
}

/** Merges the metadata keys the service knows into `metadata`, normalised. */
void mergeMetadata(Json &metadata, const Json &data)
{
    // The defaults make sure both keys exist as texts when there was no object to merge into.
    // Callers read full_name as a std::string right afterwards, which throws on anything else.
    if (!metadata.is_object())
        metadata = Json{{"full_name", ""}, {"locale", "sq"}};
    if (!data.is_object())
        return;
    // Only keys present in the data are touched, and no others are copied, so a client cannot
    // store fields of its own. Data of {"full_name": " Ana ", "role": "x"} changes the name to
    // "Ana" and leaves the locale as it was.
    if (data.contains("full_name"))
        metadata["full_name"] = str(normalizedName(textOf(data, "full_name")));
    if (data.contains("locale"))
        metadata["locale"] = str(normalizedLocale(textOf(data, "locale")));
}

// The time a wrong password takes to check for an unknown address too, so the
// answer's delay does not tell which addresses have accounts.
const QString &dummyHash()
{
    // Made once, at the first use, from a random token nobody is told. Hashing it like a real
    // password gives its check the same cost.
    static const QString hash = crypto::hashPassword(crypto::randomToken());
    return hash;
}

} // namespace

// The store, settings and mail transport are kept by reference and must outlive this object. The
// realtime pointer may be null and is tested before each call made on it here.
Auth::Auth(Store &store, const Settings &settings, MailTransport &mail, Realtime *realtime)
    : m_store(store), m_settings(settings), m_mail(mail), m_realtime(realtime)
{}

Response Auth::handle(const Request &request)
{
    // Comes before the dispatch, so requests to unknown endpoints count against the source as
    // well.
    checkIpRate(request);
    // Cuts the 9 characters of the prefix without checking them, so "/auth/v1/signup" becomes
    // "signup". The caller must send only paths that begin with it.
    const QString endpoint = request.path.mid(qsizetype(qstrlen("/auth/v1/")));
    const QByteArray &method = request.method;
    if (endpoint == QLatin1String("signup") && method == "POST")
        return signUp(request);
    if (endpoint == QLatin1String("token") && method == "POST")
        return token(request);
    if (endpoint == QLatin1String("verify") && method == "POST")
        return verify(request);
    if (endpoint == QLatin1String("resend") && method == "POST")
        return resend(request);
    if (endpoint == QLatin1String("recover") && method == "POST")
        return recover(request);
    if (endpoint == QLatin1String("user") && method == "GET")
        return getUser(request);
    if (endpoint == QLatin1String("user") && method == "PUT")
        return putUser(request);
    if (endpoint == QLatin1String("logout") && method == "POST")
        return logout(request);
    // Reached also by a known endpoint with another method, such as GET on signup: the answer is
    // 404, not 405.
    throw ApiError::notFound();
}

// Says from the path, method and query alone, before any body is read, whether a request may hash
// a password. The list has to follow the dispatch in handle(). A PUT on user counts even when it
// changes only the name, as that shows only in the body.
bool Auth::hashesPassword(const Request &request)
{
    if (request.path == QLatin1String("/auth/v1/signup"))
        return request.method == "POST";
    if (request.path == QLatin1String("/auth/v1/token"))
        return request.method == "POST" &&
               request.queryValue(QStringLiteral("grant_type")) == QLatin1String("password");
    return request.path == QLatin1String("/auth/v1/user") && request.method == "PUT";
}

void Auth::checkIpRate(const Request &request)
{
    // The in-process transport has no peer; there is nobody else to hold back.
    if (request.peerAddress.isEmpty())
        return;
    // Each pair is seconds and then count: at most 60 requests from one address in 300 seconds,
    // over all the endpoints here.
    if (!RateLimit::take(m_store, QStringLiteral("auth-ip:") + request.peerAddress, {{300, 60}}))
        throw requestRate();
}

bool Auth::isOperatorAddress(const QString &email) const
{
    // An entry of spaces in the settings is trimmed to an empty text below and would equal an
    // empty address, so an account without one is turned away first.
    if (email.isEmpty())
        return false;
    for (const QString &entry : m_settings.operators.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (entry.trimmed().toLower() == email.toLower())
            return true;
    return false;
}

// Registers an address and starts a waiting sign-up for it. The first sign-up creates the account
// and its profile; later ones for an unconfirmed address add only a row of their own, so none
// overwrites another's password or name. The answer is the user with a signup_ticket, or a full
// session when the settings confirm at once.
Response Auth::signUp(const Request &request)
{
    const Json body = bodyObject(request);
    const auto email = normalizedEmail(textOf(body, "email"));
    if (!email)
        throw ApiError::emailAddressBad();
    const QString password = textOf(body, "password");
    checkPassword(password);
    Json metadata = Json{{"full_name", ""}, {"locale", "sq"}};
    mergeMetadata(metadata, body.value("data", Json::object()));
    const QString fullName = QString::fromStdString(metadata["full_name"].get<std::string>());
    // A missing name is null in the profile but "" in the metadata. takeSignup and putUser keep to
    // the same rule.
    const Json profileName = fullName.isEmpty() ? Json() : Json(str(fullName));
    // Slow on purpose; outside the write lock.
    const QString hash = crypto::hashPassword(password);
    // The ticket marks this one sign-up among several for the same address, and verify asks for it
    // beside the code. The store gets its hash to find it by and a copy sealed under the password,
    // from which pendingTicket can hand it out again.
    const QString ticket = m_settings.autoconfirm ? QString() : crypto::randomToken();
    const QString sealedTicket =
        ticket.isEmpty() ? QString() : crypto::sealForPassword(password, ticket.toUtf8());

    // Made outside the transaction because its notices are published only after the commit.
    Notifier notifier(m_store, m_realtime);
    QString code;
    const Json answer = m_store.transaction([&] {
        const auto existing =
            selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("email = ?"), {*email});
        // Only a confirmed account blocks the address. An unconfirmed one does not, or anybody
        // could hold an address by signing up with it and never confirming.
        if (existing && !(*existing)["email_confirmed_at"].is_null())
            throw ApiError(422, QStringLiteral("user_already_exists"),
                           QStringLiteral("User already registered"));
        QString userId;
        if (existing) {
            // The sign-up joins the waiting account under its id, and neither that account nor its
            // profile is changed before a code is proven.
            userId = QString::fromStdString((*existing)["id"].get<std::string>());
        } else {
            // The account waits without a password: each sign-up keeps its own until one is confirmed.
            userId = crypto::uuidV4();
            insertRow(m_store, QStringLiteral("auth_users"),
                      Json{{"id", str(userId)}, {"email", str(*email)}, {"user_metadata", metadata}});
            insertRow(m_store, QStringLiteral("profiles"),
                      Json{{"id", str(userId)},
                           {"email", str(*email)},
                           {"full_name", profileName},
                           {"locale", metadata["locale"]}});
        }
        // Here the code stays empty, which later means that no mail is sent. Earlier sign-ups are
        // voided first, then this one's password and name are put on the account, and then it is
        // confirmed.
        if (m_settings.autoconfirm) {
            // Nothing is proven here either way; the setting trusts whoever signs up.
            voidSignups(*email);
            takeSignup(userId, hash, metadata);
            confirmAccount(notifier, userId, *email);
            updateRows(m_store, QStringLiteral("auth_users"),
                       Json{{"last_sign_in_at", str(stamp(m_store.now()))}}, QStringLiteral("id = ?"),
                       {userId});
            return createSession(userId, false, request);
        }
        // Asked before the sign-up is stored, so a refused request leaves no waiting sign-up whose
        // code was never mailed.
        checkCodeMailRate(*email);
        code = crypto::sixDigitCode();
        insertRow(m_store, QStringLiteral("auth_signups"),
                  Json{{"user_id", str(userId)},
                       {"email", str(*email)},
                       {"ticket_hash", str(crypto::sha256Hex(ticket.toUtf8()))},
                       {"ticket_sealed", str(sealedTicket)},
                       {"password_hash", str(hash)},
                       {"user_metadata", metadata},
                       {"code_hash", str(crypto::hashCode(code))},
                       {"attempts", 0},
                       {"code_expires_at", str(stamp(m_store.now().addSecs(kCodeSeconds)))}});
        // The answer shows this sign-up's own name, never what an earlier one entered.
        Json user = userObject(userId);
        user["user_metadata"] = metadata;
        // Together with the password, the client's only way to claim this sign-up; the store
        // itself keeps no readable copy.
        user["signup_ticket"] = str(ticket);
        return user;
    });
    // From here on the sign-up is committed. If the mail fails the client gets an error, but
    // signing in with the same password returns the ticket, with which a new code can be asked
    // for.
    notifier.publish();
    if (!code.isEmpty())
        sendCodeMail(*email, kSignup, code, QString::fromStdString(metadata["locale"].get<std::string>()));
    return Response::json(200, answer);
}

Response Auth::token(const Request &request)
{
    const Json body = bodyObject(request);
    const QString grant = request.queryValue(QStringLiteral("grant_type")).value_or(QString());
    if (grant == QLatin1String("password"))
        return passwordGrant(body, request);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(body);
    throw badShape(QStringLiteral("Unsupported grant_type"));
}

// Signs in with address and password. A confirmed account gets a session; an unconfirmed one with
// the right password is refused with email_not_confirmed and its ticket, so the client can go on
// to the code.
Response Auth::passwordGrant(const Json &body, const Request &request)
{
    const auto email = normalizedEmail(textOf(body, "email"));
    const QString password = textOf(body, "password");
    if (!email) {
        // The result is dropped. The check is made for its time alone, so a malformed address is
        // refused no faster than a wrong password.
        crypto::verifyPassword(dummyHash(), password);
        throw invalidCredentials();
    }
    // Every check holds a failure's place until it proves right, so a burst of guesses at once gets
    // no more checks than the limit allows one after another.
    const QString failures = signInFailureKey(*email, request.peerAddress);
    // Ten places in 900 seconds for one address and source. After ten wrong passwords the eleventh
    // try is turned away here before its password is looked at, even if it is the right one.
    const auto place = RateLimit::take(m_store, failures, {{900, 10}});
    if (!place)
        throw signInLocked();

    const auto user = selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("email = ?"), {*email});
    try {
        // The account row has no password yet, so the password is tried against the waiting
        // sign-ups instead. A match gives back the place, since nothing was guessed wrong.
        if (user && (*user)["email_confirmed_at"].is_null()) {
            const std::optional<QString> ticket = pendingTicket(*email, password);
            if (!ticket)
                throw invalidCredentials();
            RateLimit::giveBack(m_store, failures, *place);
            throw ApiError(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"))
                .withDetails(Json{{"signup_ticket", str(*ticket)}});
        }
        const QString stored = user ? textOf(*user, "password_hash") : QString();
        if (!crypto::verifyPassword(stored.isEmpty() ? dummyHash() : stored, password) || stored.isEmpty())
            throw invalidCredentials();
    } catch (const crypto::HashingBusy &) {
        // Nothing was checked: the try does not count as a failure.
        RateLimit::giveBack(m_store, failures, *place);
        throw;
    }

    // The user is set here: without one the stored hash was empty and the check above has thrown.
    const QString userId = QString::fromStdString((*user)["id"].get<std::string>());
    const Json session = m_store.transaction([&] {
        // The right password ends this source's run of wrong ones.
        m_store.exec(QStringLiteral("DELETE FROM rate_counters WHERE key = ?"), {failures});
        updateRows(m_store, QStringLiteral("auth_users"),
                   Json{{"last_sign_in_at", str(stamp(m_store.now()))}}, QStringLiteral("id = ?"), {userId});
        return createSession(userId, false, request);
    });
    return Response::json(200, session);
}

// Finds the waiting sign-up that this password belongs to and returns its ticket, or nothing. The
// search runs from the newest to the oldest, so of two sign-ups with the same password the later
// one wins.
std::optional<QString> Auth::pendingTicket(const QString &email, const QString &password)
{
    // The newest few only: each look costs a password hash, and more than these in the last hour
    // would have needed more code mails than an address may get.
    const QList<Json> pending =
        selectRows(m_store, QStringLiteral("auth_signups"), QStringLiteral("email = ? AND voided_at IS NULL"),
                   {email}, QStringLiteral("created_at DESC"));
    if (pending.isEmpty())
        crypto::verifyPassword(dummyHash(), password); // the same delay as for any other address
    int looked = 0;
    for (const Json &signup : pending) {
        // Compared before it is raised, so exactly kSignupsChecked rows are tried. Both kinds of
        // row count, as each costs one hash.
        if (looked++ == kSignupsChecked)
            break;
        const QString sealed = textOf(signup, "ticket_sealed");
        // Opening the seal is itself the password check: a failure means the sign-up has another
        // password, and the next one is tried.
        if (!sealed.isEmpty()) {
            if (const auto ticket = crypto::openForPassword(password, sealed))
                return QString::fromUtf8(*ticket);
            continue;
        }
        // Waiting from before tickets: its password proves it, and it gets its ticket now.
        if (!crypto::verifyPassword(textOf(signup, "password_hash"), password))
            continue;
        const QString ticket = crypto::randomToken();
        const QString sealedTicket = crypto::sealForPassword(password, ticket.toUtf8());
        // The ticket's hash and its sealed copy are written together, so verify can find the
        // sign-up by the hash and a later sign-in can open the seal.
        m_store.transaction([&] {
            updateRows(m_store, QStringLiteral("auth_signups"),
                       Json{{"ticket_hash", str(crypto::sha256Hex(ticket.toUtf8()))},
                            {"ticket_sealed", str(sealedTicket)}},
                       QStringLiteral("id = ? AND ticket_sealed IS NULL"), {textOf(signup, "id")});
        });
        return ticket;
    }
    return std::nullopt;
}

// Trades a refresh token for a new pair. A revoked token or session is refused, and a session idle
// too long is ended. A used token gets the same pair again within the grace time and ends the
// session after it. An unused one is marked used and replaced.
Response Auth::refreshGrant(const Json &body)
{
    const QString refreshToken = textOf(body, "refresh_token");
    if (refreshToken.isEmpty())
        throw ApiError::sessionExpired();
    // Carries the ended session out of the transaction, so that its connections are told only once
    // the revocation is committed.
    QString revokedSession;
    // Refusals return nothing where a throw might be expected, because a throw would undo the
    // revocation made just before. The error is raised after the commit.
    const std::optional<Json> session = m_store.transaction([&]() -> std::optional<Json> {
        StoreQuery found = m_store.exec(
            QStringLiteral(
                "SELECT r.id, r.session_id, r.used_at, r.revoked_at, r.replacement_sealed, s.user_id, "
                "s.revoked_at, s.refreshed_at FROM auth_refresh_tokens r "
                "JOIN auth_sessions s ON s.id = r.session_id WHERE r.token_hash = ?"),
            {crypto::sha256Hex(refreshToken.toUtf8())});
        if (!found.next())
            return std::nullopt;
        const QString tokenId = found.value(0).toString();
        const QString sessionId = found.value(1).toString();
        const QString usedAt = found.value(2).toString();
        const QString sealed = found.value(4).toString();
        const QString userId = found.value(5).toString();
        const QDateTime now = m_store.now();
        // Column 3 is the token's own revocation and column 6 that of its session; either one is
        // enough.
        if (!found.value(3).isNull() || !found.value(6).isNull())
            return std::nullopt;
        const QDateTime refreshedAt = Store::timestampFrom(found.value(7).toString());
        // daysTo counts changes of date, not spans of 24 hours: from 23:59 to 00:01 is already one
        // day. A session without a readable time of refresh skips this check.
        if (refreshedAt.isValid() && refreshedAt.daysTo(now) >= kIdleSessionDays) {
            revokeSession(sessionId);
            revokedSession = sessionId;
            return std::nullopt;
        }

        if (!usedAt.isEmpty()) {
            // A retry of a refresh whose answer went missing, or two refreshes
            // racing: within the grace window both get the pair the first one made.
            const QDateTime firstUse = Store::timestampFrom(usedAt);
            if (firstUse.secsTo(now) <= m_settings.refreshReuseSeconds && !sealed.isEmpty()) {
                // The seal is opened with the very token the client sent, so only someone who
                // holds the old token can be given its pair again.
                if (const auto pair = crypto::openForToken(refreshToken, sealed)) {
                    // The three parts are the access token, the refresh token and the expiry. None
                    // of them may hold a space, or the count is no longer 3 and an honest retry
                    // would end the session.
                    const QList<QByteArray> parts = pair->split(' ');
                    if (parts.size() == 3)
                        return sessionObject(userId, QString::fromLatin1(parts[0]),
                                             QString::fromLatin1(parts[1]),
                                             Store::timestampFrom(QString::fromLatin1(parts[2])));
                }
            }
            // Later reuse means someone else holds an old token: end the whole session.
            revokeSession(sessionId);
            revokedSession = sessionId;
            return std::nullopt;
        }

        const QString accessToken = crypto::randomToken();
        const QString newRefresh = crypto::randomToken();
        const QDateTime expiresAt = now.addSecs(kAccessSeconds);
        issueAccessToken(sessionId, userId, accessToken, expiresAt);
        // Inserted before the old token is updated, since replaced_by needs the id of the new row.
        const Json replacement = insertRow(m_store, QStringLiteral("auth_refresh_tokens"),
                                           Json{{"session_id", str(sessionId)},
                                                {"token_hash", str(crypto::sha256Hex(newRefresh.toUtf8()))}});
        // The pair is kept only sealed under the old token, so the store alone never holds a usable token.
        const QByteArray pair =
            accessToken.toLatin1() + ' ' + newRefresh.toLatin1() + ' ' + stamp(expiresAt).toLatin1();
        // The time of use and the sealed pair are set in one update, so a retry that finds the
        // token used also finds the pair to answer with.
        updateRows(m_store, QStringLiteral("auth_refresh_tokens"),
                   Json{{"used_at", str(stamp(now))},
                        {"replaced_by", replacement["id"]},
                        {"replacement_sealed", str(crypto::sealForToken(refreshToken, pair))}},
                   QStringLiteral("id = ?"), {tokenId});
        // Starts the idle time of the session anew. Only a refresh moves it, not the use of an
        // access token.
        updateRows(m_store, QStringLiteral("auth_sessions"), Json{{"refreshed_at", str(stamp(now))}},
                   QStringLiteral("id = ?"), {sessionId});
        // Access tokens long dead only grow the table; used refresh tokens stay,
        // since a late reuse of one is what reveals a stolen token.
        m_store.exec(QStringLiteral("DELETE FROM auth_access_tokens WHERE session_id = ? AND expires_at < ?"),
                     {sessionId, stamp(now.addDays(-1))});
        return sessionObject(userId, accessToken, newRefresh, expiresAt);
    });
    if (!revokedSession.isEmpty() && m_realtime)
        m_realtime->sessionRevoked(revokedSession);
    if (!session)
        throw ApiError::sessionExpired();
    return Response::json(200, *session);
}

// Checks a mailed code and opens a session. Sign-up codes are handled by verifySignup; recovery
// codes are checked here and open a session that may set a new password for a while.
Response Auth::verify(const Request &request)
{
    const Json body = bodyObject(request);
    const QString type = textOf(body, "type");
    if (type != kSignup && type != kRecovery)
        throw badShape(QStringLiteral("Unsupported verification type"));
    const auto email = normalizedEmail(textOf(body, "email"));
    const QString code = textOf(body, "token").trimmed();
    if (!email || code.isEmpty())
        throw codeRefused();

    Notifier notifier(m_store, m_realtime);
    // A wrong code leaves as an empty result and not as an exception, so that the try counted by
    // countTry is committed. Thrown from inside, the refusal would undo the count and leave
    // guesses without a limit.
    const std::optional<Json> session = m_store.transaction([&]() -> std::optional<Json> {
        if (type == kSignup)
            return verifySignup(notifier, *email, code, textOf(body, "ticket"), request);
        const QList<Json> codes = selectRows(m_store, QStringLiteral("auth_codes"),
                                             QStringLiteral("email = ? AND purpose = ? AND used_at IS NULL"),
                                             {*email, type}, QStringLiteral("created_at DESC"));
        if (codes.isEmpty())
            return std::nullopt;
        // issueCode closes the earlier codes when it makes one, so the newest open code is the one
        // that was mailed last.
        const Json &row = codes.first();
        const QString codeId = QString::fromStdString(row["id"].get<std::string>());
        const QString now = stamp(m_store.now());
        // The code is already dead at the exact second of its expiry.
        if (timeOf(row["expires_at"]) <= m_store.now())
            return std::nullopt;
        const std::optional<int> tries =
            countTry(QStringLiteral("auth_codes"), codeId, QStringLiteral("used_at IS NULL"));
        if (!tries)
            return std::nullopt;
        if (!crypto::verifyCode(QString::fromStdString(row["code_hash"].get<std::string>()), code)) {
            // When the last permitted try is wrong the code is marked used, and a right guess
            // after it finds no open code.
            if (*tries >= kCodeTries)
                updateRows(m_store, QStringLiteral("auth_codes"), Json{{"used_at", str(now)}},
                           QStringLiteral("id = ?"), {codeId});
            return std::nullopt;
        }
        // Of two right tries at once, only the one that marks the code used goes on.
        if (updateRows(m_store, QStringLiteral("auth_codes"), Json{{"used_at", str(now)}},
                       QStringLiteral("id = ? AND used_at IS NULL"), {codeId}) != 1)
            return std::nullopt;
        const auto user =
            selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("email = ?"), {*email});
        if (!user)
            return std::nullopt;
        const QString userId = QString::fromStdString((*user)["id"].get<std::string>());
        // A recovery code proves the mailbox as well as a sign-up code does; no waiting sign-up's
        // password is taken, the recovery session sets one.
        if ((*user)["email_confirmed_at"].is_null()) {
            voidSignups(*email);
            // Whatever password the account held was never backed by the mailbox, so it goes.
            // Until the recovery session sets one, signing in by password is refused.
            updateRows(m_store, QStringLiteral("auth_users"), Json{{"password_hash", nullptr}},
                       QStringLiteral("id = ?"), {userId});
            confirmAccount(notifier, userId, *email);
        }
        updateRows(m_store, QStringLiteral("auth_users"), Json{{"last_sign_in_at", str(now)}},
                   QStringLiteral("id = ?"), {userId});
        // Whoever holds the mailbox is let in again, whatever wrong passwords others tried.
        liftSignInLocks(m_store, *email);
        // The true marks a recovery session, without which putUser refuses a new password.
        return createSession(userId, true, request);
    });
    if (!session)
        throw codeRefused();
    // Reached only after a commit with a session, so notices about accepted invitations never
    // speak of something rolled back.
    notifier.publish();
    return Response::json(200, *session);
}

// Confirms a sign-up with its ticket and code together, inside verify's transaction. The code
// proves the mailbox and the ticket says which sign-up it belongs to. Without the ticket, the
// owner of an address could confirm an account with a password somebody else had entered for it.
std::optional<Json> Auth::verifySignup(Notifier &notifier, const QString &email, const QString &code,
                                       const QString &ticket, const Request &request)
{
    const QString now = stamp(m_store.now());
    // The address is part of the search, so a ticket made for one address cannot be used with the
    // code of another.
    const std::optional<Json> ticketed =
        ticket.isEmpty() ? std::nullopt
                         : selectRow(m_store, QStringLiteral("auth_signups"),
                                     QStringLiteral("ticket_hash = ? AND email = ? AND voided_at IS NULL"),
                                     {crypto::sha256Hex(ticket.toUtf8()), email});
    // Without a ticket of this address the code cannot match, and the try counts against the
    // newest sign-up's code as any wrong try does.
    std::optional<Json> signup = ticketed;
    if (!signup) {
        const QList<Json> pending = selectRows(m_store, QStringLiteral("auth_signups"),
                                               QStringLiteral("email = ? AND voided_at IS NULL"), {email},
                                               QStringLiteral("created_at DESC"));
        if (pending.isEmpty())
            return std::nullopt;
        signup = pending.first();
    }
    const QString signupId = textOf(*signup, "id");
    // The hash is null once the tries have run out, and no code fits until resend stores a new
    // one.
    if (!(*signup)["code_hash"].is_string() || timeOf((*signup)["code_expires_at"]) <= m_store.now())
        return std::nullopt;
    const std::optional<int> tries = countTry(QStringLiteral("auth_signups"), signupId,
                                              QStringLiteral("voided_at IS NULL AND code_hash IS NOT NULL"));
    if (!tries)
        return std::nullopt;
    // Without a ticket the sign-up here is only the newest one, picked to count the try against.
    // The first test refuses it even if the digits are right.
    if (!ticketed || !crypto::verifyCode(textOf(*signup, "code_hash"), code)) {
        // The last wrong try takes away the code but not the sign-up, so its ticket stays good and
        // resend can give it another code.
        if (*tries >= kCodeTries)
            updateRows(m_store, QStringLiteral("auth_signups"), Json{{"code_hash", nullptr}},
                       QStringLiteral("id = ?"), {signupId});
        return std::nullopt;
    }
    // Of two right tries at once, only the one that closes the sign-up goes on.
    if (updateRows(m_store, QStringLiteral("auth_signups"), Json{{"voided_at", str(now)}},
                   QStringLiteral("id = ? AND voided_at IS NULL"), {signupId}) != 1)
        return std::nullopt;
    // Closes the other sign-ups of the address, so the passwords they carry can no longer reach
    // the account.
    voidSignups(email);
    const QString userId = textOf(*signup, "user_id");
    // The row was read before it was voided and still holds the password and metadata that now
    // move to the account.
    takeSignup(userId, textOf(*signup, "password_hash"), (*signup)["user_metadata"]);
    confirmAccount(notifier, userId, email);
    updateRows(m_store, QStringLiteral("auth_users"), Json{{"last_sign_in_at", str(now)}},
               QStringLiteral("id = ?"), {userId});
    return createSession(userId, false, request);
}

// Marks the open sign-ups of an address as closed and keeps their rows. The condition leaves the
// time of those closed earlier as it is.
void Auth::voidSignups(const QString &email)
{
    updateRows(m_store, QStringLiteral("auth_signups"), Json{{"voided_at", str(stamp(m_store.now()))}},
               QStringLiteral("email = ? AND voided_at IS NULL"), {email});
}

void Auth::takeSignup(const QString &userId, const QString &passwordHash, const Json &metadata)
{
    // Stored metadata goes through the merge once more onto the defaults, so both keys are texts
    // here whatever the row held. Account and profile then get the same name and locale.
    Json kept = Json{{"full_name", ""}, {"locale", "sq"}};
    mergeMetadata(kept, metadata);
    const QString fullName = QString::fromStdString(kept["full_name"].get<std::string>());
    updateRows(m_store, QStringLiteral("auth_users"),
               Json{{"password_hash", str(passwordHash)}, {"user_metadata", kept}}, QStringLiteral("id = ?"),
               {userId});
    updateRows(
        m_store, QStringLiteral("profiles"),
        Json{{"full_name", fullName.isEmpty() ? Json() : Json(str(fullName))}, {"locale", kept["locale"]}},
        QStringLiteral("id = ?"), {userId});
}

// Mails a new code for the waiting sign-up that the ticket names. An unknown or missing ticket is
// answered with the same 200 and empty object, and no mail goes out.
Response Auth::resend(const Request &request)
{
    const Json body = bodyObject(request);
    if (textOf(body, "type") != kSignup)
        throw badShape(QStringLiteral("Unsupported resend type"));
    const auto email = normalizedEmail(textOf(body, "email"));
    if (!email)
        throw ApiError::emailAddressBad();
    const QString ticket = textOf(body, "ticket");
    QString code;
    QString locale;
    m_store.transaction([&] {
        // Counted for every address and ticket alike, so the answer tells nothing.
        checkCodeMailRate(*email);
        if (ticket.isEmpty())
            return;
        const auto signup = selectRow(m_store, QStringLiteral("auth_signups"),
                                      QStringLiteral("ticket_hash = ? AND email = ? AND voided_at IS NULL"),
                                      {crypto::sha256Hex(ticket.toUtf8()), *email});
        if (!signup)
            return;
        locale = textOf((*signup)["user_metadata"], "locale");
        code = crypto::sixDigitCode();
        // The new code takes the place of the old one in the same row, so digits from an earlier
        // mail stop working. The tries start again at 0, and the mail limit is what bounds how
        // often that can happen.
        updateRows(m_store, QStringLiteral("auth_signups"),
                   Json{{"code_hash", str(crypto::hashCode(code))},
                        {"attempts", 0},
                        {"code_expires_at", str(stamp(m_store.now().addSecs(kCodeSeconds)))}},
                   QStringLiteral("id = ?"), {textOf(*signup, "id")});
    });
    // An empty code means there is no sign-up to write to. The mail is sent outside the
    // transaction, which would otherwise hold its lock as long as the mail server takes.
    if (!code.isEmpty())
        sendCodeMail(*email, kSignup, code, locale);
    return Response::json(200, Json::object());
}

Response Auth::recover(const Request &request)
{
    const auto email = normalizedEmail(textOf(bodyObject(request), "email"));
    if (!email)
        throw ApiError::emailAddressBad();
    // Stays empty for an address without an account, and nothing else in this method tells the two
    // cases apart. An unconfirmed account gets a code too, and verify then confirms it.
    QString code;
    QString locale;
    m_store.transaction([&] {
        // Counted for every address alike, so the answer does not tell which ones have accounts.
        checkCodeMailRate(*email);
        const auto user =
            selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("email = ?"), {*email});
        if (!user)
            return;
        locale = textOf((*user)["user_metadata"], "locale");
        code = issueCode(*email, kRecovery);
    });
    Response answer = Response::json(200, Json::object());
    if (code.isEmpty())
        return answer;
    // An answer that waited for the mail would come later for addresses with an account.
    answer.afterAnswer = [this, address = *email, code, locale] {
        // Runs when the answer has already gone and nobody is left to take an exception. The
        // lambda works on copies, since the locals of recover no longer exist by then.
        try {
            sendCodeMail(address, kRecovery, code, locale);
        } catch (const ApiError &) {
            // Logged by sendCodeMail; the person asks again once the mail server answers.
        }
    };
    return answer;
}

Response Auth::getUser(const Request &request)
{
    // A request with no token or with the publishable key resolves to an anonymous caller and is
    // refused here, while a bad token is already refused inside resolveCaller.
    const Caller caller = resolveCaller(request);
    if (caller.anonymous())
        throw ApiError::notAuthenticated();
    return Response::json(200, userObject(caller.userId));
}

// Changes the caller's password, name or locale and answers with the user as stored afterwards.
// The checks and the hashing come before the transaction, so a refused password changes nothing,
// not even the name sent along with it.
Response Auth::putUser(const Request &request)
{
    const Caller caller = resolveCaller(request);
    if (caller.anonymous())
        throw ApiError::notAuthenticated();
    const Json body = bodyObject(request);
    if (body.contains("email"))
        throw ApiError(422, QStringLiteral("email_change_unsupported"),
                       QStringLiteral("Changing the e-mail address is not supported"));
    QString hash;
    if (body.contains("password")) {
        // An ordinary session cannot change the password, so a borrowed or stolen one cannot lock
        // out the owner. resolveCaller grants the flag only for a limited time after the session
        // began.
        if (!caller.isRecoverySession)
            throw ApiError(403, QStringLiteral("reauthentication_needed"),
                           QStringLiteral("Set the password from a recovery code"));
        const QString password = textOf(body, "password");
        checkPassword(password);
        hash = crypto::hashPassword(password);
    }
    QStringList revoked;
    const Json user = m_store.transaction([&] {
        if (!hash.isEmpty()) {
            updateRows(m_store, QStringLiteral("auth_users"), Json{{"password_hash", str(hash)}},
                       QStringLiteral("id = ?"), {caller.userId});
            // Sessions opened with the old password end, and the one that set the new password
            // goes on. The ids are collected before anything is revoked, because the query finds
            // only sessions still open and the list is needed again after the commit.
            StoreQuery others = m_store.exec(
                QStringLiteral(
                    "SELECT id FROM auth_sessions WHERE user_id = ? AND id <> ? AND revoked_at IS NULL"),
                {caller.userId, caller.sessionId});
            while (others.next())
                revoked << others.value(0).toString();
            for (const QString &sessionId : revoked)
                revokeSession(sessionId);
            // The recovery right is spent with the new password.
            updateRows(m_store, QStringLiteral("auth_sessions"), Json{{"is_recovery", false}},
                       QStringLiteral("id = ?"), {caller.sessionId});
        }
        if (body.contains("data")) {
            const auto row =
                selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("id = ?"), {caller.userId});
            // Starts from what is stored, so data with only a locale keeps the name.
            Json metadata = row ? (*row)["user_metadata"] : Json::object();
            mergeMetadata(metadata, body["data"]);
            const QString fullName = QString::fromStdString(metadata["full_name"].get<std::string>());
            updateRows(m_store, QStringLiteral("auth_users"), Json{{"user_metadata", metadata}},
                       QStringLiteral("id = ?"), {caller.userId});
            // The profile follows the account in the same transaction, so "saved" means saved in both.
            updateRows(m_store, QStringLiteral("profiles"),
                       Json{{"full_name", fullName.isEmpty() ? Json() : Json(str(fullName))},
                            {"locale", metadata["locale"]}},
                       QStringLiteral("id = ?"), {caller.userId});
        }
        return userObject(caller.userId);
    });
    // Told after the commit, once per ended session; the caller's own is not in the list.
    if (m_realtime)
        for (const QString &sessionId : revoked)
            m_realtime->sessionRevoked(sessionId);
    return Response::json(200, user);
}

Response Auth::logout(const Request &request)
{
    const Caller caller = resolveCaller(request);
    if (caller.anonymous())
        throw ApiError::notAuthenticated();
    // Ends this one session only. The person's other devices stay signed in.
    m_store.transaction([&] { revokeSession(caller.sessionId); });
    if (m_realtime)
        m_realtime->sessionRevoked(caller.sessionId);
    return Response::empty(204);
}

// Writes the mark and tells nobody: each caller informs m_realtime itself once its transaction is
// committed. A session already revoked keeps its first time.
void Auth::revokeSession(const QString &sessionId)
{
    const QString now = stamp(m_store.now());
    // Revoking the session ends its access and refresh tokens at once: both are
    // checked against the session on every use.
    updateRows(m_store, QStringLiteral("auth_sessions"), Json{{"revoked_at", str(now)}},
               QStringLiteral("id = ? AND revoked_at IS NULL"), {sessionId});
}

namespace {

/** The token of an Authorization header "Bearer <token>"; none for another scheme. */
std::optional<QString> bearerToken(const Request &request)
{
    static const QByteArray bearer = QByteArrayLiteral("bearer ");
    const QByteArray authorization = request.header("authorization");
    // The scheme is compared in lower case, but the token is cut from the header as it came, since
    // its case matters. "BEARER aBc" gives "aBc".
    if (!authorization.toLower().startsWith(bearer))
        return std::nullopt;
    return QString::fromLatin1(authorization.mid(bearer.size()).trimmed());
}

} // namespace

// Names whom a request belongs to before the store is asked: "user" with an id, "token" with a
// hash, or "address" with the peer. The name is built from the headers and the cache alone, and
// resolveCaller still has to judge the token.
QString Auth::requestOwner(Request &request, const QString &databaseKey, const QString &publishableKey)
{
    const std::optional<QString> token = bearerToken(request);
    if (!token || token->isEmpty() || (!publishableKey.isEmpty() && *token == publishableKey))
        return QStringLiteral("address ") + request.peerAddress;
    // Left on the request so that resolveCaller need not hash the same token again.
    request.bearerTokenHash = crypto::sha256Hex(token->toUtf8());
    if (const std::optional<QString> user = SessionCache::of(databaseKey).userOf(request.bearerTokenHash))
        return QStringLiteral("user ") + *user;
    // The cache does not know this token's user. It may still be a good token, so it gets a name
    // of its own and does not share the address's.
    return QStringLiteral("token ") + request.bearerTokenHash;
}

// An empty list means that the owner surely has no company, while no value means that it is not
// known. A "token" owner gives the latter. The prefixes are those written by requestOwner and must
// change along with it.
std::optional<QStringList> Auth::requestCompanies(const QString &owner, const QString &databaseKey)
{
    static const QString userPrefix = QStringLiteral("user ");
    if (owner.startsWith(userPrefix))
        return SessionCache::of(databaseKey).companiesOf(owner.mid(userPrefix.size()));
    if (owner.startsWith(QLatin1String("address ")))
        return QStringList();
    return std::nullopt;
}

// Turns the Authorization header into a caller. No header or the publishable key means anonymous;
// another scheme, or a token that is unknown, revoked or expired, throws session_expired. A known
// token is answered from the cache, and any other is read once and kept.
Caller Auth::resolveCaller(const Request &request)
{
    if (request.header("authorization").isEmpty())
        return {};
    const std::optional<QString> bearer = bearerToken(request);
    if (!bearer)
        throw ApiError::sessionExpired();
    const QString token = *bearer;
    if (!m_settings.publishableKey.isEmpty() && token == m_settings.publishableKey)
        return {};
    const QString tokenHash =
        request.bearerTokenHash.isEmpty() ? crypto::sha256Hex(token.toUtf8()) : request.bearerTokenHash;
    const QDateTime now = m_store.now();
    SessionCache &cache = SessionCache::of(m_store.databaseKey());
    std::optional<SessionCache::Session> session = cache.session(tokenHash, now);
    if (!session) {
        // Taken before the read, so what is kept carries the generation from before it. Taken
        // afterwards, a change of access made during the read would pass as already seen.
        const quint64 generation = Store::accessGeneration();
        auto found = readSession(tokenHash);
        if (!found)
            throw ApiError::sessionExpired();
        session = found->first;
        cache.keepSession(tokenHash, *session, generation, now);
        // The request's access checks (Permissions) find the memberships read with the session, as
        // if they had read them; inside a transaction that may change them they read their own.
        const QString &userId = session->caller.userId;
        cache.noteCompanies(userId, found->second.keys());
        if (!m_store.inTransaction())
            cache.keepMemberships(userId, found->second, generation, now);
    }
    // Checked for cached sessions as well as fresh ones, since readSession returns expired tokens
    // too and a kept session can run out while it lies in the cache.
    if (session->expiresAt <= now)
        throw ApiError::sessionExpired();
    Caller caller = session->caller;
    // Worked out for each request and not kept, as it changes with time alone: the session goes on
    // after kRecoveryPasswordSeconds, but its right to set a password ends.
    caller.isRecoverySession =
        session->recovery && session->sessionCreated.secsTo(now) < kRecoveryPasswordSeconds;
    return caller;
}

// Reads a token's session, its user and that user's active memberships in one statement. An
// unknown or revoked token gives nothing; an expired one is returned with its time, and
// resolveCaller refuses it.
std::optional<std::pair<SessionCache::Session, SessionCache::Memberships>>
Auth::readSession(const QString &tokenHash)
{
    const SqlDialect &sql = m_store.dialect();
    // One row for each active membership (one without any when there is none). Its plan is the same
    // for every token, a walk of keys, so it runs on the plan the store keeps, and as a read with the
    // time and settings of the request's other reads: the connection keeps them for the page after it.
    const QString statement =
        QStringLiteral("SELECT ") + sql.selectValue(QStringLiteral("a.expires_at"), ColumnKind::Timestamp) +
        QStringLiteral(", s.id, s.user_id, s.revoked_at, s.is_recovery, ") +
        sql.selectValue(QStringLiteral("s.created_at"), ColumnKind::Timestamp) +
        QStringLiteral(", u.email, m.company_id, m.role, c.status FROM auth_access_tokens a "
                       "JOIN auth_sessions s ON s.id = a.session_id JOIN auth_users u ON u.id = s.user_id "
                       "LEFT JOIN (memberships m JOIN companies c ON c.id = m.company_id) "
                       "ON m.user_id = s.user_id AND m.is_active = ? WHERE a.token_hash = ?");
    const RequestDeadline readTime =
        RequestDeadline::within(std::chrono::milliseconds(m_settings.readTimeLimitMs));
    return m_store.readWithinTime(
        [&]() -> std::optional<std::pair<SessionCache::Session, SessionCache::Memberships>> {
            StoreQuery found =
                m_store.execPage(statement, {m_store.boolValue(true), tokenHash}, Store::PlanChoice::kept);
            // Column 3 is the session's revocation, the same in every row, so the first row
            // decides.
            if (!found.next() || !found.value(3).isNull())
                return std::nullopt;
            SessionCache::Session session;
            session.expiresAt = Store::timestampFrom(found.value(0).toString());
            session.caller.sessionId = found.value(1).toString();
            session.caller.userId = found.value(2).toString();
            session.caller.email = found.value(6).toString();
            // The operator's right is settled here from the account's address and kept with the
            // session. requireOperator reads this flag.
            session.caller.isOperator = isOperatorAddress(session.caller.email);
            session.recovery = found.value(4).toLongLong() != 0;
            session.sessionCreated = Store::timestampFrom(found.value(5).toString());
            SessionCache::Memberships memberships;
            // The cursor already stands on the first row, so the loop has to use it before moving
            // on. A member of two companies gives two rows that repeat the session and differ in
            // the company.
            do {
                // Memberships and companies are joined to each other before the left join, so a
                // user with no active membership still has one row, with a null company, and gets
                // a session with no memberships.
                if (!found.isNull(7))
                    memberships.insert(
                        found.value(7).toString(),
                        SessionCache::Membership::of(found.value(8).toString(), found.value(9).toString()));
            } while (found.next());
            return std::pair{session, memberships};
        });
}

// Says whose session an access token opens, for a realtime connection. A revoked session is left
// out by the query itself. The expiry is handed over with the grant and not judged here, so the
// receiver has to hold to it.
std::optional<RealtimeGrant> Auth::realtimeGrant(const QString &accessToken)
{
    if (accessToken.isEmpty())
        return std::nullopt;
    StoreQuery found = m_store.exec(
        QStringLiteral("SELECT ") +
            m_store.dialect().selectValue(QStringLiteral("a.expires_at"), ColumnKind::Timestamp) +
            QStringLiteral(", s.id, s.user_id FROM auth_access_tokens a "
                           "JOIN auth_sessions s ON s.id = a.session_id WHERE a.token_hash = ? AND "
                           "s.revoked_at IS NULL"),
        {crypto::sha256Hex(accessToken.toUtf8())});
    if (!found.next())
        return std::nullopt;
    return RealtimeGrant{found.value(2).toString(), found.value(1).toString(),
                         Store::timestampFrom(found.value(0).toString())};
}

// Call it inside a transaction and only when the address is proven or vouched for, because
// invitations to that address are accepted along with it. An account confirmed before keeps its
// first time.
void Auth::confirmAccount(Notifier &notifier, const QString &userId, const QString &email)
{
    updateRows(m_store, QStringLiteral("auth_users"), Json{{"email_confirmed_at", str(stamp(m_store.now()))}},
               QStringLiteral("id = ? AND email_confirmed_at IS NULL"), {userId});
    acceptInvitations(m_store, notifier, userId, email);
}

namespace {

ApiError operatorAccount()
{
    return ApiError::conflict(QStringLiteral("operator_account"),
                              QStringLiteral("The operator's account is not changed from the back office"));
}

} // namespace

// Confirms an account on the operator's word, with another address if one is given, and returns
// the final address. It opens no transaction of its own. All refusals come before the first write.
QString Auth::confirmWithoutCode(Notifier &notifier, const QString &userId, const QString &newEmail)
{
    const auto account = selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("id = ?"), {userId});
    if (!account)
        throw ApiError::notFound(QStringLiteral("Account not found"));
    const QString current = textOf(*account, "email");
    // The new address is tested as well as the present one: being the operator depends on the
    // address alone, so moving an account to a listed address would hand it the operator's rights.
    if (isOperatorAddress(current) || isOperatorAddress(newEmail))
        throw operatorAccount();
    QString email = current;
    if (!newEmail.isEmpty() && newEmail != current) {
        const auto checked = normalizedEmail(newEmail);
        if (!checked)
            throw ApiError::emailAddressBad();
        // The account's own id is left out of the search, which runs on the normalised form of the
        // address.
        if (selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("email = ? AND id <> ?"),
                      {*checked, userId}))
            throw ApiError(422, QStringLiteral("user_already_exists"),
                           QStringLiteral("User already registered"));
        email = *checked;
    }
    const QList<Json> waiting = selectRows(m_store, QStringLiteral("auth_signups"),
                                           QStringLiteral("user_id = ? AND voided_at IS NULL"), {userId});
    // Each waiting sign-up has its own password, and without a code or ticket nothing shows which
    // of them belongs to the owner of the mailbox.
    if (waiting.size() > 1)
        throw ApiError::conflict(QStringLiteral("several_signups"),
                                 QStringLiteral("Several sign-ups wait for this address; delete it instead"));
    const QString now = stamp(m_store.now());
    // Closes open codes of both the old and the new address, so none mailed earlier can be used
    // after the change. With an unchanged address the two binds are the same.
    m_store.exec(
        QStringLiteral("UPDATE auth_codes SET used_at = ? WHERE email IN (?, ?) AND used_at IS NULL"),
        {now, current, email});
    if (email != current) {
        updateRows(m_store, QStringLiteral("auth_users"), Json{{"email", str(email)}},
                   QStringLiteral("id = ?"), {userId});
        updateRows(m_store, QStringLiteral("profiles"), Json{{"email", str(email)}}, QStringLiteral("id = ?"),
                   {userId});
        // The sign-ups have to move to the new address before voidSignups below, which looks them
        // up by that address and would otherwise leave them open.
        updateRows(m_store, QStringLiteral("auth_signups"), Json{{"email", str(email)}},
                   QStringLiteral("user_id = ?"), {userId});
    }
    if (!waiting.isEmpty()) {
        // As the sign-up's own code would: its password is the one the person chose.
        const Json &signup = waiting.first();
        voidSignups(email);
        takeSignup(userId, textOf(signup, "password_hash"), signup["user_metadata"]);
    }
    // Without a waiting sign-up the account is confirmed as it stands, with its password
    // untouched.
    confirmAccount(notifier, userId, email);
    return email;
}

// Deletes an account and returns the sessions that were open, for the caller to cut off after the
// commit. It opens no transaction of its own.
QStringList Auth::deleteSignup(const QString &userId)
{
    const auto account = selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("id = ?"), {userId});
    if (!account)
        throw ApiError::notFound(QStringLiteral("Account not found"));
    // Asks for any membership, active or not, so someone who once belonged to a company is not
    // deleted here.
    StoreQuery member = m_store.exec(QStringLiteral("SELECT 1 FROM memberships WHERE user_id = ?"), {userId});
    if (member.next())
        throw ApiError::conflict(QStringLiteral("has_company"),
                                 QStringLiteral("The account belongs to a company"));
    const QString email = textOf(*account, "email");
    if (isOperatorAddress(email))
        throw operatorAccount();
    // Collected before the deletions, since the session rows disappear with the account.
    QStringList sessions;
    StoreQuery open = m_store.exec(
        QStringLiteral("SELECT id FROM auth_sessions WHERE user_id = ? AND revoked_at IS NULL"), {userId});
    while (open.next())
        sessions << open.value(0).toString();
    m_store.exec(QStringLiteral("DELETE FROM notifications WHERE user_id = ?"), {userId});
    m_store.exec(QStringLiteral("DELETE FROM profiles WHERE id = ?"), {userId});
    // Codes are stored by address and not by user, so they are deleted by the address. A code left
    // behind would otherwise be found by a new account with the same address.
    m_store.exec(QStringLiteral("DELETE FROM auth_codes WHERE email = ?"), {email});
    // Sessions, tokens and sign-ups go with the account.
    m_store.exec(QStringLiteral("DELETE FROM auth_users WHERE id = ?"), {userId});
    return sessions;
}

// Opens a session with its first pair of tokens, inside the caller's transaction. The session row
// comes first, as both token rows refer to its id. The clear tokens exist only in the returned
// object.
Json Auth::createSession(const QString &userId, bool recovery, const Request &request)
{
    const QString sessionId = crypto::uuidV4();
    const QDateTime now = m_store.now();
    insertRow(m_store, QStringLiteral("auth_sessions"),
              Json{{"id", str(sessionId)},
                   {"user_id", str(userId)},
                   {"is_recovery", recovery},
                   {"user_agent", request.header("user-agent").isEmpty()
                                      ? Json()
                                      : Json(request.header("user-agent").toStdString())},
                   {"ip", request.peerAddress.isEmpty() ? Json() : Json(str(request.peerAddress))},
                   {"refreshed_at", str(stamp(now))}});
    const QString accessToken = crypto::randomToken();
    const QString refreshToken = crypto::randomToken();
    const QDateTime expiresAt = now.addSecs(kAccessSeconds);
    issueAccessToken(sessionId, userId, accessToken, expiresAt);
    // Carries no expiry of its own: a refresh token lives until it is used, it is revoked or its
    // session ends.
    insertRow(
        m_store, QStringLiteral("auth_refresh_tokens"),
        Json{{"session_id", str(sessionId)}, {"token_hash", str(crypto::sha256Hex(refreshToken.toUtf8()))}});
    return sessionObject(userId, accessToken, refreshToken, expiresAt);
}

void Auth::issueAccessToken(const QString &sessionId, const QString &userId, const QString &accessToken,
                            const QDateTime &expiresAt)
{
    const QString hash = crypto::sha256Hex(accessToken.toUtf8());
    insertRow(m_store, QStringLiteral("auth_access_tokens"),
              Json{{"session_id", str(sessionId)},
                   {"token_hash", str(hash)},
                   {"expires_at", str(stamp(expiresAt))}});
    // Tells the cache at once whose token this is, so that requestOwner can name the user on the
    // token's very first request.
    SessionCache::of(m_store.databaseKey()).noteTokenUser(hash, userId);
}

Json Auth::sessionObject(const QString &userId, const QString &accessToken, const QString &refreshToken,
                         const QDateTime &expiresAt)
{
    // The seconds left are counted from now and not from the issue. A pair due to expire 3600
    // seconds after its issue and given out again 20 seconds later says 3580, and one already past
    // says 0.
    return Json{{"access_token", str(accessToken)},
                {"token_type", "bearer"},
                {"expires_in", std::max<qint64>(0, m_store.now().secsTo(expiresAt))},
                {"expires_at", expiresAt.toSecsSinceEpoch()},
                {"refresh_token", str(refreshToken)},
                {"user", userObject(userId)}};
}

// Reads the user afresh, so inside a transaction it shows the changes just made there.
Json Auth::userObject(const QString &userId)
{
    const auto row = selectRow(m_store, QStringLiteral("auth_users"), QStringLiteral("id = ?"), {userId});
    // A session can be resolved from the cache although its account is gone, and the client then
    // has to sign in again.
    if (!row)
        throw ApiError::sessionExpired();
    const Json &user = *row;
    Json metadata = user["user_metadata"].is_object() ? user["user_metadata"] : Json::object();
    // The fields are picked by name, which keeps the row's password hash out of the answer.
    return Json{{"id", user["id"]},
                {"email", user["email"]},
                {"email_confirmed_at", user["email_confirmed_at"]},
                {"created_at", user["created_at"]},
                {"updated_at", user["updated_at"]},
                {"last_sign_in_at", user["last_sign_in_at"]},
                {"user_metadata", metadata},
                {"identities", Json::array({{{"id", user["id"]},
                                             {"provider", "email"},
                                             {"identity_data", {{"email", user["email"]}}}}})}};
}

// Allows one mail a minute and six an hour for an address. Sign-up, resend and recovery share the
// key, so they draw on one allowance. The seconds come first in each pair.
void Auth::checkCodeMailRate(const QString &email)
{
    if (!RateLimit::take(m_store, QStringLiteral("code-mail:") + email, {{60, 1}, {3600, 6}}))
        throw mailRate();
}

// Counts one try against a code and returns its number, or nothing when the row is gone, no longer
// live or out of tries. With 2 tries left the next two calls return numbers and the third returns
// nothing. The table and liveSql go into the statement as text, so they must be constants of this
// code and never input.
std::optional<int> Auth::countTry(const QString &table, const QString &id, const QString &liveSql)
{
    // One statement counts the try before the code is compared: concurrent tries each see the count
    // the one before them left (the row is locked until commit), never a stale one.
    StoreQuery counted = m_store.exec(QStringLiteral("UPDATE ") + table +
                                          QStringLiteral(" SET attempts = attempts + 1 WHERE id = ? AND ") +
                                          liveSql + QStringLiteral(" AND attempts < ? RETURNING attempts"),
                                      {id, kCodeTries});
    if (!counted.next())
        return std::nullopt;
    return counted.value(0).toInt();
}

// Closes the open codes of this address and purpose before making a new one, so only the latest
// mail works. The clear code is returned for the mail, and the store gets its hash.
QString Auth::issueCode(const QString &email, const QString &purpose)
{
    const QString now = stamp(m_store.now());
    updateRows(m_store, QStringLiteral("auth_codes"), Json{{"used_at", str(now)}},
               QStringLiteral("email = ? AND purpose = ? AND used_at IS NULL"), {email, purpose});
    const QString code = crypto::sixDigitCode();
    insertRow(m_store, QStringLiteral("auth_codes"),
              Json{{"email", str(email)},
                   {"purpose", str(purpose)},
                   {"code_hash", str(crypto::hashCode(code))},
                   {"attempts", 0},
                   {"expires_at", str(stamp(m_store.now().addSecs(kCodeSeconds)))}});
    return code;
}

// Call it after the transaction, as it waits for the mail server. Any purpose other than kSignup
// gets the recovery text.
void Auth::sendCodeMail(const QString &email, const QString &purpose, const QString &code,
                        const QString &locale)
{
    MailMessage message = purpose == kSignup ? signupCodeMail(locale, code, m_settings.webAppUrl)
                                             : recoveryCodeMail(locale, code);
    message.to = email;
    try {
        m_mail.send(message);
    } catch (const MailError &error) {
        // The code is stored; the person can ask for it again once the mail server answers.
        qCWarning(lcAuth) << "code mail not sent:" << error.what();
        // The client learns only that something failed, while the mail server's words stay in the
        // log. recover() swallows this error, since its answer has already gone out.
        throw ApiError::internal();
    }
}

} // namespace mirovel::backend
