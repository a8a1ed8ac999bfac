/*
 * Builds and paints the parts of the order page: the shortage strip, the track of stages and the
 * card of one position. A status enters through StageTrack::setStatus, which gives each dot its
 * standing, and the dot's paintEvent turns that standing into colours and weight. Painted widgets
 * repaint themselves on a theme change, but the banner and the track get new wording only when
 * their setTexts is called. UnitCard reads the item, the catalogue and the current language once,
 * in its constructor, so a changed position or language needs a new card.
 */
#include "features/production/order_widgets.h"

#include "catalog/catalog.h"
#include "domain_widgets/window_thumb.h"
#include "engine/construction.h"
#include "engine/order_status.h"
#include "engine/rounding.h"
#include "features/production/order_chip.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace mirovel::features::production {

namespace {

// sizeHint and paintEvent of StageDot both build on these sizes and on the same gaps of 8, so a
// change to one must reach the other or labels are clipped.
constexpr int kConnector = 16;
constexpr int kDot = 10;

} // namespace

ShortageBanner::ShortageBanner(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("shortageBanner"));
    setCursor(Qt::PointingHandCursor);
    m_text = new shared::MLabel(theme::MText::body(), theme::ColorRole::danger, this);
    m_text->setObjectName(QStringLiteral("shortageText"));
    m_text->setWordWrap(true);
    // The labels cover much of the strip; letting the mouse through makes a press on them reach
    // the button underneath.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view = new shared::MLabel(theme::MText::label(), theme::ColorRole::danger, this);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    // The left margin of 48 keeps the text clear of the icon, which paintEvent draws from x 20 to
    // 38.
    row->setContentsMargins(48, 10, 24, 10);
    row->setSpacing(12);
    row->addWidget(m_text, 1);
    row->addWidget(m_view);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ShortageBanner::setTexts(const QString &text, const QString &view)
{
    // At most two lines: the rest is cut with an ellipsis.
    const QFontMetrics metrics(m_text->font());
    // The room for one line is the width without the margins (48 and 24), the spacing (12) and the
    // right-hand label, and never under 200. A strip 900 wide with a label of 80 gives 736; one
    // not yet laid out may fall back to 200.
    const int room = std::max(width() - 48 - 24 - 12 - m_view->sizeHint().width(), 200);
    // The text is cut as one long line of twice the room, less four average characters, since word
    // wrap leaves part of the first line empty. With a room of 736 and characters of 7 the limit
    // is 1444.
    m_text->setText(metrics.elidedText(text, Qt::ElideRight, room * 2 - metrics.averageCharWidth() * 4));
    // The tooltip carries the uncut text, the one place where the end of a long warning can still
    // be read.
    m_text->setToolTip(shared::plainToolTip(text));
    m_view->setText(view);
}

// Returns what the label holds, so a long warning comes back already shortened with its ellipsis.
QString ShortageBanner::text() const
{
    return m_text->text();
}

QSize ShortageBanner::sizeHint() const
{
    return QSize(400, layout()->sizeHint().height());
}

// QAbstractButton leaves painting to its subclass, so the background and icon are drawn here; the
// two labels are children and paint themselves on top.
void ShortageBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const theme::MColors &c = theme::Theme::colors();
    p.fillRect(rect(), c.dangerSoft);
    const QRect iconBox(20, (height() - 18) / 2, 18, 18);
    const QIcon icon = shared::kitIcon(shared::KitIcon::alert);
    QPixmap pixmap = icon.pixmap(iconBox.size(), devicePixelRatioF());
    QPainter tint(&pixmap);
    // SourceIn keeps the icon's transparency and replaces its colours, so any kit icon takes the
    // danger colour of the current theme.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), c.danger);
    // The painter must let go of the pixmap before the pixmap is drawn onto the strip.
    tint.end();
    p.drawPixmap(iconBox, pixmap);
}

StageDot::StageDot(QString stage, bool first, QWidget *parent)
    : QAbstractButton(parent), m_stage(std::move(stage)), m_first(first)
{
    // Uses the member, because the parameter has already been moved from.
    setObjectName(QStringLiteral("stage_") + m_stage);
    setCursor(Qt::PointingHandCursor);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    setTexts();
}

