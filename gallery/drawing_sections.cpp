/*
 * Draws the sample designs in two ways: as large tiles with the full window painter, and as
 * thumbnails in three sizes. Both turn each design into a construction through build() and share
 * it as a read-only pointer. A tile paints from that construction whenever Qt asks, and repaints
 * when door panel pictures arrive.
 */
#include "drawing_sections.h"

#include "domain_widgets/window_thumb.h"
#include "drawing/door_panels.h"
#include "drawing/drawing_samples.h"
#include "gallery_parts.h"
#include "theme/theme.h"

#include <QPainter>

namespace mirovel::gallery {

namespace {

using drawing::WindowPainter;

// Uses a default SystemGeometry, so the samples do not depend on any configured window system.
std::shared_ptr<const engine::Construction> build(const engine::Design &design)
{
    return std::make_shared<const engine::Construction>(
        engine::Construction::of(design, engine::SystemGeometry{}));
}

/** One design drawn complete with its dimension chains, on the canvas colour. */
class DrawingTile : public QWidget
{
public:
    explicit DrawingTile(std::shared_ptr<const engine::Construction> construction)
        : m_construction(std::move(construction))
    {
        setFixedSize(300, 300);
        // Ask for the panel pictures now, so they have arrived when the tile is first shown.
        for (const engine::LeafLayout &layout : m_construction->leaves()) {
            if (layout.leaf->panelModel())
                drawing::DoorPanels::image(QString::fromStdString(*layout.leaf->panelModel()));
        }
        // The version object is shared, so one arriving picture repaints every tile, whether or
        // not it uses that panel.
        connect(&drawing::DoorPanels::version(), &drawing::DoorPanelVersion::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), theme::Theme::colors().bg);
        const auto &leaves = m_construction->leaves();
        WindowPainter::Options options;
        // The last leaf is drawn as selected, to show that state too; a design without leaves has
        // no selection.
        if (!leaves.empty())
            options.selectedId = leaves.back().leaf->id();
        // The painter is made anew for each paint, so it takes the theme colours current at that
        // time.
        WindowPainter(theme::Theme::colors(), m_construction, options).paint(p, QSizeF(size()));
    }

private:
    std::shared_ptr<const engine::Construction> m_construction;
};

QWidget *drawings()
{
    auto *w = new QWidget();
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const drawing::DrawingSample &sample : drawing::drawingSamples())
        layout->addWidget(new DrawingTile(build(sample.design)));
    layout->addStretch(1);
    return w;
}

QWidget *thumbs()
{
    auto *w = new QWidget();
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // All samples come at 34 first, then at 56, then at 72. Bottom alignment puts the three sizes
    // on one line.
    for (const double side : {34.0, 56.0, 72.0}) {
        for (const drawing::DrawingSample &sample : drawing::drawingSamples())
            layout->addWidget(new domain_widgets::WindowThumb(build(sample.design), side), 0,
                              Qt::AlignBottom);
    }
    layout->addStretch(1);
    return w;
}

} // namespace

QList<GallerySection> drawingSections()
{
    return {
        {[] { return QStringLiteral("WindowPainter"); }, drawings},
        {[] { return QStringLiteral("WindowThumb"); }, thumbs},
    };
}

} // namespace mirovel::gallery
