#pragma once

// What the side-panel suites share: the panel in its stand-in host inside a shown window, lookups by
// object name, and the user's acts on selects, switches and number fields.

#include "../../support/grab_on_failure.h"
#include "catalog/catalog.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/panel_host.h"
#include "features/configurator/side_panel.h"
#include "shared/m_switch.h"
#include "shared/mm_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::features::configurator::test {

/** Owns the window of one host and saves its picture when the test fails. */
class HostWindow
{
public:
    HostWindow(std::shared_ptr<const catalog::Catalog> catalog, engine::Design design, const QString &kind)
        : m_window(std::make_unique<QWidget>())
    {
        m_window->resize(1200, 1600);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_host = new PanelHost(std::move(catalog), std::move(design), kind, m_window.get());
        layout->addWidget(m_host);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_window.get());
    }
    ~HostWindow() { m_grab.reset(); }

    PanelHost &host() const { return *m_host; }
    QWidget *window() const { return m_window.get(); }

    template <typename T = QWidget> T *find(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    /** Whether the named control is there and shown. */
    bool shows(const char *name) const
    {
        QWidget *widget = find(name);
        return widget && widget->isVisibleTo(m_window.get());
    }

    /** Chooses the item of a select whose text is `text`, as a tap in its menu does. */
    void choose(const char *select, const QString &text) const
    {
        auto *box = find<SelectBox>(select);
        ASSERT_NE(box, nullptr) << select;
        const int index = box->entries().indexOf(text);
        ASSERT_GE(index, 0) << select << ": no item " << text.toStdString();
        emit box->activated(index);
    }
    void chooseIndex(const char *select, int index) const
    {
        auto *box = find<SelectBox>(select);
        ASSERT_NE(box, nullptr) << select;
        emit box->activated(index);
    }
    /** Types a number into a field and presses Enter. */
    void type(const char *field, const QString &text) const
    {
        auto *mm = find<shared::MmField>(field);
        ASSERT_NE(mm, nullptr) << field;
        mm->lineEdit()->setFocus();
        mm->lineEdit()->selectAll();
        QTest::keyClicks(mm->lineEdit(), text);
        QTest::keyClick(mm->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
    }
    void flip(const char *toggle) const
    {
        auto *row = find<Toggle>(toggle);
        ASSERT_NE(row, nullptr) << toggle;
        QTest::mouseClick(row->toggleSwitch(), Qt::LeftButton);
    }
    void tap(const char *name) const
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

private:
    std::unique_ptr<QWidget> m_window;
    PanelHost *m_host = nullptr;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
};

} // namespace mirovel::features::configurator::test
