/*
 * Joins the configurator's state to its widgets. A user's change goes into m_state, and refresh()
 * then prices the position once into m_shown and hands fresh state to the top bar, problem line,
 * canvas, 3D view, side panel and price card. Hovering and drawing frames take the short way
 * through refreshCanvas(), which reuses m_shown. Menus and the dimension dialog work out a new
 * design first and pass it to apply(), or show a refusal. The view, panel and price card exist
 * once and are moved between a wide and a narrow arrangement.
 */
#include "features/configurator/configurator_page.h"

#include "catalog/catalog.h"
#include "drawing/drawing_colors.h"
#include "drawing/window_geometry.h"
#include "engine/construction.h"
#include "engine/design_ops.h"
#include "features/configurator/canvas.h"
#include "features/configurator/configurator_texts.h"
#include "features/configurator/design_menus.h"
#include "features/configurator/dimension_dialog.h"
#include "features/configurator/menu_popup.h"
#include "features/configurator/price_card.h"
#include "features/configurator/side_panel.h"
#include "features/configurator/top_bar.h"
#include "features/configurator/window_3d.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/name_dialog.h"
#include "shared/toast.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <qcoro/qcorotask.h>

namespace mirovel::features::configurator {

namespace {

using l10n::currentS;

using theme::ColorRole;
using theme::MText;

/** A colour the 3D view should draw itself: none for a near-white one, which takes the view's own. */
std::optional<QColor> solidColor(const QColor &color)
{
    if (drawing::relativeLuminance(color) > 0.8)
        return std::nullopt;
    return color;
}

/** The error mark of the problem line. */
class ProblemIcon : public QWidget
{
public:
    // The widget is as large as the 18 px icon it paints. The tint is read during painting, so a
    // repaint is enough to follow the theme.
    explicit ProblemIcon(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0,
                     shared::tintedIcon(shared::kitIcon(shared::KitIcon::alert), 18,
                                        theme::Theme::colors().danger, devicePixelRatioF()));
    }
};

/** A vertical scrolling area without a frame or a horizontal bar, its content as wide as itself. */
QScrollArea *scrollArea(const QString &name, QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width; with the horizontal bar off, wider content
    // would be cut with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content here, which is why callers create it without
    // a parent.
    scroll->setWidget(content);
    return scroll;
}

// The palette holds a copy of the colour, so this must run again after a theme change.
void fill(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// m_state is built from m_options.input, so m_options must be declared before it. The build steps
// depend on one another: the view controls need the view area, the page layout needs the body, and
// the connections need the animations. placeBody() comes after them because it moves widgets that
// they create.
ConfiguratorPage::ConfiguratorPage(std::shared_ptr<const catalog::Catalog> catalog,
                                   ConfiguratorPageOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_state(std::move(catalog), m_options.input, currentS())
{
    setObjectName(QStringLiteral("configuratorPage"));
    // Without a focus policy the page could not receive the undo and redo keys by click or tab.
    setFocusPolicy(Qt::StrongFocus);

    m_topBar = new TopBar(this);

    buildProblemLine();
    buildViews();
    buildViewControls();
    buildPriceCard();
    buildBody();
    layOutPage();
    buildAnimations();
    connectViewControls();
    followThemeAndLanguage();

    // Wide is just the starting assumption; resizeEvent() places the body again if the real width
    // is below the limit. It reacts to a change of mode, so the first wide placing must be done
    // here.
    m_wide = true;
    placeBody();
    setTexts();
    // Prices the position before the first animation frame, since refreshCanvas() does nothing
    // while m_shown is empty.
    refresh();
    m_drawAnimation->start();
}

void ConfiguratorPage::buildProblemLine()
{
    m_problem = new QWidget(this);
    m_problem->setObjectName(QStringLiteral("problemLine"));
    auto *problemRow = new QHBoxLayout(m_problem);
    problemRow->setContentsMargins(20, 10, 20, 10);
    problemRow->setSpacing(10);
    // Aligned to the top so that the mark stays beside the first line when the text wraps.
    problemRow->addWidget(new ProblemIcon(m_problem), 0, Qt::AlignTop);
    m_problemText = new shared::MLabel(MText::bodyS(), ColorRole::danger, m_problem);
    m_problemText->setObjectName(QStringLiteral("problemText"));
    m_problemText->setWordWrap(true);
    problemRow->addWidget(m_problemText, 1);
}

void ConfiguratorPage::buildViews()
{
    // The view area: canvas or 3D view, the switch in its top right corner, the hint in its bottom left.
    m_viewArea = new QWidget(this);
    m_viewArea->setObjectName(QStringLiteral("viewArea"));
    m_views = new QStackedWidget(m_viewArea);
    CanvasCallbacks callbacks;
    callbacks.onHover = [this](const std::optional<std::string> &id) {
        // Repeated reports of the same target end here, so mouse moves within one leaf cause no
        // work.
        if (id == m_hover)
            return;
        m_hover = id;
        refreshCanvas(); // a repaint only: the kept price is read back
    };
    callbacks.onSelect = [this](const std::string &leafId) {
        m_state.select(leafId);
        refresh();
    };
    callbacks.onField = [this](const std::string &leafId, const QPoint &at) { fieldMenu(leafId, at); };
    callbacks.onDivider = [this](const std::string &id, int index, const QPoint &at) {
        dividerMenu(id, index, at);
    };
    callbacks.onDimension = [this](const drawing::DimHit &segment) { editDimension(segment); };
    m_canvas = new Canvas(std::move(callbacks), m_views);
    m_view3d = new Window3D(m_views);
    m_views->addWidget(m_canvas);
    m_views->addWidget(m_view3d);
}

void ConfiguratorPage::buildViewControls()
{
    auto *controls = new QWidget(m_viewArea);
    auto *controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 16, 16, 0);
    controlRow->setSpacing(8);
    m_sashButton = new shared::MButton(QString(), shared::MButtonKind::secondary, controls);
    m_sashButton->setObjectName(QStringLiteral("sashButton"));
    m_sashButton->setFixedHeight(36);
    // The values false and true come back through the changed signal and are read as the argument
    // of setShow3d().
    m_viewSwitch = new shared::MSegmented({{false, QStringLiteral("2D")}, {true, QStringLiteral("3D")}},
                                          false, controls);
    m_viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    m_viewSwitch->setFixedWidth(120);
    controlRow->addWidget(m_sashButton);
    controlRow->addWidget(m_viewSwitch);
    m_dragHint = new shared::MLabel(MText::overline(), ColorRole::ink3, m_viewArea);
    m_dragHint->setObjectName(QStringLiteral("dragHint"));
    m_dragHint->setContentsMargins(20, 0, 0, 16);
    // All three widgets share one grid cell and so overlap. Siblings stack in order of creation,
    // so the controls and the hint must be created after m_views to lie above it.
    auto *viewGrid = new QGridLayout(m_viewArea);
    viewGrid->setContentsMargins(0, 0, 0, 0);
    viewGrid->addWidget(m_views, 0, 0);
    viewGrid->addWidget(controls, 0, 0, Qt::AlignTop | Qt::AlignRight);
    viewGrid->addWidget(m_dragHint, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
}

void ConfiguratorPage::buildPriceCard()
{
    m_panel = new Panel(this);
    PriceCardCallbacks cardCallbacks;
    cardCallbacks.onManual = [this](std::optional<double> price) {
        m_state.setManualPrice(price);
        refresh();
    };
    cardCallbacks.onQty = [this](int qty) {
        m_state.setQty(qty);
        refresh();
    };
    cardCallbacks.onToggle = [this] {
        m_state.setBreakdownOpen(!m_state.breakdownOpen());
        refresh();
    };
    cardCallbacks.onTab = [this](int tab) {
        m_state.setBreakdownTab(tab);
        refresh();
    };
    // Without an onDone option the callback stays empty, so the card can tell that there is
    // nothing to add to.
    if (m_options.onDone)
        cardCallbacks.onAdd = [this] {
            // Calls a local copy: if the callback destroys the page, m_options goes with it, and
            // the function must outlive its own call.
            const auto onDone = m_options.onDone;
            onDone(m_state.item(currentS()));
        };
    m_priceCard = new PriceCard(std::move(cardCallbacks), this);
}

void ConfiguratorPage::buildBody()
{
    // Wide: the view beside a 380 px column holding the scrolling panel over the price card.
    m_body = new QStackedWidget(this);
    auto *bodyStack = static_cast<QStackedWidget *>(m_body);
    auto *wide = new QWidget(bodyStack);
    auto *wideRow = new QHBoxLayout(wide);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    m_column = new QWidget(wide);
    m_column->setObjectName(QStringLiteral("sideColumn"));
    m_column->setFixedWidth(kColumnWidth);
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(1, 0, 0, 0); // the hairline on its left
    columnLayout->setSpacing(0);
    // No parent yet; scrollArea() hands it to the scroll area.
    m_sideInner = new QWidget;
    auto *sideLayout = new QVBoxLayout(m_sideInner);
    sideLayout->setContentsMargins(20, 20, 20, 20);
    // The stretch holds the panel at the top. placeBody() inserts the panel at index 0, ahead of
    // it.
    sideLayout->addStretch(1);
    m_sideScroll = scrollArea(QStringLiteral("sideScroll"), m_sideInner, m_column);
    columnLayout->addWidget(m_sideScroll, 1);
    wideRow->addWidget(m_column);
    // The order of the two additions matters: placeBody() picks the wide page as index 0 and the
    // narrow one as index 1.
    bodyStack->addWidget(wide);
    // Narrow: one scrolling list of the view, the panel and the price card.
    m_narrowInner = new QWidget;
    auto *narrowLayout = new QVBoxLayout(m_narrowInner);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    narrowLayout->setSpacing(0);
    narrowLayout->addStretch(1);
    m_narrowScroll = scrollArea(QStringLiteral("narrowScroll"), m_narrowInner, bodyStack);
    bodyStack->addWidget(m_narrowScroll);
}

void ConfiguratorPage::layOutPage()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_topBar);
    page->addWidget(m_problem);
    page->addWidget(m_body, 1);
}

void ConfiguratorPage::buildAnimations()
{
    m_drawAnimation = new QVariantAnimation(this);
    m_drawAnimation->setDuration(1600);
    m_drawAnimation->setStartValue(0.0);
    m_drawAnimation->setEndValue(1.0);
    // A frame changes how far the drawing has got and nothing else, so the price and the panel are
    // left alone.
    connect(m_drawAnimation, &QVariantAnimation::valueChanged, this, [this] { refreshCanvas(); });
    m_openAnimation = new QVariantAnimation(this);
    m_openAnimation->setDuration(900);
    m_openAnimation->setStartValue(0.0);
    m_openAnimation->setEndValue(1.0);
    connect(m_openAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_view3d->setOpen(value.toDouble()); });
    // Updates the button's text when the movement starts or ends, because setTexts() reads the
    // target during it and the real position afterwards.
    connect(m_openAnimation, &QVariantAnimation::stateChanged, this, [this] { setTexts(); });
}

