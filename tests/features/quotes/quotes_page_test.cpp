#include "../support/company_fixture.h"
#include "domain_widgets/quote_chip.h"
#include "features/quotes/quotes_page.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_table.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QAbstractItemModel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

namespace mirovel::features::quotes {
namespace {

using mirovel::test::CompanyFixture;
using shared::DialogSeam;
using shared::LoaderView;

class QuotesPageTest : public CompanyFixture
{
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        DialogSeam::reset();
        theme::Theme::instance().setDark(false);
    }
    void TearDown() override
    {
        DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    QuotesPage *open(int width = 1200)
    {
        auto *page = showPage(new QuotesPage(*m_repo, m_navigator), width, 800);
        EXPECT_TRUE(
            waitUntil([page] { return page->list()->loader()->state() == LoaderView::State::loaded; }));
        return page;
    }

    QString customer(const char *name)
    {
        const data::Customer saved =
            mirovel::test::waitFor(m_repo->saveCustomer(Json{{"name", name}}, std::nullopt));
        return saved.id;
    }

    QString quote(std::optional<QString> customerId, const char *status = "draft",
                  std::optional<QString> title = std::nullopt)
    {
        const QString id = mirovel::test::waitFor(m_repo->createQuote(customerId, title));
        onStore([id, status](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("quotes"), Json{{"status", status}},
                                QStringLiteral("id = ?"), {id});
            return Json();
        });
        return id;
    }

    int quoteCount() { return int(mirovel::test::waitFor(m_repo->quotes()).size()); }

