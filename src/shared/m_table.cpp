/*
 * Wraps a QTableView in a rounded frame and replaces its header, cell painting, sorting and
 * sideways scroll bar. Cell values reach the screen from the source model through the sorting
 * proxy to the delegate, which asks for them by MTableRole, so view rows are proxy rows and are
 * mapped back before a tap is reported. layoutColumns() measures the headers, shares out the width
 * and ends in refreshHeight(), which makes the table exactly as high as its rows and places the
 * bar. An event filter on the viewport feeds hover and button hits, and one on the ancestors keeps
 * the bar within the part that shows.
 */
#include "shared/m_table.h"

#include "shared/formats.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <cmath>

namespace mirovel::shared {

using theme::MText;

namespace {

constexpr int kHeaderHeight = 36;
constexpr int kRowHeight = 48;
constexpr int kSide = 16;      // inner space at both ends of header and rows
constexpr int kColumnGap = 12; // right of every column but the last
constexpr int kRowPadY = 6;
// Width that one unit of flex asks for when the natural width is added up: a column of flex 3
// counts as 180. Once the table is wide enough, flex is purely a ratio.
constexpr int kFlexUnit = 60;
constexpr int kRadius = 10;

theme::MTextStyle headerStyle()
{
    // Painting, measuring and the check for cut headers share this style; a different font in one
    // of them would make the measured widths wrong for the painted labels.
    return MText::overline().withSize(10.5);
}

/** The content rectangle of a cell: the row's inner space at the two ends and
 *  the gap right of every column but the last. */
QRect contentRect(const QRect &cell, int visualIndex, int columns)
{
    // Takes the place as shown, not the model's column number, because the outer space belongs to
    // whichever column stands at the end. A middle cell 100 wide keeps 88 for content; a sole
    // column gives up 16 on both sides.
    const int left = visualIndex == 0 ? kSide : 0;
    const int right = visualIndex == columns - 1 ? kSide : kColumnGap;
    return cell.adjusted(left, 0, -right, 0);
}

constexpr int kBadgeSize = 28;
constexpr int kBadgeGap = 10;
constexpr int kButtonHeight = 28;
constexpr int kButtonPadX = 10;
constexpr int kButtonIcon = 14;
constexpr int kButtonIconGap = 6;

theme::MTextStyle buttonStyle()
{
    return MText::label();
}

/** Where a button cell's button stands in its cell content: as wide as its icon and text (at most
 *  the content), centred on the row, at the start of the cell. */
QRect buttonRect(const QRect &content, const QString &text, bool withIcon)
{
    // Icon, gap and 50.2 of text make 20 + 14 + 6 + 51 = 91; an icon alone makes 34, as the gap
    // falls away with the text.
    const int natural = 2 * kButtonPadX +
                        (withIcon ? kButtonIcon + (text.isEmpty() ? 0 : kButtonIconGap) : 0) +
                        int(std::ceil(textAdvance(buttonStyle(), text)));
    const int width = std::min(content.width(), natural);
    // QRect's centre rounds down for an even height, which the + 1 makes up for. Content from 6 to
    // 41 has its centre at 23, so the button starts at 10 and leaves 4 px above and below.
    return QRect(content.left(), content.center().y() - kButtonHeight / 2 + 1, width, kButtonHeight);
}

/** Where a button cell's label stands in its button: after the icon, when it has one. */
QRect buttonLabelRect(const QRect &button, bool withIcon)
{
    const int x = button.left() + kButtonPadX + (withIcon ? kButtonIcon + kButtonIconGap : 0);
    // QRect::right() is the last pixel inside, hence the + 1. For the 91 px button at 0 the label
    // starts at 30 and gets 90 - 10 - 30 + 1 = 51, just what its text was given.
    return QRect(x, button.top(), button.right() - kButtonPadX - x + 1, button.height());
}

/** Sorts by the raw value role, falling back to the shown text. */
class RawValueProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        // A model that knows nothing of the sort role still sorts, by what it displays.
        QVariant l = left.data(MTableRole::sort);
        QVariant r = right.data(MTableRole::sort);
        if (!l.isValid())
            l = left.data(Qt::DisplayRole);
        if (!r.isValid())
            r = right.data(Qt::DisplayRole);
        // Empty values go last, whatever their type.
        if (!l.isValid() || !r.isValid())
            return l.isValid() && !r.isValid();
        // Strings go by the rules of the user's language; QVariant's own comparison would ignore
        // them.
        if (l.typeId() == QMetaType::QString && r.typeId() == QMetaType::QString)
            return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
        // Values that QVariant cannot order compare as Unordered, which counts as not less in both
        // directions, so such a pair is treated as equal.
        return QVariant::compare(l, r) == QPartialOrdering::Less;
    }
};

} // namespace

