/*
 * Declares the tables behind a quote: the quote, its items and their costs, acceptances and
 * declines that were set aside, sketch readings and the record of mails sent. Each block adds
 * columns with their constraints and ends with its access rule. The other tables hang off quotes
 * through cascading references, costs by way of quote_items, so deleting a quote takes its
 * dependent rows along. sendQuoteEmail writes to quotes and quote_emails by column name, so a
 * rename here has to be matched there.
 */
#include "backend/schema.h"
#include "engine/quote_status.h"

namespace mirovel::backend {

using namespace roles;

void declareQuoteTables(Schema &schema)
{
    {
        Table &t = schema.table(QStringLiteral("quotes"), true).stamped();
        t.id();
        // Deleting a customer empties this reference and leaves the quote in place, unlike the
        // cascading references to quotes below.
        t.text(QStringLiteral("customer_id")).refs(QStringLiteral("customers"), OnDelete::SetNull);
        t.text(QStringLiteral("number")).srv();
        // The default and the allowed values come from the engine's own status names, which
        // sendQuoteEmail also uses when it moves a draft to sent.
        t.text(QStringLiteral("status"))
            .req()
            .def(std::string(engine::name(engine::QuoteStatus::draft)))
            .among(storedNames(engine::kQuoteStatuses));
        t.text(QStringLiteral("title"));
        t.text(QStringLiteral("notes"));
        t.text(QStringLiteral("intro_text"));
        // A quote mail does not take its language from here: sendQuoteEmail reads p_lang, and an
        // unknown code there becomes "en", not this default.
        t.text(QStringLiteral("language")).req().def("sq").among({"sq", "en", "sr", "de", "it", "fr"});
        t.text(QStringLiteral("template"))
            .req()
            .def("plan")
            .among({"plan", "klasik", "modern", "minimal", "katalog", "kompakt"});
        // A percentage on a 0 to 100 scale: 18 means 18 percent, and 0.18 would pass the range as
        // a far smaller rate.
        t.real(QStringLiteral("vat_rate")).req().def(18).range(0, 100);
        t.real(QStringLiteral("discount_pct")).req().def(0).range(0, 100);
        for (const char *name : {"subtotal", "discount", "vat", "total"})
            t.real(QLatin1String(name)).req().srv().def(0);
        t.json(QStringLiteral("services")).req().def(Json::array());
        t.date(QStringLiteral("valid_until"));
        // sendQuoteEmail builds the customer link from this token and leaves the link out of the
        // mail when it is empty.
        t.text(QStringLiteral("public_token")).srv();
        t.text(QStringLiteral("public_token_hash")).srv().hide();
        t.text(QStringLiteral("created_by")).srv();
        // sendQuoteEmail sets sent_at only in the update that turns a draft into sent, so mailing
        // a quote that is already sent leaves the time as it was.
        for (const char *name : {"sent_at", "viewed_at", "accepted_at", "rejected_at"})
            t.timestamp(QLatin1String(name)).srv();
        t.text(QStringLiteral("accepted_name")).srv().bound(bounds::name);
        t.text(QStringLiteral("signature_data")).srv().bound(bounds::image);
        t.text(QStringLiteral("rejected_reason")).srv();
        // The total the customer's online acceptance was given for; null for one given by hand.
        t.real(QStringLiteral("accepted_total")).srv();
        // Numbers are unique per company, so two companies can both hold number 12. company_id is
        // not declared in this block; it comes with the table itself.
        t.unique(QStringLiteral("quotes_company_id_number_key"),
                 {QStringLiteral("company_id"), QStringLiteral("number")});
        // SQL unique keys treat nulls as distinct by default, so many quotes without a hash can
        // coexist.
        t.unique(QStringLiteral("quotes_public_token_hash_key"), {QStringLiteral("public_token_hash")});
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = None,
                    .update = {{.roles = SELL, .columns = {}}},
                    .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("quote_items"), true).stamped();
        t.id();
        t.text(QStringLiteral("quote_id")).req().refs(QStringLiteral("quotes"), OnDelete::Cascade);
        t.text(QStringLiteral("kind")).req();
        t.text(QStringLiteral("name")).req().def("");
        // Four digits, as the configurator takes them; each piece becomes a unit of the order.
        t.integer(QStringLiteral("qty")).req().range(1, 10'000);
        t.integer(QStringLiteral("width_mm"));
        t.integer(QStringLiteral("height_mm"));
        t.json(QStringLiteral("design")).req();
        t.real(QStringLiteral("unit_price")).req().def(0).money();
        t.boolean(QStringLiteral("manual_price")).req().def(false);
        t.json(QStringLiteral("extras")).req().def(Json::array());
        t.text(QStringLiteral("notes"));
        // No unique key in this block covers position or sort; placeAmong is what picks values
        // distinct within a quote.
        t.text(QStringLiteral("position")).req();
        t.integer(QStringLiteral("sort")).req().def(0);
        t.real(QStringLiteral("line_total")).req().srv().def(0);
        t.real(QStringLiteral("discount_pct")).req().def(0).range(0, 100);
        t.access = {.scope = Scope::Company,
                    .select = OFF,
                    .insert = SELL,
                    .update = {{.roles = SELL, .columns = {}}},
                    .remove = SELL};
    }
    {
        Table &t = schema.table(QStringLiteral("quote_item_costs"), true).stamped();
        // The item id is the key, so an item has at most one cost row. Costs sit in their own
        // table because reading is granted per table: COST reads them, while quote_items opens to
        // OFF.
        t.primaryKey = {QStringLiteral("item_id")};
        t.text(QStringLiteral("item_id")).req().refs(QStringLiteral("quote_items"), OnDelete::Cascade);
        t.real(QStringLiteral("unit_cost")).req().def(0).money();
        t.json(QStringLiteral("bom")).req().def(Json::array());
        t.access = {.scope = Scope::Company,
                    .select = COST,
                    .insert = SELL,
                    .update = {{.roles = SELL, .columns = {}}},
                    .remove = None};
    }
    {
        // Online acceptances taken back by a change of what was accepted, each kept whole as the
        // customer gave it; only the service writes them.
        Table &t = schema.table(QStringLiteral("quote_acceptances"), true);
        t.id();
        t.text(QStringLiteral("quote_id")).req().refs(QStringLiteral("quotes"), OnDelete::Cascade);
        t.text(QStringLiteral("accepted_name")).req().bound(bounds::name);
        t.timestamp(QStringLiteral("accepted_at")).req();
        t.real(QStringLiteral("accepted_total")).req();
        t.text(QStringLiteral("signature_data")).bound(bounds::image);
        t.timestamp(QStringLiteral("taken_back_at")).req();
        t.text(QStringLiteral("taken_back_by"));
        // The hash of the customer link it was given through (a quote given to another customer has
        // another link): never returned.
        t.text(QStringLiteral("public_token_hash")).hide();
        t.access = {.scope = Scope::Company, .select = OFF, .insert = None, .update = {}, .remove = None};
    }
    {
        // Declines of customers the quote was since given away from: a decline is the customer's who
        // gave it, so the quote reads open again for the next one, and the company still sees this one.
        // Only the service writes them.
        Table &t = schema.table(QStringLiteral("quote_declines"), true);
        t.id();
        t.text(QStringLiteral("quote_id")).req().refs(QStringLiteral("quotes"), OnDelete::Cascade);
        t.text(QStringLiteral("customer_id")).refs(QStringLiteral("customers"), OnDelete::SetNull);
        t.timestamp(QStringLiteral("rejected_at")).req();
        t.text(QStringLiteral("rejected_reason"));
        t.timestamp(QStringLiteral("customer_changed_at")).req();
        t.text(QStringLiteral("customer_changed_by"));
        t.access = {.scope = Scope::Company, .select = OFF, .insert = None, .update = {}, .remove = None};
    }
    {
        Table &t = schema.table(QStringLiteral("sketch_reads"), true);
        t.id();
        t.text(QStringLiteral("quote_id")).req().refs(QStringLiteral("quotes"), OnDelete::Cascade);
        t.json(QStringLiteral("result")).req();
        t.text(QStringLiteral("photo")).bound(bounds::image);
        t.text(QStringLiteral("status")).req().def("open").among({"open", "done", "dropped"});
        t.text(QStringLiteral("created_by")).srv();
        // Only status is open to updates under this rule, so result and photo stay as inserted
        // while a reading goes from open to done or dropped.
        t.access = {.scope = Scope::Company,
                    .select = SELL,
                    .insert = SELL,
                    .update = {{.roles = SELL, .columns = {QStringLiteral("status")}}},
                    .remove = None};
    }
    {
        // The daily limit of quote mails counts these; only the service writes and reads them.
        Table &t = schema.table(QStringLiteral("quote_emails"), true);
        // sendQuoteEmail adds a row once a mail was handed over without error, so a failed send
        // leaves none; the slot it takes beforehand is kept in rate_counters.
        t.id();
        t.text(QStringLiteral("quote_id")).req().refs(QStringLiteral("quotes"), OnDelete::Cascade);
        t.text(QStringLiteral("to_address")).req();
        t.text(QStringLiteral("created_by"));
        t.access = {.scope = Scope::Closed, .select = None, .insert = None, .update = {}, .remove = None};
    }
}

} // namespace mirovel::backend
