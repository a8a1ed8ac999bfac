#pragma once

#include "features/configurator/configurator_state.h"
#include "features/configurator/menu_popup.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace mirovel::shared {
class MButton;
class MLabel;
class MSegmented;
} // namespace mirovel::shared

namespace mirovel::drawing {
struct DimHit;
} // namespace mirovel::drawing

namespace mirovel::features::configurator {

class Canvas;
class Panel;
class PriceCard;
class TopBar;
class Window3D;

/** What the opener hands the page besides the position itself. */
struct ConfiguratorPageOptions
{
    ConfiguratorInput input{};
    /** In percent, for the price card. */
    double vatRate = 18;
    bool canSeeCosts = true;
    /** Receives the finished position; without it there is no "Add to quote" and no renaming. */
    std::function<void(const catalog::ConfiguredItem &)> onDone{};
    /** The top bar's close button; without it there is none. */
    std::function<void()> onClose{};
};

/** The editor of one position: the top bar, the problem line, the drawing (or the 3D view) and the side
 *  column with the panel and the price card; from 980 px wide the column stands beside the drawing,
 *  narrower everything is one scrolling list. Every edit goes through the state, which prices the
 *  position only when the design or a choice changed: a pointer moving over the drawing repaints it and
 *  nothing else. Ctrl/Meta+Z undoes, Ctrl/Meta+Shift+Z redoes. Object names: `configuratorPage`,
 *  `problemLine`, `problemText`, `viewArea`, `viewSwitch`, `sashButton`, `dragHint`, `sideColumn`,
 *  `sideScroll`, `narrowScroll`, and those of the parts. */
class ConfiguratorPage : public QWidget
{
    Q_OBJECT
public:
    /** The least width that shows the side column. */
    static constexpr int kWideFrom = 980;
    static constexpr int kColumnWidth = 380;

    ConfiguratorPage(std::shared_ptr<const catalog::Catalog> catalog, ConfiguratorPageOptions options,
                     QWidget *parent = nullptr);
    ~ConfiguratorPage() override;

    const ConfiguratorState &state() const { return m_state; }

    /** Makes `design` current with history; the page shows it at once. */
    void apply(const engine::Design &design, const std::optional<std::string> &select = std::nullopt);
    void undo();
    void redo();
    void preset(const QString &kind);

    /** Whether the side column stands beside the drawing (else: one scrolling list). */
    bool isWide() const { return m_wide; }
    bool shows3d() const { return m_show3d; }
    void setShow3d(bool show);

    /** The pop-up menus of the drawing, opened at a global position; the choice is applied when one
     *  is made. */
    void fieldMenu(const std::string &leafId, const QPoint &globalPos);
    void dividerMenu(const std::string &divisionId, int index, const QPoint &globalPos);
    /** Asks for a new size of a tapped dimension and applies it. */
    void editDimension(const drawing::DimHit &segment);
    /** The menu on screen, if any. */
    MenuPopup *openMenu() const { return m_menu; }

    /** Ends the drawing's build-up and the 3D view's swing-in at once, for pictures and tests. */
    void finishAnimations();

    Canvas *canvas() const { return m_canvas; }
    Window3D *view3d() const { return m_view3d; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The constructor's steps, in order: the parts, their layout, the animations and connections.
    void buildProblemLine();
    void buildViews();
    void buildViewControls();
    void buildPriceCard();
    void buildBody();
    void layOutPage();
    void buildAnimations();
    void connectViewControls();
    void followThemeAndLanguage();
    /** Hands the current state to every part. */
    void refresh();
    void refreshCanvas();
    void refresh3d();
    void setTexts();
    void placeBody();
    void rename();
    void showMenu(MenuPopup *menu, const QPoint &globalPos);
    void refuse(const QString &message);

    ConfiguratorPageOptions m_options;
    ConfiguratorState m_state;
    std::optional<std::string> m_hover;
    bool m_show3d = false;
    bool m_wide = true;
    std::shared_ptr<const PricedPosition> m_shown;

    TopBar *m_topBar;
    QWidget *m_problem;
    shared::MLabel *m_problemText;
    QWidget *m_viewArea;
    QStackedWidget *m_views;
    Canvas *m_canvas;
    Window3D *m_view3d;
    shared::MButton *m_sashButton;
    shared::MSegmented *m_viewSwitch;
    shared::MLabel *m_dragHint;
    Panel *m_panel;
    PriceCard *m_priceCard;
    QWidget *m_body;
    QWidget *m_column;
    QScrollArea *m_sideScroll;
    QWidget *m_sideInner;
    QScrollArea *m_narrowScroll;
    QWidget *m_narrowInner;
    QVariantAnimation *m_openAnimation;
    QVariantAnimation *m_drawAnimation;
    QPointer<MenuPopup> m_menu;
};

} // namespace mirovel::features::configurator
