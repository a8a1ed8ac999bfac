#pragma once

#include "data/customer.h"
#include "engine/json.h"
#include "shared/form.h"

#include <QDateTime>
#include <QTime>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::field {

/** A row's time stamp in local time; none when missing or unreadable. */
std::optional<QDateTime> rowLocalTime(const Json &row, const char *key);

/** The longest visit the form takes, in hours: beyond it a typed duration is refused rather than
 *  turned into an end no time stamp can hold. */
inline constexpr int kMaxVisitHours = 1000;

/** The time of day of the form's text: hours 0 to 23 with one or two digits, a colon and minutes
 *  00 to 59 ("7:30", "07:30"); nothing for any other text ("24:00", "7.30", "07:5"). */
std::optional<QTime> visitTime(const QString &text);

/** The form's own checks after its required fields: the time's shape, then a duration of 0 h up
 *  to kMaxVisitHours. The text to show, or nothing when the values pass. */
std::optional<QString> visitFormProblem(const shared::FormValues &values, const l10n::S &s);

/** The form's fields: type, customer (`customers` in their order), date, time, duration, who goes
 *  ("Unassigned", then the active members of `members`, rows of user_id, is_active and
 *  profiles(full_name, email)), address and notes. */
QList<shared::F> visitFormFields(const l10n::S &s, const std::vector<data::Customer> &customers,
                                 const Json &members);

/** The values the form starts with for `visit` (a `visits` row), or for a new visit planned at
 *  `now`: the next day at 09:00, two hours, a measurement, nobody assigned. */
QVariantMap visitFormInitial(const Json *visit, const QDateTime &now);

/** The saved form's values as the values a form shown again starts with, so nothing typed is lost. */
QVariantMap formValuesAsInitial(const shared::FormValues &values);

/** The `visits` columns the form's checked values give, keys in this order: kind, customer_id,
 *  starts_at, ends_at (UTC ISO 8601), address (the typed one, else the customer's address and city
 *  joined with ", "), assignees (a list of at most one user id), notes. */
Json visitRow(const shared::FormValues &values, const std::vector<data::Customer> &customers);

} // namespace mirovel::features::field
