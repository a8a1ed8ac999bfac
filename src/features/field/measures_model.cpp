/*
 * Turns the rows of measurements into cards and shows them as a list that reacts to taps.
 * measureCard reads a row once and MeasuresModel holds the result, so painting does not parse the
 * lines again. The delegate asks the model's roles for height and button, and takes the whole card
 * through card() to paint it. sizeHint and paint share the constants below and must add up to the
 * same layout, while buttonRect serves both painting and taps. A tap ends in one queued signal
 * that carries the row number.
 */
#include "features/field/measures_model.h"

#include "data/row_reading.h"
#include "drawing/window_painter.h"
#include "engine/json_read.h"
#include "features/field/measure_line_card.h"
#include "features/field/measure_texts.h"
#include "features/field/visit_form.h"
#include "features/shell/shell_icons.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/kit_paint.h"
#include "theme/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace mirovel::features::field {

namespace {

using theme::MText;
namespace texts = measure_texts;

// The gap belongs to the bottom of each cell: sizeHint adds it, and paint, buttonRect and
// editorEvent cut it off again to get the card itself.
constexpr int kGap = 10;     // between two cards
constexpr int kPad = 16;     // inside a card, left and right
constexpr int kTop = 14;     // inside a card, above and below
constexpr int kHeading = 22; // the heading's line
constexpr int kSubline = 18;
// The drawing sits centred in its frame, (40 - 34) / 2 = 3 pixels from each edge.
constexpr int kThumbBox = 40; // the frame of a drawing
constexpr int kThumb = 34;    // the drawing
constexpr int kButtonHeight = 36;

bool hasThumbs(const QModelIndex &index)
{
    return index.data(MeasuresModel::thumbCountRole).toInt() > 0;
}

/** The status chip of a card: its text and colours. */
struct ChipLook
{
    QString text;
    QColor ink;
    QColor ground;
};

// The switch has no default, so compilers that warn about unhandled enum values can point here
// when a state is added. A state without a case would get an empty text and invalid colours.
ChipLook chipLook(MeasureState state, const l10n::S &s, const theme::MColors &c)
{
    ChipLook look;
    switch (state) {
    case MeasureState::quoted:
        look.text = texts::quoted(s);
        look.ink = c.success;
        look.ground = c.successSoft;
        break;
    case MeasureState::draft:
        look.text = texts::draft(s);
        look.ink = c.ink2;
        look.ground = c.sunken;
        break;
    case MeasureState::sent:
        look.text = texts::sentStatus(s);
        look.ink = c.info;
        look.ground = c.infoSoft;
        break;
    }
    return look;
}

} // namespace

// The order of the tests decides the state: a quote id wins over a sending time, so a row that has
// both is quoted. Only a row with neither is a draft.
MeasureCard measureCard(const Json &row, const l10n::S &s)
{
    MeasureCard card;
    card.row = row;
    if (!data::textOrEmpty(row, "quote_id").isEmpty())
        card.state = MeasureState::quoted;
    else if (data::textOrEmpty(row, "sent_at").isEmpty())
        card.state = MeasureState::draft;
    else
        card.state = MeasureState::sent;
    const QString name = data::textOrEmpty(row, "contact_name");
    // Trimming serves only the test for blank names; a name with text is shown as stored.
    card.heading = name.trimmed().isEmpty() ? texts::noName(s) : name;

    QStringList parts;
    if (const QString address = data::textOrEmpty(row, "address"); !address.isEmpty())
        parts << address;
    // Reading all lines comes before any of them is added to the card, so a failed read leaves no
    // drawings and a `more` of 0. Only JsonReadError is handled here; other exceptions reach the
    // caller.
    try {
        const std::vector<MeasureLine> lines =
            measureLines(row.is_object() ? row.value("measurements", Json()) : Json());
        // Counted in 64 bits so that many large quantities do not overflow the sum.
        qint64 pieces = 0;
        // Pieces and positions count every line, also invalid ones, while the drawings take valid
        // lines only. Seven lines of which six are valid give 7 positions, five drawings and a
        // `more` of 1.
        for (const MeasureLine &line : lines) {
            pieces += line.qty;
            if (!line.valid())
                continue;
            if (card.thumbs.size() < 5)
                card.thumbs.push_back(line);
            else
                ++card.more;
        }
        parts << s.count(qint64(lines.size()), l10n::nouns::positions) << s.count(pieces, l10n::nouns::pcs);
    } catch (const engine::JsonReadError &) {
        // Lines that cannot be read are counted as nothing anyone can trust.
        parts << QStringLiteral("– ") + texts::positions(s) << QStringLiteral("– ") + texts::pcs(s);
    }
    // A row without a readable sending time shows the day it was created; with neither time the
    // date is left out.
    std::optional<QDateTime> when = rowLocalTime(row, "sent_at");
    if (!when)
        when = rowLocalTime(row, "created_at");
    if (when)
        parts << when->date().toString(QStringLiteral("d.M.yyyy"));
    card.subline = parts.join(QStringLiteral(" · "));
    return card;
}

