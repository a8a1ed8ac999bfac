/*
 * Builds and paints the rows of a quote's position list and turns clicks on them into signals for
 * the list's owner. PositionRowFrame gives a row its name, the dividing line and the click that
 * opens it; ItemRow fills the frame with a thumbnail, texts and figures. TapText and the row menu
 * add their own click targets for renaming, pricing and the rest. Nothing here changes a position:
 * rows are built from an item and only emit what was asked for. Read-only rows keep the content
 * but lose the menu and the clicks.
 */
#include "features/quotes/position_row.h"

#include "catalog/catalog.h"
#include "catalog/glass_look.h"
#include "documents/document_catalog.h"
#include "documents/position_block.h"
#include "domain_widgets/window_thumb.h"
#include "engine/construction.h"
#include "features/quotes/position_texts.h"
#include "features/quotes/positions.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "shared/menu_place.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

using theme::ColorRole;
using theme::MText;

// Column widths in pixels. They are fixed because each row has its own layout, and quantities,
// prices and totals line up between rows only when the widths agree.
constexpr int kLabelWidth = 34;
constexpr int kQtyWidth = 50;
constexpr int kPriceWidth = 110;
constexpr int kTotalWidth = 120;

/** One entry of a row menu: 48 px high, its text in the body style; "del" in the danger colour. */
class MenuEntry : public QAbstractButton
{
public:
    MenuEntry(const QString &text, bool danger, QWidget *parent) : QAbstractButton(parent), m_danger(danger)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Has Qt repaint the entry when the pointer enters or leaves, so the background chosen by
        // underMouse() follows it.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(48);
        // The 40 px are the 20 px that paintEvent() leaves free on both sides; the two have to
        // change together or the text gets too little room.
        setMinimumWidth(int(std::ceil(shared::textAdvance(MText::body(), text))) + 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        if (underMouse())
            p.fillRect(rect(), c.sunken);
        shared::drawStyledText(p, QRectF(rect()).adjusted(20, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter,
                               text(), MText::body(), m_danger ? c.danger : c.ink);
    }

private:
    bool m_danger;
};

/** The three dots of a row's menu. */
class DotsButton : public QAbstractButton
{
public:
    explicit DotsButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::Theme::colors().ink3);
        // Three dots 5.5 px apart around the centre: in the 32 px button they sit at heights 10.5,
        // 16 and 21.5.
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(width() / 2.0, height() / 2.0 + i * 5.5), 1.8, 1.8);
    }
};

/** The catalogue system of a position, else the first one (a system that left the catalogue). */
const engine::SystemGeometry *geometryOf(const catalog::Catalog &catalog, const QString &systemId)
{
    // The geometry is borrowed from the catalogue and must not outlive it. The result is null when
    // the lookup finds no system, so callers have to test it.
    const catalog::CatalogSystem *system = catalog.catalogSystem(systemId.toStdString());
    return system ? &system->geometry : nullptr;
}

} // namespace

