#pragma once

#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <stdexcept>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::field {

/** A catalogue that cannot price a measurement: it has no profile system, glass or colour. */
class CatalogNotReady : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The positions of a priced measurement as the service's quote_from_measurement takes them, in line
 *  order: one per valid line, priced with the catalogue's first system, its first low-e glass (else
 *  its first glass) and its first colour inside and out, plus a shutter line where the position has
 *  a shutter and the catalogue a shutter article. Names are in the language of `s`. Throws
 *  CatalogNotReady, and engine::JsonReadError for stored lines that cannot be read. */
Json measurementPositions(const catalog::Catalog &catalog, const Json &measurements, const l10n::S &s);

/** The title of a quote made from a measurement: "Measurement", then " · " and the address when
 *  there is one. */
QString measurementQuoteTitle(const l10n::S &s, const QString &address);

/** What a measurement became: its quote, and the lines the quote left out with why, each as
 *  "P3 · 100 × 5000 mm: width under 300 mm" in line order. */
struct MeasurementQuote
{
    QString quoteId;
    QStringList leftOut;
};

/** What the office is told when "Create quote" made no quote, in the language of `s`: why, for every
 *  failure the conversion meets (a catalogue without materials, lines that cannot be read, the
 *  service's refusals by their code, no connection); a refusal without words of its own is named by
 *  its code. */
QString quoteFailureText(const l10n::S &s, const std::exception &error);

/** Turns a sent measurement (a `visits` row) into a priced draft quote: the positions are priced
 *  here, then one service call writes customer, quote, positions and the visit's link, or nothing.
 *  A measurement already quoted answers its quote. Gives the quote's id and the lines it left out;
 *  every failure reaches the caller, before anything is written when the catalogue or the lines
 *  cannot be priced. */
QCoro::Task<MeasurementQuote> quoteFromMeasurement(data::Repo &repo,
                                                   std::shared_ptr<const catalog::Catalog> catalog, Json row,
                                                   const l10n::S &s);

} // namespace mirovel::features::field