void ConfiguratorPage::connectViewControls()
{
    // Moves the sashes to the farther end, starting from where they stand so that they don't jump.
    // The duration shrinks with the distance to keep the speed even: from 1.0 they close in 900
    // ms, from 0.25 they open in 900 × 0.75 = 675 ms.
    connect(m_sashButton, &QAbstractButton::clicked, this, [this] {
        const bool open = m_view3d->open() > 0.5;
        m_openAnimation->stop();
        m_openAnimation->setStartValue(m_view3d->open());
        m_openAnimation->setEndValue(open ? 0.0 : 1.0);
        m_openAnimation->setDuration(int(900 * std::abs((open ? 0.0 : 1.0) - m_view3d->open())));
        m_openAnimation->start();
        setTexts();
    });
    // setTexts() writes the value back to the switch. Should that emit changed again, setShow3d()
    // returns at once because the value is the same.
    connect(m_viewSwitch, &shared::MSegmented::changed, this,
            [this](const QVariant &v) { setShow3d(v.toBool()); });
}

void ConfiguratorPage::followThemeAndLanguage()
{
    const auto paint = [this] {
        const theme::MColors &c = theme::Theme::colors();
        fill(m_problem, c.dangerSoft);
        fill(m_column, c.panel);
        fill(m_sideInner, c.panel);
        fill(m_narrowInner, c.panel);
        fill(m_view3d, c.bg);
        update();
    };
    paint();
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, paint);
    // refresh() is needed besides setTexts(), since the subtitle, item name and problem line are
    // produced from the current language's strings.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        refresh();
    });
}

