#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVariantAnimation;

namespace mirovel::engine {
struct Quote1;
}

namespace mirovel::shared {
class CountingText;
class MButton;
class MLabel;
class MSegmented;
} // namespace mirovel::shared

namespace mirovel::features::configurator {

class Breakdown;
class QtyStepper;

/** What the price card shows; the page gives all of it on every change. */
struct PriceCardState
{
    /** The priced position, one piece (the position pricer's result). */
    std::shared_ptr<const engine::Quote1> quote{};
    /** A unit price typed by the user; none: the catalogue price. */
    std::optional<double> manualPrice{};
    int qty = 1;
    /** The breakdown is shown, on view `tab` (0 materials, 1 cuts, 2 glass list). */
    bool open = false;
    int tab = 0;
    /** A design problem forbids adding the position (`blocksAdding` of the quote's warnings). */
    bool blocked = false;
    /** The user may see costs and margins. */
    bool canSeeCosts = false;
    /** In percent; 0 or less shows no VAT. */
    double vatRate = 0;
    /** The position is one the quote holds already: the button saves it ("Save position"). */
    bool editing = false;
};

/** What the card asks of the page. Without `onAdd` the card has no add button. */
struct PriceCardCallbacks
{
    std::function<void(std::optional<double> manualPrice)> onManual{};
    std::function<void(int qty)> onQty{};
    std::function<void()> onToggle{};
    std::function<void(int tab)> onTab{};
    std::function<void()> onAdd{};
};

/** The price of the position being drawn, at the foot of the configurator's side column: the folding
 *  breakdown, the total for the quantity (a tap sets a manual unit price), the marker of a manual price,
 *  the price per piece with VAT, margin and cost for those who may see costs, the quantity stepper and
 *  "Add to quote" with the reason when it cannot be added. It keeps no state of its own. Object names:
 *  `priceCard`, `breakdownPanel`, `breakdownTabs`, `breakdownList`, `breakdownToggle`, `priceEdit`,
 *  `priceTotal`, `manualLine`, `perPieceLine`, `marginLine`, `qtyStepper`, `addButton`,
 *  `blockedMessage`. */
class PriceCard : public QWidget
{
    Q_OBJECT
public:
    explicit PriceCard(PriceCardCallbacks callbacks, QWidget *parent = nullptr);

    void setState(PriceCardState state);
    const PriceCardState &state() const { return m_state; }

    /** The unit price shown: the manual one, else the catalogue's. */
    double unitPrice() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /** The breakdown: views over a list that scrolls once the panel reaches its height. */
    void layOutBreakdown();
    /** The price with its lines beside the quantity, the breakdown above, the add button below. */
    void layOutCard();
    void setTexts();
    void showOpen();
    void editPrice();

    PriceCardCallbacks m_callbacks;
    PriceCardState m_state;
    QWidget *m_panel;
    shared::MSegmented *m_tabs;
    QScrollArea *m_scroll;
    Breakdown *m_list;
    QAbstractButton *m_toggle;
    QAbstractButton *m_priceEdit;
    shared::CountingText *m_total;
    shared::MLabel *m_manual;
    shared::MLabel *m_perPiece;
    shared::MLabel *m_margin;
    QtyStepper *m_stepper;
    shared::MButton *m_add = nullptr;
    shared::MLabel *m_blocked;
    QVariantAnimation *m_openAnimation;
    double m_openness = 0; // 0 folded … 1 open, as drawn
};

} // namespace mirovel::features::configurator
