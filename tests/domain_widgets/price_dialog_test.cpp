/*
 * Checks the price parser on its own and then drives the price dialog through real key and mouse
 * events. The fixture opens a dialog as a coroutine task, lets a test edit the input and read
 * labels by object name, and then collects the task's outcome. That outcome is a set price, a
 * reset to the catalogue, or nothing when the dialog is dismissed. A test has to close the dialog
 * before it waits for the result, because the task finishes only then.
 */
#include "../shared/kit_test_support.h"
#include "domain_widgets/price_dialog.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>

namespace mirovel::domain_widgets {
namespace {

using l10n::Lang;
using l10n::S;
using l10n::StringsScope;

TEST(ReadPrice, ReadsWhatPeopleType)
{
    // A comma, when present, is the decimal separator, so "1,234.50" gives 1.23 and not 1234.5,
    // while a lone point also works as a decimal separator. Two commas, a minus sign and blank
    // text give no price, but "0" is a valid one. Results are rounded to cents with halves going
    // up: "2,675" must give 2.68 although the nearest double lies slightly below 2.675.
    const struct
    {
        const char *text;
        std::optional<double> price;
    } cases[] = {
        {"1.234,50", 1234.5}, {"1234.5", 1234.5},      {"12,345", 12.35},
        {"1,234.50", 1.23},   {"1,2,3", std::nullopt}, {"", std::nullopt},
        {"  ", std::nullopt}, {"12,50 €", 12.5},       {"1 234,5", 1234.5},
        {"0", 0.0},           {"-5", std::nullopt},    {"abc", std::nullopt},
        {",5", 0.5},          {"100,004", 100.0},      {"0,005", 0.01},
        {"2,675", 2.68},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readPrice(QString::fromUtf8(c.text)), c.price);
    }
}

class PriceDialogTest : public test::EnglishKitWindowTest
{
protected:
    // Returns null if no dialog appeared, so tests assert on the result before using the input or
    // the dialog pointer.
    QLineEdit *open(std::optional<double> catalogPrice, bool manual, int qty, double current)
    {
        task.emplace(showPriceDialog(window.get(), catalogPrice, manual, qty, current));
        dialog = openDialog();
        return dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("priceInput")) : nullptr;
    }

    void type(QLineEdit *input, const QString &text)
    {
        // The dialog opens with a price already filled in, which would otherwise mix with the
        // typed keys.
        input->clear();
        QTest::keyClicks(input, text);
    }

    // A missing label and a hidden one both give an empty string, so an empty result means that
    // the user sees no such line.
    QString shown(const char *name) const
    {
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    }

    QColor diffColor() const
    {
        return dialog->findChild<QLabel *>(QStringLiteral("priceDiff"))
            ->palette()
            .color(QPalette::WindowText);
    }

    std::optional<PriceChoice> result() { return mirovel::test::waitFor(*task); }

    // The outer optional is empty until open() runs; the inner one is the dialog's answer, where
    // empty means dismissed.
    std::optional<QCoro::Task<std::optional<PriceChoice>>> task;
    shared::MDialog *dialog = nullptr;
};

TEST_F(PriceDialogTest, ShowsTheCurrentPriceWithADecimalComma)
{
    QLineEdit *input = open(std::nullopt, false, 1, 12.5);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Price per piece"));
    EXPECT_EQ(input->text(), QStringLiteral("12,50"));
    // The whole text is selected so that the first key typed replaces the old price.
    EXPECT_EQ(input->selectedText(), QStringLiteral("12,50"));
    EXPECT_EQ(shown("priceInfo"), QString()) << "no catalogue price and one piece: nothing to say";
    EXPECT_EQ(shown("priceDiff"), QString());
    EXPECT_EQ(button(dialog, "priceReset"), nullptr) << "only for a manual price";
    QTest::mouseClick(button(dialog, "priceSave"), Qt::LeftButton);
    EXPECT_EQ(result(), std::optional<PriceChoice>(PriceSet{12.5}));
}

