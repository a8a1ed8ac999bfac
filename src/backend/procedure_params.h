#pragma once

#include "backend/api_error.h"
#include "engine/json.h"

#include <QDate>
#include <QString>

namespace mirovel::backend {

// Reading a procedure's parameters: a value of the wrong JSON kind answers 400 22P02 naming the
// parameter, never echoing its value.

/** 400 22P02 for a parameter that is not of the expected kind. */
ApiError wrongKind(const char *name, const char *expected);

/** A text parameter; null stays an empty text. */
QString textParam(const Json &params, const char *name);

/** A text parameter that must not be empty (400 bad_parameters). */
QString requiredText(const Json &params, const char *name);

/** A number parameter (an integer counts as one), else 400 22P02. */
double numberParam(const Json &params, const char *name);

/** A whole-number parameter: an integer, or a number with no fractional part (30.0), as integer
 *  columns take them; anything else, text such as "30" included, is 400 22P02. */
qint64 integerParam(const Json &params, const char *name);

/** A calendar day written YYYY-MM-DD, else 400 22P02. */
QDate dateParam(const Json &params, const char *name);

} // namespace mirovel::backend
