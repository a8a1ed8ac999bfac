/*
 * Builds the block tree of a document and measures, splits and paints it. A parent hands each
 * child a width and gets a height back; drawing repeats the same measuring at the width of the
 * rectangle it is given, so both must choose child widths by the same rules. Split returns the
 * part for this page and the rest, either of which may be null, and leaves the block itself
 * unchanged. Block::draw records names and then calls drawContent, which also runs without a
 * painter, so that a layout pass collects placements. The block classes stay private here, and the
 * factory functions at the end create them as shared objects, which shared_from_this in the splits
 * relies on.
 */
#include "documents/pdf_layout.h"

#include "drawing/image_bytes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

namespace mirovel::documents {

namespace {

/** Photos are embedded at about this resolution of their printed size: sharp on paper, far
 *  smaller (and quicker to decode and write) than a camera's full size. */
constexpr double kImageDpi = 150;

// --- Text ---------------------------------------------------------------------------------------

/** One laid-out line of a text. */
struct Line
{
    // Measured from the top of the whole text, also when the line belongs to a part that starts
    // further down; a part subtracts the y of its own first line.
    double y = 0;
    double height = 0;
    /** Set on the last kept line of a text cut at its line limit. */
    QString elided;
};

/** The text, its font and its lines at the width last asked for. Shared by the parts of a text
 *  split over pages; the lines are computed again only for another width. */
class TextData
{
public:
    // QTextLayout lays out a single paragraph and does not break at a plain newline, so newlines
    // become line separators, which force a break inside the paragraph.
    TextData(const QString &content, const TextStyle &style)
        : m_content(QString(content).replace(QLatin1Char('\n'), QChar::LineSeparator)), m_style(style),
          m_font(documentFont(style.face, style.size, style.spacing))
    {}

    const TextStyle &style() const { return m_style; }
    const QFont &font() const { return m_font; }
    bool isEmpty() const { return m_content.isEmpty(); }

    // The lines at `width`, from a cache that holds one width at a time. The reference is good
    // until a call with another width, which clears and refills the same vector.
    const std::vector<Line> &lines(double width) const
    {
        // Widths reached by different sums of the same paddings differ in the last bits; those are
        // the same width, and laying the text out again would shape it again.
        if (!m_layout || std::abs(width - m_width) > 1e-6)
            layOut(width);
        return m_lines;
    }
    const QTextLayout &layout(double width) const
    {
        // Called for its effect: it makes sure that m_layout exists and was made for this width
        // before it is dereferenced.
        lines(width);
        return *m_layout;
    }

    // The width of the widest line when the text breaks only at its own line separators. It does
    // not depend on any width asked for, so it is computed once and kept apart from the lines.
    double naturalWidth() const
    {
        if (!m_natural) {
            QTextLayout layout(m_content, m_font, pointDevice());
            layout.setTextOption(option(QTextOption::NoWrap));
            layout.beginLayout();
            double widest = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // A width no line reaches, so that naturalTextWidth reports the full length of the
                // line.
                line.setLineWidth(1e6);
                widest = std::max(widest, line.naturalTextWidth());
            }
            layout.endLayout();
            // Rounded up to a hundredth, so that a text laid out at its own natural width does not
            // wrap over a rounding error: 41.2337 becomes 41.24, never 41.23.
            m_natural = std::ceil(widest * 100) / 100;
        }
        return *m_natural;
    }

private:
    QTextOption option(QTextOption::WrapMode wrap) const
    {
        QTextOption option(m_style.align);
        option.setWrapMode(wrap);
        option.setUseDesignMetrics(true);
        return option;
    }

    // Breaks the text into lines at `width` and, past the line limit, cuts the last kept line. A
    // word wider than the line is broken inside, so a narrow column gives more lines rather than
    // text that sticks out.
    void layOut(double width) const
    {
        m_width = width;
        m_lines.clear();
        m_layout = std::make_unique<QTextLayout>(m_content, m_font, pointDevice());
        m_layout->setTextOption(option(QTextOption::WrapAtWordBoundaryOrAnywhere));
        m_layout->beginLayout();
        double y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            // At least one point, so that a column squeezed to nothing still yields lines.
            line.setLineWidth(std::max(width, 1.0));
            line.setPosition(QPointF(0, y));
            m_lines.push_back(Line{y, line.height(), QString()});
            y += line.height();
        }
        m_layout->endLayout();

        // Zero or less means no limit.
        const int limit = m_style.maxLines;
        if (limit > 0 && int(m_lines.size()) > limit) {
            // Only the list of kept lines shrinks. The QTextLayout keeps its full set, which is
            // why lineAt(limit - 1) still answers below and why its ascent can be used when the
            // cut line is painted.
            m_lines.resize(std::size_t(limit));
            // The last kept line takes the rest of the text, cut with an ellipsis to the width.
            const QTextLine last = m_layout->lineAt(limit - 1);
            const QString rest =
                m_content.mid(last.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            const QFontMetricsF metrics(m_font, pointDevice());
            QString elided = metrics.elidedText(rest, Qt::ElideRight, std::max(width, 1.0));
            // An empty `elided` means an uncut line to the drawing code, so a width too narrow
            // even for the ellipsis still gets one.
            m_lines.back().elided = elided.isEmpty() ? QStringLiteral("…") : elided;
        }
    }

    QString m_content;
    TextStyle m_style;
    QFont m_font;
    // Filled by const methods on demand. While m_layout is null nothing has been laid out,
    // whatever m_width says.
    mutable double m_width = -1;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable std::vector<Line> m_lines;
    mutable std::optional<double> m_natural;
};

/** Lines [first, last) of a text; the whole text when last is -1. */
class TextBlock : public Block
{
public:
    // A part holds line numbers, not text of its own, so it means the same lines only at the width
    // it was split at. Whoever splits a text has to measure and draw the parts at that same width.
    TextBlock(std::shared_ptr<const TextData> data, int first = 0, int last = -1)
        : m_data(std::move(data)), m_first(first), m_last(last)
    {}