/** Paints the header row: upper-cased overline labels and the strong bottom edge. */
class MTableHeader : public QHeaderView
{
public:
    MTableHeader(MTable *table) : QHeaderView(Qt::Horizontal, table), m_table(table)
    {
        setFixedHeight(kHeaderHeight);
        // Without clickable sections sectionClicked is not emitted, and the table's sorting hangs
        // on that signal.
        setSectionsClickable(true);
        setHighlightSections(false);
        // Fixed keeps the user from dragging sections, while resizeSection() from layoutColumns()
        // still works. Stretching is off for the same reason: the widths are worked out there to
        // the pixel.
        setSectionResizeMode(QHeaderView::Fixed);
        setStretchLastSection(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        // A header view is a scroll area, so its painter has to open on the viewport, not on the
        // widget itself.
        QPainter p(viewport());
        const QList<MCol> cols = m_table->columns();
        for (int visual = 0; visual < count(); ++visual) {
            const int logical = logicalIndex(visual);
            if (isSectionHidden(logical))
                continue;
            // The viewport position already includes the sideways scroll offset, so labels travel
            // with their columns.
            const QRect cell(sectionViewportPosition(logical), 0, sectionSize(logical), height());
            const QRect content = contentRect(cell, visual, count());
            // The model may have more columns than the table was given; those get an empty label
            // here instead of an index past the end of the list.
            const bool numeric = logical < cols.size() && cols[logical].numeric;
            QString label = logical < cols.size() ? cols[logical].label.toUpper() : QString();
            if (isSortIndicatorShown() && sortIndicatorSection() == logical && !label.isEmpty())
                label +=
                    sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
            const QString shown =
                QFontMetricsF(headerStyle().font()).elidedText(label, Qt::ElideRight, content.width());
            drawStyledText(p, content, (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, shown,
                           headerStyle(), c.ink3);
        }
        // Drawn after the labels and across the whole viewport, so the edge also runs on where the
        // columns end early.
        p.fillRect(QRect(0, height() - 1, viewport()->width(), 1), c.lineStrong);
    }

private:
    MTable *m_table;
};

/** Paints the cells of a row, its hover fill and its bottom edge. */
class MTableDelegate : public QStyledItemDelegate
{
public:
    explicit MTableDelegate(MTable *table) : QStyledItemDelegate(table), m_table(table) {}

    // Two rows at most carry a fill at a time. A quarter into the animation the row under the
    // pointer has 0.25 and the one just left 0.75. A value of -1 in either field matches no row.
    qreal hoverAmount(int row) const
    {
        if (row == m_hovered)
            return m_progress;
        if (row == m_fading)
            return 1 - m_progress;
        return 0;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const theme::MColors &c = theme::Theme::colors();
        const QTableView *view = m_table->view();
        const int rows = index.model()->rowCount();
        const bool last = index.row() == rows - 1;
        const QRect cell = option.rect;

        const qreal hover = hoverAmount(index.row());
        if (hover > 0) {
            p->save();
            if (last) {
                // The last row meets the frame's rounded bottom corners.
                const int x0 = -view->horizontalScrollBar()->value();
                const int full = view->horizontalHeader()->length();
                QPainterPath clip;
                // The clip spans the whole row, shifted by the scroll offset, so the curves fall
                // at the row's ends and not in each cell. It starts one radius above the cell,
                // which puts its upper corners out of the way and rounds the lower two alone. The
                // radius is 1 less than the frame's because the rows lie inside the 1 px border.
                clip.addRoundedRect(QRectF(x0, cell.top() - kRadius, full, cell.height() + kRadius),
                                    kRadius - 1, kRadius - 1);
                p->setClipPath(clip, Qt::IntersectClip);
                p->setRenderHint(QPainter::Antialiasing);
            }
            p->fillRect(cell, theme::withOpacity(c.sunken, 0.6 * hover));
            p->restore();
        }
        // The last row goes without, since the frame's own border closes the table there.
        if (!last)
            p->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), c.line);

        const QList<MCol> cols = m_table->columns();
        const bool numeric = index.column() < cols.size() && cols[index.column()].numeric;
        const QRect content = contentOf(index, cell);
        const Qt::Alignment align = (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QVariant kindValue = index.data(MTableRole::kind);
        // Kinds travel through the model as integers. A model that does not answer this role gets
        // plain text cells.
        const auto kind = kindValue.isValid() ? static_cast<MCellKind>(kindValue.toInt()) : MCellKind::text;
        // A button cell may show its icon alone; any other empty cell shows nothing.
        if (text.isEmpty() && !(kind == MCellKind::button && index.data(MTableRole::icon).isValid()))
            return;
        // The cell holds a colour role, not a colour, and it is resolved at paint time; after a
        // theme change a repaint is enough and the model stays untouched.
        const QVariant colorValue = index.data(MTableRole::color);
        const QColor color =
            colorValue.isValid() ? c.role(static_cast<theme::ColorRole>(colorValue.toInt())) : c.ink;

        if (kind == MCellKind::button) {
            const QIcon icon = index.data(MTableRole::icon).value<QIcon>();
            const QRect button = buttonRect(content, text, !icon.isNull());
            // Read from the cursor at paint time, as the delegate keeps no pointer state.
            // underMouse() rules out a pointer that is within the rectangle but over another
            // widget. The table's event filter repaints the row on moves to keep this current
            // while the table is tappable.
            const QPoint pointer = view->viewport()->mapFromGlobal(QCursor::pos());
            if (button.contains(pointer) && view->viewport()->underMouse()) {
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(c.sunken);
                p->drawRoundedRect(QRectF(button), 8, 8);
                p->restore();
            }
            if (!icon.isNull())
                p->drawPixmap(QRect(button.left() + kButtonPadX, button.center().y() - kButtonIcon / 2,
                                    kButtonIcon, kButtonIcon),
                              tintedIcon(icon, kButtonIcon, c.ink, p->device()->devicePixelRatioF()));
            const QRect label = buttonLabelRect(button, !icon.isNull());
            drawStyledText(
                *p, label, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(buttonStyle().font()).elidedText(text, Qt::ElideRight, label.width()),
                buttonStyle(), c.ink);
            return;
        }
        const QRect textRect = textArea(index, content);
        const QString badge = index.data(MTableRole::badge).toString();
        // With a colour of its own the square is painted as an avatar; without one it is a neutral
        // square holding the text in the label style.
        if (!badge.isEmpty()) {
            const QRectF square(content.left(), content.center().y() + 0.5 - kBadgeSize / 2.0, kBadgeSize,
                                kBadgeSize);
            const QVariant avatar = index.data(MTableRole::badgeColor);
            if (avatar.isValid())
                paintAvatar(*p, square, badge, avatar.value<QColor>(), c.dark);
            else {
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(c.sunken);
                p->drawRoundedRect(square, 7, 7);
                p->restore();
                drawStyledText(*p, square, Qt::AlignCenter, badge, MText::label(), c.ink2);
            }
        }
        if (kind == MCellKind::chip) {
            const QVariant bgValue = index.data(MTableRole::background);
            const QColor bg =
                bgValue.isValid() ? c.role(static_cast<theme::ColorRole>(bgValue.toInt())) : c.sunken;
            // A chip is placed in the full content, not beside the square, and never grows wider
            // than its column. In a numeric column it stands at the right edge, where + 1 again
            // corrects for the inclusive right().
            const qreal width = std::min<qreal>(content.width(), chipWidth(text));
            const qreal x = align & Qt::AlignRight ? content.right() + 1 - width : content.left();
            paintChip(*p, QRectF(x, content.center().y() - 10.5, width, 22), text, color, bg);
            return;
        }
        if (index.data(MTableRole::stacked).toBool()) {
            paintStacked(*p, textRect, index, text, color, c);
            return;
        }
        // Numbers and text differ in style alone at this point; right alignment comes from the
        // column's numeric flag, not from the cell's kind.
        const theme::MTextStyle style = kind == MCellKind::number ? MText::num() : MText::body();
        const QString shown = QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, textRect.width());
        drawStyledText(*p, textRect, align, shown, style, color);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(kFlexUnit, m_table->rowHeight());
    }

