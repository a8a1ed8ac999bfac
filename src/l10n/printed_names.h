#pragma once

#include "l10n/strings.h"

#include <QString>

namespace mirovel::engine {
class Design;
}

namespace mirovel::l10n {

// Names of quote positions and service lines as screens and documents print them. A stored name
// that is the automatic name in any of the six languages prints as the automatic name in the
// reader's language; any other stored name prints as written.

/** The word of a position kind: "door" Door, "balcony_door" Balcony door, "sliding" Sliding,
 *  "fixed" Fixed, "shutter" Roller shutter, anything else Window. */
QString itemKindWord(const QString &kind, const S &s);

/** `word`, and for two leaves or more " · ", the count and "fields": "Window · 3 fields". */
QString withFields(const QString &word, int leaves, const S &s);

/** The automatic name of a position: its kind word with the leaf count ("Window · 3 fields"); a
 *  roller shutter is named without the count. */
QString automaticItemName(const QString &kind, const engine::Design &design, const S &s);

/** The name a measured opening of kind `kind` gives the position it becomes ("window1",
 *  "window2", "fixed", "balcony", "door", "sliding", "shutter"; any other code as "window2"):
 *  "Window, 2 sashes", "Entrance door". */
QString measuredKindName(const QString &kind, const S &s);

/** The printed name of a position stored as `stored`: the automatic name in the language of `s`
 *  when `stored` is empty or equals the automatic name in any language (for a shutter of several
 *  fields also "Roller shutter · 2 fields", the name the configurator gives it). A measured
 *  opening's name in any language ("Window, 2 sashes"), alone or after the room the measurer typed
 *  ("Kitchen · Window, 2 sashes"), prints in the language of `s`, the room as typed. Any other
 *  name prints as stored. */
QString itemName(const QString &stored, const QString &kind, const engine::Design &design, const S &s);

/** The name of a service kind: "transport" Transport, "demontim" Removal of old windows,
 *  "montim" Installation, anything else Service. */
QString serviceKindName(const S &s, const QString &kind);

/** The printed name of a service line: for the three kinds with their own name, a stored name that
 *  equals that name in any language prints in the language of `s`; any other name as stored. */
QString serviceName(const QString &kind, const QString &stored, const S &s);

/** A stored unit in the reader's language: pieces ("pcs", "piece" or "copë") as the language counts
 *  them (copë, pcs, kom, Stk.), a lump sum ("paushall") in words, a pack ("pack") as pako, pack or
 *  pak., square metres ("m2" or "sqm") as m² in every language; any other unit as stored. */
QString unitName(const QString &unit, const S &s);

/** The unit of a service line: unitName, so "paushall" lump sum, "copë" pcs, "m2" m². */
QString serviceUnit(const QString &unit, const S &s);

/** A door panel without a model: "Plain panel". */
QString plainPanelName(const S &s);

/** A document's line that names a position or a service without its kind or design (an invoice's
 *  line made from a quote): an automatic position name of any kind and field count ("Prozor · 2
 *  polja"), a measured opening's name, the name of a service kind with its own name or a discount
 *  line ("Discount 7%"), in any language, prints in the language of `s`; any other text as stored. */
QString lineName(const QString &stored, const S &s);

/** The printed title of a quote: a measurement's title in any language ("Merenje · Rr. Vuka 2") in
 *  the language of `s`, the address as typed; any other title as stored. */
QString quoteTitle(const QString &stored, const S &s);

} // namespace mirovel::l10n