    double height(double width) const override
    {
        if (m_data->isEmpty())
            return 0;
        const std::vector<Line> &lines = m_data->lines(width);
        const int last = end(lines);
        if (last <= m_first)
            return 0;
        return lines[std::size_t(last - 1)].y + lines[std::size_t(last - 1)].height -
               lines[std::size_t(m_first)].y;
    }

    // A part answers with the natural width of the whole text. Cells and columns that size a child
    // by its natural width therefore give the part the width it was split at, and its line numbers
    // stay right.
    double naturalWidth() const override { return m_data->naturalWidth(); }

    std::pair<BlockPtr, BlockPtr> split(double width, double available, bool force) const override
    {
        const std::vector<Line> &lines = m_data->lines(width);
        const int last = end(lines);
        if (m_data->isEmpty() || last <= m_first)
            return {shared_from_this(), nullptr};
        const double top = lines[std::size_t(m_first)].y;
        int fits = m_first;
        while (fits < last &&
               lines[std::size_t(fits)].y + lines[std::size_t(fits)].height - top <= available + kHeightSlack)
            ++fits;
        if (fits == last)
            return {shared_from_this(), nullptr};
        if (fits == m_first && !force)
            return {nullptr, shared_from_this()};
        // A forced split gives away at least one line even when it is too tall, so that each
        // forced step makes progress.
        fits = std::max(fits, m_first + 1);
        // The rest takes m_last and not the resolved `last`, so that an open end (-1) stays open.
        return {std::make_shared<TextBlock>(m_data, m_first, fits),
                fits == last ? nullptr : std::make_shared<TextBlock>(m_data, fits, m_last)};
    }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        if (!surface.painter || m_data->isEmpty())
            return;
        const std::vector<Line> &lines = m_data->lines(rect.width());
        const QTextLayout &layout = m_data->layout(rect.width());
        const int last = end(lines);
        if (last <= m_first)
            return;
        QPainter &painter = *surface.painter;
        painter.save();
        painter.setPen(m_data->style().color);
        // Moves the layout up by the y of the first line, so that a part starts at the top of its
        // rectangle: for a part whose first line stands at 24, the origin lies 24 points above it.
        const QPointF origin(rect.left(), rect.top() - lines[std::size_t(m_first)].y);
        for (int i = m_first; i < last; ++i) {
            const Line &line = lines[std::size_t(i)];
            if (line.elided.isEmpty()) {
                layout.lineAt(i).draw(&painter, origin);
                continue;
            }
            // A cut line is not in the layout, which still holds the uncut words, so it is painted
            // by hand. The layout line gives only the baseline: drawText wants the baseline, hence
            // the ascent added to the line's top.
            const QTextLine textLine = layout.lineAt(i);
            const QFontMetricsF metrics(m_data->font(), pointDevice());
            const double width = metrics.horizontalAdvance(line.elided);
            double x = rect.left();
            // The layout aligns its own lines; this one has to repeat the alignment of the style.
            if (m_data->style().align & Qt::AlignRight)
                x = rect.right() - width;
            else if (m_data->style().align & Qt::AlignHCenter)
                x = rect.left() + (rect.width() - width) / 2;
            painter.setFont(m_data->font());
            painter.drawText(QPointF(x, origin.y() + line.y + textLine.ascent()), line.elided);
        }
        painter.restore();
    }

private:
    // The end of the part as an index into `lines`, clamped so that a stored end never passes the
    // lines there are.
    int end(const std::vector<Line> &lines) const
    {
        return m_last < 0 ? int(lines.size()) : std::min(m_last, int(lines.size()));
    }

    std::shared_ptr<const TextData> m_data;
    int m_first;
    int m_last;
};

/** Parts joined into one text, the widest of those with a code cut first where the whole passes
 *  its line limit. The text is made again only for another width. */
class JoinedTextBlock : public Block
{
public:
    // Fits the parts into style.maxLines lines, where a limit of zero or less counts as one. The
    // split is not overridden, so a joined text moves to the next page whole.
    JoinedTextBlock(std::vector<TextPart> parts, QStringList separators, TextStyle style)
        : m_parts(std::move(parts)), m_separators(std::move(separators)),
          m_limit(std::max(style.maxLines, 1)), m_style(std::move(style))
    {
        // The text is fitted to its lines here; what is left over takes lines of its own.
        m_style.maxLines = 0;
        // One separator fewer than parts, so that joined() can index without checking: missing
        // ones become empty, surplus ones are dropped. Three parts keep two separators, no parts
        // keep none.
        m_separators.resize(std::max<qsizetype>(0, qsizetype(m_parts.size()) - 1));
    }

    double height(double width) const override { return at(width).height(width); }
    double naturalWidth() const override
    {
        if (!m_natural)
            m_natural = TextData(joined(texts(m_parts)), m_style).naturalWidth();
        return *m_natural;
    }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        at(rect.width()).draw(surface, rect);
    }