TapText::TapText(Look look, QWidget *parent) : QAbstractButton(parent), m_look(look)
{
    // A button's own policy never shrinks it below its text; a name is cut to the room it gets.
    if (look == Look::name)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Colours are read while painting, so a theme change needs only a repaint, not a new layout.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

// `marked` matters for the price look, where it shows a price set by hand through colour, pencil
// and tooltip. A name shows its pencil whenever it is tappable, whatever `marked` says.
void TapText::setLook(const QString &text, bool marked, bool tappable)
{
    setText(text);
    m_marked = marked;
    m_tappable = tappable;
    // A disabled button emits no clicked(), so the connected rename and price signals stay silent
    // in read-only rows.
    setEnabled(tappable);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(m_look == Look::price && marked ? texts::manualPrice(l10n::currentS()) : QString());
    // Text and pencil both enter sizeHint(), so the layout has to ask again; the repaint alone
    // would keep the old width.
    updateGeometry();
    update();
}

QSize TapText::sizeHint() const
{
    const theme::MTextStyle &style = m_look == Look::name ? MText::weight(MText::body(), 500) : MText::num();
    const bool pencil = m_look == Look::name ? m_tappable : m_marked;
    // A pencil takes 20 px, for a name its 14 px icon and a gap of 6. Without one, 2 px of slack
    // remain. The 3 px added to the height are the strip below the text where the price's dotted
    // line is drawn.
    return QSize(int(std::ceil(shared::textAdvance(style, text()))) + (pencil ? 20 : 2),
                 int(std::ceil(style.lineHeight())) + 3);
}

QSize TapText::minimumSizeHint() const
{
    // A name may shrink to 40 px because it is cut when painted. A price is painted whole, so it
    // keeps its full width as the minimum.
    if (m_look == Look::name)
        return QSize(40, sizeHint().height());
    return sizeHint();
}

void TapText::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::name) {
        const theme::MTextStyle style = MText::weight(MText::body(), 500);
        // The pencil's 20 px are set aside before the text is cut. At a width of 200 the name gets
        // 180: one 150 px long has its pencil at 156, a longer one is cut and has it at 186,
        // ending at the edge.
        const qreal room = width() - (m_tappable ? 20 : 0);
        const QString shown = shared::ElidedTexts::on(this)->elide(text(), style.font(), room);
        const qreal advance = std::min(room, shared::textAdvance(style, shown));
        shared::drawStyledText(p, QRectF(0, 0, advance + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                               shown, style, c.ink);
        if (m_tappable) {
            const QPixmap pencil =
                shared::tintedIcon(shared::kitIcon(shared::KitIcon::pencil), 14, c.ink3, devicePixelRatioF());
            p.drawPixmap(QPointF(advance + 6, (height() - 14) / 2.0), pencil);
        }
        return;
    }
    // The unit price, right-aligned, with a dotted underline while it can be changed.
    const theme::MTextStyle &style = MText::num();
    const qreal advance = shared::textAdvance(style, text());
    // Everything hangs on the text's left edge. In a column of 110 px a price 60 px wide starts at
    // 50, its pencil stands from 33 to 46 and the dotted line runs from 50 to 110.
    const qreal left = width() - advance;
    shared::drawStyledText(p, QRectF(left - 1, 0, advance + 1, height() - 3),
                           Qt::AlignRight | Qt::AlignVCenter, text(), style, m_marked ? c.accentInk : c.ink2);
    if (m_marked) {
        const QPixmap pencil = shared::tintedIcon(shared::kitIcon(shared::KitIcon::pencil), 13, c.accentInk,
                                                  devicePixelRatioF());
        p.drawPixmap(QPointF(left - 17, (height() - 3 - 13) / 2.0), pencil);
    }
    if (m_tappable) {
        QPen pen(c.ink3, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawLine(QPointF(left, height() - 1.5), QPointF(width(), height() - 1.5));
    }
}

QWidget *rowMenuButton(QWidget *row, QMenu **menu, const QList<std::pair<QString, QString>> &entries,
                       std::function<void(const QString &)> chosen)
{
    auto *button = new DotsButton(row);
    button->setObjectName(QStringLiteral("rowMenu"));
    // The row is the parent of button and popup, so both go with it, and the pointer handed back
    // through `menu` must not be deleted by the caller.
    auto *popup = new QMenu(row);
    popup->setObjectName(QStringLiteral("rowMenuPopup"));
    for (const auto &[value, text] : entries) {
        auto *action = new QWidgetAction(popup);
        action->setObjectName(value);
        action->setText(text);
        auto *entry = new MenuEntry(text, value == u"del", popup);
        action->setDefaultWidget(entry);
        // A widget placed in a QWidgetAction handles its own clicks, so the menu would neither
        // close nor trigger by itself. Closing comes first, so the popup is gone before `chosen`
        // runs.
        QObject::connect(entry, &QAbstractButton::clicked, action, [action, popup] {
            popup->close();
            action->trigger();
        });
        // The callback hangs on the action rather than on the click, so triggering the action by
        // other means works too. Callback and value are copied, because the references end with
        // this function while the connection lives on.
        QObject::connect(action, &QAction::triggered, row, [chosen, value = value] { chosen(value); });
        popup->addAction(action);
    }
    // The button stands at the row's right end: the menu opens leftwards, clear of the window's edge.
    QObject::connect(button, &QAbstractButton::clicked, row,
                     [button, popup] { shared::popupUnder(popup, button); });
    *menu = popup;
    return button;
}

PositionRowFrame::PositionRowFrame(const QString &itemId, bool last, bool readOnly, QWidget *parent)
    : QWidget(parent), m_last(last), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("positionRow_") + itemId);
    // The hand cursor appears only where a click does something; mouseReleaseEvent() tests the
    // same flag.
    if (!readOnly)
        setCursor(Qt::PointingHandCursor);
}

void PositionRowFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // Acting on release and inside the row lets the user call a click off by dragging away.
    // Buttons in the row accept their own clicks, so a tap on the name or the price does not open
    // the position as well.
    if (!m_readOnly && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit edit();
    QWidget::mouseReleaseEvent(event);
}