// The cards are moved in and the class has no way to change them later, so a list read anew needs
// a new model.
MeasuresModel::MeasuresModel(std::vector<MeasureCard> cards, bool office, QObject *parent)
    : QAbstractListModel(parent), m_cards(std::move(cards)), m_office(office)
{}

// A list has no children, so a valid parent has to answer 0.
int MeasuresModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

// card() does not check its index, so `row` must lie within the list. In office mode drafts also
// get the "Create quote" text, since only the quoted state is told apart.
QString MeasuresModel::buttonText(int row) const
{
    if (!m_office)
        return QString();
    const l10n::S &s = l10n::currentS();
    return card(row).state == MeasureState::quoted ? texts::openQuote(s) : texts::createQuote(s);
}

QVariant MeasuresModel::data(const QModelIndex &index, int role) const
{
    // This check has to come before card(), which indexes the vector unchecked.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MeasureCard &c = card(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return c.heading;
    case sublineRole:
        return c.subline;
    case thumbCountRole:
        return int(c.thumbs.size());
    case moreRole:
        return c.more;
    // The state travels as an int, and buttonRect casts it back to MeasureState.
    case stateRole:
        return int(c.state);
    case buttonRole:
        return buttonText(index.row());
    case idRole:
        return data::textOrEmpty(c.row, "id");
    default:
        return {};
    }
}

// The delegate is the connection's context object, so Qt drops the connection when the delegate is
// destroyed and the lambda cannot run on a dead cache.
MeasuresDelegate::MeasuresDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // Drawings follow the theme: a new theme paints them anew.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, [this] { m_thumbs.clear(); });
}

void MeasuresDelegate::setButtonsEnabled(bool enabled)
{
    m_buttonsEnabled = enabled;
}

QSize MeasuresDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Without drawings this is 14 + 22 + 4 + 18 + 14 = 72, with them 50 more, 122; the gap makes
    // the cells 82 and 132 high. A change to the vertical steps in paint has to be repeated here.
    const int height = kTop + kHeading + 4 + kSubline + (hasThumbs(index) ? 10 + kThumbBox : 0) + kTop;
    // 600 stands in while the option has no width yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 600, height + kGap);
}

QRect MeasuresDelegate::buttonRect(const QRect &cell, const QModelIndex &index) const
{
    const QString text = index.data(MeasuresModel::buttonRole).toString();
    if (text.isEmpty())
        return {};
    const bool create = MeasureState(index.data(MeasuresModel::stateRole).toInt()) != MeasureState::quoted;
    // The 28 are 14 pixels of padding on each side, and the 22 are the 16 pixel icon with 6 pixels
    // after it. Only the create button has an icon.
    const int width = int(std::ceil(shared::textAdvance(MText::label(), text))) + 28 + (create ? 22 : 0);
    const QRect card = cell.adjusted(0, 0, 0, -kGap);
    return QRect(card.right() - kPad - width, card.center().y() - kButtonHeight / 2, width, kButtonHeight);
}

