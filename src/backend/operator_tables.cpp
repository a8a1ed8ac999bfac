/*
 * Adds the back office's tables to the schema, from usage and activity records to leads, social
 * posts and the addresses that get no mail. Each block takes one table from the schema by name,
 * declares its columns through the reference and sets its access at the end. Most share a single
 * closed access that grants no role anything, so server code such as adminSendEmail reaches their
 * rows with its own SQL. The two social tables instead let the operator read rows and change named
 * columns.
 */
#include "backend/schema.h"

namespace mirovel::backend {

using namespace roles;

namespace {

// For plain text columns only: the column that text() returns is dropped here, so one that needs
// req(), among() or def() is declared by its own call.
void texts(Table &t, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        t.text(QLatin1String(name));
}

void timestamps(Table &t, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        t.timestamp(QLatin1String(name));
}

} // namespace

void declareOperatorTables(Schema &schema)
{
    // The empty update list names no column, so closed rows cannot be changed through table access
    // either.
    const Access closed{.scope = Scope::Closed, .select = None, .insert = None, .update = {}, .remove = None};
    {
        Table &t = schema.table(QStringLiteral("app_opens"), false);
        t.id();
        texts(t, {"user_id", "company_id", "platform", "version", "user_agent", "ip"});
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("user_days"), false);
        // The pair as key allows one row per person and day, which lets active_days take its count
        // of people from the number of rows: three people on one day make three rows, however
        // often each came.
        t.primaryKey = {QStringLiteral("user_id"), QStringLiteral("day")};
        t.text(QStringLiteral("user_id")).req();
        t.date(QStringLiteral("day")).req();
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("ai_usage"), false);
        t.id();
        texts(t, {"user_id", "company_id"});
        // A new feature must be added to this list before its usage can be recorded.
        t.text(QStringLiteral("feature")).req().among({"sketch", "glass"});
        t.text(QStringLiteral("model"));
        t.integer(QStringLiteral("input_tokens")).req().def(0);
        t.integer(QStringLiteral("output_tokens")).req().def(0);
        t.real(QStringLiteral("cost_usd")).req().def(0);
        // A row written without an outcome reads as failed.
        t.boolean(QStringLiteral("ok")).req().def(false);
        t.text(QStringLiteral("error"));
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("activity_log"), false);
        t.id();
        texts(t, {"company_id", "user_id", "email"});
        t.text(QStringLiteral("entity"))
            .req()
            .among({"quote", "order", "invoice", "customer", "payment", "user", "company", "suppression"});
        t.text(QStringLiteral("action")).req().among({"created", "updated", "deleted", "sent"});
        t.text(QStringLiteral("entity_id"));
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("sent_messages"), false);
        t.id();
        t.text(QStringLiteral("channel")).req().among({"email", "push"});
        texts(t, {"subject", "audience"});
        t.integer(QStringLiteral("recipients")).req().def(0);
        t.text(QStringLiteral("created_by"));
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("site_contacts"), false);
        t.id();
        // The email is kept without lower(), so adminSendEmail compares lower(email) when it looks
        // up a name here.
        texts(t, {"name", "company", "email", "phone", "kind", "message"});
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("leads"), false);
        t.primaryKey = {QStringLiteral("uin")};
        t.text(QStringLiteral("uin")).req();
        texts(t, {"name", "trade", "city", "business_type"});
        // These lists start as empty arrays and are required, so a reader finds an array to walk
        // and not null.
        for (const char *name : {"owners", "reps", "other_emails"})
            t.json(QLatin1String(name)).req().def(Json::array());
        t.integer(QStringLiteral("employees"));
        texts(t, {"phone", "email", "established", "status"});
        t.timestamp(QStringLiteral("emailed_at"));
        t.access = closed;
    }
    {
        Table &t = schema.table(QStringLiteral("social_posts"), false);
        t.id();
        t.timestamp(QStringLiteral("due_at")).req();
        t.text(QStringLiteral("status")).req().def("planned");
        for (const char *name : {"manual", "to_fb", "to_ig"})
            t.boolean(QLatin1String(name)).req().def(false);
        texts(t, {"title", "theme", "cover", "thumb", "pillar", "note", "caption_ig", "caption_fb",
                  "caption_li"});
        t.text(QStringLiteral("kind")).req().def("photo");
        t.json(QStringLiteral("media")).req().def(Json::array());
        t.json(QStringLiteral("stickers")).req().def(Json::array());
        texts(t, {"fb_state", "ig_state", "fb_url", "ig_url", "fb_error", "ig_error"});
        timestamps(t, {"li_done_at", "published_at", "edited_at"});
        // When the publisher claimed the post: a claim left by a stopped service is found by its age.
        t.timestamp(QStringLiteral("publishing_since")).srv();
        // The Instagram container of a video still processing; the poll that takes it publishes it.
        t.text(QStringLiteral("ig_container")).srv().hide();
        // The operator moves a post in the calendar, edits its two captions and channels and marks it;
        // the channel states, addresses and errors are the publisher's own (status: table_rules.cpp).
        t.access = {.scope = Scope::Operator,
                    .select = ALL,
                    .insert = None,
                    .update = {{.roles = ALL,
                                .columns = {QStringLiteral("status"), QStringLiteral("published_at"),
                                            QStringLiteral("li_done_at"), QStringLiteral("due_at"),
                                            QStringLiteral("caption_fb"), QStringLiteral("caption_ig"),
                                            QStringLiteral("to_fb"), QStringLiteral("to_ig"),
                                            QStringLiteral("edited_at")}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("social_account"), false);
        t.primaryKey = {QStringLiteral("id")};
        // An insert that leaves out id gets true, so a second one like it collides with the
        // primary key; this keeps the account's settings in one row.
        t.boolean(QStringLiteral("id")).req().def(true);
        t.boolean(QStringLiteral("auto_publish")).req().def(false);
        timestamps(t, {"checked_at", "token_expires_at"});
        texts(t, {"error", "page_name", "ig_username"});
        t.access = {.scope = Scope::Operator,
                    .select = ALL,
                    .insert = None,
                    .update = {{.roles = ALL, .columns = {QStringLiteral("auto_publish")}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("mail_suppressions"), false);
        t.primaryKey = {QStringLiteral("email")};
        // adminSendEmail looks for its lower-cased addresses with a plain email IN, without
        // lower() around the column. An address stored here in mixed case would not match, and its
        // owner would still get mail.
        t.text(QStringLiteral("email")).req().lower();
        t.text(QStringLiteral("reason"));
        t.access = closed;
    }
}

} // namespace mirovel::backend
