#pragma once

#include <QString>
#include <optional>

namespace mirovel::l10n {

/** Italian text of a German document or portal text; none when the German text is not one
 *  of the built-in keys (the caller then shows English). */
std::optional<QString> italianByGerman(const QString &german);
/** French text of a German document or portal text; none when it is not a built-in key. */
std::optional<QString> frenchByGerman(const QString &german);

} // namespace mirovel::l10n
