#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/row_reader.h"
#include "rest_fixture.h"

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Rows a read writes as text straight from the statement's values, beside the same rows built as
 *  Json from the driver's values (readWhere: no page, embeds read by a statement of their own). */
class RowTextTest : public RestFixture
{
protected:
    void SetUp() override
    {
        RestFixture::SetUp();
        addCompany("c1");
        addMember("c1", "u1", "owner");
        insert("customers", {{"id", "k1"},
                             {"company_id", "c1"},
                             {"name", "Zoë \"Dyert\" \\ Ђорђе 🚪\t\u0001\u007f"},
                             {"phone", "+355 69 000"},
                             {"city", nullptr}});
        insert("customers", {{"id", "k2"}, {"company_id", "c1"}, {"name", ""}, {"city", "Shkodër"}});
        insert(
            "quotes",
            {{"id", "q1"},
             {"company_id", "c1"},
             {"customer_id", "k1"},
             {"number", "2026-001"},
             {"title", "Dritare </script> & ç"},
             {"notes", "line\nline\r\n"},
             {"vat_rate", 18},
             {"discount_pct", 0.1},
             {"services",
              Json::parse(R"([{"z":1,"a":[1.5,2.0,-0.0]},{"name":"Montim ë","price":33.333333333333336}])")},
             {"valid_until", "2026-02-28"},
             {"sent_at", "2026-03-07T09:05:00.120Z"},
             {"created_at", "2026-01-01T23:59:59.999Z"}});
        insert("quotes", {{"id", "q2"},
                          {"company_id", "c1"},
                          {"customer_id", nullptr},
                          {"number", "2026-002"},
                          {"vat_rate", 0},
                          {"discount_pct", 100},
                          {"services", Json::object()}});
        insert("quotes",
               {{"id", "q3"}, {"company_id", "c1"}, {"customer_id", "k2"}, {"number", "B"}, {"title", ""}});
    }

    /** The reply text of a read of `table` under `select`, ordered by id (a page of `limit` when set),
     *  and the text of the same rows read by key order through the Json path. */
    std::pair<QByteArray, QByteArray> bothWays(const QString &table, const QString &select,
                                               std::optional<int> limit)
    {
        Request request;
        request.method = "GET";
        request.path = QStringLiteral("/rest/v1/") + table;
        request.query = {{QStringLiteral("select"), select},
                         {QStringLiteral("order"), QStringLiteral("id.asc")}};
        if (limit)
            request.query.append({QStringLiteral("limit"), QString::number(*limit)});
        const Permissions permissions(*store, owner);
        const RestQuery query = RestQuery::parse(*Schema::instance().find(table), request, *store);
        RowReader reader(*store, permissions);
        const QByteArray written = jsonText(reader.read(query, false, 0).rows);
        const QByteArray built = jsonText(reader.readWhere(query.select, QStringLiteral("1 = 1"), {}));
        return {written, built};
    }

    const Caller owner = caller(QStringLiteral("u1"));
};

} // namespace

TEST_F(RowTextTest, WrittenRowsAreTheTextOfTheRowsBuiltFromTheDriversValues)
{
    const struct
    {
        const char *table;
        const char *select;
    } reads[] = {
        {"quotes", "*"},
        {"quotes", "*,customers(*)"},
        {"quotes", "number,customers(name,city,created_at),id,services,valid_until,sent_at"},
        {"quotes", "customers(id),vat_rate,discount_pct"},
        {"customers", "*"},
        {"customers", "name,phone"},
    };
    for (const auto &read : reads) {
        // The whole list, and a page (on PostgreSQL its rows come in one answer, read in place).
        for (const std::optional<int> limit : {std::optional<int>(), std::optional<int>(2)}) {
            SCOPED_TRACE(std::string(read.table) + "?select=" + read.select + (limit ? " limit 2" : ""));
            const auto [written, built] =
                bothWays(QLatin1String(read.table), QLatin1String(read.select), limit);
            if (limit) {
                // The page is the head of the list.
                const Json rows = Json::parse(built.toStdString());
                EXPECT_EQ(written.toStdString(),
                          jsonText(Json(rows.begin(), rows.begin() + 2)).toStdString());
            } else {
                EXPECT_EQ(written.toStdString(), built.toStdString());
            }
        }
    }
}

TEST_F(RowTextTest, APageReadsTheTrickyValuesBack)
{
    const auto [written, built] =
        bothWays(QStringLiteral("quotes"),
                 QStringLiteral("id,vat_rate,discount_pct,services,customers(name,city)"), 1);
    const Json row = Json::parse(written.toStdString()).at(0);
    EXPECT_EQ(row["customers"]["name"], "Zoë \"Dyert\" \\ Ђорђе 🚪\t\u0001\u007f");
    EXPECT_TRUE(row["customers"]["city"].is_null());
    EXPECT_EQ(row["services"].dump(),
              R"([{"z":1,"a":[1.5,2.0,-0.0]},{"name":"Montim ë","price":33.333333333333336}])");
    // A whole real keeps its kind in the text.
    EXPECT_NE(written.indexOf("\"vat_rate\":18.0,"), -1) << written.toStdString();
}