private:
    static QStringList texts(const std::vector<TextPart> &parts)
    {
        QStringList texts;
        for (const TextPart &part : parts)
            texts << part.text;
        return texts;
    }

    /** `texts` (the parts', whole or cut) with the separators between them. */
    QString joined(const QStringList &texts) const
    {
        QString whole;
        for (qsizetype i = 0; i < texts.size(); ++i)
            whole += (i > 0 ? m_separators[i - 1] : QString()) + texts[i];
        return whole;
    }

    // The text block made for `width`, kept so that measuring and then drawing at one width fits
    // the parts once. The reference holds until another width is asked for.
    const Block &at(double width) const
    {
        if (!m_text || std::abs(width - m_width) > 1e-6) {
            m_width = width;
            m_text = text(fitted(width), m_style);
        }
        return *m_text;
    }

    // Returns the whole text if it keeps the limit, and otherwise the text with its coded parts
    // cut to one common ceiling, the largest that a halving search finds to fit. Parts below the
    // ceiling stay whole, so the longest give way first.
    QString fitted(double width) const
    {
        // Counts by laying the candidate out for real, since word wrapping cannot be told from the
        // summed widths.
        const auto lines = [&](const QString &content) {
            return int(TextData(content, m_style).lines(width).size());
        };
        const QString whole = joined(texts(m_parts));
        if (lines(whole) <= m_limit)
            return whole;
        const QFontMetricsF metrics(documentFont(m_style.face, m_style.size, m_style.spacing), pointDevice());
        // Each part measured once: the halving below asks for every width many times. A part that is
        // never cut counts as no width.
        std::vector<double> advances;
        std::vector<QString> codes;
        std::vector<double> codeAdvances;
        double widest = 0;
        for (const TextPart &part : m_parts) {
            // Only a part with a code may be cut, as the code then stands in for the lost text;
            // the code is printed only where the part is cut.
            const bool cuts = !part.code.isEmpty();
            advances.push_back(cuts ? metrics.horizontalAdvance(part.text) : 0);
            codes.push_back(cuts ? QStringLiteral(" (") + part.code + QLatin1Char(')') : QString());
            codeAdvances.push_back(metrics.horizontalAdvance(codes.back()));
            widest = std::max(widest, advances.back());
        }
        // No part can be cut, so the text stays whole and takes more lines than the limit.
        if (widest == 0)
            return whole;
        // Every part with a code cut to at most `ceiling` points, its code included.
        const auto cut = [&](double ceiling) {
            QStringList texts;
            for (std::size_t i = 0; i < m_parts.size(); ++i) {
                const TextPart &part = m_parts[i];
                // Parts without a code have a width of 0 here and so pass at any ceiling, even 0.
                if (advances[i] <= ceiling) {
                    texts << part.text;
                    continue;
                }
                // The code is paid for first: with a ceiling of 100 points and a code of 30, the
                // text is elided to 70. When the code alone takes more than the ceiling, the text
                // shrinks to an ellipsis.
                const double room = std::max(ceiling - codeAdvances[i], 0.0);
                const QString elided = metrics.elidedText(part.text, Qt::ElideRight, room);
                texts << (elided.isEmpty() ? QStringLiteral("…") : elided) + codes[i];
            }
            return joined(texts);
        };
        // The parts printed whole may take more lines than the limit; the cut ones then share those.
        const int limit = std::max(m_limit, lines(cut(0)));
        // `low` is a ceiling that fits, from the start on: cut(0) takes at most `limit` lines
        // because the limit was raised to it if needed. Returning cut(low) therefore gives a
        // tested result, not the last one tried.
        double low = 0;
        double high = widest;
        // Stops within half a point or after 24 steps, as each step lays out the text again. From
        // a widest part of 300 points that takes 10 steps (300 / 1024 is about 0.3).
        for (int step = 0; step < 24 && high - low > 0.5; ++step) {
            const double middle = (low + high) / 2;
            (lines(cut(middle)) <= limit ? low : high) = middle;
        }
        return cut(low);
    }

    std::vector<TextPart> m_parts;
    QStringList m_separators;
    int m_limit;
    TextStyle m_style;
    mutable double m_width = -1;
    mutable BlockPtr m_text;
    mutable std::optional<double> m_natural;
};

// --- Images and drawings --------------------------------------------------------------------

class ImageBlock : public Block
{
public:
    // Decodes the picture once, when the block is made. Empty bytes, an empty box or a failed
    // decoding leave m_image null; the block then still takes the room of its box but draws
    // nothing and records no picture.
    ImageBlock(const QByteArray &bytes, QSizeF box, ImageFit fit, Qt::Alignment align, double opacity)
        : m_box(box), m_fit(fit), m_align(align), m_opacity(opacity)
    {
        if (bytes.isEmpty() || box.isEmpty())
            return;
        drawing::ImageBounds bounds;
        // The long side of the box in pixels, with 72 points to the inch: a box of 144 × 72 points
        // asks for 300 pixels.
        bounds.fitLongSide = int(std::ceil(std::max(box.width(), box.height()) * kImageDpi / 72));
        if (std::optional<drawing::DecodedImage> decoded = drawing::decodeImage(bytes, bounds))
            m_image = std::move(decoded->image);
    }

