#include "documents/pdf_document.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <deque>

namespace mirovel::documents {

namespace {

/** The most layout passes: the page count settles after two unless a running block's height
 *  changes with it; after this many the last layout stands. */
constexpr int kMaxPasses = 4;

QPageLayout pageLayout(const PageSetup &setup)
{
    return QPageLayout(setup.size, setup.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

/** XMP metadata with the title, the author as dc:creator and the creating program. */
QByteArray xmpMetadata(const DocumentInfo &info)
{
    const QString xmp =
        QStringLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                       "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                       "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "<xmp:CreatorTool>%3</xmp:CreatorTool>\n"
                       "</rdf:Description>\n"
                       "</rdf:RDF>\n"
                       "</x:xmpmeta>\n"
                       "<?xpacket end=\"w\"?>")
            .arg(xmlEscaped(info.title), xmlEscaped(info.author), xmlEscaped(info.creator));
    return xmp.toUtf8();
}

} // namespace

PageSetup PageSetup::a4(QPageLayout::Orientation orientation, QMarginsF margins)
{
    return PageSetup{QPageSize(QPageSize::A4), orientation, margins};
}

PageSetup PageSetup::millimetres(double width, double height, QMarginsF margins)
{
    // An exact size: a fuzzy match could take a standard size or turn the page.
    return PageSetup{
        QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, margins};
}

QSizeF PageSetup::pointSize() const
{
    return pageLayout(*this).fullRect(QPageLayout::Point).size();
}

PdfDocument::PdfDocument(PageSetup setup, DocumentInfo info)
    : m_setup(std::move(setup)), m_info(std::move(info))
{}

void PdfDocument::add(BlockPtr block)
{
    if (block)
        m_body.push_back(std::move(block));
}

double PdfDocument::headerHeight(int page, int count) const
{
    if (page < m_headerFrom || !m_header)
        return 0;
    const BlockPtr header = m_header(page, count);
    const QSizeF size = m_setup.pointSize();
    return header ? header->height(size.width() - m_setup.margins.left() - m_setup.margins.right()) : 0;
}

double PdfDocument::footerHeight(int page, int count) const
{
    if (!m_footer)
        return 0;
    const BlockPtr footer = m_footer(page, count);
    const QSizeF size = m_setup.pointSize();
    return footer ? footer->height(size.width() - m_setup.margins.left() - m_setup.margins.right()) : 0;
}

std::vector<PdfDocument::Page> PdfDocument::paginate(int count) const
{
    const QSizeF size = m_setup.pointSize();
    const QMarginsF &margins = m_setup.margins;
    const double width = std::max(size.width() - margins.left() - margins.right(), 1.0);
    const double left = margins.left();
    // The body's height on page `number`.
    const auto roomOf = [&](int number) {
        return size.height() - margins.bottom() - footerHeight(number, count) - margins.top() -
               headerHeight(number, count);
    };
    // The blocks at the end of `page` that keep with what follows (and the gaps between them), taken
    // off the page in their order: only while something else stays on it, and only when they and
    // `tail` high after them fit on a page of `room`.
    const auto takeKeptWithNext = [width](Page &page, double tail, double room) {
        std::size_t first = page.items.size();
        std::size_t kept = 0;
        for (std::size_t i = page.items.size(); i-- > 0;) {
            const Item &item = page.items[i];
            if (item.block->isGap())
                continue;
            if (!item.block->keepsWithNext() || !item.clip.isNull())
                break;
            first = i;
            ++kept;
        }
        std::vector<BlockPtr> carried;
        if (kept == 0 || first == 0)
            return carried;
        double height = tail;
        for (std::size_t i = first; i < page.items.size(); ++i)
            height += page.items[i].block->height(width);
        if (height > room + kHeightSlack)
            return carried;
        for (std::size_t i = first; i < page.items.size(); ++i)
            carried.push_back(page.items[i].block);
        page.items.erase(page.items.begin() + std::ptrdiff_t(first), page.items.end());
        return carried;
    };

    std::vector<Page> pages;
    double top = 0;
    double bottom = 0;
    double cursor = 0;
    bool empty = true;
    auto newPage = [&] {
        pages.emplace_back();
        const int number = int(pages.size());
        top = margins.top() + headerHeight(number, count);
        bottom = size.height() - margins.bottom() - footerHeight(number, count);
        cursor = top;
        empty = true;
    };
    auto place = [&](const BlockPtr &block, double height, QRectF clip = QRectF()) {
        const double w = block->stretches() ? width : std::min(block->naturalWidth(), width);
        pages.back().items.push_back(Item{block, QRectF(left, cursor, w, height), clip});
        cursor += height;
        empty = false;
    };

    newPage();
    std::deque<BlockPtr> queue(m_body.begin(), m_body.end());
    while (!queue.empty()) {
        const BlockPtr block = queue.front();
        queue.pop_front();

        if (block->isFlexibleGap()) {
            // What follows, and the same without the gaps it ends in: those gaps lift it from the
            // foot of the page where there is room, and give way where there is none.
            double tail = 0;
            double trailingGaps = 0;
            for (const BlockPtr &next : queue) {
                if (next->isFlexibleGap())
                    continue;
                const double h = next->height(width);
                tail += h;
                trailingGaps = next->isGap() ? trailingGaps + h : 0;
            }
            const double bare = tail - trailingGaps;
            // A foot that starts a page takes along the blocks before it that keep with it: from this
            // page when the foot does not fit below them, from the last page when that ended just
            // before the foot.
            std::vector<BlockPtr> carried;
            if (bare > bottom - cursor + kHeightSlack && !empty) {
                carried = takeKeptWithNext(pages.back(), bare, roomOf(int(pages.size()) + 1));
                newPage();
            } else if (empty && pages.size() > 1) {
                carried = takeKeptWithNext(pages[pages.size() - 2], bare, bottom - top);
            }
            if (!carried.empty()) {
                queue.push_front(block);
                queue.insert(queue.begin(), carried.begin(), carried.end());
                continue;
            }
            // What follows stands at the foot of this page, or flows on when taller than a page.
            if (tail <= bottom - cursor + kHeightSlack)
                cursor = std::max(cursor, bottom - tail);
            else if (bare <= bottom - cursor + kHeightSlack)
                cursor = std::max(cursor, bottom - bare);
            continue;
        }

        const double height = block->height(width);
        if (cursor + height <= bottom + kHeightSlack) {
            place(block, height);
            continue;
        }
        if (block->isGap()) {
            // A gap where the page ends goes with the page break; at the end of the body it goes alone.
            if (std::any_of(queue.begin(), queue.end(), [](const BlockPtr &next) { return !next->isGap(); }))
                newPage();
            continue;
        }
        auto [first, rest] = block->split(width, bottom - cursor, empty);
        if (first && first != block) {
            const double firstHeight = first->height(width);
            place(first, firstHeight,
                  firstHeight > bottom - cursor + kHeightSlack ? QRectF(left, top, width, bottom - top)
                                                               : QRectF());
            if (rest)
                queue.push_front(rest);
            newPage();
            continue;
        }
        if (!empty && height > roomOf(int(pages.size()) + 1) + kHeightSlack) {
            // No page holds it whole, so it starts here where its first part fits, rather than leave
            // the rest of this page empty.
            auto [head, tail] = block->split(width, bottom - cursor, true);
            if (head && tail && head->height(width) <= bottom - cursor + kHeightSlack) {
                place(head, head->height(width));
                queue.push_front(tail);
                newPage();
                continue;
            }
        }
        if (!empty) {
            // It moves whole to the next page, and the blocks that keep with it (a table's header)
            // go along rather than end this one.
            const std::vector<BlockPtr> carried =
                takeKeptWithNext(pages.back(), height, roomOf(int(pages.size()) + 1));
            queue.push_front(block);
            queue.insert(queue.begin(), carried.begin(), carried.end());
            newPage();
            continue;
        }
        // Taller than an empty page and not to be split: a page of its own, clipped.
        place(block, height, QRectF(left, top, width, bottom - top));
        if (!queue.empty())
            newPage();
    }
    return pages;
}

std::vector<PdfDocument::Page> PdfDocument::paginateUntilStable() const
{
    int count = 1;
    std::vector<Page> pages;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        pages = paginate(count);
        if (int(pages.size()) == count)
            break;
        count = int(pages.size());
    }
    return pages;
}

void PdfDocument::paint(const std::vector<Page> &pages, Surface &surface, QPainter *painter) const
{
    const QSizeF size = m_setup.pointSize();
    const QMarginsF &margins = m_setup.margins;
    const double width = size.width() - margins.left() - margins.right();
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        const int number = i + 1;
        surface.page = number;
        if (painter && i > 0)
            static_cast<QPdfWriter *>(painter->device())->newPage();
        if (number >= m_headerFrom && m_header) {
            if (const BlockPtr header = m_header(number, count))
                header->draw(surface, QRectF(margins.left(), margins.top(), width, header->height(width)));
        }
        for (const Item &item : pages[std::size_t(i)].items) {
            if (painter && !item.clip.isNull()) {
                painter->save();
                painter->setClipRect(item.clip);
            }
            item.block->draw(surface, item.rect);
            if (painter && !item.clip.isNull())
                painter->restore();
        }
        if (m_footer) {
            if (const BlockPtr footer = m_footer(number, count)) {
                const double h = footer->height(width);
                footer->draw(surface, QRectF(margins.left(), size.height() - margins.bottom() - h, width, h));
            }
        }
    }
}

DocumentLayout PdfDocument::layout() const
{
    const std::vector<Page> pages = paginateUntilStable();
    DocumentLayout result;
    result.pageCount = int(pages.size());
    result.pageSize = m_setup.pointSize();
    Surface surface;
    surface.placements = &result.placements;
    paint(pages, surface, nullptr);
    return result;
}

QByteArray PdfDocument::write() const
{
    const std::vector<Page> pages = paginateUntilStable();

    QByteArray bytes;
    // The writer adds to the buffer in many small pieces; room reserved up front spares copying
    // the document over and over as it grows (a third of the writing time of a 20-page quote).
    bytes.reserve(1 << 20);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit is one point
        writer.setPageLayout(pageLayout(m_setup));
        writer.setTitle(m_info.title);
        writer.setCreator(m_info.creator);
        writer.setDocumentXmpMetadata(xmpMetadata(m_info));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        Surface surface;
        surface.painter = &painter;
        paint(pages, surface, &painter);
        painter.end();
    }
    return bytes;
}

} // namespace mirovel::documents
