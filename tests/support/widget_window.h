#pragma once

// One widget under test in a shown window of a chosen size: built inside the window, found by
// object name, tapped, and pictured when the test fails.

#include "grab_on_failure.h"

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::test {

/** Owns a shown window holding one `Widget` that fills it. */
template <typename Widget> class WidgetWindow
{
public:
    /** `make(parent)` builds the widget inside the window. */
    template <typename Make> WidgetWindow(QSize size, Make make) : m_window(std::make_unique<QWidget>())
    {
        m_window->resize(size);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_widget = make(m_window.get());
        layout->addWidget(m_widget);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_grab = std::make_unique<GrabOnFailure>(m_window.get());
    }
    WidgetWindow(const WidgetWindow &) = delete;
    WidgetWindow &operator=(const WidgetWindow &) = delete;
    ~WidgetWindow() { m_grab.reset(); }

    Widget &widget() const { return *m_widget; }
    QWidget *window() const { return m_window.get(); }

    template <typename T = QWidget> T *find(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    /** Whether the named widget is there and shown. */
    bool shows(const char *name) const
    {
        QWidget *widget = find(name);
        return widget && widget->isVisibleTo(m_window.get());
    }
    /** A click on the named button. */
    void tap(const char *name) const
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

private:
    std::unique_ptr<QWidget> m_window;
    Widget *m_widget = nullptr;
    std::unique_ptr<GrabOnFailure> m_grab;
};

} // namespace mirovel::test