    double height(double) const override { return m_box.height(); }
    double naturalWidth() const override { return m_box.width(); }
    bool stretches() const override { return false; }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        if (m_image.isNull())
            return;
        // Built from the block's own size and not from `rect`, whose width may have been narrowed
        // by the parent.
        const QRectF box(rect.topLeft(), m_box);
        QRectF target = box;
        // Scales the picture into the box with its proportions and places it by the alignment. A
        // picture of 400 × 200 in a box of 100 × 100 becomes 100 × 50, and aligned to the bottom
        // it starts 50 points down. With any other fit it is stretched over the whole box.
        if (m_fit == ImageFit::contain) {
            const QSizeF size = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            double x = box.left();
            double y = box.top();
            if (m_align & Qt::AlignRight)
                x = box.right() - size.width();
            else if (m_align & Qt::AlignHCenter)
                x = box.left() + (box.width() - size.width()) / 2;
            if (m_align & Qt::AlignBottom)
                y = box.bottom() - size.height();
            else if (m_align & Qt::AlignVCenter)
                y = box.top() + (box.height() - size.height()) / 2;
            target = QRectF(QPointF(x, y), size);
        }
        // Records where the picture itself lies, which may be smaller than the box. This comes
        // before the painter check so that a layout without painting reports it too. It needs a
        // name on the directly enclosing block: inside "logo" the entry is "logo:picture".
        if (surface.placements && !surface.parent.isEmpty())
            surface.placements->push_back(
                Placement{surface.parent + QStringLiteral(":picture"), surface.page, target});
        if (!surface.painter)
            return;
        // Embedded at about the resolution it prints at, never larger than decoded.
        const QSize pixels(std::max(1, int(std::ceil(target.width() * kImageDpi / 72))),
                           std::max(1, int(std::ceil(target.height() * kImageDpi / 72))));
        // Scaled down only: a target of 72 × 36 points needs 150 × 75 pixels, so a decoded 300 ×
        // 150 is halved, while a smaller picture is embedded as it is. The aspect ratio can be
        // ignored because the target already settled it.
        const QImage scaled = pixels.width() < m_image.width() || pixels.height() < m_image.height()
                                  ? m_image.scaled(pixels.boundedTo(m_image.size()), Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation)
                                  : m_image;
        QPainter &painter = *surface.painter;
        painter.save();
        // Multiplied into the painter's opacity, so that an opacity set further out keeps its
        // effect.
        painter.setOpacity(painter.opacity() * m_opacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, scaled);
        painter.restore();
    }

private:
    QSizeF m_box;
    ImageFit m_fit;
    Qt::Alignment m_align;
    double m_opacity;
    QImage m_image;
};

// A drawing of fixed size made by a function. The function draws from (0, 0) in the block's own
// coordinates and is clipped to its size; save and restore keep its pens and transforms away from
// the blocks that follow.
class CanvasBlock : public Block
{
public:
    CanvasBlock(QSizeF size, std::function<void(QPainter &, QSizeF)> paint)
        : m_size(size), m_paint(std::move(paint))
    {}

    double height(double) const override { return m_size.height(); }
    double naturalWidth() const override { return m_size.width(); }
    bool stretches() const override { return false; }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        if (!surface.painter || !m_paint)
            return;
        QPainter &painter = *surface.painter;
        painter.save();
        painter.translate(rect.topLeft());
        // Intersected, so that a clip already set outside, such as that of a stack, still holds.
        painter.setClipRect(QRectF(QPointF(0, 0), m_size), Qt::IntersectClip);
        m_paint(painter, m_size);
        painter.restore();
    }

private:
    QSizeF m_size;
    std::function<void(QPainter &, QSizeF)> m_paint;
};

// --- Gaps and frames ----------------------------------------------------------------------------

class GapBlock : public Block
{
public:
    // Draws nothing; what matters are its flags. A column drops a gap that does not fit at the end
    // of a page instead of carrying it over.
    GapBlock(double height, bool flexible) : m_height(height), m_flexible(flexible) {}

    double height(double) const override { return m_height; }
    double naturalWidth() const override { return 0; }
    bool isGap() const override { return true; }
    bool isFlexibleGap() const override { return m_flexible; }

protected:
    void drawContent(Surface &, const QRectF &) const override {}

private:
    double m_height;
    bool m_flexible;
};

// Content inside padding and borders. A width or height above zero in the style is fixed;
// otherwise the box takes the width it is offered and the height of its content.
class BoxBlock : public Block
{
public:
    BoxBlock(BlockPtr content, const BoxStyle &style) : m_content(std::move(content)), m_style(style) {}

    double height(double width) const override
    {
        if (m_style.height > 0)
            return m_style.height;
        // Borders take room just as padding does: 200 points wide with 10 of padding and a border
        // of 1 on each side leaves 178 for the content.
        const double inner = outerWidth(width) - insetX();
        return (m_content ? m_content->height(std::max(inner, 0.0)) : 0) + insetY();
    }

    bool stretches() const override { return m_style.width <= 0; }

    double naturalWidth() const override
    {
        if (m_style.width > 0)
            return m_style.width;
        return (m_content ? m_content->naturalWidth() : 0) + insetX();
    }

    double minimumWidth() const override
    {
        if (m_style.width > 0)
            return m_style.width;
        return (m_content ? m_content->minimumWidth() : 0) + insetX();
    }