ConfiguratorPage::~ConfiguratorPage()
{
    // The menu's callback captures this page and uses m_state, so the menu has to go while the
    // members still exist.
    if (m_menu)
        delete m_menu.data();
}

// If the state reports no change of design, a different selection is still taken over. With
// neither, nothing is refreshed.
void ConfiguratorPage::apply(const engine::Design &design, const std::optional<std::string> &select)
{
    if (m_state.apply(design, select)) {
        refresh();
    } else if (select && select != m_state.selected()) {
        m_state.select(select);
        refresh();
    }
}

void ConfiguratorPage::undo()
{
    if (m_state.undo())
        refresh();
}

void ConfiguratorPage::redo()
{
    if (m_state.redo())
        refresh();
}

void ConfiguratorPage::preset(const QString &kind)
{
    m_state.preset(kind);
    m_drawAnimation->stop();
    // Starts at 0.35 rather than from nothing. The remaining 0.65 takes 1600 × 0.65 = 1040 ms, the
    // same speed as the full drawing. refresh() follows the start so that the new construction
    // reaches the canvas with the running animation's value and not as finished.
    m_drawAnimation->setStartValue(0.35);
    m_drawAnimation->setDuration(int(1600 * 0.65));
    m_drawAnimation->start();
    refresh();
}

