#include "backend/schema.h"

namespace mirovel::backend {

namespace {

const Access internal{.scope = Scope::Internal,
                      .select = roles::None,
                      .insert = roles::None,
                      .update = {},
                      .remove = roles::None};

} // namespace

// Tables of the service's own bookkeeping: numbering, the outgoing mail queue, rate counters.
void declareInternalTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("counters"), false);
        t.primaryKey = {QStringLiteral("company_id"), QStringLiteral("name"), QStringLiteral("year")};
        t.text(QStringLiteral("company_id")).req();
        t.text(QStringLiteral("name")).req();
        t.integer(QStringLiteral("year")).req();
        t.integer(QStringLiteral("value")).req().def(0);
        t.access = internal;
    }
    {
        Table &t = schema.table(QStringLiteral("mail_queue"), false);
        t.id();
        t.text(QStringLiteral("to_address")).req();
        t.text(QStringLiteral("reply_to"));
        t.text(QStringLiteral("subject")).req();
        // Mails are built by the service; a long quote text stays whole.
        t.text(QStringLiteral("body_text")).req().bound(bounds::stored);
        t.text(QStringLiteral("body_html")).bound(bounds::stored);
        t.json(QStringLiteral("attachments")).req().def(Json::array());
        t.text(QStringLiteral("status")).req().def("pending").among({"pending", "sending", "sent", "failed"});
        t.integer(QStringLiteral("attempts")).req().def(0);
        // When a pending mail is due; when a sender took it (a claim older than ten minutes is stale).
        t.timestamp(QStringLiteral("next_attempt_at")).req();
        t.timestamp(QStringLiteral("claimed_at"));
        t.text(QStringLiteral("last_error"));
        t.timestamp(QStringLiteral("sent_at"));
        t.access = internal;
    }
    {
        Table &t = schema.table(QStringLiteral("rate_counters"), false);
        t.primaryKey = {QStringLiteral("key"), QStringLiteral("window_start")};
        t.text(QStringLiteral("key")).req();
        t.timestamp(QStringLiteral("window_start")).req();
        t.integer(QStringLiteral("count")).req().def(0);
        t.access = internal;
    }
}

} // namespace mirovel::backend
