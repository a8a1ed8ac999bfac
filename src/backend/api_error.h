#pragma once

#include "engine/json.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace mirovel::backend {

struct Response;

/** A refusal of the service with its wire status and code; the router turns it into the error body. */
class ApiError : public std::exception
{
public:
    ApiError(int status, QString code, QString message, std::optional<QString> details = std::nullopt,
             std::optional<QString> hint = std::nullopt);

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &details() const { return m_details; }
    const std::optional<QString> &hint() const { return m_hint; }
    const char *what() const noexcept override { return m_what.c_str(); }

    /** Details as a JSON value rather than text, for a refusal that hands its caller something to
     *  act on (the ticket of a pending sign-up). */
    ApiError &&withDetails(Json details) &&
    {
        m_detailsValue = std::move(details);
        return std::move(*this);
    }

    /** The declared column whose value was refused, for a caller that names it in words of its own
     *  (the command line's import); empty when the refusal concerns no one column. */
    const QString &column() const { return m_column; }
    ApiError &&inColumn(QString column) &&
    {
        m_column = std::move(column);
        return std::move(*this);
    }

    /** {"code","message","details","hint"}; details and hint are null when absent. */
    Json body() const;
    Response response() const;

    // 400
    static ApiError invalidValue(const QString &message);                       // 22P02
    static ApiError nulInText();                                                // 22P02
    static ApiError notNull(const QString &column);                             // 23502
    static ApiError checkViolation(const QString &table, const QString &check); // 23514
    static ApiError valueTooLong(const QString &what, qsizetype limit);         // 22001
    static ApiError unknownColumn(const QString &table, const QString &column); // 42703
    static ApiError unknownRelation(const QString &table, const QString &name); // 42703
    static ApiError badRequest(const QString &code, const QString &message);    // bad_select, bad_filter, …
    static ApiError validationFailed(const QString &message);
    // 401
    static ApiError notAuthenticated();
    static ApiError sessionExpired();
    static ApiError badApiKey();
    // 403
    static ApiError permissionDenied(const QString &table); // 42501
    static ApiError companySuspended();
    static ApiError notOperator();
    // 404
    static ApiError unknownTable(const QString &table); // 42P01
    static ApiError notFound(const QString &message = QStringLiteral("Not found"));
    // 406
    static ApiError singleRowExpected();
    // 409
    static ApiError duplicate(const QString &constraint);                             // 23505
    static ApiError foreignKey(const QString &table, const QString &constraint);      // 23503
    static ApiError stillReferenced(const QString &table, const QString &constraint); // 23503
    static ApiError conflict(const QString &code, const QString &message);
    /** A company's only owner leaving it with other members: an owner has to be made first. */
    static ApiError transferOwnershipFirst();
    // 422
    static ApiError emailAddressBad(); // email_address_bad: an address that is none or not ASCII
    // 413, 429, 500, 503
    static ApiError payloadTooLarge();
    static ApiError rateLimit(const QString &code = QStringLiteral("rate_limit"),
                              const QString &message = QStringLiteral("Rate limit reached"));
    static ApiError internal();
    static ApiError unavailable();
    /** A request cut at the end of its time: 503 unavailable, "query took too long". */
    static ApiError tookTooLong();

private:
    int m_status;
    QString m_code;
    QString m_message;
    std::optional<QString> m_details;
    std::optional<QString> m_hint;
    Json m_detailsValue; // null: the text details stand
    QString m_column;
    std::string m_what;
};

} // namespace mirovel::backend