    /** The texts of the cell at `cell` (in the view's viewport) that are painted cut with an
     *  ellipsis, whole: a cell's lines are cut at the width of their column. */
    QStringList cutTexts(const QModelIndex &index, const QRect &cell) const
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return {};
        const QRect content = contentOf(index, cell);
        const QVariant kindValue = index.data(MTableRole::kind);
        const auto kind = kindValue.isValid() ? static_cast<MCellKind>(kindValue.toInt()) : MCellKind::text;
        QStringList cut;
        // Elides with the same style and width as paint() does and compares the result, so a line
        // counts as cut exactly when the ellipsis shows. A change to a style or a width in paint()
        // has to be made here too.
        const auto check = [&cut](const QString &line, const theme::MTextStyle &style, qreal width) {
            if (!line.isEmpty() &&
                QFontMetricsF(style.font()).elidedText(line, Qt::ElideRight, width) != line)
                cut << line;
        };
        if (kind == MCellKind::button) {
            const bool withIcon = index.data(MTableRole::icon).isValid();
            check(text, buttonStyle(),
                  buttonLabelRect(buttonRect(content, text, withIcon), withIcon).width());
        } else if (kind == MCellKind::chip) {
            // A chip's text is a status of a few letters, fitted where the chip is placed.
        } else if (index.data(MTableRole::stacked).toBool()) {
            const int width = textArea(index, content).width();
            check(text, MText::weight(MText::body(), 500), width);
            check(index.data(MTableRole::detail).toString(), MText::bodyS(), width);
        } else {
            check(text, kind == MCellKind::number ? MText::num() : MText::body(),
                  textArea(index, content).width());
        }
        return cut;
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip && index.isValid()) {
            const QStringList cut = cutTexts(index, option.rect);
            if (!cut.isEmpty()) {
                // Passing the cell's rectangle makes Qt hide the tooltip once the pointer leaves
                // the cell, so the next cell can show its own.
                QToolTip::showText(event->globalPos(), plainToolTip(cut.join(QLatin1Char('\n'))),
                                   view->viewport(), option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    /** A stacked text cell: the text at weight 500, the detail line muted under it, and the chip
     *  4 px below, the block centred in the row; each line cut with an ellipsis. */
    static void paintStacked(QPainter &p, const QRect &content, const QModelIndex &index, const QString &text,
                             const QColor &color, const theme::MColors &c)
    {
        constexpr qreal textLine = 20;
        constexpr qreal detailLine = 17;
        constexpr qreal chipGap = 4;
        constexpr qreal chipHeight = 22;
        const QString detail = index.data(MTableRole::detail).toString();
        const QVariant detailColor = index.data(MTableRole::detailColor);
        const QString chip = index.data(MTableRole::chip).toString();
        // Text, detail and chip together take 20 + 17 + 4 + 22 = 63. A standard row of 48 leaves
        // 36 between its paddings, so cells with a chip need setRowHeight() with 75 or more to
        // stay inside them.
        const qreal height =
            textLine + (detail.isEmpty() ? 0 : detailLine) + (chip.isEmpty() ? 0 : chipGap + chipHeight);
        qreal y = content.center().y() + 0.5 - height / 2;
        const qreal width = content.width();
        const theme::MTextStyle strong = MText::weight(MText::body(), 500);
        drawStyledText(p, QRectF(content.left(), y, width, textLine), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(strong.font()).elidedText(text, Qt::ElideRight, width), strong, color);
        y += textLine;
        if (!detail.isEmpty()) {
            drawStyledText(p, QRectF(content.left(), y, width, detailLine), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(MText::bodyS().font()).elidedText(detail, Qt::ElideRight, width),
                           MText::bodyS(),
                           detailColor.isValid() ? c.role(static_cast<theme::ColorRole>(detailColor.toInt()))
                                                 : c.ink3);
            y += detailLine;
        }
        if (!chip.isEmpty()) {
            // Both chip colours are read without a fallback, unlike the detail colour: a model
            // that supplies a chip has to answer these two roles as well.
            const QColor ink =
                c.role(static_cast<theme::ColorRole>(index.data(MTableRole::chipColor).toInt()));
            const QColor ground =
                c.role(static_cast<theme::ColorRole>(index.data(MTableRole::chipBackground).toInt()));
            paintChip(
                p, QRectF(content.left(), y + chipGap, std::min<qreal>(width, chipWidth(chip)), chipHeight),
                chip, ink, ground);
        }
    }

    // The table writes these three from setHoveredRow() and from its animation; the delegate just
    // reads them while painting. -1 stands for no row.
    int m_hovered = -1;
    int m_fading = -1;
    qreal m_progress = 1;

private:
    /** The cell's content: the row's inner space at the two ends, the gap right of the column and
     *  the row's inner space above and below. */
    QRect contentOf(const QModelIndex &index, const QRect &cell) const
    {
        // The click handler in the MTable constructor repeats this calculation to find a button;
        // both have to give the same rectangle, or clicks would miss the button that is painted.
        const int visual = m_table->view()->horizontalHeader()->visualIndex(index.column());
        return contentRect(cell, visual, index.model()->columnCount()).adjusted(0, kRowPadY, 0, -kRowPadY);
    }

    /** Where a text cell's text stands: right of its square when it has one. */
    static QRect textArea(const QModelIndex &index, const QRect &content)
    {
        if (index.data(MTableRole::badge).toString().isEmpty())
            return content;
        // The square takes 28 + 10 = 38 px from the left, which also lowers the width at which the
        // text is cut.
        return content.adjusted(kBadgeSize + kBadgeGap, 0, 0, 0);
    }

    MTable *m_table;
};

MCell MCell::plain(const QString &text, theme::ColorRole color)
{
    MCell cell;
    cell.text = text;
    cell.color = color;
    return cell;
}

// An empty name becomes a muted dash on a single line. Having no sort value, it sorts by that dash
// like a name would by its text.
MCell MCell::name(const QString &text)
{
    if (text.isEmpty())
        return plain(QStringLiteral("–"), theme::ColorRole::ink3);
    MCell cell = plain(text);
    cell.stacked = true;
    return cell;
}

MCell MCell::number(double value, const QString &shown)
{
    MCell cell;
    cell.text = shown;
    // The raw value decides the order, so 9 comes before 10 although the shown text "10" would
    // sort before "9".
    cell.sortValue = value;
    cell.kind = MCellKind::number;
    return cell;
}

MCell MCell::money(double value, theme::ColorRole color)
{
    MCell cell = number(value, euro(value));
    cell.color = color;
    return cell;
}

// Looks like a number but carries no sort value, so a column of these sorts by text. number() is
// the one to use where the numeric order matters.
MCell MCell::figure(const QString &text, theme::ColorRole color)
{
    MCell cell = plain(text, color);
    cell.kind = MCellKind::number;
    return cell;
}

MCell MCell::chip(const QString &text, theme::ColorRole color, theme::ColorRole background,
                  const QVariant &sortValue)
{
    MCell cell;
    cell.text = text;
    cell.kind = MCellKind::chip;
    cell.color = color;
    cell.background = background;
    // An invalid value is allowed here: the model then offers the chip's text for sorting.
    cell.sortValue = sortValue;
    return cell;
}

MCell MCell::button(const QString &text, const QIcon &icon)
{
    MCell cell;
    cell.text = text;
    cell.kind = MCellKind::button;
    cell.icon = icon;
    return cell;
}

MTableModel::MTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void MTableModel::setColumns(const QList<MCol> &columns)
{
    // The reset passes through the proxy and reaches the table as modelReset, which runs
    // layoutColumns(). That is how a table picks up new columns or rows without being told.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void MTableModel::setRows(QList<QList<MCell>> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Null stands for a place outside the table and also for a row with fewer cells than there are
// columns, which therefore shows blank at its end. The pointer leads into m_rows, so it must not
// be kept across setRows().
const MCell *MTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return nullptr;
    const QList<MCell> &cells = m_rows[row];
    return column < cells.size() ? &cells[column] : nullptr;
}

int MTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children, and a valid parent must report none.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant MTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects foreign and outdated indexes before anything is looked up; together with the null
    // check below it guarantees that the column exists when the alignment reads m_columns.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MCell *c = cell(index.row(), index.column());
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return c->text;
    case MTableRole::sort:
        return c->sortValue.isValid() ? c->sortValue : QVariant(c->text);
    case MTableRole::kind:
        return static_cast<int>(c->kind);
    case MTableRole::color:
        return static_cast<int>(c->color);
    case MTableRole::background:
        return static_cast<int>(c->background);
    case MTableRole::stacked:
        return c->stacked;
    case MTableRole::detail:
        return c->detail;
    case MTableRole::chip:
        return c->underChip;
    case MTableRole::chipColor:
        return static_cast<int>(c->underChipColor);
    case MTableRole::chipBackground:
        return static_cast<int>(c->underChipBackground);
    case MTableRole::badge:
        return c->badge;
    case MTableRole::icon:
        // A null icon is passed on as an invalid value. The delegate and the click handler test
        // isValid() to learn whether a button has an icon, and an empty QIcon inside a valid value
        // would mislead them.
        return c->icon.isNull() ? QVariant() : QVariant::fromValue(c->icon);
    case MTableRole::badgeColor:
        // Invalid when unset, which is what makes the delegate choose the neutral square over the
        // avatar.
        return c->badgeColor.isValid() ? QVariant(c->badgeColor) : QVariant();
    case MTableRole::detailColor:
        return static_cast<int>(c->detailColor);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (m_columns[index.column()].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return {};
    }
}

// Serves views with a standard header; MTableHeader takes its labels from the table's own columns
// instead.
QVariant MTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].label;
    return {};
}