void ConfiguratorPage::setShow3d(bool show)
{
    if (show == m_show3d)
        return;
    m_show3d = show;
    m_views->setCurrentWidget(show ? static_cast<QWidget *>(m_view3d) : m_canvas);
    // m_show3d must be set before this call, which does nothing in 2D. It brings in the scene
    // changes that were skipped while the 3D view was hidden.
    refresh3d();
    setTexts();
}

void ConfiguratorPage::finishAnimations()
{
    m_drawAnimation->stop();
    m_view3d->finishIntro();
    // Stopping sends no last frame. This call does it: with the animation no longer running, the
    // canvas gets 1.0.
    refreshCanvas();
}

// Sends the whole state again after a change, so no widget has to know what changed. m_shown must
// be replaced first, as the steps below read it. The callbacks given out here change m_state and
// come back to this method.
void ConfiguratorPage::refresh()
{
    const l10n::S &s = currentS();
    m_shown = m_state.priced(s);

    TopBarState bar;
    bar.onClose = m_options.onClose;
    // Renaming is offered under the same condition as adding, namely that the page has an onDone
    // to deliver the item to.
    if (m_options.onDone)
        bar.onRename = [this] { rename(); };
    bar.title = m_state.itemName(s);
    bar.subtitle = m_shown->figures->subtitle;
    bar.canUndo = m_state.canUndo();
    bar.canRedo = m_state.canRedo();
    bar.onUndo = [this] { undo(); };
    bar.onRedo = [this] { redo(); };
    m_topBar->setState(std::move(bar));

    m_problemText->setText(m_shown->problemLine);
    m_problem->setVisible(!m_shown->problemLine.isEmpty());

    refreshCanvas();
    refresh3d();
    m_sashButton->setVisible(m_show3d && !m_state.design().shutterOnly());

    PanelState panel;
    panel.catalog = m_state.catalogPtr();
    panel.design = m_state.design();
    panel.selectedId = m_state.selected();
    panel.kind = m_state.kind();
    panel.system = m_state.system();
    panel.glass = m_state.glass();
    panel.colorIn = m_state.colorIn();
    panel.colorOut = m_state.colorOut();
    panel.addOnIds = m_state.extraIds();
    // The panel gets a function here and not a list, so it can ask for the quantity of an article
    // as it needs it.
    panel.addOnQty = [this](const catalog::CatalogArticle &article) { return m_state.extraQty(article); };
    panel.onAddOn = [this](const std::string &id, bool on) {
        m_state.setExtra(id, on);
        refresh();
    };
    panel.onKind = [this](const QString &kind) { preset(kind); };
    panel.onSystem = [this](const engine::SystemRef &system) {
        m_state.setSystem(system.id);
        refresh();
    };
    panel.onGlass = [this](const engine::GlassRef &glass) {
        m_state.setGlass(glass.id);
        refresh();
    };
    panel.onColorIn = [this](const engine::ColorRef &color) {
        m_state.setColorIn(color.id);
        refresh();
    };
    panel.onColorOut = [this](const engine::ColorRef &color) {
        m_state.setColorOut(color.id);
        refresh();
    };
    panel.apply = [this](const engine::Design &design) { apply(design); };
    m_panel->setState(std::move(panel));

    PriceCardState card;
    // Points at the quote inside m_shown but shares ownership of the whole object. The card's
    // quote therefore stays valid after the next refresh() replaces m_shown.
    card.quote = std::shared_ptr<const engine::Quote1>(m_shown, &m_shown->quote);
    card.manualPrice = m_state.manualPrice();
    card.qty = m_state.qty();
    card.open = m_state.breakdownOpen();
    card.tab = m_state.breakdownTab();
    card.blocked = m_shown->figures->blocked;
    card.canSeeCosts = m_options.canSeeCosts;
    card.vatRate = m_options.vatRate;
    card.editing = m_options.input.stored;
    m_priceCard->setState(std::move(card));
}

