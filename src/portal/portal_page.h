#pragma once

#include "l10n/lang.h"

#include <QByteArray>
#include <QString>

namespace mirovel::portal {

struct PortalOffer;

/** The page's files that the server serves under /portal/v1/static/: the stylesheet, the script, the
 *  two Geist faces and the product's icon (icon.svg and mirovel.ico), each named with a digest of its
 *  content, so that a browser may keep it for good and a new build is fetched anew. */
struct StaticFile
{
    QByteArray contentType;
    QByteArray bytes;
};
/** The file of that versioned name ("portal.3f2a….css"), or nothing. */
const StaticFile *staticFile(const QString &name);
/** The versioned name of a file ("portal.css" → "portal.3f2a….css"). */
QString staticName(const QString &plainName);

/** The customer page of an offer in `lang`, with `token` in its links and for its decisions. Stored
 *  texts are escaped; the logo and the customer's signature are read with bounds and re-encoded, and
 *  left out when unreadable. No inline script and no style attribute: the page's policy allows only the
 *  server's own files. Safe off the UI thread. */
QByteArray offerPage(const PortalOffer &offer, const QString &token, l10n::Lang lang);

/** "This quote was not found", in `lang`. */
QByteArray notFoundPage(l10n::Lang lang);
/** The answer past the address's limits: "Too many attempts…" in the six languages. */
QByteArray tooManyPage();
/** The server's root without an offer (an invitation link among others): the link opens in the app,
 *  with the address when the link names one. */
QByteArray appLinkPage(l10n::Lang lang, const QString &email);

/** `text` with &, <, >, " and ' written as entities. */
QString htmlEscaped(const QString &text);

} // namespace mirovel::portal
