#pragma once

#include "documents/document_fonts.h"
#include "documents/document_style.h"

#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace mirovel::documents {

/** Rounding slack (points) when comparing heights summed from many blocks. */
inline constexpr double kHeightSlack = 0.01;

// The block layout of printed documents. Every size is in PDF points (1/72 inch); a block is an
// immutable value that is measured at a width, split where a page ends (text between lines, a
// column between its children; any other block moves whole) and painted into a rectangle.

/** How a text prints. */
struct TextStyle
{
    Face face = Face::sans;
    /** Font size in points. */
    double size = 9;
    QColor color = inkColor(Ink::text);
    /** Extra space after every letter, in points. */
    double spacing = 0;
    /** Horizontal alignment of each line in the text's width. */
    Qt::Alignment align = Qt::AlignLeft;
    /** At most this many lines, the last one ending in "…" when text is left over; 0 for no limit. */
    int maxLines = 0;
};

/** Where a named block landed: its page, counted from 1, and its rectangle on that page. */
struct Placement
{
    QString name;
    int page = 0;
    QRectF rect;
};

/** What blocks draw on: a painter while a document is written, none while it is only placed.
 *  Named blocks report their rectangles to `placements` when it is set. */
struct Surface
{
    QPainter *painter = nullptr;
    std::vector<Placement> *placements = nullptr;
    int page = 1;
    /** The name of the block being drawn and of the block directly around it, kept by Block::draw.
     *  A named image reports the rectangle its picture takes inside its box under its name followed
     *  by ":picture". */
    QString current;
    QString parent;
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;

/** One piece of a document's layout. */
class Block : public std::enable_shared_from_this<Block>
{
public:
    virtual ~Block() = default;

    /** The height the block takes at `width`. */
    virtual double height(double width) const = 0;
    /** The width the block needs when nothing wraps or stretches. */
    virtual double naturalWidth() const = 0;
    /** The least width the block can be drawn in: a text wraps or is cut to any width, a picture or
     *  drawing keeps its own. */
    virtual double minimumWidth() const { return stretches() ? 0 : naturalWidth(); }

    /** The part of the block that fits into `available` height at `width` and the rest. The first is
     *  null when nothing fits, the second when everything does. With `force` the first part takes at
     *  least one line or child even when that is taller than `available`, so that a page that starts
     *  empty always takes something (the document also forces a block that no page holds whole, and
     *  keeps its first part only where that fits). Blocks that do not split return {null, this}, or
     *  {this, null} when forced; rows and boxes made to split split only when forced. */
    virtual std::pair<BlockPtr, BlockPtr> split(double width, double available, bool force) const;

    /** Whether the block takes the whole width it is given. Blocks of a fixed size (images,
     *  drawings, stacks, boxes of a fixed width) do not: they stand at their own width, placed by
     *  the alignment of their column or cell. */
    virtual bool stretches() const { return true; }
    /** An empty gap, fixed or flexible: where a page ends it goes with the page break. */
    virtual bool isGap() const { return false; }
    /** A gap that takes the free height left on the page (see PdfDocument). */
    virtual bool isFlexibleGap() const { return false; }
    /** The block goes to the next page with what follows it rather than leave that to start a
     *  page alone (see PdfDocument). */
    virtual bool keepsWithNext() const { return false; }

    /** Paints the block into `rect` and reports it when it is named. */
    void draw(Surface &surface, const QRectF &rect) const;

    const QString &name() const { return m_name; }

protected:
    virtual void drawContent(Surface &surface, const QRectF &rect) const = 0;

private:
    friend BlockPtr named(const QString &name, BlockPtr block);
    QString m_name;
};

/** `block` with a name under which the layout reports where it landed. A block that splits over
 *  pages reports each part. Returns a renamed copy; `block` itself is not changed. */
BlockPtr named(const QString &name, BlockPtr block);

/** `block`, kept on one page with what follows it where that moves to a new page: the body's foot,
 *  or a block that moves whole (see PdfDocument); it moves whole. A table's header is one. Null
 *  for a null `block`. */
BlockPtr keptWithNext(BlockPtr block);

/** Text that wraps at word boundaries (inside a word when a word is wider than the line) and
 *  splits between lines. A "\n" starts a new line. */
BlockPtr text(const QString &content, const TextStyle &style);

/** One part of a joined text. A part with a code may be cut, its text ending in "…" and followed by
 *  its code in brackets, so that what it names stays known; a part without a code prints whole. */
struct TextPart
{
    QString text;
    QString code = {};