void StageDot::setStanding(Standing standing)
{
    m_standing = standing;
    update();
}

// The label is kept as the button's text, which sizeHint measures and paintEvent draws; a new
// language can change its width, so the layout is told to ask again.
void StageDot::setTexts()
{
    const QString label = l10n::currentS().orderStatus(m_stage);
    setText(label);
    setToolTip(label);
    updateGeometry();
}

// Measures the label in weight 600 whatever the standing, so the row does not shift when a stage
// becomes current. The connector's space is counted even where the dot begins a line: a label of
// 60 gives 80 for the first stage and 104 for the others.
QSize StageDot::sizeHint() const
{
    const QFont font = theme::MText::weight(theme::MText::bodyS(), 600).font();
    const int label = QFontMetrics(font).horizontalAdvance(text());
    return {(m_first ? 0 : kConnector + 8) + kDot + 8 + label + 2, 32};
}

bool StageDot::connects() const
{
    if (m_first)
        return false;
    // A line of the track begins at its layout's left margin.
    const QLayout *line = parentWidget() ? parentWidget()->layout() : nullptr;
    // With the track's left margin of 24, a dot at x 24 begins a line and gets no connector, while
    // one at x 130 does. The answer depends on the position, so it holds only after the layout has
    // placed the dot.
    return x() > (line ? line->contentsMargins().left() : 0);
}

void StageDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    const double middle = height() / 2.0;
    double x = 0;
    if (connects()) {
        // The connector belongs to the stage it leads to, so the accent colour runs up to the
        // current dot and stops there.
        p.fillRect(QRectF(0, middle - 0.75, kConnector, 1.5),
                   m_standing == Standing::ahead ? c.line : c.accent);
        x = kConnector + 8;
    }
    const QRectF dot(x, middle - kDot / 2.0, kDot, kDot);
    // Each circle is inset by half its pen width (0.75 for 1.5, 1.5 for 3), which keeps the
    // outline within the same box of 10 for every standing.
    switch (m_standing) {
    case Standing::passed:
        p.setPen(QPen(c.accent, 1.5));
        p.setBrush(c.accent);
        p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    case Standing::current:
        p.setPen(QPen(c.accent, 3));
        p.setBrush(c.surface);
        p.drawEllipse(dot.adjusted(1.5, 1.5, -1.5, -1.5));
        break;
    case Standing::ahead:
        p.setPen(QPen(c.lineStrong, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    }
    theme::MTextStyle style = theme::MText::bodyS();
    if (m_standing == Standing::current)
        style = theme::MText::weight(style, 600);
    p.setFont(style.font());
    p.setPen(m_standing == Standing::ahead ? c.ink3 : c.ink);
    // The label starts 18 after the dot's left edge: at 42 behind a connector, at 18 without one.
    p.drawText(QRectF(x + kDot + 8, 0, width() - x - kDot - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

StageTrack::StageTrack(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stageTrack"));
    // Every stage stays in sight: where the row is too narrow it goes on in a second line.
    auto *flow = new shared::FlowLayout(8, 4, false, this);
    // StageDot::connects reads this left margin from the layout to tell where a line begins.
    flow->setContentsMargins(24, 8, 24, 4);
    bool first = true;
    for (engine::OrderStage stage : engine::kOrderStages) {
        auto *dot = new StageDot(QString::fromLatin1(engine::name(stage)), first, this);
        first = false;
        // The dots are kept in the order of kOrderStages, which setStatus relies on; the track
        // owns them as their parent.
        m_dots.push_back(dot);
        flow->addWidget(dot);
        // A tap only reports the stage's name; the dots keep their standing until setStatus is
        // called.
        connect(dot, &QAbstractButton::clicked, this, [this, dot] { emit tapped(dot->stage()); });
    }
}

// Compares each dot's place with that of the status: for index 3, dots 0 to 2 are passed, 3 is
// current and the rest are ahead. An unknown name leaves the index empty, so no comparison holds.
void StageTrack::setStatus(const QString &status)
{
    const auto stage = engine::orderStageFromName(status.toStdString());
    const auto index = stage ? engine::stageIndex(*stage) : std::nullopt;
    for (std::size_t k = 0; k < m_dots.size(); ++k) {
        StageDot::Standing standing = StageDot::Standing::ahead;
        if (index && k < *index)
            standing = StageDot::Standing::passed;
        else if (index && k == *index)
            standing = StageDot::Standing::current;
        m_dots[k]->setStanding(standing);
    }
}

void StageTrack::setTexts()
{
    for (StageDot *dot : m_dots)
        dot->setTexts();
}

// Matches the stage's internal name, not its translated label, and returns null when no dot has
// it.
StageDot *StageTrack::dot(const QString &stage) const
{
    for (StageDot *dot : m_dots)
        if (dot->stage() == stage)
            return dot;
    return nullptr;
}

QString UnitCard::sizeLine(const data::OrderItem &item, const catalog::Catalog &catalog)
{
    const engine::Design &design = item.design;
    // The width includes the extensions on both sides and is rounded after the sum: 1140 with 30
    // left and 30 right reads 1200.
    QString line =
        QString::number(qint64(engine::roundMm(design.width() + design.extLeft() + design.extRight()))) +
        QStringLiteral(" × ") + QString::number(qint64(engine::roundMm(design.totalHeight()))) +
        QStringLiteral(" mm · ") + l10n::currentS().pieces(item.qty);
    if (!design.shutterOnly()) {
        // A system that the catalogue does not know is left out of the line as well.
        if (const catalog::CatalogSystem *system = catalog.catalogSystem(item.meta.system.toStdString()))
            line += QStringLiteral(" · ") + QString::fromStdString(system->name);
    }
    return line;
}

UnitCard::UnitCard(const data::OrderItem &item, const catalog::Catalog &catalog, QWidget *parent)
    : shared::MCard(parent)
{
    setObjectName(QStringLiteral("unitCard"));
    setRadius(10);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *position = new shared::MLabel(item.position, theme::MText::numM());
    position->setFixedWidth(34);
    row->addWidget(position, 0, Qt::AlignTop);
    if (const catalog::CatalogSystem *system = catalog.catalogSystem(item.meta.system.toStdString())) {
        // The construction is worked out from the design and the system's geometry, so it can be
        // made only inside this check for a known system.
        auto construction = std::make_shared<const engine::Construction>(
            engine::Construction::of(item.design, system->geometry));
        row->addWidget(new domain_widgets::WindowThumb(construction, 72, this), 0, Qt::AlignTop);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    // An automatic name reads in the screen's language whatever language it was made in.
    auto *name = new shared::MLabel(l10n::itemName(item.name, item.meta.kind, item.design, l10n::currentS()),
                                    theme::MText::weight(theme::MText::body(), 500));
    name->setObjectName(QStringLiteral("unitName"));
    name->setElided(true);
    nameRow->addWidget(name);
    nameRow->addWidget(orderChip(item.status));
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    auto *size = new shared::MLabel(sizeLine(item, catalog), theme::MText::numS(), theme::ColorRole::ink2);
    size->setObjectName(QStringLiteral("unitSize"));
    size->setElided(true);
    column->addWidget(size);
    auto *chips = new QWidget;
    auto *flow = new shared::FlowLayout(6, 6, false, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    const l10n::S &s = l10n::currentS();
    for (const data::OrderItem::Unit &unit : item.units) {
        const domain_widgets::ChipColors colors = orderChipColors(unit.status);
        // Serial 2 of a quantity of 3 reads "2/3", then the code and the translated status. The
        // last two go in with one arg call, so a percent sign in the code is not taken for a
        // placeholder.
        auto *chip = new shared::MChip(QStringLiteral("%1/%2 · %3 · %4")
                                           .arg(unit.serial)
                                           .arg(item.qty)
                                           .arg(unit.code, s.orderStatus(unit.status)),
                                       colors.color, colors.background, chips);
        chip->setObjectName(QStringLiteral("unitChip"));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    // Joining the row, which is the card's own layout, makes the card the parent of the labels and
    // chips created without one.
    row->addLayout(column, 1);
}

} // namespace mirovel::features::production