MTable::MTable(QWidget *parent)
    : QWidget(parent), m_view(new QTableView(this)), m_header(new MTableHeader(this)),
      m_delegate(new MTableDelegate(this)), m_proxy(new RawValueProxy(this)),
      m_bar(new QScrollBar(Qt::Horizontal, this)),
      m_hoverAnimation(
          theme::progressAnimation(this, theme::kHoverMs, theme::standardCurve(), [this](qreal t) {
              m_delegate->m_progress = t;
              m_view->viewport()->update();
          }))
{
    m_view->setObjectName(QStringLiteral("tableView"));
    m_view->setHorizontalHeader(m_header);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_view->setItemDelegate(m_delegate);
    m_view->setShowGrid(false);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The table grows to the height of its rows, so scrolling up and down is left to the page
    // around it.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own bar would stand under the last row, out of sight below a page's fold: the
    // table shows a bar of its own where it can be seen, and the view follows it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bar->setObjectName(QStringLiteral("tableSidewaysBar"));
    m_bar->hide();
    QScrollBar *own = m_view->horizontalScrollBar();
    // The page step follows where the bar is placed (placeBar).
    connect(own, &QScrollBar::rangeChanged, m_bar, &QScrollBar::setRange);
    // The two bars drive each other. This does not run in circles, because a scroll bar emits
    // valueChanged only when its value really changes.
    connect(own, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    m_view->setAutoFillBackground(false);
    m_view->viewport()->setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and the hover fill would not
    // follow the pointer.
    m_view->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    m_view->setModel(m_proxy);
    m_proxy->setDynamicSortFilter(true);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        // Our own record, not the header's: a clickable header flips its
        // indicator by itself before this runs.
        const Qt::SortOrder order = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // Runs before the handler, so the arrow already shows the new order while the handler
        // fetches or rearranges its rows. Clicking one column repeatedly alternates ascending and
        // descending; another column starts ascending.
        sortByColumn(column, order);
        if (m_sortHandler)
            m_sortHandler(column, order);
    });
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        if (static_cast<MCellKind>(index.data(MTableRole::kind).toInt()) == MCellKind::button) {
            const int visual = m_view->horizontalHeader()->visualIndex(index.column());
            // Same rectangle as the delegate's contentOf(). The clicked signal carries no
            // position, so the hit is tested against the point the event filter stored from the
            // release just before.
            const QRect content = contentRect(m_view->visualRect(index), visual, m_proxy->columnCount())
                                      .adjusted(0, kRowPadY, 0, -kRowPadY);
            const QString text = index.data(Qt::DisplayRole).toString();
            const bool withIcon = index.data(MTableRole::icon).isValid();
            if ((!text.isEmpty() || withIcon) && buttonRect(content, text, withIcon).contains(m_releasedAt)) {
                // The source row is looked up now, while the lambda is built, because a new sort
                // before the next turn could put another row at this place. With the table as
                // context the call is dropped if the table is destroyed first.
                QTimer::singleShot(0, this, [this, row = sourceRow(index.row()), column = index.column()] {
                    emit buttonTapped(row, column);
                });
                return;
            }
        }
        // Reached by clicks beside a button too, so these count as a tap on the row. Buttons
        // themselves work in tables that are not tappable.
        if (!m_tappable)
            return;
        // Reported on the next turn of the event loop: a tap often opens another page, and the
        // view is still inside its mouse-release handling here, which must not outlive the view.
        QTimer::singleShot(0, this, [this, row = sourceRow(index.row())] { emit rowTapped(row); });
    });
    // New columns change the widths and, through layoutColumns(), possibly the height; a change of
    // rows alone needs just the height.
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &MTable::refreshHeight);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &MTable::refreshHeight);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &MTable::refreshHeight);
    connect(m_proxy, &QAbstractItemModel::columnsInserted, this, &MTable::layoutColumns);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &MTable::layoutColumns);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, [this] {
        update();
        m_view->viewport()->update();
        m_header->viewport()->update();
    });

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTappable(false);
    // Has to come before refreshHeight(), which needs the natural width to decide whether room for
    // the sideways bar is added.
    measureHeaders();
    refreshHeight();
}