void ConfiguratorPage::refreshCanvas()
{
    if (!m_shown)
        return;
    const PositionColors colors = m_state.colors();
    CanvasState canvas;
    canvas.construction = m_shown->figures->construction;
    // The animation's value counts just while it runs. One stopped half way would keep, say, 0.4,
    // and the drawing would stay unfinished, so any other state gives 1.0.
    canvas.animation = m_drawAnimation->state() == QAbstractAnimation::Running
                           ? m_drawAnimation->currentValue().toDouble()
                           : 1.0;
    canvas.selectedId = m_state.selected();
    canvas.hoverId = m_hover;
    canvas.frameColor = colors.inside;
    canvas.shutterColor = colors.shutter;
    canvas.paneLooks = m_shown->figures->paneLooks;
    m_canvas->setState(std::move(canvas));
}

void ConfiguratorPage::refresh3d()
{
    // A hidden 3D view is not kept up to date; setShow3d() calls this again when it is shown.
    if (!m_show3d || !m_shown)
        return;
    const PositionColors colors = m_state.colors();
    Window3DScene scene;
    scene.construction = m_shown->figures->construction;
    scene.paneLooks = m_shown->figures->paneLooks;
    // Near-white sides are passed as no colour, while the shutter's colour goes through unchanged.
    scene.colorIn = solidColor(colors.inside);
    scene.colorOut = solidColor(colors.outside);
    scene.shutterColor = colors.shutter;
    m_view3d->setScene(std::move(scene));
}

void ConfiguratorPage::setTexts()
{
    const l10n::S &s = currentS();
    // While the sashes move, the label follows the end they are heading for, so it changes at the
    // start of the movement and not half way.
    const double open = m_openAnimation->state() == QAbstractAnimation::Running
                            ? m_openAnimation->endValue().toDouble()
                            : m_view3d->open();
    m_sashButton->setText(open > 0.5 ? texts::closeSashes(s) : texts::openSashes(s));
    m_sashButton->setIcon(shared::kitIcon(shared::KitIcon::window));
    // Same rule as in refresh(). It is repeated because switching between 2D and 3D calls
    // setTexts() without a full refresh; change both together.
    m_sashButton->setVisible(m_show3d && !m_state.design().shutterOnly());
    m_viewSwitch->setValue(m_show3d);
    m_dragHint->setText(texts::dragToRotate(s));
    m_dragHint->setVisible(m_show3d);
}