    std::pair<BlockPtr, BlockPtr> split(double width, double available, bool force) const override
    {
        // Only when forced, as the document forces a block that no page holds whole: a box that fits
        // a page moves there whole.
        if (!m_style.splitsWhenTallerThanAPage || !force || !m_content || m_style.height > 0 ||
            height(width) <= available + kHeightSlack)
            return Block::split(width, available, force);
        // The content is split in the room below the top padding and border: with 300 available, 8
        // of padding and a border of 1, it gets 291.
        const double inner = std::max(outerWidth(width) - insetX(), 0.0);
        const double above = m_style.padding.top() + m_style.border.top();
        auto [first, rest] = m_content->split(inner, std::max(available - above, 0.0), true);
        // The content gave one part only, so there is nothing to cut between; the base class then
        // hands the box over whole.
        if (!first || !rest)
            return Block::split(width, available, force);
        // The box stays open at the cut: the first part loses its bottom padding and border, the
        // rest its top ones, so the frame closes only at its real ends. Both copies keep the
        // splitting flag, so a rest that is still too tall can be split again.
        BoxStyle head = m_style;
        head.padding.setBottom(0);
        head.border.setBottom(0);
        BoxStyle tail = m_style;
        tail.padding.setTop(0);
        tail.border.setTop(0);
        return {std::make_shared<BoxBlock>(std::move(first), head),
                std::make_shared<BoxBlock>(std::move(rest), tail)};
    }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        // The frame uses the box's own width and height, whatever the height of `rect`. Fill, then
        // borders, then content is the painting order, each over the one before.
        const QRectF outer(rect.topLeft(), QSizeF(outerWidth(rect.width()), height(rect.width())));
        if (QPainter *painter = surface.painter) {
            if (m_style.fill.isValid())
                painter->fillRect(outer, m_style.fill);
            const QMarginsF &b = m_style.border;
            const QColor &c = m_style.borderColor;
            if (b.top() > 0)
                painter->fillRect(QRectF(outer.left(), outer.top(), outer.width(), b.top()), c);
            if (b.bottom() > 0)
                painter->fillRect(
                    QRectF(outer.left(), outer.bottom() - b.bottom(), outer.width(), b.bottom()), c);
            if (b.left() > 0)
                painter->fillRect(QRectF(outer.left(), outer.top(), b.left(), outer.height()), c);
            if (b.right() > 0)
                painter->fillRect(QRectF(outer.right() - b.right(), outer.top(), b.right(), outer.height()),
                                  c);
        }
        // Outside the painter check, so that named blocks within the box are recorded in a layout
        // pass as well.
        if (m_content) {
            const QMarginsF inset = m_style.border + m_style.padding;
            m_content->draw(surface, outer.marginsRemoved(inset));
        }
    }

private:
    double outerWidth(double width) const { return m_style.width > 0 ? m_style.width : width; }
    double insetX() const
    {
        return m_style.padding.left() + m_style.padding.right() + m_style.border.left() +
               m_style.border.right();
    }
    double insetY() const
    {
        return m_style.padding.top() + m_style.padding.bottom() + m_style.border.top() +
               m_style.border.bottom();
    }

    BlockPtr m_content;
    BoxStyle m_style;
};

// --- Rows, columns and stacks -------------------------------------------------------------------

class RowBlock : public Block
{
public:
    RowBlock(std::vector<Cell> cells, Qt::Alignment align) : m_cells(std::move(cells)), m_align(align) {}

    // The highest cell decides. Each block is measured at childWidth, the width drawContent gives
    // it; a different one here would make the row too low or too high for its wrapped text.
    double height(double width) const override
    {
        const std::vector<double> widths = cellWidths(width);
        double highest = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            if (m_cells[i].block)
                highest = std::max(highest, m_cells[i].block->height(childWidth(i, widths[i])));
        }
        return highest;
    }

    // Flexible cells count with their content's natural width; their weights play no part until
    // the row has a real width to share.
    double naturalWidth() const override
    {
        double sum = 0;
        for (const Cell &cell : m_cells) {
            if (cell.kind == Cell::Kind::fixed)
                sum += cell.value;
            else if (cell.block)
                sum += cell.block->naturalWidth();
        }
        return sum;
    }

    /** Fixed cells at their width and natural ones at their content's least; flexible cells share
     *  what is left, which may be nothing. */
    double minimumWidth() const override
    {
        double sum = 0;
        for (const Cell &cell : m_cells) {
            if (cell.kind == Cell::Kind::fixed)
                sum += cell.value;
            else if (cell.kind == Cell::Kind::natural && cell.block)
                sum += std::min(cell.block->minimumWidth(), cell.block->naturalWidth());
        }
        return sum;
    }

    std::pair<BlockPtr, BlockPtr> split(double width, double available, bool force) const override
    {
        // Only when forced (see BoxBlock::split), and only a top-aligned row: its cells read on from
        // the same height on the next page.
        if (!force || (m_align & (Qt::AlignVCenter | Qt::AlignBottom)) ||
            height(width) <= available + kHeightSlack)
            return Block::split(width, available, force);
        const std::vector<double> widths = cellWidths(width);
        std::vector<Cell> first;
        std::vector<Cell> rest;
        bool continues = false;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &cell = m_cells[i];
            // Both parts keep every cell at the width it has here.
            Cell head = fixedCell(widths[i], nullptr, cell.align);
            // Copied before a block is put in, so the rest starts with an empty cell of the same
            // width. A cell that ends on this page then leaves its place blank on the next, and
            // the columns stay in line.
            Cell tail = head;
            if (cell.block) {
                const double w = childWidth(i, widths[i]);
                if (cell.block->height(w) <= available + kHeightSlack) {
                    head.block = cell.block;
                } else {
                    // Forced, so that each cell gives something to the first part. With 700
                    // available and cells 50 and 900 high, the first stays whole on this page and
                    // only the second is cut. A cell that cannot split goes whole into the first
                    // part and leaves nothing for the rest.
                    std::tie(head.block, tail.block) = cell.block->split(w, available, true);
                    continues = continues || tail.block;
                }
            }
            first.push_back(std::move(head));
            rest.push_back(std::move(tail));
        }
        // No cell has anything left over, so a second part would be an empty row.
        if (!continues)
            return Block::split(width, available, force);
        return {std::make_shared<RowBlock>(std::move(first), m_align),
                std::make_shared<RowBlock>(std::move(rest), m_align)};
    }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        const std::vector<double> widths = cellWidths(rect.width());
        // Bottom and middle alignment go by the row's own height, not by the height of `rect`.
        const double rowHeight = height(rect.width());
        double x = rect.left();
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &cell = m_cells[i];
            if (cell.block) {
                const double width = childWidth(i, widths[i]);
                const double h = cell.block->height(width);
                double left = x;
                if (cell.align & Qt::AlignRight)
                    left = x + widths[i] - width;
                else if (cell.align & Qt::AlignHCenter)
                    left = x + (widths[i] - width) / 2;
                double top = rect.top();
                if (m_align & Qt::AlignBottom)
                    top += rowHeight - h;
                else if (m_align & Qt::AlignVCenter)
                    top += (rowHeight - h) / 2;
                cell.block->draw(surface, QRectF(left, top, width, h));
            }
            // Advances by the width of the cell, not of the block in it, which may be narrower.
            x += widths[i];
        }
    }