QPixmap MeasuresDelegate::thumb(const MeasureLine &line, qreal dpr) const
{
    // The key has to name everything that changes the picture, or two different lines would share
    // one. The separators matter: 110 by 1200 and 1101 by 200 would otherwise both read 1101200.
    // The pixel ratio is included because each screen scale needs its own pixmap.
    const QString key = line.kind + QLatin1Char('|') + QString::number(line.width) + QLatin1Char('|') +
                        QString::number(line.height) + QLatin1Char('|') + QString::number(int(line.shutter)) +
                        QLatin1Char('|') + QString::number(dpr);
    const auto found = m_thumbs.constFind(key);
    if (found != m_thumbs.constEnd())
        return *found;
    // Allocated in device pixels, 68 by 68 at a ratio of 2. Setting the ratio before the painter
    // opens lets the drawing keep using 34 by 34 logical units.
    QPixmap pixmap(QSize(kThumb, kThumb) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawing::WindowPainter(theme::Theme::colors(), measuredConstruction(line),
                           {.compact = true, .showDimensions = false})
        .paint(p, QSizeF(kThumb, kThumb));
    p.end();
    ++m_painted;
    m_thumbs.insert(key, pixmap);
    return pixmap;
}

void MeasuresDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The cast needs the index to come straight from a MeasuresModel; behind a proxy model nothing
    // would be painted.
    const auto *model = qobject_cast<const MeasuresModel *>(index.model());
    if (!model)
        return;
    const theme::MColors &c = theme::Theme::colors();
    const MeasureCard &card = model->card(index.row());
    const QRect box = option.rect.adjusted(0, 0, 0, -kGap);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(c.line, 1));
    painter->setBrush((option.state & QStyle::State_MouseOver) ? c.panel : c.surface);
    // Moving the edges in by half a pixel centres the one pixel pen on whole pixels and keeps the
    // border inside the card.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Goes before the texts, because its result is the right limit for heading and subline.
    const int right = paintEnd(painter, option, index, card, box);

    // Heading and its status chip.
    const l10n::S &s = l10n::currentS();
    const ChipLook look = chipLook(card.state, s, c);
    const qreal chip = shared::chipWidth(look.text);
    const int left = box.left() + kPad;
    // In a card 600 wide starting at 0, a button 130 wide begins at 453, so texts end at 441. With
    // a chip of 60 the heading gets 441 - 16 - 60 - 10 = 355. The floor of 40 keeps the width
    // positive in narrow cards.
    const qreal room = std::max<qreal>(40, right - left - chip - 10);
    const theme::MTextStyle heading = MText::weight(MText::body(), 500);
    const int top = box.top() + kTop;
    const QString shownHeading = shared::ElidedTexts::elideInView(option, card.heading, heading.font(),
                                                                  QRectF(left, top, room, kHeading));
    // Measured on the shortened text, so the chip follows directly after the words shown.
    const qreal headingWidth = std::min(room, shared::textAdvance(heading, shownHeading));
    shared::drawStyledText(*painter, QRectF(left, top, headingWidth + 1, kHeading),
                           Qt::AlignLeft | Qt::AlignVCenter, shownHeading, heading, c.ink);
    shared::paintChip(*painter, QRectF(left + headingWidth + 10, top, chip, 22), look.text, look.ink,
                      look.ground);

    const int lineTop = top + kHeading + 4;
    const QString subline = shared::ElidedTexts::elideInView(option, card.subline, MText::bodyS().font(),
                                                             QRectF(left, lineTop, right - left, kSubline));
    shared::drawStyledText(*painter, QRectF(left, lineTop, right - left, kSubline),
                           Qt::AlignLeft | Qt::AlignVCenter, subline, MText::bodyS(), c.ink2);

    if (!card.thumbs.empty())
        paintThumbs(painter, card, left, lineTop + kSubline + 10);
    painter->restore();
}