    shared::MDialog *openDialog()
    {
        shared::MDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    void tap(QWidget *root, const char *name)
    {
        auto *button = root ? root->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(QuotesPageTest, StatusChipsTakeTheirColoursAndTexts)
{
    struct Case
    {
        const char *status;
        const char *text;
        const char *ink;
        const char *ground;
    };
    const std::vector<Case> cases = {
        {"rejected", "Rejected", "#b42318", "#fbe4e1"},
        {"expired", "Expired", "#b42318", "#fbe4e1"},
        {"converted", "In production", "#b83e0e", "#fbe6dc"},
        {"foo", "foo", "#54565b", "#ece9e2"},
        {"sent", "Sent", "#2e5c8a", "#e3ebf4"},
        {"viewed", "Viewed", "#2e5c8a", "#e3ebf4"},
        {"draft", "Draft", "#54565b", "#ece9e2"},
        {"accepted", "Approved", "#1f6b45", "#e1f0e7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        std::unique_ptr<shared::MChip> chip(domain_widgets::quoteChip(QString::fromLatin1(c.status)));
        EXPECT_EQ(chip->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(chip->color().name(), QString::fromLatin1(c.ink));
        EXPECT_EQ(chip->background().name(), QString::fromLatin1(c.ground));
    }
}

TEST_F(QuotesPageTest, RowsShowCustomerTitleDateStatusAndTotalAndOpenTheirQuote)
{
    const QString ana = customer("Ana Krasniqi");
    const QString withTitle = quote(ana, "sent", QStringLiteral("Shtëpia në Prizren"));
    const QString bare = quote(std::nullopt, "expired");
    QuotesPage *page = open();
    auto *model = page->list()->table()->model();
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(model->columnCount(), 5);
    // Newest first.
    EXPECT_EQ(page->list()->shownRows()[0].id, bare);
    EXPECT_EQ(model->index(0, 3).data().toString(), "Expired");
    EXPECT_EQ(model->index(1, 3).data().toString(), "Sent");
    EXPECT_EQ(model->index(1, 4).data().toString(), QString::fromUtf8("0,00 €"));
    EXPECT_EQ(model->index(1, 2).data().toString(),
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    // The customer cell: the name over the title; "No customer" in the muted colour.
    const auto role = [model](int row, int role) { return model->index(row, 1).data(role); };
    EXPECT_EQ(role(1, Qt::DisplayRole).toString(), "Ana Krasniqi");
    EXPECT_EQ(role(1, shared::MTableRole::color).toInt(), int(theme::ColorRole::ink));
    EXPECT_EQ(role(1, shared::MTableRole::detail).toString(), QString::fromUtf8("Shtëpia në Prizren"));
    EXPECT_EQ(role(1, shared::MTableRole::chip).toString(), "");
    EXPECT_EQ(role(0, Qt::DisplayRole).toString(), "No customer");
    EXPECT_EQ(role(0, shared::MTableRole::color).toInt(), int(theme::ColorRole::ink3));
    EXPECT_EQ(role(0, shared::MTableRole::detail).toString(), "");

    auto *view = page->list()->table()->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openQuote ") + withTitle});
}

TEST_F(QuotesPageTest, ALongListScrollsInsideTheWindowToItsLastRow)
{
    // Twenty rows are taller than the window: the page keeps the window's height and scrolls.
    QStringList ids;
    for (int i = 0; i < 20; ++i)
        ids.prepend(quote(std::nullopt));
    QuotesPage *page = open();
    EXPECT_EQ(page->height(), 800);
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(waitUntil([scroll] { return scroll->verticalScrollBar()->maximum() > 0; }));

    auto *view = page->list()->table()->view();
    const QRect last = view->visualRect(view->model()->index(19, 0));
    scroll->ensureVisible(0, view->mapTo(scroll->widget(), last.center()).y(), 0, last.height());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openQuote ") + ids.last()});
}

TEST_F(QuotesPageTest, BelowSevenHundredTheChipMovesUnderTheCustomer)
{
    quote(std::nullopt, "accepted");
    struct Case
    {
        int width;
        int columns;
        QString chip;
    };
    for (const Case &c : {Case{700, 5, QString()}, Case{699, 3, QStringLiteral("Approved")}}) {
        SCOPED_TRACE(c.width);
        QuotesPage *page = open(c.width);
        EXPECT_EQ(page->list()->isNarrow(), c.columns == 3);
        EXPECT_EQ(page->list()->table()->model()->columnCount(), c.columns);
        const QModelIndex cell = page->list()->table()->model()->index(0, 1);
        EXPECT_EQ(cell.data(shared::MTableRole::chip).toString(), c.chip);
        if (!c.chip.isEmpty())
            EXPECT_EQ(cell.data(shared::MTableRole::chipColor).toInt(), int(theme::ColorRole::success));
    }
}

TEST_F(QuotesPageTest, NewQuoteAsksForTheCustomerFirst)
{
    QuotesPage *page = open();
    // An empty company shows the empty state with its own button.
    ASSERT_TRUE(page->list()->emptyState());
    EXPECT_TRUE(page->list()->emptyState()->isVisibleTo(m_window));

    // Dismissed: nothing is created, nothing opens.
    DialogSeam::dismissNext();
    tap(m_window, "quotesEmptyNew");
    EXPECT_TRUE(waitUntil([] { return !DialogSeam::hasAnswers(); }));
    QTest::qWait(50);
    EXPECT_EQ(quoteCount(), 0);
    EXPECT_TRUE(m_navigator.calls.isEmpty());

    // "No customer": a quote without one, opened at once.
    DialogSeam::answerNext(std::optional<data::Customer>());
    tap(m_window, "quotesNew");
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    const std::vector<data::QuoteRow> quotes = mirovel::test::waitFor(m_repo->quotes());
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_FALSE(quotes[0].customer.has_value());
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openQuote ") + quotes[0].id});

    // A chosen customer goes with the new quote.
    data::Customer ana;
    ana.id = customer("Ana");
    ana.name = QStringLiteral("Ana");
    DialogSeam::answerNext(std::optional<data::Customer>(ana));
    tap(m_window, "quotesNew");
    EXPECT_TRUE(waitUntil([this] { return m_navigator.calls.size() == 2; }));
    const std::vector<data::QuoteRow> after = mirovel::test::waitFor(m_repo->quotes());
    ASSERT_EQ(after.size(), 2u);
    ASSERT_TRUE(after[0].customer.has_value());
    EXPECT_EQ(after[0].customer->id, ana.id);
}

TEST_F(QuotesPageTest, AFailedCreationShowsTheSharedTextAndFreesTheButton)
{
    open();
    m_net.refuse(400, QStringLiteral("23514"), -1, QStringLiteral("create_quote_with_id"));
    DialogSeam::answerNext(std::optional<data::Customer>());
    tap(m_window, "quotesNew");
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    auto *button = find<shared::MButton>(QStringLiteral("quotesNew"));
    EXPECT_TRUE(waitUntil([button] { return !button->isBusy(); }));
    EXPECT_TRUE(m_navigator.calls.isEmpty());
    m_net.reset();
    EXPECT_EQ(quoteCount(), 0);
}

} // namespace
} // namespace mirovel::features::quotes
