#pragma once

#include "documents/pdf_layout.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace mirovel::documents {

/** The paper of a document and the margins its content keeps, in points. */
struct PageSetup
{
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{36, 36, 36, 40};

    /** A4 upright or on its side. */
    static PageSetup a4(QPageLayout::Orientation orientation, QMarginsF margins);
    /** A page of `width` × `height` millimetres as given: a label of 62 × 29 mm stays wider than tall. */
    static PageSetup millimetres(double width, double height, QMarginsF margins);

    /** The page's width and height in points, turned by the orientation. */
    QSizeF pointSize() const;
};

/** The information entries of a document. The author goes into the XMP metadata (dc:creator). */
struct DocumentInfo
{
    QString title;
    QString author;
    QString creator = QStringLiteral("Mirovel");
};

/** The running header or footer of page `page` (from 1) of `count`; null for none. */
using RunningBlock = std::function<BlockPtr(int page, int count)>;

/** Where everything of a laid-out document stands. */
struct DocumentLayout
{
    int pageCount = 0;
    QSizeF pageSize;
    /** Every named block, in the order painted: header, body, footer of page 1, then page 2, … */
    std::vector<Placement> placements;
};

/** One flowing document: body blocks run down the pages between the running header (from page 2
 *  unless told otherwise) and the footer (every page), both told their page and the page count. Laid out in
 * passes until the page count holds (two for almost every document), then painted. A block that does not fit
 *  the rest of a page moves to the next one whole, unless it is text (split between lines) or a
 *  column (split between its children); one that no page holds whole and that splits (a table row, a
 *  box made to split) starts where it is when its first part fits there, else on the next page; a
 *  block taller than an empty page that does not split gets a page of its own and is clipped, so
 *  pagination always ends. A fixed gap where a page ends is dropped. A flexible
 *  gap in the body takes the free height so that the blocks after it end at the foot of the page
 *  (the gaps they end in given up where only the blocks fit); when they do not fit below the content,
 *  they move to the next page and stand at its foot, and the blocks right before them that keep with
 *  what follows (keptWithNext) go along, so that they never start a page alone. */
class PdfDocument
{
public:
    PdfDocument(PageSetup setup, DocumentInfo info);

    /** The running header, from page `firstPage` on (a letter's first page has its own head; a
     *  workshop list repeats it on every page). */
    void setHeader(RunningBlock header, int firstPage = 2)
    {
        m_header = std::move(header);
        m_headerFrom = firstPage;
    }
    void setFooter(RunningBlock footer) { m_footer = std::move(footer); }
    /** Appends a block to the body; null is ignored. */
    void add(BlockPtr block);

    /** Lays the document out without painting it. */
    DocumentLayout layout() const;
    /** Lays the document out and writes it as PDF bytes, with its fonts embedded as subsets. */
    QByteArray write() const;

private:
    struct Item
    {
        BlockPtr block;
        QRectF rect;
        /** The page's content area when the block is taller than it and is clipped. */
        QRectF clip;
    };
    struct Page
    {
        std::vector<Item> items;
    };

    std::vector<Page> paginate(int count) const;
    std::vector<Page> paginateUntilStable() const;
    void paint(const std::vector<Page> &pages, Surface &surface, QPainter *painter) const;
    double headerHeight(int page, int count) const;
    double footerHeight(int page, int count) const;

    PageSetup m_setup;
    DocumentInfo m_info;
    RunningBlock m_header;
    int m_headerFrom = 2;
    RunningBlock m_footer;
    std::vector<BlockPtr> m_body;
};

} // namespace mirovel::documents
