#pragma once

// What the configurator page suites share: the page on the demonstration catalogue inside a shown window
// in English, lookups by object name, and the page's toasts.

#include "../../support/grab_on_failure.h"
#include "catalog/catalog.h"
#include "features/configurator/configurator_page.h"
#include "features/configurator/top_bar.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/toast.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::features::configurator::test {

/** Owns a window of the given size holding one page; English while it lives. */
class PageWindow
{
public:
    explicit PageWindow(ConfiguratorPageOptions options = {}, QSize size = QSize(1300, 900),
                        std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo())
        : m_lang(l10n::StringsScope::instance().s().lang()), m_window(std::make_unique<QWidget>())
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        shared::DialogSeam::reset();
        m_window->resize(size);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new ConfiguratorPage(std::move(catalog), std::move(options), m_window.get());
        layout->addWidget(m_page);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_window.get());
    }
    ~PageWindow()
    {
        m_grab.reset();
        shared::DialogSeam::reset();
        shared::ToastOverlay::of(m_window.get())->deleteLater();
        l10n::StringsScope::instance().setS(l10n::S(m_lang));
    }

    ConfiguratorPage &page() const { return *m_page; }
    QWidget *window() const { return m_window.get(); }

    template <typename T = QWidget> T *find(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    bool shows(const char *name) const
    {
        QWidget *widget = find(name);
        return widget && widget->isVisibleTo(m_window.get());
    }
    QString title() const { return find<ElidedText>("positionTitle")->text(); }
    QString subtitle() const { return find<ElidedText>("positionSubtitle")->text(); }
    /** The error toast on screen now, after the events that lead to it. */
    QString toast() const
    {
        QCoreApplication::processEvents();
        return shared::ToastOverlay::of(m_window.get())->currentMessage();
    }
    /** Ctrl (or Meta) + Z, with Shift for redo, typed on the page. */
    void key(Qt::KeyboardModifiers modifiers) const { QTest::keyClick(m_page, Qt::Key_Z, modifiers); }

private:
    l10n::Lang m_lang;
    std::unique_ptr<QWidget> m_window;
    ConfiguratorPage *m_page;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
};

} // namespace mirovel::features::configurator::test
