#pragma once

#include "data/company_info.h"
#include "data/item_extra.h"
#include "data/item_meta.h"
#include "data/quote_item.h"
#include "data/quote_row.h"
#include "engine/design.h"
#include "l10n/strings.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::documents {

/** The maker's web address printed in the middle of a quote's footer, as the build set it; empty
 *  when the build leaves it out. */
QString makerWebAddress();

/** Everything one quote document prints. Builders read these values only, never the installed
 *  catalogue or the screen, so that a document can be built off the UI thread. */
struct QuoteDocument
{
    /** Company images by key: "logo", "signature", "stamp", "sys:<id>:1", "sys:<id>:2" (photos of a
     *  profile system), "art:<id>:1" (photo of an article). */
    QMap<QString, QByteArray> assets;
    data::CompanyInfo company;
    /** In print order. */
    std::vector<data::QuoteItem> items;
    data::QuoteRow quote;
    /** The text table of the quote's own language, never the screen's. */
    l10n::S s;
    /** The catalogue the quote prints with: names of systems, glass, colours and articles. */
    std::shared_ptr<const catalog::Catalog> catalog;
    /** Door-panel model code → encoded picture, from QuotePdf::panelImages. */
    QMap<QString, QByteArray> panelImages;
    /** The middle of the footer. */
    QString webAddress = makerWebAddress();
};

/** One drawing cell of the order sheet or the sketches. */
struct SheetItem
{
    /** The position's label such as "P1"; none shows the item's place in the list, from 1. */
    std::optional<QString> position;
    /** The position's name as stored; the sheet prints it as l10n::itemName gives it in its own
     *  language, by the kind in `meta`. */
    QString name;
    double qty = 1;
    engine::Design design;
    data::ItemMeta meta;
    /** The extras the cell's detail line names (order sheet only), each by its name and the code of
     *  its catalogue article. */
    std::vector<data::ItemExtra> extras;

    explicit SheetItem(engine::Design design) : design(std::move(design)) {}
};

/** What a sheet's positions add up to: units, sashes (passive ones too), glass panes and their area
 *  (panels left out), and shutters. */
struct SheetTotals
{
    double pieces = 0;
    long long sashes = 0;
    long long panes = 0;
    double glassArea = 0;
    long long shutters = 0;
};

/** One row of a quote's totals: its label and its amount. */
struct TotalRow
{
    QString label;
    QString value;
};

/** The rows of a quote's totals column: subtotal, discount and VAT above the total, the glass area
 *  and the weight below it, each only where it has something to say. */
struct QuoteTotalRows
{
    std::vector<TotalRow> above;
    TotalRow total;
    std::vector<TotalRow> below;
};

/** The totals of `quote` with the glass area in m² and the weight in kg of its positions. */
QuoteTotalRows quoteTotalRows(const data::QuoteRow &quote, const data::CompanyInfo &company, double glassArea,
                              double weight, const l10n::S &s);

/** A pane's size on the order sheet: whole millimetres, width "×" height, "612×1131". */
QString paneLabel(double widthMm, double heightMm);

/** The printed documents of a quote and of its production order. Each builder returns new PDF
 *  bytes that belong to the caller and throws on failure (DocumentError for data that cannot
 *  print, such as a window in a catalogue without a profile system). */
class QuotePdf
{
public:
    QuotePdf() = delete;

    /** The quote document in its design and language. */
    static QByteArray build(const QuoteDocument &document);

    /** The pictures of every door-panel model the items' leaves name, read from the program's
     *  files; a model without a picture has no entry. Safe off the UI thread. */
    static QMap<QString, QByteArray> panelImages(const std::vector<data::QuoteItem> &items);

    /** The order sheet: six drawings a page (fewer where names printed whole make them taller)
     *  with their details and pane sizes, what all positions share once in the header, and the
     *  totals on the last page. */
    static QByteArray orderSheet(const data::CompanyInfo &company, const std::optional<QString> &customer,
                                 const QDate &date, const std::vector<SheetItem> &items,
                                 const QString &number, const l10n::S &s, const catalog::Catalog &catalog);

    /** The bare drawings of a quote's positions, six a page, glass-only rows included. */
    static QByteArray sketches(const data::CompanyInfo &company, const std::vector<data::QuoteItem> &items,
                               const data::QuoteRow &quote, const l10n::S &s,
                               const catalog::Catalog &catalog);

    /** The totals of a sheet's items. Throws DocumentError for items in a catalogue without a
     *  profile system. */
    static SheetTotals sheetTotals(const std::vector<SheetItem> &items, const catalog::Catalog &catalog);
};

} // namespace mirovel::documents