TEST_F(PriceDialogTest, CurrentPriceRoundsHalfCentsAwayFromZero)
{
    // 0.125 is exact in binary and so a true tie; rounding halves to even would show 0,12.
    QLineEdit *input = open(std::nullopt, false, 1, 0.125);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text(), QStringLiteral("0,13"));
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(PriceDialogTest, InfoLineWithCatalogueAndQuantity)
{
    QLineEdit *input = open(100.0, false, 3, 100);
    ASSERT_NE(input, nullptr);
    // The total follows the typed price, not the catalogue one: 3 × 10 = 30.
    type(input, QStringLiteral("10"));
    EXPECT_EQ(shown("priceInfo"), QStringLiteral("Catalogue price: ") + shared::euro(100) +
                                      QStringLiteral(" · 3 × ") + shared::euro(10) + QStringLiteral(" = ") +
                                      shared::euro(30));
    type(input, QStringLiteral("1,2,3"));
    EXPECT_EQ(shown("priceInfo"), QStringLiteral("Catalogue price: ") + shared::euro(100))
        << "no multiplication without a readable price";
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(PriceDialogTest, DifferenceAgainstTheCatalogue)
{
    const auto &colors = theme::Theme::colors();
    // The percentage is relative to the catalogue price: (112.5 - 100) / 100 = +12.5%. "100,004"
    // rounds to 100.00 first, so it counts as no difference. The above flag matters only where a
    // diff is expected.
    const struct
    {
        const char *typed;
        const char *diff; // empty: no line
        bool above;
    } cases[] = {
        {"112,50", "+12.5%", true},
        {"92", "-8.0%", false},
        {"100,004", "", true},
        {"100", "", true},
    };
    QLineEdit *input = open(100.0, false, 1, 100);
    ASSERT_NE(input, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        type(input, QString::fromLatin1(c.typed));
        EXPECT_EQ(shown("priceDiff"), QString::fromLatin1(c.diff));
        if (*c.diff) {
            EXPECT_EQ(diffColor(), c.above ? colors.success : colors.warn);
        }
    }
    QTest::keyClick(input, Qt::Key_Escape);
    result();
}

TEST_F(PriceDialogTest, NoDifferenceWithoutACataloguePrice)
{
    // A catalogue price of zero is treated like none, since a percentage of zero has no meaning.
    for (std::optional<double> catalogue : {std::optional<double>(), std::optional<double>(0.0)}) {
        QLineEdit *input = open(catalogue, false, 1, 50);
        ASSERT_NE(input, nullptr);
        type(input, QStringLiteral("70"));
        EXPECT_EQ(shown("priceDiff"), QString());
        QTest::keyClick(input, Qt::Key_Escape);
        // Finishes this round's task before the next open() replaces it.
        result();
    }
}

TEST_F(PriceDialogTest, UnreadablePriceDisablesSaveAndEnter)
{
    QLineEdit *input = open(std::nullopt, false, 1, 10);
    ASSERT_NE(input, nullptr);
    type(input, QStringLiteral("1,2,3"));
    EXPECT_FALSE(button(dialog, "priceSave")->isEnabled());
    QTest::keyClick(input, Qt::Key_Return);
    // Runs the event loop briefly, so that a dialog wrongly accepted by Enter would have time to
    // complete its task.
    QTest::qWait(20);
    EXPECT_FALSE(task->isReady()) << "Enter does nothing";

    type(input, QStringLiteral("12,345"));
    EXPECT_TRUE(button(dialog, "priceSave")->isEnabled());
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(result(), std::optional<PriceChoice>(PriceSet{12.35}));
}

TEST_F(PriceDialogTest, InputTakesOnlyDigitsPointAndComma)
{
    QLineEdit *input = open(std::nullopt, false, 1, 10);
    ASSERT_NE(input, nullptr);
    // The filter works per character and not on the number's form: the minus and the letter are
    // dropped, but the mix of point and comma stays.
    type(input, QStringLiteral("-1a2.5,0"));
    EXPECT_EQ(input->text(), QStringLiteral("12.5,0")) << "typed";
    input->clear();
    // Inserts the whole string at once, as a paste does, so unwanted characters must be stripped
    // and not cause the text to be refused.
    input->insert(QStringLiteral("1 234,50 €"));
    EXPECT_EQ(input->text(), QStringLiteral("1234,50")) << "pasted";
    QTest::keyClick(input, Qt::Key_Escape);
    result();
}

TEST_F(PriceDialogTest, ManualPriceCanGoBackToTheCatalogue)
{
    // The manual flag alone brings up the reset button, even with no catalogue price known.
    ASSERT_NE(open(std::nullopt, true, 2, 80), nullptr);
    QAbstractButton *reset = button(dialog, "priceReset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), QStringLiteral("Back to catalogue price"));
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(result(), std::optional<PriceChoice>(PriceReset{}));
}

TEST_F(PriceDialogTest, SerbianTexts)
{
    // Set before opening, so that the dialog is built with the Serbian texts.
    StringsScope::instance().setS(S(Lang::sr));
    ASSERT_NE(open(50.0, true, 1, 50), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Cena po komadu"));
    EXPECT_EQ(shown("priceInfo"), QStringLiteral("Po katalogu: ") + shared::euro(50));
    EXPECT_EQ(button(dialog, "priceReset")->text(), QStringLiteral("Vrati cenu iz kataloga"));
    EXPECT_EQ(button(dialog, "priceCancel")->text(), QStringLiteral("Otkaži"));
    // Cancel gives the same empty result as Escape, which keeps it distinct from a reset.
    QTest::mouseClick(button(dialog, "priceCancel"), Qt::LeftButton);
    EXPECT_EQ(result(), std::nullopt);
}

} // namespace
} // namespace mirovel::domain_widgets
