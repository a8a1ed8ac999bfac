#pragma once

// What the configurator page suites share: the page on the demonstration catalogue inside a shown window
// in English, lookups by object name, and the page's toasts.

#include "../../support/widget_window.h"
#include "catalog/catalog.h"
#include "features/configurator/configurator_page.h"
#include "features/configurator/top_bar.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/toast.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::features::configurator::test {

/** English texts and a seam without answers while it lives. */
class EnglishScope
{
public:
    EnglishScope() : m_lang(l10n::StringsScope::instance().s().lang())
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        shared::DialogSeam::reset();
    }
    ~EnglishScope()
    {
        shared::DialogSeam::reset();
        l10n::StringsScope::instance().setS(l10n::S(m_lang));
    }
    EnglishScope(const EnglishScope &) = delete;
    EnglishScope &operator=(const EnglishScope &) = delete;

private:
    l10n::Lang m_lang;
};

/** Owns a window of the given size holding one page; English while it lives. */
class PageWindow : private EnglishScope, public mirovel::test::WidgetWindow<ConfiguratorPage>
{
public:
    explicit PageWindow(ConfiguratorPageOptions options = {}, QSize size = QSize(1300, 900),
                        std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo())
        : WidgetWindow(size, [&](QWidget *parent) {
              return new ConfiguratorPage(std::move(catalog), std::move(options), parent);
          })
    {}
    ~PageWindow() { shared::ToastOverlay::of(window())->deleteLater(); }

    ConfiguratorPage &page() const { return widget(); }

    QString title() const { return find<ElidedText>("positionTitle")->text(); }
    QString subtitle() const { return find<ElidedText>("positionSubtitle")->text(); }
    /** The error toast on screen now, after the events that lead to it. */
    QString toast() const
    {
        QCoreApplication::processEvents();
        return shared::ToastOverlay::of(window())->currentMessage();
    }
    /** Ctrl (or Meta) + Z, with Shift for redo, typed on the page. */
    void key(Qt::KeyboardModifiers modifiers) const { QTest::keyClick(&page(), Qt::Key_Z, modifiers); }
};

} // namespace mirovel::features::configurator::test