private:
    /** The width of each cell: fixed and natural cells first, the rest shared by weight. */
    std::vector<double> cellWidths(double width) const
    {
        std::vector<double> widths(m_cells.size(), 0);
        double used = 0;
        double weights = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &cell = m_cells[i];
            if (cell.kind == Cell::Kind::fixed)
                widths[i] = cell.value;
            else if (cell.kind == Cell::Kind::natural)
                widths[i] = cell.block ? cell.block->naturalWidth() : 0;
            else
                weights += std::max(cell.value, 0.0);
            used += widths[i];
        }
        // The tolerance keeps rounding in the sums from narrowing a row that just fits.
        if (used > width + 1e-6) {
            giveWay(widths, width);
            used = std::accumulate(widths.begin(), widths.end(), 0.0);
        }
        // In a row of 500 points with a fixed cell of 100, a natural one of 80 and flexible
        // weights of 1 and 3, 320 are free and are shared as 80 and 240. Where the other cells use
        // up the row, flexible cells get zero.
        const double free = std::max(width - used, 0.0);
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            if (m_cells[i].kind == Cell::Kind::flexible && weights > 0)
                widths[i] = free * std::max(m_cells[i].value, 0.0) / weights;
        }
        return widths;
    }

    /** Narrows the natural cells of `widths` (their natural widths) so that the row fits `width`: all of
     *  them to one ceiling, found by halving, each kept at its content's least. A cell narrower than
     *  the ceiling keeps its width, so the widest give way first. */
    void giveWay(std::vector<double> &widths, double width) const
    {
        // With 200 points left after the fixed cells and natural widths of 150, 90 and 40, the
        // ceiling settles at about 80, giving 80, 80 and 40, provided no cell's least is higher.
        double room = width;
        double widest = 0;
        std::vector<double> least(m_cells.size(), 0);
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &cell = m_cells[i];
            if (cell.kind == Cell::Kind::fixed) {
                room -= widths[i];
            } else if (cell.kind == Cell::Kind::natural) {
                // Never above the natural width, so that narrowing cannot widen a cell.
                least[i] = cell.block ? std::min(cell.block->minimumWidth(), widths[i]) : 0;
                widest = std::max(widest, widths[i]);
            }
        }
        room = std::max(room, 0.0);
        const auto narrowed = [&](std::size_t i, double ceiling) {
            return std::max(least[i], std::min(widths[i], ceiling));
        };
        const auto total = [&](double ceiling) {
            double sum = 0;
            for (std::size_t i = 0; i < m_cells.size(); ++i) {
                if (m_cells[i].kind == Cell::Kind::natural)
                    sum += narrowed(i, ceiling);
            }
            return sum;
        };
        // `low` moves up only to a ceiling whose total fits. If even the least widths pass the
        // room, it stays at 0, each natural cell gets its least, and the row runs wider than
        // asked.
        double low = 0;
        double high = widest;
        for (int step = 0; step < 50 && high - low > 1e-3; ++step) {
            const double middle = (low + high) / 2;
            (total(middle) > room ? high : low) = middle;
        }
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            if (m_cells[i].kind == Cell::Kind::natural)
                widths[i] = narrowed(i, low);
        }
    }

    // A left-aligned block that stretches fills its cell. Others take their natural width, capped
    // by the cell, as a block that filled the cell would leave nothing to align: 60 points wide in
    // a cell of 100, right-aligned, it starts 40 in.
    double childWidth(std::size_t i, double cellWidth) const
    {
        const Cell &cell = m_cells[i];
        if (!cell.block || (cell.block->stretches() && !(cell.align & (Qt::AlignRight | Qt::AlignHCenter))))
            return cellWidth;
        return std::min(cell.block->naturalWidth(), cellWidth);
    }

    std::vector<Cell> m_cells;
    Qt::Alignment m_align;
};

// Blocks one below the other. Drawing adds up the same heights that height() does, at the same
// child widths, so the children fill the measured height exactly.
class ColumnBlock : public Block
{
public:
    // Null children are dropped here once, so the other methods dereference each child without a
    // check.
    ColumnBlock(std::vector<BlockPtr> children, Qt::Alignment align)
        : m_children(std::move(children)), m_align(align)
    {
        std::erase(m_children, nullptr);
    }

    double height(double width) const override
    {
        double sum = 0;
        for (const BlockPtr &child : m_children)
            sum += child->height(childWidth(*child, width));
        return sum;
    }

    double naturalWidth() const override
    {
        double widest = 0;
        for (const BlockPtr &child : m_children)
            widest = std::max(widest, child->naturalWidth());
        return widest;
    }

    double minimumWidth() const override
    {
        double widest = 0;
        for (const BlockPtr &child : m_children)
            widest = std::max(widest, child->minimumWidth());
        return widest;
    }

