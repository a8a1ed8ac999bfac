/*
 * Keeps a column of controls in step with one state object and sends the user's choices back to
 * the page. setState stores the whole state and refresh writes it into the controls; a choice
 * never alters the stored state but calls one of its callbacks, either with the chosen item or,
 * through applyEdit, with a newly built design. That call may lead straight back into setState,
 * which is why callbacks are copied before use and why a size field in the middle of its own
 * signal is not deleted at once. The controls are created once and then shown or hidden by product
 * kind. Nothing is refreshed while the state has no catalogue.
 */
#include "features/configurator/side_panel.h"

#include "catalog/catalog.h"
#include "engine/design_ops.h"
#include "features/configurator/configurator_state.h"
#include "features/configurator/field_block.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/panel_edits.h"
#include "features/configurator/panel_texts.h"
#include "features/configurator/shutter_controls.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "shared/overline.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::configurator {

using engine::Design;
using engine::DesignOps;
using theme::MText;

namespace {

using l10n::currentS;

bool is(const QString &kind, const char *name)
{
    return kind == QLatin1String(name);
}

/** A block of the panel: a vertical stack without margins. */
QVBoxLayout *stack(QWidget *widget, int spacing = 10)
{
    // Passing the widget to the constructor installs the layout on it, so the widget owns the
    // layout.
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QIcon infoIcon()
{
    // Built at the first call and reused, so painting the note does not construct the icon again.
    static const QIcon icon = shared::strokeIcon([](QPainter &p) {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.8));
    });
    return icon;
}

/** The demonstration catalogue's note: the warning colours, an information icon and the text. */
class DemoNote : public QWidget
{
public:
    explicit DemoNote(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, c.warnSoft);
        p.drawPixmap(QPointF(10, (height() - 16) / 2.0),
                     shared::tintedIcon(infoIcon(), 16, c.warn, devicePixelRatioF()));
    }
};

