/*
 * Builds the service's refusals, each with an HTTP status, a code and a message, and turns them
 * into the JSON error answer. The factories fix the status, and most fix the code too; body() and
 * response() then read the stored parts. Five-character codes such as 23505 are PostgreSQL's
 * SQLSTATE values, and the others are words of the service's own. Both code and message reach the
 * client, so changing either changes the wire.
 */
#include "backend/api_error.h"

#include "backend/request.h"

namespace mirovel::backend {

namespace {

// An absent text becomes null, while a present but empty one stays "", so the two can still be
// told apart in the body.
Json optionalText(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    return text->toStdString();
}

// Meant for messages only: a quote inside the name is not doubled, so the result is no SQL
// identifier.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// m_what is built from the members, since the parameters have been moved from by then. This works
// because m_what is declared last and members are initialised in the order of declaration. It
// gives what() a text that lives as long as the error, such as "not_operator: Only the operator
// may do this".
ApiError::ApiError(int status, QString code, QString message, std::optional<QString> details,
                   std::optional<QString> hint)
    : m_status(status), m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)),
      m_hint(std::move(hint)), m_what((m_code + QStringLiteral(": ") + m_message).toStdString())
{}

Json ApiError::body() const
{
    Json body = Json::object();
    body["code"] = m_code.toStdString();
    body["message"] = m_message.toStdString();
    // Details set with withDetails win over the text ones. The refused column is not part of the
    // body; only code that catches the error can read it.
    body["details"] = m_detailsValue.is_null() ? optionalText(m_details) : m_detailsValue;
    body["hint"] = optionalText(m_hint);
    return body;
}

Response ApiError::response() const
{
    return Response::json(m_status, body());
}

ApiError ApiError::invalidValue(const QString &message)
{
    return {400, QStringLiteral("22P02"), message};
}

ApiError ApiError::nulInText()
{
    // PostgreSQL refuses a NUL inside text with an error of its own; both stores refuse it alike.
    return invalidValue(QStringLiteral("a text value cannot hold a NUL character"));
}

ApiError ApiError::notNull(const QString &column)
{
    return {400, QStringLiteral("23502"),
            QStringLiteral("null value in column %1 violates not-null constraint").arg(quoted(column))};
}

// The subject goes in without quotes, unlike the column of notNull, so it can be a phrase as well
// as a name.
ApiError ApiError::valueTooLong(const QString &what, qsizetype limit)
{
    return {400, QStringLiteral("22001"),
            QStringLiteral("value too long for %1 (at most %2 characters)").arg(what).arg(limit)};
}

// Both names go into one call of arg, which fills the two places in a single pass, so a "%2"
// inside the table's name is left as it is.
ApiError ApiError::checkViolation(const QString &table, const QString &check)
{
    return {400, QStringLiteral("23514"),
            QStringLiteral("new row for relation %1 violates check constraint %2")
                .arg(quoted(table), quoted(check))};
}

// The table is the first parameter but the second name in the message.
ApiError ApiError::unknownColumn(const QString &table, const QString &column)
{
    return {400, QStringLiteral("42703"),
            QStringLiteral("column %1 of table %2 does not exist").arg(quoted(column), quoted(table))};
}

// Shares 42703 with unknownColumn, so only the message tells the two apart.
ApiError ApiError::unknownRelation(const QString &table, const QString &name)
{
    return {
        400, QStringLiteral("42703"),
        QStringLiteral("could not find a relationship between %1 and %2").arg(quoted(table), quoted(name))};
}

ApiError ApiError::badRequest(const QString &code, const QString &message)
{
    return {400, code, message};
}

// Auth's badShape sends the same code with status 422, so the code alone does not tell the status.
ApiError ApiError::validationFailed(const QString &message)
{
    return {400, QStringLiteral("validation_failed"), message};
}

ApiError ApiError::notAuthenticated()
{
    return {401, QStringLiteral("not_authenticated"), QStringLiteral("Not authenticated")};
}

ApiError ApiError::sessionExpired()
{
    return {401, QStringLiteral("session_expired"), QStringLiteral("Session expired")};
}

ApiError ApiError::badApiKey()
{
    return {401, QStringLiteral("bad_api_key"), QStringLiteral("Unknown API key")};
}

ApiError ApiError::permissionDenied(const QString &table)
{
    return {403, QStringLiteral("42501"), QStringLiteral("permission denied for table %1").arg(table)};
}

ApiError ApiError::companySuspended()
{
    return {403, QStringLiteral("company_suspended"), QStringLiteral("The company is suspended")};
}

ApiError ApiError::notOperator()
{
    return {403, QStringLiteral("not_operator"), QStringLiteral("Only the operator may do this")};
}

ApiError ApiError::unknownTable(const QString &table)
{
    return {404, QStringLiteral("42P01"), QStringLiteral("relation %1 does not exist").arg(quoted(table))};
}

ApiError ApiError::notFound(const QString &message)
{
    return {404, QStringLiteral("not_found"), message};
}

// One answer for both cases, no row and several rows.
ApiError ApiError::singleRowExpected()
{
    return {406, QStringLiteral("single_row_expected"),
            QStringLiteral("JSON object requested, multiple (or no) rows returned")};
}

ApiError ApiError::duplicate(const QString &constraint)
{
    return {409, QStringLiteral("23505"),
            QStringLiteral("duplicate key value violates unique constraint %1").arg(quoted(constraint))};
}

// For a row that points at something missing; stillReferenced is for a row others still point at.
// Both carry 409 and 23503 and differ only in the message.
ApiError ApiError::foreignKey(const QString &table, const QString &constraint)
{
    return {409, QStringLiteral("23503"),
            QStringLiteral("insert or update on table %1 violates foreign key constraint %2")
                .arg(quoted(table), quoted(constraint))};
}

ApiError ApiError::stillReferenced(const QString &table, const QString &constraint)
{
    return {409, QStringLiteral("23503"),
            QStringLiteral("update or delete on table %1 violates foreign key constraint %2")
                .arg(quoted(table), quoted(constraint))};
}

ApiError ApiError::conflict(const QString &code, const QString &message)
{
    return {409, code, message};
}

ApiError ApiError::transferOwnershipFirst()
{
    // The code in the message too: the app tells this refusal by its text.
    return conflict(QStringLiteral("transfer_ownership_first"), QStringLiteral("transfer_ownership_first"));
}

ApiError ApiError::emailAddressBad()
{
    return {422, QStringLiteral("email_address_bad"),
            QStringLiteral("Unable to validate email address: bad format")};
}

ApiError ApiError::payloadTooLarge()
{
    return {413, QStringLiteral("payload_too_large"), QStringLiteral("Request body too large")};
}

ApiError ApiError::rateLimit(const QString &code, const QString &message)
{
    return {429, code, message};
}

// The text is fixed and says nothing of the cause, which has to be logged where it is known.
ApiError ApiError::internal()
{
    return {500, QStringLiteral("internal"), QStringLiteral("Internal error")};
}

ApiError ApiError::unavailable()
{
    return {503, QStringLiteral("unavailable"), QStringLiteral("Service unavailable, try again")};
}

// Has the status and code of unavailable(), so a client that acts on the code treats both alike.
ApiError ApiError::tookTooLong()
{
    return {503, QStringLiteral("unavailable"), QStringLiteral("query took too long")};
}

} // namespace mirovel::backend