// Inserting a widget into a layout takes it out of its former one, so the same three widgets move
// over with their state. That also makes it possible to call this again in the same mode, as
// resizing in the narrow mode does.
void ConfiguratorPage::placeBody()
{
    auto *bodyStack = static_cast<QStackedWidget *>(m_body);
    if (m_wide) {
        auto *wideRow = static_cast<QHBoxLayout *>(bodyStack->widget(0)->layout());
        // Lifts the fixed height that the narrow mode sets; otherwise the view would not fill the
        // wide body.
        m_viewArea->setMinimumHeight(0);
        m_viewArea->setMaximumHeight(QWIDGETSIZE_MAX);
        wideRow->insertWidget(0, m_viewArea, 1);
        static_cast<QVBoxLayout *>(m_sideInner->layout())->insertWidget(0, m_panel);
        // Goes below the scroll area and not into it, so the price stays in sight while the panel
        // scrolls.
        static_cast<QVBoxLayout *>(m_column->layout())->addWidget(m_priceCard);
        bodyStack->setCurrentIndex(0);
    } else {
        auto *list = static_cast<QVBoxLayout *>(m_narrowInner->layout());
        const int windowHeight = window() ? window()->height() : height();
        // 48 % of the window's height but at least 360 px: a 1000 px window gives 480, a 700 px
        // one would give 336 and gets 360.
        m_viewArea->setFixedHeight(std::max(360, int(windowHeight * 0.48)));
        list->insertWidget(0, m_viewArea);
        list->insertWidget(1, m_panel);
        list->insertWidget(2, m_priceCard);
        // The narrow list has no margins of its own, so the panel brings them. In the wide mode
        // the side layout already has 20 px, and the panel's are set back to 0.
        m_panel->setContentsMargins(20, 20, 20, 20);
        bodyStack->setCurrentIndex(1);
    }
    if (m_wide)
        m_panel->setContentsMargins(0, 0, 0, 0);
}

void ConfiguratorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        placeBody();
    } else if (!m_wide) {
        placeBody(); // the view's height follows the window's
    }
}

void ConfiguratorPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes the focus on showing, so that the undo keys work before the first click.
    setFocus(Qt::OtherFocusReason);
}

void ConfiguratorPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const theme::MColors &c = theme::Theme::colors();
    p.fillRect(rect(), c.bg);
    if (m_wide && m_column->isVisible()) {
        const QRect column = m_column->geometry().translated(m_body->mapTo(this, QPoint(0, 0)));
        p.fillRect(QRect(column.left(), column.top(), 1, column.height()), c.line);
    }
}

