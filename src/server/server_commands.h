#pragma once

#include "backend/settings.h"

#include <QString>

namespace mirovel::server {

/** What a one-off command of the server's command line did: its exit status (0 done, 1 not) and the
 *  one line it says, on standard output when done and on standard error when not. A line of a
 *  failure quotes nothing of the command's input. */
struct CommandOutcome
{
    int status = 0;
    QString line;
};

/** `--import <table> FILE.json`: the file's array of rows inserted into leads, site_contacts or
 *  social_posts of the configured store, in one transaction (backend::importRows). */
CommandOutcome importFile(const backend::Settings &settings, const QString &table, const QString &path);

/** `--suppress-email ADDRESS`: the address listed in the configured store as the back office lists it,
 *  without a reason, its activity entry without a user (backend::suppressEmail). */
CommandOutcome suppressAddress(const backend::Settings &settings, const QString &address);

} // namespace mirovel::server
