/*
 * Declares the customers and visits tables on the schema it is handed, for each the columns first
 * and then who may read and write its rows. A visit can point at a customer and a quote, yet it
 * carries its own address and contact, so it can stand with neither.
 */
#include "backend/schema.h"

namespace mirovel::backend {

using namespace roles;

void declareCustomerTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("customers"), true).stamped();
        t.id();
        t.text(QStringLiteral("kind")).req().def("person").among({"person", "business"});
        t.text(QStringLiteral("name")).req().blankRefused().bound(bounds::name);
        for (const char *name : {"phone", "email", "city", "business_no"})
            t.text(QLatin1String(name)).bound(bounds::name);
        for (const char *name : {"address", "notes"})
            t.text(QLatin1String(name));
        // OFF is every role but field, so a field member works from the address and contact
        // columns of the visit itself.
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = SELL,
                    .update = {{.roles = SELL, .columns = {}}},
                    .remove = SELL};
    }
    {
        Table &t = schema.table(QStringLiteral("visits"), true).stamped();
        t.id();
        // No default here, unlike a customer's kind: a new visit has to name one.
        t.text(QStringLiteral("kind")).req().among({"measurement", "installation", "service"});
        t.text(QStringLiteral("status"))
            .req()
            .def("planned")
            .among({"planned", "on_the_way", "in_progress", "done", "cancelled"});
        for (const char *name : {"starts_at", "ends_at", "completed_at"})
            t.timestamp(QLatin1String(name));
        // Deleting the customer empties this link and keeps the visit, so the column must stay
        // nullable; quote_id follows the same rule.
        t.text(QStringLiteral("customer_id")).refs(QStringLiteral("customers"), OnDelete::SetNull);
        for (const char *name : {"address", "notes"})
            t.text(QLatin1String(name));
        // The contact becomes a customer's name and phone: bound as those are.
        for (const char *name : {"contact_name", "contact_phone"})
            t.text(QLatin1String(name)).bound(bounds::name);
        t.json(QStringLiteral("assignees")).req().def(Json::array());
        t.text(QStringLiteral("created_by")).srv();
        t.json(QStringLiteral("measurements")).req().def(Json::array());
        t.timestamp(QStringLiteral("sent_at"));
        t.text(QStringLiteral("quote_id")).refs(QStringLiteral("quotes"), OnDelete::SetNull);
        // A role in SELL alone may change a visit but neither create nor remove it.
        t.access = {.scope = Scope::Company,
                    .select = ALL,
                    .insert = MEAS,
                    .update = {{.roles = MEAS | SELL, .columns = {}}},
                    .remove = MEAS};
    }
}

} // namespace mirovel::backend
