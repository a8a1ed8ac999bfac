#pragma once

#include "engine/social_publishing.h"

#include <QString>

namespace mirovel::backend {

/** Every setting of the service with its embedded default; secrets only ever arrive here from a file or the
 * environment. */
struct Settings
{
    // Store: "sqlite:<path>", "sqlite::memory:" or "postgresql://user@host:port/db".
    QString db = QStringLiteral("sqlite::memory:");
    QString dbPassword;
    QString dataDir;
    QString listen = QStringLiteral("127.0.0.1:8420");
    QString tlsCert;
    QString tlsKey;
    bool allowPlainHttp = false;
    bool trustProxy = false;
    QString publishableKey; // empty: the apikey header is not checked
    QString webAppUrl;
    QString operators; // comma list of operator addresses
    QString timeZone = QStringLiteral("Europe/Tirane");
    bool autoconfirm = false;
    int refreshReuseSeconds = 30;

    QString mailTransport = QStringLiteral("drop"); // "drop" or "smtp"
    QString mailDropDir;                            // empty: <dataDir>/mail
    QString smtpHost;
    int smtpPort = 587;
    QString smtpTls = QStringLiteral("starttls");
    QString smtpUser;
    QString smtpPassword;
    QString mailFrom = QStringLiteral("Mirovel <no-reply@localhost>");
    int quoteEmailsPerDay = 100;

    QString modelUrl;
    QString modelName;
    QString modelKey;
    int modelTimeoutS = 120;
    int modelMaxConcurrent = 2;
    double modelPriceInPerMtok = 0;
    double modelPriceOutPerMtok = 0;

    QString socialGraphUrl;
    QString socialPageId;
    QString socialIgUserId;
    QString socialPageToken;
    /** The most the graph API may take for one action of the function `social` (a connection check,
     *  one post's publishing run): the app waits for the function this long and the store's share. */
    static constexpr int kMaxSocialTimeLimitMs = int(engine::social::kMaxActionTime.count());
    /** The time one action of `social` may wait on the graph API in all; each of its requests gets
     *  what is left (30 s at most), so a graph that never answers ends the action within this time,
     *  not at a multiple. */
    int socialTimeLimitMs = kMaxSocialTimeLimitMs;

    QString pushUrl;
    QString pushKey;

    int maxBodyMb = 16;
    int maxRows = 0; // 0: no cap
    /** The work a read of a table (GET or HEAD) may take before it answers 503 "query took too long";
     *  procedures and writes keep the request's whole time. */
    int readTimeLimitMs = 5000;

    /** The embedded service's defaults with its data in `dataDir`: the database
     *  <dataDir>/mirovel.db and the mail folder <dataDir>/mail. */
    static Settings embeddedIn(const QString &dataDir);
    /** The embedded service's defaults: the database at <AppDataLocation>/mirovel.db. */
    static Settings embedded();
    /** A private in-memory store with sign-up confirmed at once; tests set a mail folder when they read mail.
     *  With a folder the SQLite store is a file in it instead, so that several services (each given a
     *  copy of these settings) can open the one database, as a PostgreSQL run's schema already can. */
    static Settings forTests(const QString &sharedFolder = {});

    qint64 maxBodyBytes() const { return qint64(maxBodyMb) * 1024 * 1024; }
};

} // namespace mirovel::backend
