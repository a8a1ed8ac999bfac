#include "kit_test_support.h"
#include "l10n/qt_translations.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace mirovel::shared {
namespace {

using l10n::Lang;
using l10n::QtTranslations;

/** The first entry of a text field's right-click menu, as Qt words it now. */
QString firstMenuEntry(QLineEdit &field)
{
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // The entry's text, without the shortcut after its tab.
    return menu->actions().isEmpty() ? QString() : menu->actions().constFirst()->text().section(u'\t', 0, 0);
}

class QtWordsTest : public test::KitWindowTest
{
protected:
    void TearDown() override
    {
        l10n::StringsScope::instance().setS(l10n::S(Lang::sq));
        KitWindowTest::TearDown();
    }
};

TEST_F(QtWordsTest, QtsOwnMenusFollowTheScreensLanguageWhereTheSystemTranslatesQt)
{
    QtTranslations::follow();
    // scripts/setup installs Qt's translations; Debian has none for Albanian or Serbian.
    for (const Lang lang : {Lang::en, Lang::de, Lang::it, Lang::fr})
        ASSERT_FALSE(QtTranslations::fileOf(lang).isEmpty()) << lang.code().toStdString();
    auto *field = new QLineEdit(window.get());
    field->show();
    struct Row
    {
        Lang lang;
        const char *undo;
    };
    // One switch after another: each language replaces the one before.
    const std::vector<Row> rows = {{Lang::de, "&Rückgängig"}, {Lang::en, "&Undo"},    {Lang::fr, "&Annuler"},
                                   {Lang::sq, "&Undo"},       {Lang::it, "Ann&ulla"}, {Lang::sr, "&Undo"},
                                   {Lang::de, "&Rückgängig"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lang.code().toStdString());
        l10n::StringsScope::instance().setS(l10n::S(row.lang));
        EXPECT_EQ(firstMenuEntry(*field), QString::fromUtf8(row.undo));
    }
}

} // namespace
} // namespace mirovel::shared