void PositionRowFrame::paintEvent(QPaintEvent *)
{
    // The line separates a row from the next one, so the last row has none.
    if (m_last)
        return;
    QPainter p(this);
    p.fillRect(QRectF(0, height() - 1, width(), 1), theme::Theme::colors().line);
}

ItemRow::ItemRow(const data::QuoteItem &item, const catalog::Catalog &catalog, bool isLast, bool readOnly,
                 bool narrow, QWidget *parent)
    : PositionRowFrame(item.id, isLast, readOnly, parent)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(0);

    auto *label = new shared::MLabel(item.position, MText::num(), ColorRole::ink, this);
    label->setObjectName(QStringLiteral("rowLabel"));
    label->setFixedWidth(kLabelWidth);
    line->addWidget(label, 0, Qt::AlignTop);
    line->addWidget(buildTile(item, catalog, narrow), 0, Qt::AlignTop);
    line->addSpacing(16);
    // The name column has the stretch and takes the width left between the tile and the fixed
    // columns.
    line->addLayout(buildNameColumn(item, catalog, readOnly, narrow), 1);
    // A narrow row has no figure columns; buildNameColumn() puts quantity, price and total under
    // the name instead. Its price text cannot be tapped, so the menu is the way to change the
    // price there.
    if (!narrow)
        addFigures(line, item, readOnly);
    if (!readOnly)
        addMenu(line);
}

/** The thumbnail on its small tile. */
QWidget *ItemRow::buildTile(const data::QuoteItem &item, const catalog::Catalog &catalog, bool narrow)
{
    // The tile is 12 px larger than the thumbnail for its 6 px margins: 68 px for a narrow row, 84
    // for a wide one.
    const int side = narrow ? 56 : 72;
    auto *tile = new QWidget(this);
    tile->setFixedSize(side + 12, side + 12);
    tile->setObjectName(QStringLiteral("rowTile"));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(6, 6, 6, 6);
    // Stays null when geometryOf() finds no system. The thumbnail is then created without a
    // construction, and the pane looks below are skipped because they need one.
    std::shared_ptr<const engine::Construction> construction;
    if (const engine::SystemGeometry *geometry = geometryOf(catalog, item.meta.system))
        construction =
            std::make_shared<const engine::Construction>(engine::Construction::of(item.design, *geometry));
    m_thumb = new domain_widgets::WindowThumb(construction, side, tile);
    m_thumb->setObjectName(QStringLiteral("rowThumb"));
    m_thumb->setFrameColor(tone(catalog, item.meta.colorIn));
    const std::optional<engine::Shutter> &shutter = item.design.shutter();
    // A shutter with a colour of its own is shown in it; otherwise it takes the position's outside
    // colour. The frame above uses the inside colour.
    const QString shutterColor =
        shutter && shutter->colorId() ? QString::fromStdString(*shutter->colorId()) : item.meta.colorOut;
    m_thumb->setShutterColor(tone(catalog, shutterColor));
    // An empty glass id is passed as "none given" and not as an id, so paneLooks() does not have
    // to look up a type with an empty name.
    if (construction)
        m_thumb->setPaneLooks(catalog::paneLooks(
            *construction, catalog,
            item.meta.glass.isEmpty() ? std::nullopt
                                      : std::optional<std::string>(item.meta.glass.toStdString())));
    tileLayout->addWidget(m_thumb);
    return tile;
}

/** The name (tapped: rename), the outer size, the details and, narrow, the amounts. */
QVBoxLayout *ItemRow::buildNameColumn(const data::QuoteItem &item, const catalog::Catalog &catalog,
                                      bool readOnly, bool narrow)
{
    const l10n::S &s = l10n::currentS();
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *name = new TapText(TapText::Look::name, this);
    name->setObjectName(QStringLiteral("rowName"));
    // An automatic name reads in the screen's language whatever language it was made in.
    name->setLook(l10n::itemName(item.name, item.kind, item.design, s), true, !readOnly);
    // Signal to signal: the row passes the tap on and leaves the renaming to whoever listens.
    connect(name, &QAbstractButton::clicked, this, &ItemRow::rename);
    column->addWidget(name);
    auto *size = new shared::MLabel(outerSize(item.design), MText::numS(), ColorRole::ink2, this);
    size->setObjectName(QStringLiteral("rowSize"));
    column->addWidget(size);
    column->addSpacing(4);
    auto *detailsLabel = new shared::MLabel(details(item, catalog), MText::bodyS(), ColorRole::ink3, this);
    detailsLabel->setObjectName(QStringLiteral("rowDetails"));
    // Long details stop after two lines, so one position with many of them does not stretch its
    // row without limit.
    detailsLabel->setMaxLines(2);
    column->addWidget(detailsLabel);
    if (narrow) {
        column->addSpacing(6);
        // Unit price and line total are the stored values; nothing is multiplied here, so the row
        // agrees with the item even when a price was set by hand.
        auto *amounts = new shared::MLabel(QString::number(item.qty) + QStringLiteral(" × ") +
                                               shared::euro(item.unitPrice) + QStringLiteral(" = ") +
                                               shared::euro(item.lineTotal),
                                           MText::numS(), ColorRole::ink, this);
        amounts->setObjectName(QStringLiteral("rowAmounts"));
        column->addWidget(amounts);
    }
    // Takes up spare height, so the texts stay at the top beside the tile instead of spreading
    // out.
    column->addStretch(1);
    return column;
}

