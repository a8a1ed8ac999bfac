/*
 * Takes single values out of a procedure's JSON parameters, checks their kind and throws an
 * ApiError naming the parameter when it is wrong. None of the readers tests that the name is
 * present: for required parameters, checkedArguments in procedures.cpp has done so before a
 * procedure runs.
 */
#include "backend/procedure_params.h"

#include "backend/json_text.h"

namespace mirovel::backend {

ApiError wrongKind(const char *name, const char *expected)
{
    return ApiError::invalidValue(QStringLiteral("invalid input for parameter \"%1\": %2 expected")
                                      .arg(QLatin1String(name), QLatin1String(expected)));
}

QString textParam(const Json &params, const char *name)
{
    const Json &value = params[name];
    if (value.is_null())
        return QString();
    if (!value.is_string())
        throw wrongKind(name, "text");
    return textOf(value);
}

QString requiredText(const Json &params, const char *name)
{
    const QString value = textParam(params, name);
    // Null arrives here as an empty text, so null and "" get the same answer, while a text of
    // spaces passes.
    if (value.isEmpty())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                   QStringLiteral("%1 is required").arg(QLatin1String(name)));
    return value;
}

double numberParam(const Json &params, const char *name)
{
    const Json &value = params[name];
    if (!value.is_number())
        throw wrongKind(name, "number");
    return value.get<double>();
}

qint64 integerParam(const Json &params, const char *name)
{
    const std::optional<qint64> number = wholeNumberOf(params[name]);
    if (!number)
        throw wrongKind(name, "integer");
    return *number;
}

QDate dateParam(const Json &params, const char *name)
{
    const Json &value = params[name];
    if (!value.is_string())
        throw wrongKind(name, "date YYYY-MM-DD");
    // Exactly ten characters: QDate's ISO reading would also take a time or a sign after the day.
    const QString text = textOf(value);
    // 2026-02-30 has ten characters but is no day of the calendar, so it is refused like a value
    // of the wrong kind.
    const QDate day = text.size() == 10 ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!day.isValid())
        throw wrongKind(name, "date YYYY-MM-DD");
    return day;
}

} // namespace mirovel::backend