void MTable::setColumns(const QList<MCol> &columns)
{
    m_columns = columns;
    layoutColumns();
    m_header->viewport()->update();
}

// A new model starts unsorted: sorting the proxy by -1 restores the source order, and the arrow
// and the table's own record are cleared with it. The proxy takes no ownership, so the model must
// be kept alive by the caller.
void MTable::setModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
    m_header->setSortIndicatorShown(false);
    m_sortColumn = -1;
    m_proxy->sort(-1);
    layoutColumns();
    refreshHeight();
}

QAbstractItemModel *MTable::model() const
{
    return m_proxy->sourceModel();
}

void MTable::setTappable(bool tappable)
{
    m_tappable = tappable;
    m_view->viewport()->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Once tapping is off the event filter no longer follows the pointer, so a row still filled
    // would stay that way.
    if (!tappable)
        setHoveredRow(-1);
}

void MTable::sortByColumn(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    // With a handler set, the order is the handler's business and just the arrow changes here.
    // This method does not call the handler; a click on the header does. A column of -1 removes
    // the arrow.
    if (!m_sortHandler) {
        m_proxy->setSortRole(MTableRole::sort);
        m_proxy->sort(column, order);
    }
    m_header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        m_header->setSortIndicator(column, order);
    m_header->viewport()->update();
}

