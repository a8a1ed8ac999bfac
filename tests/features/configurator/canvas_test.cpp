// The configurator's canvas as the user meets it: the scale caption, the hand over dimensions, and
// where a tap goes.

#include "engine/construction.h"
#include "features/configurator/canvas.h"
#include "grab_on_failure.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace mirovel::engine;
using mirovel::drawing::DimHit;
using mirovel::drawing::WindowPainter;
using mirovel::features::configurator::Canvas;
using mirovel::features::configurator::CanvasCallbacks;
using mirovel::features::configurator::CanvasState;

/** Every call the canvas made to the page, in order, as text. */
struct Calls
{
    std::vector<std::string> log;
    // The last id the hover callback gave, kept apart from the log so that a test can hand it back
    // to the canvas as state. Empty means nothing is under the pointer.
    std::optional<std::string> hover;

    // The lambdas hold this object's address, so it must not move and must outlive the canvas that
    // calls them.
    CanvasCallbacks callbacks()
    {
        return {
            [this](const std::optional<std::string> &id) {
                hover = id;
                log.push_back("hover " + id.value_or("none"));
            },
            [this](const std::string &id) { log.push_back("select " + id); },
            [this](const DimHit &hit) {
                // The casts cut off fractions of a millimetre, so a horizontal dimension from 0 to
                // 650 is logged as "dimension w 0-650".
                log.push_back(std::string("dimension ") + (hit.horizontal ? "w " : "h ") +
                              std::to_string(static_cast<int>(hit.from)) + "-" +
                              std::to_string(static_cast<int>(hit.to)) + (hit.overall ? " overall" : ""));
            },
            [this](const std::string &id, int index, const QPoint &) {
                log.push_back("divider " + id + " " + std::to_string(index));
            },
            [this](const std::string &id, const QPoint &) { log.push_back("field " + id); },
        };
    }
};

class CanvasTest : public ::testing::Test
{
protected:
    CanvasTest()
        : m_window(new QWidget), m_canvas(new Canvas(m_calls.callbacks(), m_window.get())),
          m_grab(m_window.get())
    {
        m_window->resize(1200, 800);
        m_canvas->setGeometry(0, 0, 1000, 800);
        // Two equal columns in 1300 mm put the mullion at 650, which the expected points and texts
        // below rely on.
        const Design design = Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400);
        CanvasState state;
        state.construction = std::make_shared<const Construction>(Construction::of(design, SystemGeometry{}));
        m_canvas->setState(state);
        m_window->show();
    }

    QWidget *area() const { return m_canvas->findChild<QWidget *>(QStringLiteral("drawingArea")); }

    /** The pixel point of a millimetre point in the drawing area. */
    QPointF at(double x, double y) const
    {
        // The fit is worked out anew for each point from the current size and design, so points
        // stay right after either changes.
        return WindowPainter::fit(QSizeF(area()->size()), m_canvas->state().construction->design())
            .toPixels(x, y);
    }

    void press(const QPointF &point)
    {
        // sendEvent delivers the event before it returns, so the log can be read right after a
        // press.
        QMouseEvent event(QEvent::MouseButtonPress, point, area()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area(), &event);
    }

    void move(const QPointF &point)
    {
        // No button is held, so this is plain hovering and not a drag.
        QMouseEvent event(QEvent::MouseMove, point, area()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(area(), &event);
    }

    // The order of these members matters: the callbacks need the log first, and the window, which
    // owns the canvas as its child, is destroyed before the log is.
    Calls m_calls;
    std::unique_ptr<QWidget> m_window;
    Canvas *m_canvas;
    mirovel::test::GrabOnFailure m_grab;
};

TEST_F(CanvasTest, CaptionShowsTheFinerScaleOnlyInWindowsWiderThan1400)
{
    const auto *caption = m_canvas->findChild<QLabel *>(QStringLiteral("scaleCaption"));
    ASSERT_TRUE(caption);
    struct Case
    {
        int width;
        QString text;
    };
    // The canvas keeps its width of 1000 while the window is resized, as no layout ties them, so
    // the caption can only follow the window. The last case goes from 1401 back to 900 and so
    // checks the return to 1:20.
    for (const Case &c : {Case{1400, QStringLiteral("PAMJE NGA BRENDA · 1:20")},
                          Case{1401, QStringLiteral("PAMJE NGA BRENDA · 1:10")},
                          Case{900, QStringLiteral("PAMJE NGA BRENDA · 1:20")}}) {
        SCOPED_TRACE(c.width);
        m_window->resize(c.width, 800);
        QApplication::processEvents();
        EXPECT_EQ(caption->text(), c.text);
        EXPECT_TRUE(caption->isVisible());
    }
}

TEST_F(CanvasTest, TapGoesToDimensionThenDividerThenField)
{
    const double mullion = 650;
    struct Case
    {
        const char *name;
        QPointF point;
        std::vector<std::string> calls;
    };
    // The first point lies 5 px beyond the edge of the mullion, already over the second field, and
    // the divider still wins. The chains are found 22 and 48 px below the unit's lower edge at
    // 1400 mm. A field tap gives two calls, the selection first, while a dimension or a divider
    // gives one and selects nothing.
    const std::vector<Case> cases{
        {"within 6 px of the mullion, over a field",
         at(mullion + SystemGeometry{}.mullionFace / 2, 700) + QPointF(5, 0),
         {"divider S1 0"}},
        {"on the mullion", at(mullion, 700), {"divider S1 0"}},
        {"inside the first field", at(300, 700), {"select A1", "field A1"}},
        {"inside the second field", at(1000, 300), {"select A2", "field A2"}},
        {"on the parts chain below", at(300, 1400) + QPointF(0, 22), {"dimension w 0-650"}},
        {"on the overall width", at(300, 1400) + QPointF(0, 48), {"dimension w 0-1300 overall"}},
        {"outside unit and chains", QPointF(2, 2), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one canvas and one log, so the calls of the case before must go first.
        m_calls.log.clear();
        press(c.point);
        EXPECT_EQ(m_calls.log, c.calls);
    }
}

TEST_F(CanvasTest, HoverOverADimensionShowsTheHandButTintsNoField)
{
    move(at(300, 700));
    EXPECT_EQ(m_calls.hover, std::optional<std::string>("A1"));
    move(at(300, 1400) + QPointF(0, 22));
    ASSERT_EQ(m_calls.hover, std::optional<std::string>("__dim"));
    // The canvas only reports the hover; the test puts the id back into the state, as its owner
    // would, before it looks at the cursor. The picture is taken before that, so a tint caused by
    // the marker would show as a difference.
    CanvasState state = m_canvas->state();
    state.hoverId = m_calls.hover;
    const QImage before = area()->grab().toImage();
    m_canvas->setState(state);
    EXPECT_EQ(area()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(area()->grab().toImage(), before) << "the marker names no leaf";

    move(QPointF(2, 2));
    EXPECT_EQ(m_calls.hover, std::nullopt);
    state.hoverId = std::nullopt;
    m_canvas->setState(state);
    EXPECT_EQ(area()->cursor().shape(), Qt::ArrowCursor);

    // Nothing was hovered any more, and leaving the area still reports it once again.
    QEvent leave(QEvent::Leave);
    m_calls.log.clear();
    QApplication::sendEvent(area(), &leave);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"hover none"});
}

} // namespace