/** Paints the right end of a card, its button or a chevron; gives the x where the text must end. */
int MeasuresDelegate::paintEnd(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index, const MeasureCard &card, const QRect &box) const
{
    const theme::MColors &c = theme::Theme::colors();
    const QRect button = buttonRect(option.rect, index);
    int right = box.right() - kPad;
    if (!button.isNull()) {
        const bool create = card.state != MeasureState::quoted;
        // Only creating a quote can be switched off; "Open quote" keeps its full strength.
        const bool enabled = !create || m_buttonsEnabled;
        const QColor ground = create ? c.accentSolid : c.surface;
        QColor ink = create ? c.onAccent : c.ink;
        painter->setPen(create ? Qt::NoPen : QPen(c.lineStrong, 1));
        painter->setBrush(ground);
        painter->setOpacity(enabled ? 1.0 : 0.45);
        painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        qreal x = button.left() + 14;
        if (create) {
            // QRect::center() rounds down: in a button 36 high it lies at 17, so the icon starts
            // at 17 - 8 + 1 = 10 and has 10 pixels above and below.
            painter->drawPixmap(QPointF(x, button.center().y() - 8 + 1),
                                shared::tintedIcon(shell::shellIcon(QStringLiteral("quote")), 16, ink,
                                                   painter->device()->devicePixelRatioF()));
            x += 22;
        }
        // right() is one less than left plus width, so taking off 13 leaves 14 pixels of padding.
        // A create button 130 wide gives 129 - 36 - 13 = 80 for its text, just what buttonRect
        // measured.
        shared::drawStyledText(*painter, QRectF(x, button.top(), button.right() - x - 13, button.height()),
                               Qt::AlignLeft | Qt::AlignVCenter,
                               index.data(MeasuresModel::buttonRole).toString(),
                               MText::weight(MText::label(), 500), ink);
        // Reset at once, since the heading, chip and drawings that follow use the same painter.
        painter->setOpacity(1.0);
        right = button.left() - 12;
    } else {
        painter->drawPixmap(QPointF(right - 18, box.center().y() - 9),
                            shared::tintedIcon(shell::shellIcon(QStringLiteral("chevron")), 18, c.ink3,
                                               painter->device()->devicePixelRatioF()));
        // The chevron takes 18 of these pixels, and 12 stay free before the text.
        right -= 30;
    }
    return right;
}

/** Paints the card's drawings from its top left corner `left`, `y`, and how many more there are. */
void MeasuresDelegate::paintThumbs(QPainter *painter, const MeasureCard &card, int left, int y) const
{
    const theme::MColors &c = theme::Theme::colors();
    const qreal dpr = painter->device()->devicePixelRatioF();
    int x = left;
    for (const MeasureLine &line : card.thumbs) {
        painter->setPen(QPen(c.line, 1));
        painter->setBrush(c.panel);
        painter->drawRoundedRect(QRectF(x + 0.5, y + 0.5, kThumbBox - 1, kThumbBox - 1), 6, 6);
        painter->drawPixmap(QPoint(x + (kThumbBox - kThumb) / 2, y + (kThumbBox - kThumb) / 2),
                            thumb(line, dpr));
        // Each frame takes 46 pixels: starting at 16, five frames stand at 16, 62, 108, 154 and
        // 200, and the "+n" text starts at 248.
        x += kThumbBox + 6;
    }
    if (card.more > 0)
        shared::drawStyledText(*painter, QRectF(x + 2, y, 60, kThumbBox), Qt::AlignLeft | Qt::AlignVCenter,
                               QStringLiteral("+%1").arg(card.more), MText::num(), c.ink2);
}

bool MeasuresDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model);
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    if (!option.rect.adjusted(0, 0, 0, -kGap).contains(at))
        return false;
    // The row and the button test are worked out now and captured by value, because `index` and
    // `option` are references that may be gone when the queued call runs.
    const int row = index.row();
    // After the release is handled: what the tap opens outlives this event.
    const bool onButton = buttonRect(option.rect, index).contains(at);
    QMetaObject::invokeMethod(
        this,
        [this, row, onButton] {
            if (onButton)
                emit buttonClicked(row);
            else
                emit cardClicked(row);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace mirovel::features::field
