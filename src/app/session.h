#pragma once

#include "app/company.h"
#include "engine/json.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::client {
class Client;
}
namespace mirovel::data {
class Offline;
}

namespace mirovel::app {

class Push;

/** Where the signed-in state stands; the root chooses the first screen from it. */
enum class AuthStage {
    loading,      // until the first refresh has ended
    signedOut,    // the client holds no session
    needsCompany, // signed in, but no active membership is known (or could be read)
    ready,        // signed in with a selected company
};

/** Who is signed in, to which companies the user belongs and in which role, which company is
 *  selected, whether the user is the operator, and whether a password recovery is under way.
 *
 *  Every account operation of the sign-in and company set-up screens goes through it; after
 *  every auth event of the client it refreshes the memberships. A refresh that fails to reach
 *  the service answers from the memberships cached under "session.<user id>" without touching
 *  the online flag. Refreshes may overlap; only the newest one writes the state, so an answer
 *  that started before a sign-out can never show the user signed in again.
 *
 *  Lives on the UI thread; emits changed() once per refresh and when `recovering` changes. */
class AppSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        /** The web app's address, where the confirmation mail leads back to (a build setting). */
        QString webAppUrl;
    };

    /** None of the references is owned; all must outlive the session. Starts one refresh. */
    AppSession(client::Client &client, data::Offline &offline, Push &push, Options options = {},
               QObject *parent = nullptr);
    ~AppSession() override;

    AuthStage stage() const { return m_stage; }
    const QList<Company> &companies() const { return m_companies; }
    const std::optional<Company> &company() const { return m_company; }
    bool isPlatformAdmin() const { return m_isPlatformAdmin; }
    /** The company that was selected until a read of the memberships no longer found it during this
     *  run (its owner switched the member's access off, or removed the member), while no other is
     *  selected; none otherwise, and none after a sign-out. */
    const std::optional<Company> &lostCompany() const { return m_lostCompany; }
    /** The companies whose owner switched the member's access off, named as they are now and in the
     *  order the last read of the memberships gave them; empty when it could not be read (offline)
     *  and after a sign-out. Unlike lostCompany() this holds from the first read of a run: a member
     *  whose app starts after the switch is told of it too. */
    const QList<Company> &switchedOff() const { return m_switchedOff; }
    bool recovering() const { return m_recovering; }

    /** The client's signed-in user object, or null; read afresh each time. */
    Json user() const;
    /** The signed-in user as the service holds it now, which the client then keeps as user(): the
     *  copy a session was stored with may be older than what the service holds. */
    QCoro::Task<Json> readUser();
    /** The signed-in user's id, empty when signed out. */
    QString userId() const;
    /** The signed-in user's e-mail address, empty when unknown. */
    QString email() const;

    /** Reads the operator flag and the memberships again; completes once the state has been
     *  written by this refresh or a newer one. */
    QCoro::Task<void> refresh();
    /** Reads them again to follow a change made elsewhere (a role changed, access switched off, the
     *  company suspended or reactivated), unless such a re-read is already under way: any number
     *  of calls at once cost one read. It also runs by itself whenever the service refuses a
     *  request in a way the member's standing may explain: 403 company_suspended or 42501, and
     *  404 not_found, which a member meets for the rows of a company they no longer see. */
    void recheck();
    /** Completes once the re-read recheck() started, if one is under way, has ended. */
    QCoro::Task<void> rechecked();

    QCoro::Task<void> signIn(QString email, QString password);
    /** True when the new account still has to confirm its address with the mailed code, false
     *  when the service signed the user in at once. An address that already has an account
     *  fails with BackendError user_already_exists. */
    QCoro::Task<bool> signUp(QString email, QString locale, QString fullName, QString password);
    QCoro::Task<void> verifySignupCode(QString email, QString code);
    QCoro::Task<void> resendConfirmation(QString email);
    QCoro::Task<void> sendRecoveryCode(QString email);
    /** Sets `recovering` while the code is checked; a refused code clears it again and the
     *  failure is passed on. A right code signs in and leaves it set. */
    QCoro::Task<void> verifyRecoveryCode(QString email, QString code);
    /** Saves the new password of a recovery; `recovering` stays set when it fails. */
    QCoro::Task<void> setNewPassword(QString password);
    /** Creates a company with the user as owner (the caller has checked the name is not
     *  blank), then refreshes. */
    QCoro::Task<void> createCompany(QString name, QString city, QString phone);
    /** Writes the signed-in user's full name to the account and to the profile row that the team
     *  page and the agenda show; completes once both hold it. */
    QCoro::Task<void> saveFullName(QString name);
    /** Writes the language (its two-letter code) the service words the signed-in user's
     *  notifications in to the user's profile row. */
    QCoro::Task<void> saveLocale(QString code);
    /** The language code the signed-in user's profile row holds (the one the app was last used in);
     *  empty when none is stored or nobody is signed in. */
    QCoro::Task<QString> readLocale();
    /** Stops the notifications first, then ends the session; the auth event refreshes. */
    QCoro::Task<void> signOut();

    /** Stops following the client's auth events. */
    void dispose();

    static QString cacheKey(const QString &userId);

signals:
    void changed();
    /** A re-read started by recheck() has ended. */
    void recheckEnded();

private:
    struct Outcome;

    /** Writes `values` to the profile row of `userId`. */
    QCoro::Task<void> updateProfile(QString userId, Json values);

    void startRefresh();
    QCoro::Task<void> runRecheck();
    QCoro::Task<void> runRefresh(quint64 generation);
    QCoro::Task<Outcome> readMemberships(QString userId);
    Outcome fromCache(const QString &userId, bool isPlatformAdmin) const;
    void apply(quint64 generation, const Outcome &outcome);
    std::optional<Company> select(const QList<Company> &companies) const;

    client::Client &m_client;
    data::Offline &m_offline;
    Push &m_push;
    Options m_options;
    QMetaObject::Connection m_authSubscription;

    AuthStage m_stage = AuthStage::loading;
    QList<Company> m_companies;
    std::optional<Company> m_company;
    std::optional<Company> m_lostCompany;
    QList<Company> m_switchedOff;
    QString m_companiesUser; // whose memberships m_companies are
    bool m_isPlatformAdmin = false;
    bool m_recovering = false;
    bool m_rechecking = false; // a recheck() is under way

    quint64 m_startedGeneration = 0; // raised by every refresh as it starts
    quint64 m_writtenGeneration = 0; // the refresh whose outcome the state shows
};

} // namespace mirovel::app