    // Keeps children while they fit, and at the first that does not, cuts there. With 100
    // available and children of 40, 50 and 30, the first two stay and the third is asked to split
    // in the remaining 10; if it cannot, it opens the next page. When everything fits, the column
    // returns itself.
    std::pair<BlockPtr, BlockPtr> split(double width, double available, bool force) const override
    {
        std::vector<BlockPtr> head;
        double used = 0;
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const BlockPtr &child = m_children[i];
            const double w = childWidth(*child, width);
            const double h = child->height(w);
            if (used + h <= available + kHeightSlack) {
                head.push_back(child);
                used += h;
                continue;
            }
            // A gap where the page ends is dropped with the page break.
            if (child->isGap()) {
                // The + 1 leaves the gap out of both parts, so the next page does not open with
                // empty space.
                std::vector<BlockPtr> tail(m_children.begin() + std::ptrdiff_t(i) + 1, m_children.end());
                return finish(std::move(head), std::move(tail), force);
            }
            // Forced only while the page is still empty. With something already in `head`,
            // progress is certain and the child may move on whole.
            auto [first, rest] = child->split(w, available - used, force && head.empty());
            if (first)
                head.push_back(first);
            std::vector<BlockPtr> tail;
            if (rest)
                tail.push_back(rest);
            tail.insert(tail.end(), m_children.begin() + std::ptrdiff_t(i) + 1, m_children.end());
            return finish(std::move(head), std::move(tail), force);
        }
        return {shared_from_this(), nullptr};
    }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        double y = rect.top();
        for (const BlockPtr &child : m_children) {
            const double w = childWidth(*child, rect.width());
            const double h = child->height(w);
            double x = rect.left();
            if (m_align & Qt::AlignRight)
                x = rect.right() - w;
            else if (m_align & Qt::AlignHCenter)
                x = rect.left() + (rect.width() - w) / 2;
            child->draw(surface, QRectF(x, y, w, h));
            y += h;
        }
    }

private:
    double childWidth(const Block &child, double width) const
    {
        if (child.stretches() && !(m_align & (Qt::AlignRight | Qt::AlignHCenter)))
            return width;
        return std::min(child.naturalWidth(), width);
    }

    // Turns the two lists into columns with this column's alignment.
    std::pair<BlockPtr, BlockPtr> finish(std::vector<BlockPtr> head, std::vector<BlockPtr> tail,
                                         bool force) const
    {
        // Reached when a forced column opens with a gap too tall for the page: the gap is gone and
        // nothing is placed yet. The next child is then taken whole, fitting or not, so that a
        // forced split does not return without progress.
        if (head.empty() && force && !tail.empty()) {
            head.push_back(tail.front());
            tail.erase(tail.begin());
        }
        // An empty list becomes null rather than an empty column, since callers read null as
        // nothing left. A column holding only a gap that does not fit yields two nulls.
        auto part = [this](std::vector<BlockPtr> children) -> BlockPtr {
            if (children.empty())
                return nullptr;
            return std::make_shared<ColumnBlock>(std::move(children), m_align);
        };
        return {part(std::move(head)), part(std::move(tail))};
    }

    std::vector<BlockPtr> m_children;
    Qt::Alignment m_align;
};

// Layers over each other in a frame of fixed size, painted in their order, so a later one covers
// an earlier one. Their rectangles count from the frame's top left corner. It has no split of its
// own and moves whole.
class StackBlock : public Block
{
public:
    StackBlock(QSizeF size, std::vector<Layer> layers) : m_size(size), m_layers(std::move(layers)) {}

    double height(double) const override { return m_size.height(); }
    double naturalWidth() const override { return m_size.width(); }
    bool stretches() const override { return false; }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override
    {
        const QRectF frame(rect.topLeft(), m_size);
        if (surface.painter) {
            surface.painter->save();
            // Clipping touches the painter only; a layer's placement is recorded with its full
            // rectangle even where it reaches beyond the frame.
            surface.painter->setClipRect(frame, Qt::IntersectClip);
        }
        for (const Layer &layer : m_layers) {
            if (layer.block)
                layer.block->draw(surface, layer.rect.translated(frame.topLeft()));
        }
        if (surface.painter)
            surface.painter->restore();
    }

private:
    QSizeF m_size;
    std::vector<Layer> m_layers;
};

/** A block under another name: measures, splits and paints as the block it wraps. */
class NamedBlock : public Block
{
public:
    explicit NamedBlock(BlockPtr block) : m_block(std::move(block)) {}

    double height(double width) const override { return m_block->height(width); }
    double naturalWidth() const override { return m_block->naturalWidth(); }
    double minimumWidth() const override { return m_block->minimumWidth(); }
    bool stretches() const override { return m_block->stretches(); }
    bool isGap() const override { return m_block->isGap(); }
    bool isFlexibleGap() const override { return m_block->isFlexibleGap(); }
    bool keepsWithNext() const override { return m_block->keepsWithNext(); }
    std::pair<BlockPtr, BlockPtr> split(double width, double available, bool force) const override
    {
        auto [first, rest] = m_block->split(width, available, force);
        // If the wrapped block came back unsplit, the wrapper itself is returned, so that a
        // further wrapper around it can recognise it by its pointer in the same way. Real parts
        // each get the name again, so a block split over two pages leaves a placement on both.
        if (first == m_block)
            first = shared_from_this();
        else if (first)
            first = named(name(), first);
        if (rest == m_block)
            rest = shared_from_this();
        else if (rest)
            rest = named(name(), rest);
        return {first, rest};
    }

protected:
    // Goes through draw and not drawContent, which makes this block's name the `parent` that the
    // wrapped block sees.
    void drawContent(Surface &surface, const QRectF &rect) const override { m_block->draw(surface, rect); }

private:
    BlockPtr m_block;
};

/** A block that keeps with what follows it; it does not split. */
class KeptBlock : public Block
{
public:
    explicit KeptBlock(BlockPtr block) : m_block(std::move(block)) {}

