/*
 * Checks how the frame around the sign-in forms adapts to its width and when its drawing runs.
 * Each test shows a real frame and waits for its window to be exposed, since visibility, geometry
 * and the animation mean nothing before that. Parts are reached by object name, and a null result
 * proves that a part was not built.
 */
#include "../../support/grab_on_failure.h"
#include "features/auth/auth_frame.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"

#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::features::auth {
namespace {

QWidget *child(QWidget *frame, const char *name)
{
    return frame->findChild<QWidget *>(QString::fromLatin1(name));
}

TEST(AuthFrame, WideFromNineHundredEightyWithTheWelcomePaneNarrowerTheLockupAndTheForm)
{
    // The strings are shared by the whole process, so the test sets English for its text check and
    // puts `sq` back at its end for whatever runs next.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    struct Case
    {
        int width;
        bool wide;
    };
    // 980 is the first wide width and 979 the last narrow one; every width gets a new frame, so no
    // layout carries over.
    for (const Case &c : std::vector<Case>{{980, true}, {979, false}, {1440, true}, {600, false}}) {
        SCOPED_TRACE(c.width);
        AuthFrame frame;
        frame.resize(c.width, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        mirovel::test::GrabOnFailure grab(&frame);
        EXPECT_EQ(frame.isWide(), c.wide);
        EXPECT_EQ(child(&frame, "welcomePane")->isVisible(), c.wide);
        EXPECT_EQ(child(&frame, "demoDrawing")->isVisible(), c.wide);
        EXPECT_TRUE(child(&frame, "authLockup")->isVisible());
        EXPECT_TRUE(frame.form()->isVisible());
        EXPECT_LE(frame.form()->width(), 380);
        EXPECT_FALSE(child(&frame, "tryConfigurator")); // no onTry, no button
        if (c.wide) {
            EXPECT_EQ(static_cast<shared::MLabel *>(child(&frame, "welcomeTitle"))->text(),
                      "Every window, from measurement to invoice.");
            // The form takes the right-hand 9 of 20 parts.
            EXPECT_GE(frame.form()->mapTo(&frame, QPoint(0, 0)).x(), c.width * 11 / 20);
        }
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

TEST(AuthFrame, TheDrawingStartsWhenTheWideFrameFirstShowsAndEndsComplete)
{
    AuthFrame frame;
    frame.resize(800, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Gives an animation that started by mistake time to move the progress off zero.
    QTest::qWait(300);
    EXPECT_EQ(frame.drawingProgress(), 0.0); // narrow: nothing drawn, nothing running
    frame.resize(1200, 700);
    // Polls because the progress only moves while events are processed; the check below then
    // catches it still under way rather than jumped to the end.
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return frame.drawingProgress() > 0.0; }, 2000));
    EXPECT_LT(frame.drawingProgress(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&frame] { return frame.drawingProgress() == 1.0; }, 5000));
    // Narrow and wide again: it stays complete.
    frame.resize(800, 700);
    frame.resize(1200, 700);
    QTest::qWait(100);
    EXPECT_EQ(frame.drawingProgress(), 1.0);
}

TEST(AuthFrame, TryTheConfiguratorOnlyWithItsCallback)
{
    int tries = 0;
    AuthFrame frame(nullptr, [&tries] { ++tries; });
    frame.resize(1200, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto *button = frame.findChild<shared::MButton *>(QStringLiteral("tryConfigurator"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    button->click();
    EXPECT_EQ(tries, 1);
    // 900 is below the wide limit, so the button disappears with the welcome pane although its
    // callback is still set.
    frame.resize(900, 800);
    EXPECT_FALSE(button->isVisible());
}

} // namespace
} // namespace mirovel::features::auth
