// The query string of a table request as a peer sends it: "<table>?<key>=<value>&…". Parsing it
// against the schema either gives a query of declared names or throws the service's ApiError, and
// a parsed query always turns into SQL with its binds; pattern filters match any text.

#include "backend/api_error.h"
#include "backend/ilike.h"
#include "backend/request.h"
#include "backend/rest_query.h"
#include "backend/schema.h"
#include "backend/store.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

using namespace mirovel::backend;

namespace {

/** The store the SQL is written for; its connection needs an application for the driver. */
Store &sqliteStore()
{
    static int argc = 1;
    static char name[] = "rest_query_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const std::unique_ptr<Store> store = Store::open(QStringLiteral("sqlite::memory:"));
    return *store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Store &store = sqliteStore();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype mark = input.indexOf('?');
    const QString tableName = QString::fromUtf8(mark < 0 ? input : input.left(mark));
    const Table *table = Schema::instance().find(tableName);
    if (!table)
        return 0;
    Request request;
    request.method = "GET";
    request.path = QStringLiteral("/rest/v1/") + tableName;
    if (mark >= 0)
        for (const QByteArray &pair : input.mid(mark + 1).split('&')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = equals < 0 ? pair : pair.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            request.query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                                  QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
        }
    try {
        const RestQuery query = RestQuery::parse(*table, request, store);
        QVariantList binds;
        filterSql(store, *table, query.filters, binds);
        for (const Filter &filter : query.filters)
            for (const auto &[column, pattern] : filter.patterns)
                pattern.matches(foldForIlike(tableName + QStringLiteral(" Ëë ßẞ 100% _x_")));
    } catch (const ApiError &) {
    }
    return 0;
}