    double height(double width) const override { return m_block->height(width); }
    double naturalWidth() const override { return m_block->naturalWidth(); }
    double minimumWidth() const override { return m_block->minimumWidth(); }
    bool stretches() const override { return m_block->stretches(); }
    // NamedBlock passes this on, so a kept block may be named without losing it.
    bool keepsWithNext() const override { return true; }

protected:
    void drawContent(Surface &surface, const QRectF &rect) const override { m_block->draw(surface, rect); }

private:
    BlockPtr m_block;
};

} // namespace

BlockPtr keptWithNext(BlockPtr block)
{
    // No block (a design without a table header) stays none, as the document leaves it out.
    if (!block)
        return nullptr;
    return std::make_shared<KeptBlock>(std::move(block));
}

// The answer of a block that cannot be cut: it goes whole to the next page, or, when forced, whole
// onto this one even if it is too tall. Splitting blocks fall back on this when they find no place
// to cut.
std::pair<BlockPtr, BlockPtr> Block::split(double, double, bool force) const
{
    if (force)
        return {shared_from_this(), nullptr};
    return {nullptr, shared_from_this()};
}

void Block::draw(Surface &surface, const QRectF &rect) const
{
    if (!m_name.isEmpty() && surface.placements)
        surface.placements->push_back(Placement{m_name, surface.page, rect});
    // A leaf reads `parent` while it draws; a container's children overwrite it.
    const QString outer = std::exchange(surface.current, m_name);
    // Only the directly enclosing block's name arrives here. An image right inside "logo" sees
    // "logo"; with an unnamed box between them it sees an empty name, because the box has put its
    // own into `current`.
    surface.parent = outer;
    drawContent(surface, rect);
    // Put back so that the next sibling finds the name of the same enclosing block.
    surface.current = outer;
}

// Wraps the block instead of changing it, as blocks are shared and constant; one block can so
// stand under several names. Null stays null, which lets optional blocks pass through.
BlockPtr named(const QString &name, BlockPtr block)
{
    if (!block)
        return block;
    auto wrapper = std::make_shared<NamedBlock>(std::move(block));
    wrapper->m_name = name;
    return wrapper;
}

// An empty text still gives a block, of height zero, and not null.
BlockPtr text(const QString &content, const TextStyle &style)
{
    return std::make_shared<TextBlock>(std::make_shared<TextData>(content, style));
}

BlockPtr joinedText(std::vector<TextPart> parts, QStringList separators, TextStyle style)
{
    return std::make_shared<JoinedTextBlock>(std::move(parts), std::move(separators), std::move(style));
}

BlockPtr image(const QByteArray &bytes, QSizeF box, ImageFit fit, Qt::Alignment align, double opacity)
{
    return std::make_shared<ImageBlock>(bytes, box, fit, align, opacity);
}

BlockPtr canvas(QSizeF size, std::function<void(QPainter &, QSizeF)> paint)
{
    return std::make_shared<CanvasBlock>(size, std::move(paint));
}

// Draws straight onto a painter and takes no part in the layout. The anchor is where the baseline
// starts; moving there before rotating makes the text turn about it, running up the page with
// `upwards` and down it otherwise.
void drawTurnedText(QPainter &painter, const QString &content, const TextStyle &style, QPointF anchor,
                    bool upwards)
{
    painter.save();
    painter.translate(anchor);
    painter.rotate(upwards ? -90 : 90);
    painter.setPen(style.color);
    painter.setFont(documentFont(style.face, style.size, style.spacing));
    painter.drawText(QPointF(0, 0), content);
    painter.restore();
}

BlockPtr gap(double height)
{
    return std::make_shared<GapBlock>(height, false);
}

// Has no height of its own. Inside a column, which only adds up heights, it therefore takes no
// room.
BlockPtr flexibleGap()
{
    return std::make_shared<GapBlock>(0, true);
}

BlockPtr box(BlockPtr content, const BoxStyle &style)
{
    return std::make_shared<BoxBlock>(std::move(content), style);
}

// The cell's value is its width in points here, but a share of the free width in a flexible cell;
// a natural cell does not use it.
Cell fixedCell(double width, BlockPtr block, Qt::Alignment align)
{
    return Cell{std::move(block), Cell::Kind::fixed, width, align};
}

Cell flexibleCell(BlockPtr block, double weight, Qt::Alignment align)
{
    return Cell{std::move(block), Cell::Kind::flexible, weight, align};
}

Cell naturalCell(BlockPtr block, Qt::Alignment align)
{
    return Cell{std::move(block), Cell::Kind::natural, 0, align};
}

// An empty cell that soaks up free width. One on each side centres what stands between: in a row
// of 300 with a natural cell of 100, both spacers get 100.
Cell spacerCell(double weight)
{
    return Cell{nullptr, Cell::Kind::flexible, weight, Qt::AlignLeft};
}

BlockPtr row(std::vector<Cell> cells, Qt::Alignment align)
{
    return std::make_shared<RowBlock>(std::move(cells), align);
}

BlockPtr column(std::vector<BlockPtr> children, Qt::Alignment align)
{
    return std::make_shared<ColumnBlock>(std::move(children), align);
}

BlockPtr stack(QSizeF size, std::vector<Layer> layers)
{
    return std::make_shared<StackBlock>(size, std::move(layers));
}

// A row in a box with a rule below it. The rule adds its thickness to the height. When the row is
// split over pages, the box drops the bottom border of the first part, so the rule appears once,
// under the last. A row aligned to the middle or bottom does not split and stays whole.
BlockPtr tableRow(std::vector<Cell> cells, QMarginsF padding, double rule, QColor ruleColor,
                  Qt::Alignment align)
{
    BoxStyle style;
    style.padding = padding;
    style.border = QMarginsF(0, 0, 0, rule);
    style.borderColor = ruleColor;
    style.splitsWhenTallerThanAPage = true;
    return box(row(std::move(cells), align), style);
}

} // namespace mirovel::documents