void ConfiguratorPage::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Z with Ctrl or Meta undoes, and with Shift added it redoes. The key is accepted even when
    // there is no step left, so it does not travel on to a parent widget.
    if (event->key() == Qt::Key_Z && (mods & (Qt::ControlModifier | Qt::MetaModifier))) {
        if (mods & Qt::ShiftModifier)
            redo();
        else
            undo();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConfiguratorPage::rename()
{
    const QPointer<ConfiguratorPage> self(this);
    const l10n::S &s = currentS();
    // The lambda captures nothing on purpose. Its parameters are copied into the coroutine and
    // live until it ends, while captures would be gone once rename() returns and the dialog is
    // still open.
    auto ask = [](QPointer<ConfiguratorPage> page, QString autoName, QString current) -> QCoro::Task<> {
        const std::optional<QString> answer = co_await shared::showNameDialog(page, autoName, current);
        // The page may have been destroyed during the wait, which empties the QPointer. It is
        // tested before any member is touched.
        if (!answer || !page)
            co_return;
        page->m_state.rename(*answer);
        page->refresh();
    };
    ask(self, m_state.autoName(s), m_state.itemName(s));
}

void ConfiguratorPage::refuse(const QString &message)
{
    shared::showMToast(this, message, true);
}

void ConfiguratorPage::showMenu(MenuPopup *menu, const QPoint &globalPos)
{
    // Closes the previous menu first, so one is open at a time; m_menu also lets the destructor
    // find it.
    if (m_menu)
        m_menu->close();
    m_menu = menu;
    menu->adjustSize();
    menu->move(globalPos);
    menu->show();
}

void ConfiguratorPage::fieldMenu(const std::string &leafId, const QPoint &globalPos)
{
    const std::optional<FieldMenu> menu = fieldMenuOf(m_state.design(), leafId, m_state.kind(), currentS());
    if (!menu)
        return;
    // The choice is worked out on the design as it was when the menu opened, the one its items and
    // leafId were taken from.
    const engine::Design opened = m_state.design();
    auto *popup = new MenuPopup(this, 40, 280, 320, [this, opened, leafId](const QString &value) {
        const MenuOutcome outcome = fieldChoice(opened, leafId, value, currentS());
        // A refusal wins over a design. An outcome with neither leaves everything as it is.
        if (!outcome.refusal.isEmpty())
            refuse(outcome.refusal);
        else if (outcome.design)
            apply(*outcome.design);
    });
    popup->setObjectName(QStringLiteral("fieldMenu"));
    popup->addOpenings(*menu);
    popup->addItems(menu->items);
    showMenu(popup, globalPos);
}

void ConfiguratorPage::dividerMenu(const std::string &divisionId, int index, const QPoint &globalPos)
{
    const std::optional<std::vector<MenuItem>> items =
        dividerMenuOf(m_state.design(), divisionId, currentS());
    if (!items)
        return;
    const auto division = std::dynamic_pointer_cast<const engine::Division>(
        engine::DesignOps::find(m_state.design().root(), divisionId));
    // Opening the menu selects a field even if no item is chosen later. It is the part at this
    // index or, if that is itself divided, the first field inside it, however deep. An index out
    // of range keeps the selection.
    if (index >= 0 && index < int(division->parts().size())) {
        engine::FieldPtr field = division->parts()[std::size_t(index)].field();
        while (const auto inner = std::dynamic_pointer_cast<const engine::Division>(field))
            field = inner->parts().front().field();
        m_state.select(field->id());
        refresh();
    }
    // As in fieldMenu(), the copy keeps divisionId and index matched to the design they were read
    // from.
    const engine::Design opened = m_state.design();
    auto *popup = new MenuPopup(this, 48, 0, 360, [this, opened, divisionId, index](const QString &value) {
        const MenuOutcome outcome = dividerChoice(opened, divisionId, index, value, currentS());
        if (!outcome.refusal.isEmpty())
            refuse(outcome.refusal);
        else if (outcome.design)
            apply(*outcome.design);
    });
    popup->setObjectName(QStringLiteral("dividerMenu"));
    popup->addItems(*items);
    showMenu(popup, globalPos);
}

// Uses the same pattern as rename(): parameters instead of captures, and a test of the page after
// the wait.
void ConfiguratorPage::editDimension(const drawing::DimHit &segment)
{
    auto ask = [](QPointer<ConfiguratorPage> page, drawing::DimHit segment) -> QCoro::Task<> {
        // The dialog starts from a whole number, so a segment from 0 to 799.6 shows 800.
        // dimensionChoice() still gets the unrounded segment.
        const double span = std::round(segment.to - segment.from);
        const std::optional<double> value =
            co_await showDimensionDialog(page, dimensionTitle(segment, currentS()), span);
        if (!value || !page)
            co_return;
        // Unlike the menus, this reads the design after the wait, so the new size is applied to
        // the design as it stands when the dialog closes.
        const MenuOutcome outcome = dimensionChoice(page->m_state.design(), segment, *value, currentS());
        if (!outcome.refusal.isEmpty())
            page->refuse(outcome.refusal);
        else if (outcome.design)
            page->apply(*outcome.design);
    };
    ask(QPointer<ConfiguratorPage>(this), segment);
}

} // namespace mirovel::features::configurator
