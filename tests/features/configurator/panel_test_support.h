#pragma once

// What the side-panel suites share: the panel in its stand-in host inside a shown window, lookups by
// object name, and the user's acts on selects, switches and number fields.

#include "../../support/widget_window.h"
#include "catalog/catalog.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/panel_host.h"
#include "features/configurator/side_panel.h"
#include "shared/m_switch.h"
#include "shared/mm_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::features::configurator::test {

/** Owns the window of one host and saves its picture when the test fails. */
class HostWindow : public mirovel::test::WidgetWindow<PanelHost>
{
public:
    HostWindow(std::shared_ptr<const catalog::Catalog> catalog, engine::Design design, const QString &kind)
        : WidgetWindow(QSize(1200, 1600), [&](QWidget *parent) {
              return new PanelHost(std::move(catalog), std::move(design), kind, parent);
          })
    {}

    PanelHost &host() const { return widget(); }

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
};

} // namespace mirovel::features::configurator::test
