/*
 * Declares the tables about companies and the people in them: the company, memberships, profiles,
 * invitations, notifications and stored images. Tables opened with true belong to a company
 * through that call; those opened with false name an ownerColumn instead, which access is scoped
 * by. Scope::Company ties a row to a company and Scope::Own to a person. Insert is None everywhere
 * except company_assets, so no role creates the other rows through these rules. Links are made by
 * table name, and memberships names profiles before that table is declared.
 */
#include "backend/schema.h"
#include "engine/notification_kind.h"
#include "engine/quote_status.h"

namespace mirovel::backend {

using namespace roles;

void declareCompanyTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("companies"), false).stamped();
        // A company row is its own owner, so the company scope is matched against id rather than a
        // company_id column.
        t.ownerColumn = QStringLiteral("id");
        t.id();
        t.text(QStringLiteral("name")).req().blankRefused().bound(bounds::name);
        for (const char *name :
             {"legal_name", "business_no", "vat_no", "city", "phone", "email", "brand_color"})
            t.text(QLatin1String(name)).bound(bounds::name);
        for (const char *name : {"address", "quote_terms"})
            t.text(QLatin1String(name));
        // Held as a percentage, as the range shows: 18 means 18 percent, not 0.18.
        t.real(QStringLiteral("vat_rate")).req().def(18).range(0, 100);
        t.boolean(QStringLiteral("hide_zero_vat")).req().def(false);
        t.json(QStringLiteral("print_options")).req().def(Json::object());
        t.json(QStringLiteral("bank_accounts")).req().def(Json::array());
        t.json(QStringLiteral("quote_texts")).req().def(Json::object());
        t.json(QStringLiteral("onboarding")).req().def(Json::object());
        t.text(QStringLiteral("locale")).req().def("sq");
        // Taken from the engine's constant, so the column default and the engine code cannot drift
        // apart.
        t.integer(QStringLiteral("quote_valid_days")).req().def(engine::kQuoteValidDays);
        // The default has to appear in the among list, here and for trade, or a row stored without
        // a value would break its own rule.
        t.text(QStringLiteral("status")).req().srv().def("active").among({"active", "suspended"});
        t.text(QStringLiteral("trade")).req().srv().def("windows").among({"windows", "glass"});
        // SELL may change quote_texts and nothing else, so a column added to this table stays
        // closed to SELL until it is listed here.
        t.access = {.scope = Scope::Company,
                    .select = ALL,
                    .insert = None,
                    .update = {{.roles = MGR, .columns = {}},
                               {.roles = SELL, .columns = {QStringLiteral("quote_texts")}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("memberships"), true);
        // One membership per person and company, while a person may belong to several companies.
        // company_id is not declared in this block because it comes with a table opened with true.
        t.primaryKey = {QStringLiteral("company_id"), QStringLiteral("user_id")};
        // A person's memberships in the order they began: the session selects the first, so a company
        // joined later never displaces the one the person works in.
        t.tieOrder = {QStringLiteral("created_at")};
        t.text(QStringLiteral("user_id")).req().refs(QStringLiteral("profiles"), OnDelete::Cascade);
        // A new role has to be added here, and also to the shorter list in invitations if people
        // can be invited to it.
        t.text(QStringLiteral("role"))
            .req()
            .among({"owner", "admin", "sales", "production", "field", "accountant", "partner"});
        t.boolean(QStringLiteral("is_active")).req().def(true);
        // Only role and is_active can be updated, so a membership cannot be moved to another
        // person or company.
        t.access = {
            .scope = Scope::Company,
            .select = ALL,
            .insert = None,
            .update = {{.roles = MGR, .columns = {QStringLiteral("role"), QStringLiteral("is_active")}}},
            .remove = MGR};
    }
    {
        Table &t = schema.table(QStringLiteral("profiles"), false).stamped();
        // The profile's id is also the person's id, which lets the Own scope match a row to its
        // user without a further column.
        t.ownerColumn = QStringLiteral("id");
        t.id();
        t.text(QStringLiteral("email")).req().srv().bound(bounds::name);
        t.text(QStringLiteral("full_name")).bound(bounds::name);
        t.text(QStringLiteral("locale")).req().def("sq");
        t.timestamp(QStringLiteral("last_seen")).srv();
        t.integer(QStringLiteral("emails")).req().srv().def(0);
        t.timestamp(QStringLiteral("emailed_at")).srv();
        // Own row for writes; reads reach team mates too (see the access rules).
        t.access = {
            .scope = Scope::Own,
            .select = ALL,
            .insert = None,
            .update = {{.roles = ALL, .columns = {QStringLiteral("full_name"), QStringLiteral("locale")}}},
            .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("invitations"), true);
        t.id();
        t.text(QStringLiteral("email")).req().lower().bound(bounds::name);
        // The same roles as in memberships without owner, so an invitation cannot hand out
        // ownership.
        t.text(QStringLiteral("role"))
            .req()
            .among({"admin", "sales", "production", "field", "accountant", "partner"});
        t.text(QStringLiteral("invited_by")).srv();
        t.timestamp(QStringLiteral("accepted_at")).srv();
        t.timestamp(QStringLiteral("last_sent_at")).srv();
        // Covers open invitations only: a company has at most one per address until accepted_at is
        // set, after which the address can be invited again. The key compares the plain email
        // column, so it relies on lower() above, whereas the article key folds case inside the
        // key.
        t.unique(QStringLiteral("invitations_open_email_key"),
                 {QStringLiteral("company_id"), QStringLiteral("email")},
                 QStringLiteral("accepted_at IS NULL"));
        // An empty update list grants changes to no role; MGR can read an invitation or remove it.
        t.access = {.scope = Scope::Company, .select = MGR, .insert = None, .update = {}, .remove = MGR};
    }
    {
        Table &t = schema.table(QStringLiteral("notifications"), false);
        t.ownerColumn = QStringLiteral("user_id");
        t.id();
        t.text(QStringLiteral("user_id")).req();
        // Not marked req, so a notification may stand without a company. One that names a company
        // is deleted along with it.
        t.text(QStringLiteral("company_id")).refs(QStringLiteral("companies"), OnDelete::Cascade);
        // The allowed kinds come from the engine's list, so a kind added there is accepted here
        // without a second edit.
        t.text(QStringLiteral("kind")).req().among(storedNames(engine::kNotificationKinds));
        t.text(QStringLiteral("title")).req();
        t.text(QStringLiteral("body")).req();
        t.json(QStringLiteral("data")).req().def(Json::object());
        t.timestamp(QStringLiteral("read_at"));
        t.access = {.scope = Scope::Own, .select = ALL, .insert = None, .update = {}, .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("company_assets"), true).stamped();
        // One asset of each kind per company, so a replacement changes the existing row and never
        // adds a second one.
        t.primaryKey = {QStringLiteral("company_id"), QStringLiteral("kind")};
        t.text(QStringLiteral("kind")).req();
        t.text(QStringLiteral("mime")).req().among({"image/png", "image/jpeg"});
        // The image is kept in a text column and has a limit of its own, bounds::image, in place
        // of the bounds::name used for short fields.
        t.text(QStringLiteral("data")).req().bound(bounds::image);
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = MGR,
                    .update = {{.roles = MGR, .columns = {}}},
                    .remove = MGR};
    }
}

} // namespace mirovel::backend