/** One add-on: a check box, the name cut to one line, and the quantity with its amount. */
class AddOnRow : public QAbstractButton
{
public:
    explicit AddOnRow(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // A checkable button flips its own check mark on a click. The painting goes by m_chosen
        // instead, so the box on screen changes when set delivers the new state and not before.
        setCheckable(true);
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Colours are read while painting, so a change of theme needs nothing but a repaint.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

    void set(const QString &name, const QString &quantity, bool chosen)
    {
        m_name = name;
        m_quantity = quantity;
        m_chosen = chosen;
        // The button's text is not drawn, as paintEvent is replaced; it gives the row its name for
        // assistive tools. setChecked then brings the button's own state back in line with the
        // chosen one.
        setText(name);
        setChecked(chosen);
        // What the row shows besides its name, for assistive tools.
        setAccessibleDescription(quantity);
        update();
    }
    bool isChosen() const { return m_chosen; }
    const QString &quantity() const { return m_quantity; }
    // Measured with the font and width that paintEvent uses; if they differed, the name would be
    // cut too early or run into the quantity.
    QString shownName() const { return m_elided->elide(m_name, MText::bodyS().font(), nameWidth()); }

    QSize sizeHint() const override { return {300, 44}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown())
            p.fillRect(rect(), theme::Theme::instance().data().hover);
        // An 18 pixel square from x = 12 to 30; in a row 44 high it starts at y = 13.
        const QRectF check(12, (height() - 18) / 2.0, 18, 18);
        if (m_chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(check, 4, 4);
            p.setPen(QPen(c.onAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(
                QPolygonF({check.topLeft() + QPointF(4.5, 9.5), check.topLeft() + QPointF(7.5, 12.5),
                           check.topLeft() + QPointF(13.5, 6)}));
        } else {
            p.setPen(QPen(c.ink3, 1.5));
            p.setBrush(Qt::NoBrush);
            // The inset is half the 1.5 pen, so the empty box has the same outer size as the
            // filled one.
            p.drawRoundedRect(check.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        // The quantity is measured first because it is never shortened; the name gets what is
        // left.
        const qreal quantityWidth = shared::textAdvance(MText::numS(), m_quantity);
        shared::drawStyledText(p, QRectF(width() - 12 - quantityWidth, 0, quantityWidth, height()),
                               Qt::AlignRight | Qt::AlignVCenter, m_quantity, MText::numS(),
                               m_chosen ? c.ink : c.ink3);
        shared::drawStyledText(p, QRectF(check.right() + 10, 0, nameWidth(), height()),
                               Qt::AlignLeft | Qt::AlignVCenter, shownName(), MText::bodyS(), c.ink);
    }

private:
    qreal nameWidth() const
    {
        // The 40 is the name's left edge: 12 + 18 for the check box and a gap of 10. In a row 300
        // wide with a quantity of 50 the name gets 300 - 12 - 50 - 12 - 40 = 186, so it ends at
        // 226 and the quantity starts at 238. A very narrow row gives 0, not a negative width.
        return std::max<qreal>(0, width() - 12 - shared::textAdvance(MText::numS(), m_quantity) - 12 - 40);
    }

    QString m_name;
    QString m_quantity;
    bool m_chosen = false;
    shared::ElidedTexts *m_elided = new shared::ElidedTexts(this);
};

} // namespace

KeyedMmField::KeyedMmField(QString fieldName, QWidget *parent) : QWidget(parent), m_name(std::move(fieldName))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Hands out the same field while the key stays the same, so an ordinary refresh does not disturb
// typing. A new key means that the number in the field is now measured against something else, and
// a fresh field replaces the old one along with any unfinished text.
shared::MmField *KeyedMmField::field(const QString &key)
{
    if (m_field && key == m_key)
        return m_field;
    m_key = key;
    if (m_field) {
        // The old field may be the one whose commit led here: it goes once its signal has returned.
        m_field->hide();
        layout()->removeWidget(m_field);
        // Until the event loop deletes it the old field is still a child, and without its name a
        // lookup by object name finds the new field.
        m_field->setObjectName(QString());
        // Whatever the old field emits from here until its deletion no longer reaches m_onChanged.
        m_field->disconnect(this);
        m_field->deleteLater();
    }
    m_field = new shared::MmField(this);
    m_field->setObjectName(m_name);
    m_field->setSuffix(QStringLiteral("mm"));
    m_field->setDecimals(0);
    m_field->setFieldWidth(120);
    layout()->addWidget(m_field);
    connect(m_field, &shared::MmField::changed, this, [this](double value) {
        if (m_onChanged) {
            // The local copy keeps the function alive during the call, even if the call replaces
            // m_onChanged.
            const auto changed = m_onChanged;
            changed(value);
        }
    });
    // A new field has no label, range or value yet; the caller sets all three after each call, as
    // refreshSize does.
    return m_field;
}

AddOnList::AddOnList(QWidget *parent) : QWidget(parent), m_rows(stack(this, 0))
{
    setObjectName(QStringLiteral("addOnList"));
    // One pixel stays free around the rows, so they do not cover the outline drawn by paintEvent.
    m_rows->setContentsMargins(1, 1, 1, 1);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void AddOnList::setState(const PanelState &state)
{
    // The catalogue must be present; Panel::refresh returns before it gets here when there is
    // none.
    const auto addOns = state.catalog->addOns();
    std::vector<std::string> ids;
    for (const catalog::CatalogArticle *article : addOns)
        ids.push_back(article->id);
    // The rows are rebuilt when the ids or their order change and are otherwise reused. This
    // matters on a click: the callback may bring a new state while the clicked row is still
    // emitting its signal, and with an unchanged list that row is not deleted.
    if (ids != m_ids) {
        // takeAt hands over the layout item but not its widget's deletion, so both are deleted
        // here.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_ids = ids;
        for (const std::string &id : ids) {
            auto *row = new AddOnRow(this);
            row->setObjectName(QStringLiteral("addOn_") + QString::fromStdString(id));
            m_rows->addWidget(row);
        }
    }
    for (std::size_t i = 0; i < addOns.size(); ++i) {
        const catalog::CatalogArticle &article = *addOns[i];
        // The cast holds because this layout receives nothing but AddOnRow widgets, added in the
        // order of the ids.
        auto *row = static_cast<AddOnRow *>(m_rows->itemAt(int(i))->widget());
        const bool chosen = state.addOnIds.count(article.id) > 0;
        // Without a quantity function each add-on counts as 1.
        const double qty = state.addOnQty ? state.addOnQty(article) : 1.0;
        row->set(QString::fromStdString(article.name), addOnQuantityText(article, qty), chosen);
        // Removes the handler of the previous state. Otherwise handlers would pile up, and after
        // two refreshes one click would call the page twice. The row's own repaint on a theme
        // change is a different connection and stays.
        row->disconnect(this);
        const auto toggle = state.onAddOn;
        // The handler holds its own copies of callback, id and choice, and asks for the opposite
        // of the state shown. It does not look at the button's check mark, which the click has
        // already flipped.
        connect(row, &QAbstractButton::clicked, this, [toggle, id = article.id, chosen] {
            if (toggle)
                toggle(id, !chosen);
        });
    }
}

void AddOnList::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Starts at the second row: a line lies on the top edge of each row but the first, so three
    // rows get two lines.
    for (int i = 1; i < m_rows->count(); ++i) {
        const int y = m_rows->itemAt(i)->geometry().top();
        p.fillRect(QRect(1, y, width() - 2, 1), c.line);
    }
}

Panel::Panel(QWidget *parent)
    : QWidget(parent), m_productHeading(new shared::Overline(QString(), this)),
      m_kindPicker(new KindPicker(this)), m_system(new Select<engine::SystemRef>(false, this)),
      m_colors(new QWidget(this)), m_colorIn(new Select<engine::ColorRef>(false, m_colors)),
      m_colorOut(new Select<engine::ColorRef>(false, m_colors)),
      m_glass(new Select<engine::GlassRef>(true, this)), m_extras(new QWidget(this)),
      m_extrasHeading(new shared::Overline(QString(), m_extras)), m_addOns(new AddOnList(m_extras)),
      m_addOnHint(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink3, m_extras)),
      m_sizeHeading(new shared::Overline(QString(), this)), m_size(new QWidget(this)),
      m_outerWidth(new KeyedMmField(QStringLiteral("outerWidth"), m_size)),
      m_outerHeight(new KeyedMmField(QStringLiteral("outerHeight"), m_size)),
      m_shutterHeading(new shared::Overline(QString(), this)), m_shutterToggle(new Toggle(this)),
      m_shutterBlock(new ShutterBlock(this)), m_extensionBlock(new ExtensionBlock(this)),
      m_threshold(new Toggle(this)), m_structure(new QWidget(this)),
      m_structureHeading(new shared::Overline(QString(), m_structure)), m_field(new QWidget(this)),
      m_fieldHeading(new shared::Overline(QString(), m_field)), m_fieldBlock(new FieldBlock(m_field)),
      m_selectFieldHint(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink3, m_field)),
      m_demoNote(new DemoNote(this)),
      m_demoText(new shared::MLabel(MText::bodyS(), theme::ColorRole::warn, m_demoNote))
{
    setObjectName(QStringLiteral("configuratorPanel"));
    nameParts();
    layOutGroups();
    layOutColumn();
    connectChoices();
    // The texts come from the current language, so a change of language runs refresh again on the
    // stored state; the page need not send it anew.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { refresh(); });
}

void Panel::nameParts()
{
    m_productHeading->setObjectName(QStringLiteral("productHeading"));
    m_system->setObjectName(QStringLiteral("systemSelect"));
    m_colorIn->setObjectName(QStringLiteral("colorInSelect"));
    m_colorOut->setObjectName(QStringLiteral("colorOutSelect"));
    m_glass->setObjectName(QStringLiteral("glassSelect"));
    m_extrasHeading->setObjectName(QStringLiteral("extrasHeading"));
    m_addOnHint->setObjectName(QStringLiteral("addOnHint"));
    m_sizeHeading->setObjectName(QStringLiteral("sizeHeading"));
    m_shutterHeading->setObjectName(QStringLiteral("shutterHeading"));
    m_shutterToggle->setObjectName(QStringLiteral("shutterToggle"));
    m_threshold->setObjectName(QStringLiteral("thresholdToggle"));
    m_structureHeading->setObjectName(QStringLiteral("structureHeading"));
    m_fieldHeading->setObjectName(QStringLiteral("fieldHeading"));
    m_selectFieldHint->setObjectName(QStringLiteral("selectFieldHint"));
    m_demoNote->setObjectName(QStringLiteral("demoNote"));
    m_addOnHint->setWordWrap(true);
    m_selectFieldHint->setWordWrap(true);
    m_demoText->setWordWrap(true);
}

void Panel::layOutGroups()
{
    auto *colors = new QHBoxLayout(m_colors);
    colors->setContentsMargins(0, 0, 0, 0);
    colors->setSpacing(10);
    colors->addWidget(m_colorIn, 1);
    colors->addWidget(m_colorOut, 1);
    QVBoxLayout *extras = stack(m_extras);
    extras->addWidget(m_extrasHeading);
    extras->addWidget(m_addOns);
    extras->addWidget(m_addOnHint);
    auto *size = new QHBoxLayout(m_size);
    size->setContentsMargins(0, 0, 0, 0);
    size->setSpacing(8);
    size->addWidget(m_outerWidth);
    size->addWidget(new shared::MLabel(QStringLiteral("×"), MText::body(), theme::ColorRole::ink3, m_size), 0,
                    Qt::AlignBottom);
    size->addWidget(m_outerHeight);
    // Takes up the spare width, so the two fields stay together at the left.
    size->addStretch(1);
    QVBoxLayout *structure = stack(m_structure);
    structure->addWidget(m_structureHeading);
    auto *tools = new QWidget(m_structure);
    auto *toolFlow = new shared::FlowLayout(8, 8, false, tools);
    toolFlow->setContentsMargins(0, 0, 0, 0);
    // The order here is the order on screen. The tools get no action yet; refreshStructure gives
    // them one, choosing by icon.
    const std::pair<ToolIcon, const char *> toolNames[] = {{ToolIcon::cols2, "tool_cols2"},
                                                           {ToolIcon::cols3, "tool_cols3"},
                                                           {ToolIcon::rows2, "tool_rows2"},
                                                           {ToolIcon::top, "tool_top"},
                                                           {ToolIcon::merge, "tool_merge"}};
    for (const auto &[icon, name] : toolNames) {
        auto *tool = new Tool(icon, tools);
        tool->setObjectName(QString::fromLatin1(name));
        toolFlow->addWidget(tool);
        // The list is for walking over the tools and does not own them; their parent widget does.
        m_tools.push_back(tool);
    }
    structure->addWidget(tools);
    QVBoxLayout *field = stack(m_field);
    field->addWidget(m_fieldHeading);
    field->addWidget(m_fieldBlock);
    field->addWidget(m_selectFieldHint);
    auto *demo = new QHBoxLayout(m_demoNote);
    // The left margin keeps the text clear of the icon that DemoNote paints from x = 10 to 26,
    // leaving a gap of 8. Moving the icon means changing both places.
    demo->setContentsMargins(34, 10, 12, 10);
    demo->addWidget(m_demoText);
}

void Panel::layOutColumn()
{
    // Holds the blocks for all product kinds at once. A box layout gives a hidden widget no room,
    // so refresh adapts the column by visibility alone.
    QVBoxLayout *column = stack(this, 12);
    column->addWidget(m_productHeading);
    column->addWidget(m_kindPicker);
    column->addSpacing(6);
    column->addWidget(m_system);
    column->addWidget(m_colors);
    column->addWidget(m_glass);
    column->addSpacing(6);
    column->addWidget(m_extras);
    column->addSpacing(6);
    column->addWidget(m_sizeHeading);
    column->addWidget(m_size);
    column->addSpacing(6);
    column->addWidget(m_shutterHeading);
    column->addWidget(m_shutterToggle);
    column->addWidget(m_shutterBlock);
    column->addSpacing(6);
    column->addWidget(m_extensionBlock);
    column->addWidget(m_threshold);
    column->addSpacing(6);
    column->addWidget(m_structure);
    column->addSpacing(6);
    column->addWidget(m_field);
    column->addWidget(m_demoNote);
}

void Panel::connectChoices()
{
    m_kindPicker->setOnChosen([this](const QString &kind) {
        // A copy: the call gives the panel a new state.
        if (const auto chosen = m_state.onKind)
            chosen(kind);
    });
    m_system->setOnChosen([this](const engine::SystemRef &system) {
        // A copy: the call gives the panel a new state.
        if (const auto chosen = m_state.onSystem)
            chosen(system);
    });
    m_colorIn->setOnChosen([this](const engine::ColorRef &color) {
        // A copy: the call gives the panel a new state.
        if (const auto chosen = m_state.onColorIn)
            chosen(color);
    });
    m_colorOut->setOnChosen([this](const engine::ColorRef &color) {
        // A copy: the call gives the panel a new state.
        if (const auto chosen = m_state.onColorOut)
            chosen(color);
    });
    m_glass->setOnChosen([this](const engine::GlassRef &glass) {
        // A copy: the call gives the panel a new state.
        if (const auto chosen = m_state.onGlass)
            chosen(glass);
    });
    // The fields show outer sizes, so the number goes through withOuterWidth and withOuterHeight,
    // not straight into the design's width and height.
    m_outerWidth->setOnChanged([this](double width) { apply(withOuterWidth(m_state.design, width)); });
    m_outerHeight->setOnChanged([this](double height) { apply(withOuterHeight(m_state.design, height)); });
    m_shutterToggle->setOnChanged([this](bool on) {
        // Without a catalogue there is nothing to pass on, and the toggle sends no edit.
        if (m_state.catalog)
            apply(withShutterToggled(m_state.design, on, *m_state.catalog));
    });
    m_threshold->setOnChanged([this](bool on) { apply(m_state.design.copyWith({.threshold = on})); });
}

Panel::~Panel() = default;

void applyEdit(const PanelState &state, const Design &design)
{
    // The callback is copied because the call may replace the state that holds it. For the same
    // reason the design passed in must not be part of that state; the callers here pass newly
    // built ones.
    if (const auto apply = state.apply)
        apply(design);
}

void Panel::apply(const Design &design) const
{
    applyEdit(m_state, design);
}

void Panel::setState(PanelState state)
{
    // The state is moved into the same member each time, so its address does not change. The
    // shutter and extension blocks keep pointers to it and rely on that.
    m_state = std::move(state);
    refresh();
}

void Panel::refresh()
{
    // The new state is stored all the same; the controls keep their former contents until a state
    // with a catalogue arrives.
    if (!m_state.catalog)
        return;
    const l10n::S &s = currentS();
    const catalog::Catalog &catalog = *m_state.catalog;
    const Design &design = m_state.design;
    const QString &kind = m_state.kind;
    const bool shutterKind = is(kind, "shutter");
    const bool door = is(kind, "door");

    // 1. Kind.
    m_productHeading->setText(s.product());
    m_kindPicker->setKind(kind);

    // The helpers below also see to visibility, so they run for every kind, including those whose
    // controls they hide.
    refreshChoices(s, catalog, shutterKind);
    refreshAddOns(s, catalog, shutterKind);
    refreshSize(s, design);
    refreshShutter(s, design, door, shutterKind);

    // 11. Threshold.
    const bool threshold = showsThreshold(kind, design);
    m_threshold->setVisible(threshold);
    m_threshold->setLabel(is(kind, "window") ? s.thresholdWindow() : s.threshold());
    m_threshold->setValue(design.threshold());

    refreshStructure(s, design, shutterKind);

    // 14. The demonstration catalogue's prices are only examples.
    m_demoNote->setVisible(!shutterKind && catalog.isDemo());
    m_demoText->setText(s.demoCatalog());
}

void Panel::refreshChoices(const l10n::S &s, const catalog::Catalog &catalog, bool shutterKind)
{
    // 2–4. System, colours, glass: page fields only, never the design.
    m_system->setVisible(!shutterKind);
    m_colors->setVisible(!shutterKind);
    m_glass->setVisible(!shutterKind);
    // Hidden controls are not refilled; they catch up at the first refresh that shows them again.
    if (!shutterKind) {
        m_system->setLabel(s.system());
        m_system->setItems(catalog.systems(),
                           [](const engine::SystemRef &sys) { return QString::fromStdString(sys.name); });
        // Set after the items, because the value is found by testing the entries of the list.
        // Matching goes by id, as for colours and glass.
        m_system->setValue([&](const engine::SystemRef &sys) { return sys.id == m_state.system.id; });
        const auto colorText = [](const engine::ColorRef &c) { return QString::fromStdString(c.name); };
        const auto swatch = [&catalog](const engine::ColorRef &c) { return colorValue(catalog, c.id); };
        m_colorIn->setLabel(s.colorIn());
        m_colorIn->setItems(catalog.colors(), colorText, swatch);
        m_colorIn->setValue([&](const engine::ColorRef &c) { return c.id == m_state.colorIn.id; });
        m_colorOut->setLabel(s.colorOut());
        m_colorOut->setItems(catalog.colors(), colorText, swatch);
        m_colorOut->setValue([&](const engine::ColorRef &c) { return c.id == m_state.colorOut.id; });
        m_glass->setLabel(s.glass());
        m_glass->setItems(catalog.glass(), [](const engine::GlassRef &g) {
            // Favourites carry a star in their text; the order stays that of the catalogue.
            return (g.favourite ? QStringLiteral("★ ") : QString()) + QString::fromStdString(g.name);
        });
        m_glass->setValue([&](const engine::GlassRef &g) { return g.id == m_state.glass.id; });
    }
}

void Panel::refreshAddOns(const l10n::S &s, const catalog::Catalog &catalog, bool shutterKind)
{
    // 5. Add-ons.
    m_extras->setVisible(!shutterKind);
    if (!shutterKind) {
        m_extrasHeading->setText(texts::extras(s));
        // Either the list or the hint is shown, and just the visible one is filled.
        const bool any = !catalog.addOns().empty();
        m_addOns->setVisible(any);
        m_addOnHint->setVisible(!any);
        if (any)
            m_addOns->setState(m_state);
        else
            m_addOnHint->setText(texts::addOnHint(s));
    }
}

void Panel::refreshSize(const l10n::S &s, const engine::Design &design)
{
    // 6. Outer size: the window takes up a change, extensions and the box keep theirs.
    m_sizeHeading->setText(s.width() + QStringLiteral(" × ") + s.height());
    // Up to twelve significant digits without trailing zeros: 30 gives "30" and 30.5 gives "30.5",
    // so small differences still produce different keys.
    const auto number = [](double mm) { return QString::number(mm, 'g', 12); };
    // The key names the parts that the outer width contains besides the window: 30 left and 0
    // right give "w30,0". The comma keeps 1 and 23 apart from 12 and 3. A new window width alone
    // leaves the key, and so the field, unchanged.
    shared::MmField *width = m_outerWidth->field(QStringLiteral("w") + number(design.extLeft()) +
                                                 QLatin1Char(',') + number(design.extRight()));
    width->setLabel(s.width());
    // The lower limit moves with the extensions so that the window itself keeps at least
    // kMinWindowMm; the upper limit of 6000 holds for the whole width.
    width->setRange(design.extLeft() + kMinWindowMm + design.extRight(), 6000);
    // With 40 left, a width of 900 and 20 right the field shows 960.
    width->setValue(design.extLeft() + design.width() + design.extRight());
    // No shutter counts as a box of 0. Box 180, bottom 30 and top 0 give the key "h180,30,0", so
    // switching the shutter on or off also brings a new height field when its box is not 0.
    const double box = design.shutter() ? design.shutter()->box() : 0;
    shared::MmField *height =
        m_outerHeight->field(QStringLiteral("h") + number(box) + QLatin1Char(',') +
                             number(design.extBottom()) + QLatin1Char(',') + number(design.extTop()));
    height->setLabel(s.height());
    height->setRange(design.above() + kMinWindowMm + design.extBottom(), 4000);
    height->setValue(design.above() + design.height() + design.extBottom());
}

void Panel::refreshShutter(const l10n::S &s, const engine::Design &design, bool door, bool shutterKind)
{
    // 7–9. Roller shutter.
    m_shutterHeading->setVisible(!door);
    m_shutterHeading->setText(texts::rollerShutterHeading(s));
    // The shutter product shows the heading and the block but no switch; a door shows none of the
    // three.
    m_shutterToggle->setVisible(!door && !shutterKind);
    m_shutterToggle->setLabel(texts::shutterAbove(s));
    m_shutterToggle->setValue(design.shutter().has_value());
    // A door hides the block even if its design has a shutter. The test also meets the block's
    // need for an existing shutter before setState is called.
    const bool shutterShown = !door && design.shutter().has_value();
    m_shutterBlock->setVisible(shutterShown);
    if (shutterShown)
        m_shutterBlock->setState(m_state);

    // 10. Extension profiles.
    m_extensionBlock->setVisible(!shutterKind);
    if (!shutterKind)
        m_extensionBlock->setState(m_state);
}

void Panel::refreshStructure(const l10n::S &s, const engine::Design &design, bool shutterKind)
{
    // 12. Structure tools.
    const std::optional<std::string> &selected = m_state.selectedId;
    // The selection is just an id, so it is looked up in the current design. If it leads to no
    // leaf, for instance because it names a divided area, the result is null and the panel behaves
    // as if nothing were selected.
    const auto leaf =
        selected ? std::dynamic_pointer_cast<const engine::Leaf>(DesignOps::find(design.root(), *selected))
                 : nullptr;
    // Stays empty for a field without a parent, which therefore cannot be merged.
    const std::optional<engine::FieldParent> place =
        leaf ? DesignOps::parentOf(design, *selected) : std::nullopt;
    m_structure->setVisible(!shutterKind);
    m_structureHeading->setText(s.structure());
    for (Tool *tool : m_tools) {
        // Stays empty when the tool has nothing to work on, and is passed on empty to take away
        // the action of an earlier selection.
        std::function<void()> action;
        QString tip;
        switch (tool->icon()) {
        case ToolIcon::cols2:
        case ToolIcon::cols3:
        case ToolIcon::rows2: {
            const bool rows = tool->icon() == ToolIcon::rows2;
            const int count = tool->icon() == ToolIcon::cols3 ? 3 : 2;
            tip = (rows ? s.splitRows() : s.splitColumns()) + QStringLiteral(" · ") + QString::number(count);
            // The id is copied into the action because the state can be replaced before the tap or
            // during the call. The design is read when the action runs.
            if (leaf)
                action = [this, id = *selected, rows, count] {
                    apply(DesignOps::split(m_state.design, id,
                                           rows ? engine::SplitAxis::horizontal : engine::SplitAxis::vertical,
                                           count));
                };
            break;
        }
        case ToolIcon::top:
            tip = s.addTopLight();
            // Works on the whole design, so it needs no selected field.
            action = [this] {
                // The top light gets 22 % of the height, rounded to a whole number: 1200 gives
                // 264, and 1390 gives 305.8 and so 306.
                apply(DesignOps::addTop(m_state.design, std::round(m_state.design.height() * 0.22)));
            };
            break;
        case ToolIcon::merge:
            tip = s.mergeField();
            if (place)
                action = [this, id = *selected] { apply(DesignOps::merge(m_state.design, id)); };
            break;
        }
        tool->setToolTip(tip);
        // Set again on every refresh, since the split and merge actions carry the id selected at
        // that moment.
        tool->setAction(std::move(action));
    }

    // 13. The selected field.
    m_field->setVisible(!shutterKind);
    // With a selected field the heading also names its id, after a space.
    m_fieldHeading->setText(leaf ? s.field() + QLatin1Char(' ') + QString::fromStdString(leaf->id())
                                 : s.field());
    // The field's controls and the hint to select one exclude each other. The block is given the
    // state just when a leaf exists.
    m_fieldBlock->setVisible(leaf != nullptr);
    m_selectFieldHint->setVisible(leaf == nullptr);
    if (leaf)
        m_fieldBlock->setState(m_state);
    else
        m_selectFieldHint->setText(s.selectField());
}

} // namespace mirovel::features::configurator
