#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace mirovel::client {

/** Base of every failure the client reports; what() is the text pages and logs see. */
class ClientError : public std::runtime_error
{
public:
    explicit ClientError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

/** The service could not be reached: time-out, refused, unreachable or closed connection.
 *  This is the failure that switches the app to its offline behaviour. */
class NetworkError : public ClientError
{
public:
    explicit NetworkError(const QString &reason) : ClientError(reason) {}
};

/** No answer came within the call's time limit (a late answer is dropped). */
class TimeoutError : public NetworkError
{
public:
    explicit TimeoutError(std::chrono::milliseconds limit)
        : NetworkError(QStringLiteral("Request timed out after %1 ms").arg(limit.count()))
    {}
};

/** The service answered with a non-2xx status and its error body.
 *  what() is "<code>: <message>", followed by " (<details>)" when there are details. */
class BackendError : public ClientError
{
public:
    BackendError(int status, QString code, QString message, std::optional<QString> details = std::nullopt)
        : ClientError(describe(code, message, details)), m_status(status), m_code(std::move(code)),
          m_message(std::move(message)), m_details(std::move(details))
    {}

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    /** Whether the refusal may come of the member's standing in the company rather than of the
     *  request: the right taken away (403 42501) or a row the member no longer sees (404 not_found,
     *  as for one that is not there). */
    static bool mayComeOfStanding(int status, const QString &code)
    {
        return (status == 403 && code == QLatin1String("42501")) ||
               (status == 404 && code == QLatin1String("not_found"));
    }
    bool mayComeOfStanding() const { return mayComeOfStanding(m_status, m_code); }
    const QString &message() const { return m_message; }
    const std::optional<QString> &details() const { return m_details; }

private:
    static QString describe(const QString &code, const QString &message,
                            const std::optional<QString> &details)
    {
        QString text = code + QStringLiteral(": ") + message;
        if (details && !details->isEmpty())
            text += QStringLiteral(" (") + *details + QLatin1Char(')');
        return text;
    }

    int m_status;
    QString m_code;
    QString m_message;
    std::optional<QString> m_details;
};

} // namespace mirovel::client
