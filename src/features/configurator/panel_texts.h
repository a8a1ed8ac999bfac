#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the configurator's side panel, its shutter and extension blocks and the door-panel picker
 *  that no other screen uses. Lengths in the composed sentences are whole millimetres. */
namespace mirovel::features::configurator::texts {

QString extras(const l10n::S &s);
QString addOnHint(const l10n::S &s);
QString left(const l10n::S &s);
QString right(const l10n::S &s);
QString adapterDivision(const l10n::S &s);
QString adapterSash(const l10n::S &s);

/** The kind chip of a shutter alone. */
QString rollerShutterKind(const l10n::S &s);
/** The heading of the shutter block. */
QString rollerShutterHeading(const l10n::S &s);
QString shutterAbove(const l10n::S &s);
QString shutterType(const l10n::S &s);
QString noShutterArticle(const l10n::S &s);
/** The ordinary roller shutter, as against the raff store. */
QString plainShutter(const l10n::S &s);
QString boxMounting(const l10n::S &s);
QString operation(const l10n::S &s);
QString motorSide(const l10n::S &s);
QString shutterColour(const l10n::S &s);
QString box(const l10n::S &s);
/** "Box 220 mm + curtain 1180 mm = 1400 mm. The price covers the whole area." */
QString shutterAloneNote(const l10n::S &s, long long box, long long height, long long total);
/** "Box 220 mm + window 1180 mm = 1400 mm" */
QString shutterAboveNote(const l10n::S &s, long long box, long long height);

QString extensionProfile(const l10n::S &s);
QString extensionBelow(const l10n::S &s);
QString extensionAbove(const l10n::S &s);
QString extensionLeft(const l10n::S &s);
QString extensionRight(const l10n::S &s);
QString noExtension(const l10n::S &s);
QString otherSize(const l10n::S &s);
QString size(const l10n::S &s);
QString otherSizeHint(const l10n::S &s);
/** "Extension 23 cm", the centimetres already written. */
QString extensionItem(const l10n::S &s, const QString &cm);
/** "The window itself: W × H mm. The opening stays W × H mm." */
QString extensionsNote(const l10n::S &s, long long width, long long height, long long outerWidth,
                       long long outerHeight);

QString panelDesign(const l10n::S &s);
QString plainPanel(const l10n::S &s);
QString anthracite(const l10n::S &s);
QString white(const l10n::S &s);
QString classic(const l10n::S &s);

} // namespace mirovel::features::configurator::texts
