// Timings of the configurator's side panel on the offscreen platform, with the demonstration catalogue:
// building the whole panel (every widget, every select's items, the extension item texts of all four
// sides with their catalogue stacks, and the layout) for a 6000 × 4000 unit split 6 × 6 (36 leaves) with
// a shutter and extensions of unlisted widths on all sides, one leaf selected; and one edit round trip:
// a tap on an opening button → the new design → the panel shown again from the new state. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/panel_bench

#include "catalog/catalog.h"
#include "catalog/position_pricer.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/side_panel.h"
#include "theme/theme.h"

#include <QApplication>
#include <QLayout>
#include <benchmark/benchmark.h>

using namespace mirovel;
using namespace mirovel::engine;
using features::configurator::OpeningButton;
using features::configurator::Panel;
using features::configurator::PanelState;
using features::configurator::SelectBox;

namespace {

Design gridDesign()
{
    std::vector<Part> columns;
    for (int c = 0; c < 6; ++c) {
        std::vector<Part> rows;
        for (int r = 0; r < 6; ++r)
            rows.emplace_back(4000.0 / 6, std::make_shared<const Leaf>("A" + std::to_string(c * 6 + r + 1),
                                                                       Opening::tiltTurnLeft));
        columns.emplace_back(1000, std::make_shared<const Division>("S" + std::to_string(c + 2),
                                                                    SplitAxis::horizontal, std::move(rows)));
    }
    return Design(6000, 4000, std::make_shared<const Division>("S1", SplitAxis::vertical, columns), false,
                  Shutter(false, "right", ShutterMount::top, 250, ShutterDrive::motor), false, false, 0, 40,
                  230, 70, 120);
}

/** What a page hands the panel; `apply` is set by each benchmark. */
PanelState stateFor(const std::shared_ptr<const catalog::Catalog> &cat, const Design &design)
{
    PanelState state;
    state.catalog = cat;
    state.design = design;
    state.selectedId = "A15";
    state.system = cat->systems().front();
    state.glass = cat->glass().front();
    state.colorIn = cat->colors().front();
    state.colorOut = cat->colors().front();
    const auto pricer = std::make_shared<const catalog::PositionPricer>(
        cat, design, state.system, state.glass, state.colorIn, state.colorOut, QStringLiteral("window"), 1);
    state.addOnQty = [pricer](const catalog::CatalogArticle &article) { return pricer->extraQty(article); };
    state.onAddOn = [](const std::string &, bool) {};
    return state;
}

void buildPanel(benchmark::State &state)
{
    const auto cat = catalog::Catalog::demo();
    const Design design = gridDesign();
    // The page's column: the panel is made inside a window that is shown, so showing, polishing and
    // laying it out count.
    QWidget column;
    column.resize(340, 2400);
    column.show();
    for (auto _ : state) {
        auto *panel = new Panel(&column);
        panel->setState(stateFor(cat, design));
        panel->setGeometry(0, 0, 340, 2400);
        panel->show();
        panel->layout()->activate();
        benchmark::DoNotOptimize(panel->sizeHint());
        state.PauseTiming();
        delete panel;
        state.ResumeTiming();
    }
}
BENCHMARK(buildPanel)->Unit(benchmark::kMillisecond);

/** A panel shown with the grid design whose every edit goes straight back into it, as the page does. */
class RoundTrip
{
public:
    RoundTrip() : m_catalog(catalog::Catalog::demo())
    {
        m_panel.resize(340, 2400);
        m_panel.show();
        m_apply = [this](const Design &design) {
            PanelState next = stateFor(m_catalog, design);
            next.apply = m_apply;
            m_panel.setState(std::move(next));
            m_panel.layout()->activate();
        };
        m_apply(gridDesign());
    }

    Panel &panel() { return m_panel; }
    const Design &design() const { return m_panel.state().design; }

private:
    std::shared_ptr<const catalog::Catalog> m_catalog;
    Panel m_panel;
    std::function<void(const Design &)> m_apply;
};

/** A tap on an opening button of the selected leaf, alternating between two openings. */
void editRoundTrip(benchmark::State &state)
{
    RoundTrip trip;
    auto *left = trip.panel().findChild<OpeningButton *>(QStringLiteral("opening_tiltTurnLeft"));
    auto *right = trip.panel().findChild<OpeningButton *>(QStringLiteral("opening_tiltTurnRight"));
    bool toRight = true;
    for (auto _ : state) {
        (toRight ? right : left)->click();
        toRight = !toRight;
    }
    if (!left->isSelected() && !right->isSelected())
        state.SkipWithError("the edits did not reach the panel");
}
BENCHMARK(editRoundTrip)->Unit(benchmark::kMillisecond);

/** A left extension chosen, alternating between 10 and 30 mm: the window is resized (its 36 parts
 *  scaled), the width field starts afresh and the four extension selects get their items again. */
void extensionRoundTrip(benchmark::State &state)
{
    RoundTrip trip;
    auto *select = trip.panel().findChild<SelectBox *>(QStringLiteral("ext_left"));
    bool wide = true;
    for (auto _ : state) {
        emit select->activated(wide ? 2 : 1);
        // The replaced width field goes with the event loop's next turn; that is part of the trip.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        wide = !wide;
    }
    if (trip.design().extLeft() != 10 && trip.design().extLeft() != 30)
        state.SkipWithError("the edits did not reach the panel");
}
BENCHMARK(extensionRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
