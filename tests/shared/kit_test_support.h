#pragma once

#include "../support/wait_for.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace mirovel::test {

using shared::DialogSeam;
using shared::MDialog;

/** A shown window that dialogs and toasts of the kit attach to; each test gets a fresh one and a
 *  seam without answers. */
class KitWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogSeam::reset();
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("mainWindow"));
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        DialogSeam::reset();
    }

    /** The dialog open on the window, once it is shown; null when none appears. */
    MDialog *openDialog()
    {
        MDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = window->findChild<MDialog *>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    /** The button of a dialog with this objectName, or null. */
    static QAbstractButton *button(QWidget *dialog, const char *name)
    {
        return dialog ? dialog->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
    }

    std::unique_ptr<QWidget> window;
};

/** The same, with English screen texts for the test and Albanian (the start language) after it. */
class EnglishKitWindowTest : public KitWindowTest
{
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    }
    void TearDown() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
        KitWindowTest::TearDown();
    }
};

} // namespace mirovel::test
