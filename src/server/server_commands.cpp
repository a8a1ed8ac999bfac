/*
 * Runs one-off commands against the configured store and turns the result, failures included, into
 * an exit status and one line of text. Each command opens the store through the same helper, which
 * also migrates it, and then leaves the real work to a backend call. A null store means the helper
 * has already written the failure into the outcome, so the command returns that as it is. Nothing
 * is kept between commands: the store belongs to the call and goes when it returns.
 */
#include "server/server_commands.h"

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/operator_commands.h"
#include "backend/store.h"

#include <QFile>
#include <memory>

namespace mirovel::server {

namespace {

/** The configured store at the current layout, as a starting service would find it; a store that
 *  cannot be opened is said in the outcome. */
std::unique_ptr<backend::Store> openStore(const backend::Settings &settings, CommandOutcome &outcome)
{
    // A failing migration lands in the same catch, so it too is reported as a store that cannot be
    // opened.
    try {
        std::unique_ptr<backend::Store> store = backend::Store::open(settings.db);
        store->migrate(backend::migrations());
        return store;
    } catch (const std::exception &error) {
        // The store's own words: they name the configured database, nothing of the command's input.
        outcome = {1, QStringLiteral("cannot open the store: ") + QString::fromUtf8(error.what())};
        return nullptr;
    }
}

CommandOutcome failed(const QString &line)
{
    return {1, line};
}

} // namespace

CommandOutcome importFile(const backend::Settings &settings, const QString &table, const QString &path)
{
    if (!backend::importTables().contains(table))
        return failed(QStringLiteral("--import takes leads, site_contacts or social_posts"));
    // The file is read before the store is opened, so a wrong path returns without migrating
    // anything.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("the import file cannot be read"));
    const QByteArray json = file.readAll();
    CommandOutcome outcome;
    const std::unique_ptr<backend::Store> store = openStore(settings, outcome);
    if (!store)
        return outcome;
    try {
        const int rows = backend::importRows(*store, settings, table, json);
        return {0, QStringLiteral("imported %1 row(s) into %2").arg(rows).arg(table)};
    } catch (const backend::ImportRefused &refused) {
        // The table name may be repeated here because it has already matched one of
        // importTables().
        return failed(
            QStringLiteral("import into %1 refused: %2").arg(table, QString::fromUtf8(refused.what())));
    } catch (const std::exception &) {
        // The exception's text is dropped, as a store error could repeat values from the rows.
        return failed(QStringLiteral("import into %1 failed in the store; nothing was stored").arg(table));
    }
}

CommandOutcome suppressAddress(const backend::Settings &settings, const QString &address)
{
    CommandOutcome outcome;
    const std::unique_ptr<backend::Store> store = openStore(settings, outcome);
    if (!store)
        return outcome;
    try {
        const backend::Caller nobody;
        // The lambda's result comes back through transaction(): false means the address was listed
        // already. Both results give status 0, so repeating the command succeeds.
        const bool listed =
            store->transaction([&] { return backend::suppressEmail(*store, nobody, address, QString()); });
        return {0, listed
                       ? QStringLiteral("the address is suppressed; its pending operator mails were dropped")
                       : QStringLiteral("the address was suppressed already; nothing changed")};
    } catch (const backend::ApiError &error) {
        if (error.code() == QLatin1String("email_address_bad"))
            return failed(QStringLiteral("--suppress-email takes one e-mail address (ASCII, one @ and a "
                                         "dotted domain)"));
        // Other refusals are told by their code alone, which keeps the address out of the line.
        return failed(QStringLiteral("the suppression was refused (%1); nothing changed").arg(error.code()));
    } catch (const std::exception &) {
        return failed(QStringLiteral("the suppression failed in the store; nothing changed"));
    }
}

} // namespace mirovel::server
