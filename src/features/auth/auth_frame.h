#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace mirovel::engine {
class Construction;
}

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::auth {

class DemoDrawing;

/** The frame of the sign-in and company set-up forms. From 980 px wide: a welcome pane (the
 *  lockup, two lines of welcome and a window that draws itself once, in 2200 ms, the first time
 *  the wide frame shows) beside the form; narrower: the lockup above the form alone. The form sits
 *  in a column at most 380 px wide, centred, scrolling when the window is short. It holds no
 *  business state.
 *
 *  Object names: authLockup, authForm, welcomePane, welcomeTitle, welcomeBody, demoDrawing,
 *  tryConfigurator. */
class AuthFrame : public QWidget
{
    Q_OBJECT
public:
    /** From this width the welcome pane shows. */
    static constexpr int kWideWidth = 980;

    /** With `onTry` the welcome pane ends with "Try the configurator", which calls it. */
    explicit AuthFrame(QWidget *parent = nullptr, std::function<void()> onTry = {});
    ~AuthFrame() override;

    /** The column the form's rows go into, top to bottom. */
    QVBoxLayout *column() const { return m_column; }
    QWidget *form() const { return m_form; }
    bool isWide() const { return m_wide; }
    /** The drawing's progress, 0 … 1 (eased); 0 before the wide frame first showed. */
    double drawingProgress() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLayout();
    void setTexts();
    void paint();

    std::function<void()> m_onTry;
    QWidget *m_form;
    QVBoxLayout *m_column;
    QScrollArea *m_scroll;
    QWidget *m_welcome;
    QWidget *m_divider;
    QWidget *m_lockup;
    shared::MLabel *m_title;
    shared::MLabel *m_body;
    DemoDrawing *m_drawing;
    shared::MButton *m_try = nullptr;
    QVariantAnimation *m_animation = nullptr;
    bool m_wide = false;
    bool m_laidOut = false;
};

/** One labelled text input of an auth form: the label over the input, 4 px apart. */
struct LabelledInput
{
    QWidget *box;
    shared::MLabel *label;
    QLineEdit *input;
};

/** A labelled input that stops at the bound of a stored name (254 characters) and says so under it
 *  once full. */
LabelledInput labelledInput(const QString &objectName, QWidget *parent);

} // namespace mirovel::features::auth
