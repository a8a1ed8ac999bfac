/*
 * Checks the functions behind the visit form: reading a typed time, validating the form, building
 * the stored row, filling the form from a row, listing the crew and labelling days. The form holds
 * a local date, a time text and a duration in hours, while the row holds start and end as UTC
 * texts, so tests follow values in both directions. Each function gets its language, customers,
 * members or current day as arguments, so no test needs a page, a store or the clock.
 */
#include "features/field/field_page.h"
#include "features/field/visit_form.h"
#include "l10n/strings.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace mirovel::features::field {
namespace {

using shared::FormValues;

// Builds a complete form for 2 April 2026 that is valid when the time and hours are, so a test
// varies only what it is about. Fields left blank are present with a null value, not missing.
FormValues values(const QString &time, QVariant hours, const QString &customer = QStringLiteral("c1"),
                  const QString &address = QString(), const QString &assignee = QString())
{
    FormValues v;
    v.insert(QStringLiteral("kind"), QStringLiteral("installation"));
    v.insert(QStringLiteral("customer_id"), customer);
    v.insert(QStringLiteral("date"), QDate(2026, 4, 2));
    v.insert(QStringLiteral("time"), time);
    v.insert(QStringLiteral("hours"), hours);
    // Only a null string means no assignee here, while for the address below an empty string
    // counts as blank as well.
    v.insert(QStringLiteral("assignee"), assignee.isNull() ? QVariant() : QVariant(assignee));
    v.insert(QStringLiteral("address"), address.isEmpty() ? QVariant() : QVariant(address));
    v.insert(QStringLiteral("notes"), QVariant());
    return v;
}

// The time spec comes from the text itself, so a text ending in Z gives a UTC time. A null value
// in the row would throw here.
QDateTime utc(const Json &row, const char *key)
{
    return QDateTime::fromString(QString::fromStdString(row[key].get<std::string>()), Qt::ISODateWithMs);
}

// Each text goes through the parser and then through the whole form, so the two can't disagree
// about what is valid.
TEST(VisitFormTest, TimesTakeOneOrTwoHourDigitsAndAColon)
{
    const l10n::S s(l10n::Lang::en);
    struct Case
    {
        const char *typed;
        std::optional<QTime> time;
    };
    // Hours may have one digit but minutes need two, so "07:5" fails. 23:59 is the last valid
    // time, a dot is no separator, and a leading space is not trimmed. An empty time is an error,
    // unlike an empty duration.
    const QList<Case> cases{
        {"7:30", QTime(7, 30)},  {"07:30", QTime(7, 30)}, {"0:00", QTime(0, 0)},  {"23:59", QTime(23, 59)},
        {"24:00", std::nullopt}, {"7.30", std::nullopt},  {"07:5", std::nullopt}, {"7:60", std::nullopt},
        {" 7:30", std::nullopt}, {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(visitTime(QString::fromLatin1(c.typed)), c.time);
        const std::optional<QString> problem = visitFormProblem(values(QString::fromLatin1(c.typed), 2.0), s);
        EXPECT_EQ(problem.value_or(QString()),
                  c.time ? QString() : QStringLiteral("Time must look like 09:30."));
    }
}

TEST(VisitFormTest, DurationsAreZeroOrMoreAndBounded)
{
    struct Case
    {
        const char *name;
        QVariant hours;
        QString problem;
    };
    // An empty duration is allowed because the row then gets two hours. NaN needs its own case: it
    // compares false with every number, so a plain test for "less than 0" or "more than 1000"
    // would let it through.
    const QList<Case> cases{
        {"empty", QVariant(), QString()},
        {"zero", 0.0, QString()},
        {"negative", -1.0, QStringLiteral("Duration must be 0 h or more.")},
        {"too long", 1e30, QStringLiteral("Duration must be at most 1000 h.")},
        {"not a number", std::nan(""), QStringLiteral("Duration must be at most 1000 h.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visitFormProblem(values(QStringLiteral("9:00"), c.hours), l10n::S(l10n::Lang::en))
                      .value_or(QString()),
                  c.problem);
    }
    // The same fault in Albanian and Serbian shows that the text follows the language passed in.
    EXPECT_EQ(visitFormProblem(values(QStringLiteral("9:00"), -1.0), l10n::S(l10n::Lang::sq)),
              QString::fromUtf8("Kohëzgjatja duhet të jetë 0 h ose më shumë."));
    EXPECT_EQ(visitFormProblem(values(QStringLiteral("9:00"), -1.0), l10n::S(l10n::Lang::sr)),
              QString::fromUtf8("Trajanje mora biti 0 h ili više."));
}

// Each case checks the whole row, so a change to one field that disturbs another is noticed.
TEST(VisitFormTest, TheRowStartsAtTheLocalTimeAndEndsAfterTheDuration)
{
    data::Customer both;
    both.id = QStringLiteral("c1");
    both.name = QStringLiteral("Ana");
    both.address = QStringLiteral("Rr. A");
    both.city = QString::fromUtf8("Prishtinë");
    data::Customer city;
    city.id = QStringLiteral("c2");
    city.name = QStringLiteral("Besa");
    city.city = QStringLiteral("Prizren");
    const std::vector<data::Customer> customers{both, city};
    // Built in local time, as the user means it. QDateTime compares moments, so the checks against
    // the row's UTC times hold whatever zone the tests run in.
    const QDateTime start(QDate(2026, 4, 2), QTime(7, 30), Qt::LocalTime);
    struct Case
    {
        const char *name;
        FormValues form;
        qint64 minutes;
        std::string address;
    };
    // Minutes are the hours times 60, rounded: 1.5 gives 90, and 0.125 gives 7.5 and so 8. The
    // address is the typed one if there is any, otherwise the customer's street and city joined by
    // a comma without empty parts, and an empty text for an unknown customer.
    const QList<Case> cases{
        {"an hour and a half, the customer's address and city", values(QStringLiteral("7:30"), 1.5), 90,
         "Rr. A, Prishtinë"},
        {"no duration: two hours", values(QStringLiteral("07:30"), QVariant()), 120, "Rr. A, Prishtinë"},
        {"half a minute rounds up", values(QStringLiteral("7:30"), 0.125), 8, "Rr. A, Prishtinë"},
        {"a customer with only a city", values(QStringLiteral("7:30"), 2.0, QStringLiteral("c2")), 120,
         "Prizren"},
        {"a typed address wins",
         values(QStringLiteral("7:30"), 2.0, QStringLiteral("c1"), QStringLiteral("Te porta")), 120,
         "Te porta"},
        {"no such customer", values(QStringLiteral("7:30"), 2.0, QStringLiteral("c9")), 120, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json row = visitRow(c.form, customers);
        QStringList keys;
        for (const auto &[key, value] : row.items())
            keys << QString::fromStdString(key);
        // Compares names and order, so a key that is added, dropped or moved fails the test.
        EXPECT_EQ(keys, (QStringList{"kind", "customer_id", "starts_at", "ends_at", "address", "assignees",
                                     "notes"}));
        EXPECT_EQ(row["kind"], "installation");
        EXPECT_EQ(utc(row, "starts_at"), start);
        // Needed besides the comparison above, which would also accept a local time for the same
        // moment.
        EXPECT_EQ(utc(row, "starts_at").timeSpec(), Qt::UTC);
        EXPECT_EQ(utc(row, "ends_at"), start.addSecs(c.minutes * 60));
        EXPECT_EQ(row["address"], c.address);
        // No assignee is stored as an empty array, never as null, while blank notes are stored as
        // null.
        EXPECT_EQ(row["assignees"], Json::array());
        EXPECT_TRUE(row["notes"].is_null());
    }
    // The form's single choice becomes an array with one entry.
    EXPECT_EQ(
        visitRow(values(QStringLiteral("7:30"), 2.0, QStringLiteral("c1"), QString(), QStringLiteral("u7")),
                 customers)["assignees"],
        Json::array({"u7"}));
}

TEST(VisitFormTest, TheFormStartsFromTheVisitOrFromTomorrowAtNine)
{
    // The current time is passed in, so the proposed date does not depend on the day the test
    // runs.
    const QDateTime now(QDate(2026, 3, 28), QTime(23, 30), Qt::LocalTime);
    QVariantMap fresh = visitFormInitial(nullptr, now);
    EXPECT_EQ(fresh.value(QStringLiteral("kind")).toString(), "measurement");
    EXPECT_EQ(fresh.value(QStringLiteral("date")).toDate(), now.addSecs(24 * 3600).date());
    EXPECT_EQ(fresh.value(QStringLiteral("time")).toString(), "09:00");
    EXPECT_EQ(fresh.value(QStringLiteral("hours")).toDouble(), 2.0);
    EXPECT_EQ(fresh.value(QStringLiteral("assignee")).toString(), "");
    // The key is absent, not blank, so a new visit starts with no customer chosen.
    EXPECT_FALSE(fresh.contains(QStringLiteral("customer_id")));

    const QDateTime start(QDate(2026, 5, 4), QTime(8, 15), Qt::LocalTime);
    // Written as UTC like a stored row. The form must turn it back into the local 08:15, whatever
    // the offset.
    const std::string startText = start.toUTC().toString(Qt::ISODateWithMs).toStdString();
    Json visit{
        {"id", "v1"},         {"kind", "service"},  {"customer_id", "c1"},       {"starts_at", startText},
        {"ends_at", nullptr}, {"address", "Rr. B"}, {"assignees", {"u1", "u2"}}, {"notes", "Thirr"}};
    QVariantMap initial = visitFormInitial(&visit, now);
    EXPECT_EQ(initial.value(QStringLiteral("kind")).toString(), "service");
    EXPECT_EQ(initial.value(QStringLiteral("customer_id")).toString(), "c1");
    EXPECT_EQ(initial.value(QStringLiteral("date")).toDate(), QDate(2026, 5, 4));
    EXPECT_EQ(initial.value(QStringLiteral("time")).toString(), "08:15");
    // Without an end the form proposes two hours.
    EXPECT_EQ(initial.value(QStringLiteral("hours")).toDouble(), 2.0);
    // The row names two members but the form holds one, so it takes the first.
    EXPECT_EQ(initial.value(QStringLiteral("assignee")).toString(), "u1");
    EXPECT_EQ(initial.value(QStringLiteral("address")).toString(), "Rr. B");

    // The visit lasts 95 minutes and 30 seconds. The form counts whole minutes, so the extra
    // seconds are dropped and the hours are 95 / 60, about 1.58, with no rounding to halves or
    // quarters.
    visit["ends_at"] = start.addSecs(95 * 60 + 30).toUTC().toString(Qt::ISODateWithMs).toStdString();
    initial = visitFormInitial(&visit, now);
    EXPECT_DOUBLE_EQ(initial.value(QStringLiteral("hours")).toDouble(), 95.0 / 60.0);
}

// Four members cover the rules: u1 is listed by name, u2 is inactive and left out, u3 has an empty
// name and shows the email, and u4 has no profile but stays selectable with an empty label.
TEST(VisitFormTest, TheCrewChoiceOffersActiveMembersByNameOrEmail)
{
    const Json members = Json::array({
        Json{{"user_id", "u1"},
             {"is_active", true},
             {"profiles", {{"full_name", "Besa"}, {"email", "b@x.al"}}}},
        Json{{"user_id", "u2"},
             {"is_active", false},
             {"profiles", {{"full_name", "Gone"}, {"email", "g@x.al"}}}},
        Json{{"user_id", "u3"},
             {"is_active", true},
             {"profiles", {{"full_name", ""}, {"email", "drin@x.al"}}}},
        Json{{"user_id", "u4"}, {"is_active", true}, {"profiles", nullptr}},
    });
    const QList<shared::F> fields = visitFormFields(l10n::S(l10n::Lang::en), {}, members);
    // Points into the fields list, which therefore has to outlive it.
    const shared::F *crew = nullptr;
    for (const shared::F &field : fields)
        if (field.key == u"assignee")
            crew = &field;
    ASSERT_TRUE(crew);
    // The entry without an id comes first and stands for a visit nobody is assigned to. The
    // members follow in the order they were given.
    const QList<std::pair<QString, QString>> expected{
        {QString(), QStringLiteral("Unassigned")},
        {QStringLiteral("u1"), QStringLiteral("Besa")},
        {QStringLiteral("u3"), QStringLiteral("drin@x.al")},
        {QStringLiteral("u4"), QString()},
    };
    EXPECT_EQ(crew->options, expected);
}

// The prefix depends on the distance from the day passed in: 0 and 1 days get one, while yesterday
// and two days ahead show only weekday and date.
TEST(VisitFormTest, DayHeadersNameTodayAndTomorrowByCalendarDay)
{
    const l10n::S en(l10n::Lang::en);
    const QDate today(2026, 3, 28);
    EXPECT_EQ(dayLabel(en, today, today), QStringLiteral("Today · Saturday, 28.03.2026"));
    EXPECT_EQ(dayLabel(en, QDate(2026, 3, 29), today), QStringLiteral("Tomorrow · Sunday, 29.03.2026"));
    EXPECT_EQ(dayLabel(en, QDate(2026, 3, 27), today), QStringLiteral("Friday, 27.03.2026"));
    // A day in the following year has the same form, since the year is part of every label.
    EXPECT_EQ(dayLabel(en, QDate(2027, 3, 5), today), QStringLiteral("Friday, 05.03.2027"));
    EXPECT_EQ(dayLabel(l10n::S(l10n::Lang::sq), QDate(2026, 3, 29), today),
              QString::fromUtf8("Nesër · E diel, 29.03.2026"));
    EXPECT_EQ(dayLabel(l10n::S(l10n::Lang::sr), QDate(2026, 3, 30), today),
              QStringLiteral("Ponedeljak, 30.03.2026"));
}

} // namespace
} // namespace mirovel::features::field