/** The wide row's columns: quantity, unit price (tapped: change it) and amount. */
void ItemRow::addFigures(QHBoxLayout *line, const data::QuoteItem &item, bool readOnly)
{
    auto *qty = new shared::MLabel(QString::number(item.qty), MText::num(), ColorRole::ink, this);
    qty->setObjectName(QStringLiteral("rowQty"));
    qty->setFixedWidth(kQtyWidth);
    qty->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(qty, 0, Qt::AlignTop);
    auto *price = new TapText(TapText::Look::price, this);
    price->setObjectName(QStringLiteral("rowPrice"));
    // The mark shows a price set by hand, the last argument whether it can be tapped. The two are
    // independent: a read-only row still marks a manual price but draws no dotted line.
    price->setLook(shared::euro(item.unitPrice), item.manualPrice, !readOnly);
    // TapText aligns the price to the right while painting, so it needs just the width here and no
    // alignment like its neighbours.
    price->setFixedWidth(kPriceWidth);
    connect(price, &QAbstractButton::clicked, this, &ItemRow::price);
    line->addWidget(price, 0, Qt::AlignTop);
    auto *total = new shared::MLabel(shared::euro(item.lineTotal), MText::weight(MText::num(), 500),
                                     ColorRole::ink, this);
    total->setObjectName(QStringLiteral("rowTotal"));
    total->setFixedWidth(kTotalWidth);
    total->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(total, 0, Qt::AlignTop);
}

/** The row's menu: edit, change the price, rename, duplicate, delete. */
void ItemRow::addMenu(QHBoxLayout *line)
{
    const l10n::S &s = l10n::currentS();
    line->addSpacing(8);
    const QList<std::pair<QString, QString>> entries = {
        {QStringLiteral("edit"), texts::edit(s)},       {QStringLiteral("price"), texts::changePrice(s)},
        {QStringLiteral("name"), texts::rename(s)},     {QStringLiteral("dup"), s.duplicate()},
        {QStringLiteral("del"), texts::deleteEntry(s)},
    };
    // The popup is stored in m_menu, while the button goes to the right end of the row, where the
    // menu opens leftwards.
    line->addWidget(rowMenuButton(this, &m_menu, entries,
                                  [this](const QString &value) {
                                      // The last branch takes every value not named above it,
                                      // which today is "del". An entry added to the list needs its
                                      // own branch first, or choosing it would emit remove().
                                      if (value == u"edit")
                                          emit edit();
                                      else if (value == u"price")
                                          emit price();
                                      else if (value == u"name")
                                          emit rename();
                                      else if (value == u"dup")
                                          emit duplicate();
                                      else
                                          emit remove();
                                  }),
                    0, Qt::AlignTop);
}

QString ItemRow::details(const data::QuoteItem &item, const catalog::Catalog &catalog)
{
    // Wording and order come from the summary used for documents, so a change there shows in these
    // rows too. The texts follow the current screen language.
    return documents::positionSummary(item, l10n::currentS(), documents::DocumentCatalog(catalog))
        .join(documents::kDot);
}

void ItemRow::paintEvent(QPaintEvent *event)
{
    // The base draws the dividing line; leaving this call out would remove it from these rows.
    PositionRowFrame::paintEvent(event);
    QPainter p(this);
    // The row paints the tile's background itself, and the thumbnail then appears on top because
    // children are painted after their parent. The tile is found by the name buildTile() gives it,
    // so the two strings must match.
    if (QWidget *tile = findChild<QWidget *>(QStringLiteral("rowTile"))) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The tile is a direct child of the row, so its geometry is already in the coordinates
        // painted in here.
        box.addRoundedRect(QRectF(tile->geometry()), 4, 4);
        p.fillPath(box, theme::Theme::colors().bg);
    }
}

} // namespace mirovel::features::quotes
