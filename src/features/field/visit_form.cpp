/*
 * Carries a visit between its stored row and the form that edits it. visitFormInitial() turns a
 * row into starting values, visitFormProblem() checks what was entered, and visitRow() turns the
 * checked values back into columns. The field keys declared in visitFormFields() tie these steps
 * together, so a key has to be the same in all of them. The form works in local time and the row
 * is written in UTC. Nothing is kept between calls.
 */
#include "features/field/visit_form.h"

#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "engine/visit.h"
#include "features/field/field_texts.h"
#include "l10n/strings.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace mirovel::features::field {

namespace {

// The form's local time is shifted to UTC before it is written: 09:00 in a zone two hours ahead
// ends in "T07:00:00.000Z".
std::string utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// A missing value and a null one both give an empty text, so callers have one case to test.
QString valueText(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

std::optional<QDateTime> rowLocalTime(const Json &row, const char *key)
{
    return data::parsedLocalTime(data::textOrEmpty(row, key));
}

std::optional<QTime> visitTime(const QString &value)
{
    // The first alternative takes 0 to 19, with or without a leading zero, and the second 20 to
    // 23. Both captures are therefore digits in range, and the QTime built from them is valid.
    static const QRegularExpression shape(QStringLiteral("^([01]?\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch match = shape.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    return QTime(match.captured(1).toInt(), match.captured(2).toInt());
}

// Stops at the first problem, the time before the duration. An empty duration passes, because
// visitRow() then takes two hours.
std::optional<QString> visitFormProblem(const shared::FormValues &values, const l10n::S &s)
{
    if (!visitTime(valueText(values.value(QStringLiteral("time")))))
        return texts::timeFormat(s);
    const QVariant hours = values.value(QStringLiteral("hours"));
    if (hours.isValid() && !hours.isNull()) {
        const double h = hours.toDouble();
        if (h < 0)
            return texts::durationNegative(s);
        // Written as a negated comparison so that NaN is refused too, which "h > kMaxVisitHours"
        // would let through. Exactly 1000 passes and 1000.5 doesn't.
        if (!(h <= kMaxVisitHours))
            return texts::durationTooLong(s, kMaxVisitHours);
    }
    return std::nullopt;
}

QList<shared::F> visitFormFields(const l10n::S &s, const std::vector<data::Customer> &customers,
                                 const Json &members)
{
    using shared::F;
    using shared::FKind;
    QList<std::pair<QString, QString>> kinds;
    // The name comes with its length, which is passed on so that the conversion doesn't depend on
    // a closing zero.
    for (const engine::VisitKind kind : engine::kVisitKinds)
        kinds.append({QString::fromLatin1(engine::name(kind).data(), qsizetype(engine::name(kind).size())),
                      texts::kindLabel(s, kind)});
    QList<std::pair<QString, QString>> people;
    for (const data::Customer &customer : customers)
        people.append({customer.id, customer.name});
    // The empty id stands for nobody; visitRow() writes it as an empty list.
    QList<std::pair<QString, QString>> crew{{QString(), texts::unassigned(s)}};
    for (const Json &member : members) {
        // A member without the is_active key counts as inactive. The object test has to come
        // first, since the lookup by key works on objects only.
        if (!member.is_object() || member.value("is_active", false) != true)
            continue;
        // The label is the full name, or the email when the name is empty. Without a profile
        // object it stays empty, but the member can still be chosen.
        const Json profile = member.value("profiles", Json());
        QString label = profile.is_object() ? data::textOrEmpty(profile, "full_name") : QString();
        if (label.isEmpty() && profile.is_object())
            label = data::textOrEmpty(profile, "email");
        crew.append({data::textOrEmpty(member, "user_id"), label});
    }
    return {
        F{.key = QStringLiteral("kind"),
          .label = texts::type(s),
          .kind = FKind::select,
          .options = kinds,
          .half = true},
        F{.key = QStringLiteral("customer_id"),
          .label = s.customer(),
          .kind = FKind::select,
          .options = people,
          .required = true,
          .half = true},
        F{.key = QStringLiteral("date"), .label = s.date(), .kind = FKind::date, .half = true},
        F{.key = QStringLiteral("time"),
          .label = texts::time(s),
          .kind = FKind::text,
          .required = true,
          .hint = QStringLiteral("09:00"),
          .half = true},
        F{.key = QStringLiteral("hours"),
          .label = texts::duration(s),
          .kind = FKind::number,
          .suffix = QStringLiteral("h"),
          .half = true},
        F{.key = QStringLiteral("assignee"),
          .label = texts::whoGoes(s),
          .kind = FKind::select,
          .options = crew,
          .half = true},
        F{.key = QStringLiteral("address"),
          .label = texts::addressHint(s),
          .kind = FKind::text,
          .maxLength = engine::textBounds::freeText},
        F{.key = QStringLiteral("notes"), .label = s.notes(), .kind = FKind::multiline},
    };
}

// Sets the defaults of a new visit first and then lays the row's values over them, so a column the
// row lacks mostly keeps its default. The kind is the exception: it is taken from the row even
// when empty.
QVariantMap visitFormInitial(const Json *visit, const QDateTime &now)
{
    QVariantMap initial;
    initial[QStringLiteral("kind")] = QStringLiteral("measurement");
    initial[QStringLiteral("date")] = now.addSecs(24 * 3600).date();
    initial[QStringLiteral("time")] = QStringLiteral("09:00");
    initial[QStringLiteral("hours")] = 2.0;
    initial[QStringLiteral("assignee")] = QString();
    if (!visit || !visit->is_object())
        return initial;
    initial[QStringLiteral("kind")] = data::textOrEmpty(*visit, "kind");
    if (const QString customer = data::textOrEmpty(*visit, "customer_id"); !customer.isEmpty())
        initial[QStringLiteral("customer_id")] = customer;
    const std::optional<QDateTime> start = rowLocalTime(*visit, "starts_at");
    const std::optional<QDateTime> end = rowLocalTime(*visit, "ends_at");
    if (start) {
        initial[QStringLiteral("date")] = start->date();
        initial[QStringLiteral("time")] = start->toString(QStringLiteral("HH:mm"));
    }
    // Needs both ends, otherwise the two hours stay. The whole-number division drops odd seconds
    // first: 5430 s become 90 minutes, then 1.5 h.
    if (start && end)
        initial[QStringLiteral("hours")] = double(start->secsTo(*end) / 60) / 60.0;
    // The form has a single choice of person, so the first id of the list fills it, provided it is
    // a text.
    const Json assignees = visit->value("assignees", Json());
    if (assignees.is_array() && !assignees.empty() && assignees.front().is_string())
        initial[QStringLiteral("assignee")] = QString::fromStdString(assignees.front().get<std::string>());
    if (const QString address = data::textOrEmpty(*visit, "address"); !address.isEmpty())
        initial[QStringLiteral("address")] = address;
    if (const QString notes = data::textOrEmpty(*visit, "notes"); !notes.isEmpty())
        initial[QStringLiteral("notes")] = notes;
    return initial;
}

// Unset values are left out rather than stored as null, so the form shown again sees them as
// absent.
QVariantMap formValuesAsInitial(const shared::FormValues &values)
{
    QVariantMap initial;
    for (const QString &key : values.keys()) {
        const QVariant value = values.value(key);
        if (value.isValid() && !value.isNull())
            initial[key] = value;
    }
    return initial;
}

// Expects values that passed visitFormProblem(). The fallbacks (09:00, today, two hours) still
// give a complete row when a value is empty or unreadable.
Json visitRow(const shared::FormValues &values, const std::vector<data::Customer> &customers)
{
    const QString customerId = valueText(values.value(QStringLiteral("customer_id")));
    const data::Customer *customer = nullptr;
    // The customer is looked up only for the address. If the id isn't in the list, it is still
    // written and the address is just what was typed.
    for (const data::Customer &candidate : customers) {
        if (candidate.id == customerId) {
            customer = &candidate;
            break;
        }
    }
    const QTime time = visitTime(valueText(values.value(QStringLiteral("time")))).value_or(QTime(9, 0));
    const QDate date = values.value(QStringLiteral("date")).toDate();
    const QDateTime start(date.isValid() ? date : QDate::currentDate(), time, Qt::LocalTime);
    const QVariant hoursValue = values.value(QStringLiteral("hours"));
    const double hours = hoursValue.isValid() && !hoursValue.isNull() ? hoursValue.toDouble() : 2.0;
    // Whole minutes, half away from zero; bounded like the form's check, so the product always
    // fits the time arithmetic.
    const double minutes = std::round(std::clamp(hours, 0.0, double(kMaxVisitHours)) * 60.0);
    // Adds elapsed time, so the visit keeps its length across a clock change. 1.33 h is 79.8
    // minutes, rounded to 80, which adds 4800 s.
    const QDateTime end = start.addSecs(qint64(minutes) * 60);

    QString address = valueText(values.value(QStringLiteral("address"))).trimmed();
    // Only a blank address is filled in from the customer, so typed text wins. Blank parts are
    // skipped, which avoids a stray comma: a customer with a city and no street gives the city
    // alone.
    if (address.isEmpty() && customer) {
        QStringList parts;
        for (const std::optional<QString> &part : {customer->address, customer->city})
            if (part && !part->trimmed().isEmpty())
                parts << part->trimmed();
        address = parts.join(QStringLiteral(", "));
    }
    const QString assignee = valueText(values.value(QStringLiteral("assignee")));
    const QString notes = valueText(values.value(QStringLiteral("notes"))).trimmed();

    // Empty values are written in three ways: customer_id and notes as null, assignees as an empty
    // list, and the address as an empty text.
    Json row = Json::object();
    row["kind"] = valueText(values.value(QStringLiteral("kind"))).toStdString();
    row["customer_id"] = customerId.isEmpty() ? Json(nullptr) : Json(customerId.toStdString());
    row["starts_at"] = utcText(start);
    row["ends_at"] = utcText(end);
    row["address"] = address.toStdString();
    row["assignees"] = assignee.isEmpty() ? Json::array() : Json::array({assignee.toStdString()});
    row["notes"] = notes.isEmpty() ? Json(nullptr) : Json(notes.toStdString());
    return row;
}

} // namespace mirovel::features::field