void MTable::setSortHandler(std::function<void(int, Qt::SortOrder)> handler)
{
    m_sortHandler = std::move(handler);
    if (m_sortHandler)
        m_proxy->sort(-1);
}

// Fills the widths that headerRoom() and columnWidth() index by column, so it has to run after
// each change of m_columns and before either is used. The natural width is the least at which no
// column gives way: a fixed 100 and a flex of 2, both with short headers, make 32 + 100 + 120 =
// 252.
void MTable::measureHeaders()
{
    const QFontMetricsF metrics(headerStyle().font());
    const int columns = static_cast<int>(m_columns.size());
    m_headerWidths.resize(columns);
    for (int i = 0; i < columns; ++i)
        m_headerWidths[i] = int(std::ceil(metrics.horizontalAdvance(m_columns[i].label.toUpper())));
    m_naturalWidth = 2 * kSide;
    for (int i = 0; i < columns; ++i)
        m_naturalWidth += columnWidth(i, columns);
}

// Width a column needs to show its header whole. A label of 70 asks for 82 with the gap, or 70 in
// the last column, whose outer space is added separately in layoutColumns().
int MTable::headerRoom(int column, int columns) const
{
    if (m_columns[column].label.isEmpty())
        return 0;
    return m_headerWidths[column] + (column == columns - 1 ? 0 : kColumnGap);
}

int MTable::columnWidth(int column, int columns) const
{
    const MCol &col = m_columns[column];
    // The header has the last word: a column fixed at 50 under a header that needs 82 becomes 82
    // wide.
    return std::max(col.width ? *col.width : col.flex * kFlexUnit, headerRoom(column, columns));
}

int MTable::naturalWidth() const
{
    return m_naturalWidth;
}

bool MTable::scrollsSideways() const
{
    // The frame's 1-pixel border takes 2 of the offered width.
    return naturalWidth() > width() - 2;
}

int MTable::sourceRow(int row) const
{
    // Goes through column 0, as any column of the row maps to the same source row. A row the proxy
    // does not have gives -1.
    return m_proxy->mapToSource(m_proxy->index(row, 0)).row();
}

int MTable::hoveredRow() const
{
    return m_delegate->m_hovered;
}

