#include "backend/schema.h"

namespace mirovel::backend {

namespace {

const Access internal{.scope = Scope::Internal,
                      .select = roles::None,
                      .insert = roles::None,
                      .update = {},
                      .remove = roles::None};

} // namespace

// Accounts, sessions, tokens and e-mailed codes. Secrets are stored only as hashes.
void declareAuthTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("auth_users"), false).stamped();
        t.id();
        t.text(QStringLiteral("email")).req().lower();
        t.text(QStringLiteral("password_hash"));
        t.timestamp(QStringLiteral("email_confirmed_at"));
        t.json(QStringLiteral("user_metadata")).req().def(Json::object());
        t.timestamp(QStringLiteral("last_sign_in_at"));
        t.unique(QStringLiteral("auth_users_email_key"), {QStringLiteral("email")});
        t.access = internal;
    }
    {
        Table &t = schema.table(QStringLiteral("auth_sessions"), false).stamped();
        t.id();
        t.text(QStringLiteral("user_id")).req().refs(QStringLiteral("auth_users"), OnDelete::Cascade);
        t.boolean(QStringLiteral("is_recovery")).req().def(false);
        t.text(QStringLiteral("user_agent"));
        t.text(QStringLiteral("ip"));
        t.timestamp(QStringLiteral("refreshed_at"));
        t.timestamp(QStringLiteral("revoked_at"));
        t.access = internal;
    }
    {
        Table &t = schema.table(QStringLiteral("auth_refresh_tokens"), false);
        t.id();
        t.text(QStringLiteral("session_id")).req().refs(QStringLiteral("auth_sessions"), OnDelete::Cascade);
        t.text(QStringLiteral("token_hash")).req();
        t.timestamp(QStringLiteral("used_at"));
        t.timestamp(QStringLiteral("revoked_at"));
        // The token that replaced this one, and that pair sealed under this token
        // for the reuse grace window (readable only by whoever holds this token).
        t.text(QStringLiteral("replaced_by"));
        t.text(QStringLiteral("replacement_sealed"));
        t.unique(QStringLiteral("auth_refresh_tokens_hash_key"), {QStringLiteral("token_hash")});
        t.access = internal;
    }
    {
        Table &t = schema.table(QStringLiteral("auth_access_tokens"), false);
        t.id();
        t.text(QStringLiteral("session_id")).req().refs(QStringLiteral("auth_sessions"), OnDelete::Cascade);
        t.text(QStringLiteral("token_hash")).req();
        t.timestamp(QStringLiteral("expires_at")).req();
        t.unique(QStringLiteral("auth_access_tokens_hash_key"), {QStringLiteral("token_hash")});
        t.access = internal;
    }
    {
        // A sign-up of an address not confirmed yet: its password and metadata become the account's
        // only when its own code is verified with its ticket. Several may wait side by side; the
        // confirmation voids the others.
        Table &t = schema.table(QStringLiteral("auth_signups"), false);
        t.id();
        t.text(QStringLiteral("user_id")).req().refs(QStringLiteral("auth_users"), OnDelete::Cascade);
        t.text(QStringLiteral("email")).req().lower();
        t.text(QStringLiteral("ticket_hash")).req();
        // The ticket again, sealed under the sign-up's password, for a sign-in that proves it.
        // Null for a sign-up taken over from before tickets: its first sign-in seals a new one.
        t.text(QStringLiteral("ticket_sealed"));
        t.text(QStringLiteral("password_hash")).req();
        t.json(QStringLiteral("user_metadata")).req().def(Json::object());
        t.text(QStringLiteral("code_hash")); // null once the code's tries are spent
        t.integer(QStringLiteral("attempts")).req().def(0);
        t.timestamp(QStringLiteral("code_expires_at"));
        t.timestamp(QStringLiteral("voided_at")); // confirmed, or overtaken by another confirmation
        t.unique(QStringLiteral("auth_signups_ticket_key"), {QStringLiteral("ticket_hash")});
        t.access = internal;
    }
    {
        Table &t = schema.table(QStringLiteral("auth_codes"), false);
        t.id();
        t.text(QStringLiteral("email")).req().lower();
        t.text(QStringLiteral("purpose")).req();
        t.text(QStringLiteral("code_hash")).req();
        t.integer(QStringLiteral("attempts")).req().def(0);
        t.timestamp(QStringLiteral("expires_at")).req();
        t.timestamp(QStringLiteral("used_at"));
        t.access = internal;
    }
}

} // namespace mirovel::backend