    bool operator==(const TextPart &) const = default;
};

/** `parts` joined in `style`, `separators[i]` after `parts[i]` (an inside and an outside colour
 *  joined by " / " among parts joined by " · "), in its line limit (one line when it sets none).
 *  Where the whole does not fit, the widest parts with a code are cut first, so that every part
 *  keeps a place: a long name beside short ones takes the room they leave. Where the parts printed
 *  whole need more lines than the limit, the text takes those lines and the cut parts share them. */
BlockPtr joinedText(std::vector<TextPart> parts, QStringList separators, TextStyle style);

/** How an image fills its box. */
enum class ImageFit {
    /** Scaled to fit inside the box with its proportions kept, placed by the alignment. */
    contain,
    /** Scaled to the box's width and height. */
    stretch,
};

/** An image from encoded bytes in a box of `box` points. The bytes are read with bounds (they may
 *  come from outside) and at about the resolution the box prints at; bytes that hold no readable
 *  picture leave the box empty, as absent bytes do. */
BlockPtr image(const QByteArray &bytes, QSizeF box, ImageFit fit = ImageFit::contain,
               Qt::Alignment align = Qt::AlignCenter, double opacity = 1);

/** A box of `size` points painted by `paint` in points from its top left, clipped to the box. */
BlockPtr canvas(QSizeF size, std::function<void(QPainter &, QSizeF)> paint);

/** Paints `content` in `style` turned a quarter turn about `anchor`: counter-clockwise (reading
 *  upwards) when `upwards`, else clockwise; `anchor` is the start of the text's baseline. */
void drawTurnedText(QPainter &painter, const QString &content, const TextStyle &style, QPointF anchor,
                    bool upwards = true);

/** A fixed vertical gap. */
BlockPtr gap(double height);
/** A gap that takes the free height left on the page, so that what follows it stands at the foot
 *  of the page; inside a row or a measured column it is empty. */
BlockPtr flexibleGap();

/** How a box frames its content: borders lie inside its edges, padding inside the borders. */
struct BoxStyle
{
    QMarginsF padding;
    /** Border widths per side; 0 for none. */
    QMarginsF border;
    QColor borderColor = inkColor(Ink::rule);
    /** Fill behind the content; invalid for none. */
    QColor fill;
    /** Fixed outer width and height; 0 to follow the content and the given width. */
    double width = 0;
    double height = 0;
    /** Whether a box taller than a page splits where the page ends, its content split there (a box
     *  that fits moves to the next page whole all the same). The first part is open at its foot (no
     *  bottom padding or border), the rest at its head. Not for a box of a fixed height. */
    bool splitsWhenTallerThanAPage = false;
};

/** `content` framed by `style`. Moves to the next page whole, unless it is taller than a page and
 *  its style lets it split. */
BlockPtr box(BlockPtr content, const BoxStyle &style);

/** One cell of a row: a fixed width, a share of the free width, or its content's natural width. */
struct Cell
{
    enum class Kind { fixed, flexible, natural };

    BlockPtr block;
    Kind kind = Kind::flexible;
    /** The width of a fixed cell, the weight of a flexible one. */
    double value = 1;
    /** Where the content stands in its cell: left (stretched to the cell), right or centred (at its
     *  natural width). */
    Qt::Alignment align = Qt::AlignLeft;
};

/** A cell `width` points wide. */
Cell fixedCell(double width, BlockPtr block, Qt::Alignment align = Qt::AlignLeft);
/** A cell that shares the width left by the others, by `weight`. */
Cell flexibleCell(BlockPtr block, double weight = 1, Qt::Alignment align = Qt::AlignLeft);
/** A cell as wide as its content needs, where the row has room for it. Where the fixed and natural
 *  cells of a row are wider than the row, the widest natural cells give way first, each down to
 *  its content's minimum width: a long name is wrapped, or cut at its text's line limit, while the
 *  short figures beside it keep their width. */
Cell naturalCell(BlockPtr block, Qt::Alignment align = Qt::AlignLeft);
/** An empty flexible cell: pushes what follows it to the right. */
Cell spacerCell(double weight = 1);

/** Cells side by side, as high as the highest, each placed by `align` (top, vertical centre or
 *  bottom). Moves to the next page whole; a top-aligned row taller than a page splits where the page
 *  ends, every cell at that height (a cell that does not split stays whole in the first part). */
BlockPtr row(std::vector<Cell> cells, Qt::Alignment align = Qt::AlignTop);

/** Blocks one under another. Children are stretched to the column's width when `align` is left
 *  (blocks of a fixed size stand at their width at the left) and stand at their natural width at the
 *  right or centre otherwise. Splits between children. */
BlockPtr column(std::vector<BlockPtr> children, Qt::Alignment align = Qt::AlignLeft);

/** A child of a stack: its block and its rectangle from the stack's top left. */
struct Layer
{
    BlockPtr block;
    QRectF rect;
};

/** Layers painted over each other, first underneath, in a box of `size`, clipped to it. */
BlockPtr stack(QSizeF size, std::vector<Layer> layers);

/** One row of a table: `cells` in a box padded `padding`, with a `rule`-wide rule of `ruleColor`
 *  along its bottom. A row taller than a page splits where the page ends. */
BlockPtr tableRow(std::vector<Cell> cells, QMarginsF padding, double rule = 0.5,
                  QColor ruleColor = inkColor(Ink::rule), Qt::Alignment align = Qt::AlignTop);

} // namespace mirovel::documents