QStringList MTable::cutHeaders() const
{
    QStringList cut;
    const QFontMetricsF metrics(headerStyle().font());
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(logical) || logical >= m_columns.size())
            continue;
        // Only the width matters for this test, so the rectangle may start at 0. The label is
        // measured without the sort arrow.
        const QRect cell(0, 0, m_header->sectionSize(logical), kHeaderHeight);
        const QString label = m_columns[logical].label.toUpper();
        if (metrics.horizontalAdvance(label) > contentRect(cell, visual, m_header->count()).width())
            cut << label;
    }
    return cut;
}

QList<MTable::CutCell> MTable::cutCells() const
{
    QList<CutCell> cells;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        for (int column = 0; column < m_proxy->columnCount(); ++column) {
            if (m_view->isColumnHidden(column))
                continue;
            // Rows here are those of the sorted view; the caller needs sourceRow() to find the
            // matching entry in its model.
            const QModelIndex index = m_proxy->index(row, column);
            const QRect rect = m_view->visualRect(index);
            const QStringList texts = m_delegate->cutTexts(index, rect);
            if (!texts.isEmpty())
                cells.append({row, column, rect, texts});
        }
    return cells;
}

QSize MTable::sizeHint() const
{
    // The 2 is the frame's border on both sides. The height is the one refreshHeight() has fixed,
    // so the hint follows the rows.
    return QSize(naturalWidth() + 2, height());
}

QSize MTable::minimumSizeHint() const
{
    // Far below the natural width on purpose: a layout may squeeze the table, which then scrolls
    // sideways instead of widening the page.
    return QSize(kFlexUnit, height());
}

QList<int> MTable::columnWidths(int layoutWidth, int columns) const
{
    QList<int> widths(columns, 0);
    // A column shares out the free width by its flex unless its share would cut its header: then it
    // keeps the header's width and the others share what is left.
    QList<bool> sharing(columns, false);
    for (int i = 0; i < columns; ++i)
        sharing[i] = !m_columns[i].width && m_columns[i].flex > 0;
    int free = 0;
    int flexTotal = 0;
    // Each extra pass takes at least one column out of the sharing, so the loop ends. Take a free
    // width of 300, flexes of 1, 1 and 4 and header needs of 82, 40 and 100: the first share would
    // be 50, so that column is set to 82 and the remaining 218 are shared again as 43 and 174.
    for (bool settled = false; !settled;) {
        settled = true;
        free = layoutWidth - 2 * kSide;
        flexTotal = 0;
        for (int i = 0; i < columns; ++i) {
            if (sharing[i]) {
                flexTotal += m_columns[i].flex;
                continue;
            }
            widths[i] = m_columns[i].width ? columnWidth(i, columns) : headerRoom(i, columns);
            free -= widths[i];
        }
        free = std::max(0, free);
        // No division by zero can occur, as a sharing column has a flex above 0 and was counted in
        // the total.
        for (int i = 0; i < columns; ++i)
            if (sharing[i] && free * m_columns[i].flex / flexTotal < headerRoom(i, columns)) {
                sharing[i] = false;
                settled = false;
            }
    }
    int handedOut = 0;
    int lastFlex = -1;
    for (int i = 0; i < columns; ++i) {
        if (sharing[i]) {
            widths[i] = free * m_columns[i].flex / flexTotal;
            handedOut += widths[i];
            lastFlex = i;
        }
    }
    // Whole-number division loses a few pixels: of the 218 above 217 are handed out, and the last
    // sharing column gets 175. If no column shares, the rest of the width stays empty.
    if (lastFlex >= 0)
        widths[lastFlex] += free - handedOut; // the rounding remainder
    return widths;
}

void MTable::layoutColumns()
{
    measureHeaders();
    const int inside = std::max(0, width() - 2);
    const int layoutWidth = scrollsSideways() ? naturalWidth() : inside;
    // Table and model may be given their columns in either order, so only those known to both are
    // laid out.
    const int columns = static_cast<int>(std::min<qsizetype>(m_columns.size(), m_proxy->columnCount()));
    const QList<int> widths = columnWidths(layoutWidth, columns);
    // A model may get its columns before the table does: the ones hidden meanwhile show again.
    for (int i = 0; i < columns; ++i) {
        // The shared widths leave out the outer space, which is added to the first and last
        // section here; the sections then add up to the layout width again. A sole column gets
        // both ends, 32 in all.
        const int ends = (i == 0 ? kSide : 0) + (i == columns - 1 ? kSide : 0);
        m_view->setColumnHidden(i, false);
        m_header->resizeSection(i, widths[i] + ends);
    }
    for (int i = columns; i < m_proxy->columnCount(); ++i)
        m_view->setColumnHidden(i, true);
    // A new width can make the sideways bar appear or vanish, and the bar's height is part of the
    // table's.
    refreshHeight();
}

void MTable::setRowHeight(int height)
{
    // The standard height is the lower limit: a request for 30 gives 48.
    const int clamped = std::max(kRowHeight, height);
    if (clamped == m_rowHeight)
        return;
    m_rowHeight = clamped;
    m_view->verticalHeader()->setMinimumSectionSize(m_rowHeight);
    m_view->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    refreshHeight();
}

int MTable::barHeight() const
{
    return scrollsSideways() ? m_bar->sizeHint().height() : 0;
}

void MTable::refreshHeight()
{
    const int rows = m_proxy->rowCount();
    const int bar = barHeight();
    // Ten rows of 48 without a bar come to 2 + 36 + 480 = 518.
    const int h = 2 + kHeaderHeight + rows * m_rowHeight + bar;
    // Fixing the height can bring a resize event, and its layoutColumns() calls this method again.
    // The comparison ends that round, since the height then matches already.
    if (height() != h)
        setFixedHeight(h);
    // The rows end above the sideways bar's own place.
    m_view->setGeometry(rect().adjusted(1, 1, -1, -1 - bar));
    placeBar();
    updateGeometry();
}

QRect MTable::shownPart() const
{
    // Each ancestor clips what it holds: a page's scroll area shows the rows within its viewport.
    QRect shown = rect();
    for (const QWidget *holder = parentWidget(); holder && !shown.isEmpty();
         holder = holder->parentWidget()) {
        // Maps the holder's origin into the table's coordinates and keeps the overlap. With the
        // table's top 300 px above a viewport 500 high, the part from 300 to 799 remains.
        shown &= QRect(mapFrom(holder, QPoint(0, 0)), holder->size());
        if (holder->isWindow())
            break;
    }
    return shown;
}

void MTable::placeBar()
{
    if (!scrollsSideways()) {
        m_bar->hide();
        return;
    }
    const int h = barHeight();
    // The bar's resting place, just inside the bottom border and under the last row. In a table
    // 1000 high with a bar of 12 that is 987; if 300 to 799 shows, the bar moves up to 800 - 12 =
    // 788.
    const int natural = height() - 1 - h;
    int y = natural;
    // A table taller than what shows of it keeps its bar at the bottom of the part that shows, over
    // the rows there, so the columns past the right edge stay in reach wherever the page stands.
    if (const QRect shown = shownPart(); !shown.isEmpty())
        y = std::clamp(shown.bottom() + 1 - h, std::max(1, shown.top()), natural);
    const QScrollBar *own = m_view->horizontalScrollBar();
    // The steps are copied here because the connections between the two bars carry just range and
    // value.
    m_bar->setPageStep(own->pageStep());
    m_bar->setSingleStep(own->singleStep());
    m_bar->setGeometry(1, y, width() - 2, h);
    // The bar may lie over rows, so it has to be above the view in the stacking order.
    m_bar->raise();
    m_bar->show();
}

void MTable::watchHolders()
{
    // Scrolling a page moves the widget that holds the table, not the table: every holder's move
    // or resize may change the part of the table that shows. A filter installed again only moves.
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        // Filters on former ancestors are not removed after a move to another parent;
        // eventFilter() ignores those by asking whether the sender still holds the table.
        holder->installEventFilter(this);
        if (holder->isWindow())
            break;
    }
}

void MTable::setHoveredRow(int row)
{
    // Mouse moves come in quick succession, and without this test each of them would restart the
    // fade.
    if (row == m_delegate->m_hovered)
        return;
    // The order counts: the old row has to be stored as fading before it is overwritten. With the
    // progress back at 0 the old row starts at full fill and the new one at none.
    m_delegate->m_fading = m_delegate->m_hovered;
    m_delegate->m_hovered = row;
    m_delegate->m_progress = 0;
    m_hoverAnimation->stop();
    m_hoverAnimation->start();
}

bool MTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view->viewport() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // A hidden table's bar is placed when it shows.
        if (isVisible() && watched->isWidgetType() && static_cast<QWidget *>(watched)->isAncestorOf(this))
            placeBar();
        // Events are watched, not consumed, so the ancestors still handle their own moves and
        // resizes.
        return QWidget::eventFilter(watched, event);
    }
    // The filter runs before the view handles the release and emits clicked, so the point is up to
    // date when the click handler reads it. It is stored in any table, tappable or not, because
    // buttons work in both.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_releasedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (watched == m_view->viewport() && m_tappable) {
        if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Gives -1 below the last row, which clears the hover.
            const int row = m_view->rowAt(mouse->position().toPoint().y());
            setHoveredRow(row);
            // A button cell shows the pointer over its button.
            if (row >= 0)
                m_view->viewport()->update(
                    QRect(0, m_view->rowViewportPosition(row), m_view->viewport()->width(), m_rowHeight));
        } else if (event->type() == QEvent::Leave) {
            setHoveredRow(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MTable::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.surface);
    // Half a pixel inwards, so the 1 px pen covers whole pixels and the border stays sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void MTable::resizeEvent(QResizeEvent *event)
{
    // The free width has changed, so the shares, the need for a bar and its place are worked out
    // again.
    layoutColumns();
    QWidget::resizeEvent(event);
}

void MTable::moveEvent(QMoveEvent *event)
{
    // Moving the table within its parent shifts the part that shows, though its size stays the
    // same.
    placeBar();
    QWidget::moveEvent(event);
}

bool MTable::event(QEvent *event)
{
    // Ancestors higher up can change while the table is hidden without it receiving a
    // ParentChange, so the chain is walked again at each show.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchHolders();
    if (event->type() == QEvent::Show)
        placeBar();
    return QWidget::event(event);
}

} // namespace mirovel::shared
