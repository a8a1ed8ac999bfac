#pragma once

// The quote editor's world for its suites: the company's service, a quote made for the test, the
// editor shown in a window, and waits for its changes.

#include "../support/company_fixture.h"
#include "catalog/catalog.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quote_language.h"
#include "features/quotes/template_picker.h"
#include "shared/counting_text.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/mm_field.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "theme/theme.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>

namespace mirovel::features::quotes {

using mirovel::test::CompanyFixture;

class QuoteEditorPageTest : public CompanyFixture
{
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        shared::DialogSeam::reset();
        theme::Theme::instance().setDark(false);
    }
    void TearDown() override
    {
        shared::DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    QString newQuote(Json values = Json::object())
    {
        const QString id = mirovel::test::waitFor(m_repo->createQuote(std::nullopt));
        if (!values.empty())
            onStore([id, values](backend::Store &store) {
                backend::updateRows(store, QStringLiteral("quotes"), values, QStringLiteral("id = ?"), {id});
                return Json();
            });
        return id;
    }

    void setCompany(Json values)
    {
        const QString id = m_company.id;
        onStore([id, values](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("companies"), values, QStringLiteral("id = ?"), {id});
            return Json();
        });
    }

    Json stored(const QString &id)
    {
        return onStore([id](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("quotes"), QStringLiteral("id"),
                                        id.toStdString());
        });
    }

    QuoteEditorPage *open(const QString &id, int width = 1200)
    {
        auto *page =
            showPage(new QuoteEditorPage(*m_repo, m_company, m_catalog, m_navigator, id), width, 900);
        EXPECT_TRUE(waitUntil(
            [page] { return !page->isLoading() || page->findChild<QWidget *>("editorError")->isVisible(); }));
        settle(page);
        return page;
    }

    /** Waits until every queued change has been written and loaded again, and the reads a load
     *  starts on its own (costs, sketch readings, the company's standard texts) are in: they change
     *  what the page shows after it stopped being busy. */
    void settle(QuoteEditorPage *page)
    {
        QTest::qWait(20);
        EXPECT_TRUE(waitUntil([this, page] { return !page->isBusy() && m_repo->idle(); }, 10000));
        QCoreApplication::processEvents();
    }

    /** Commits `text` in a number field as a user does: typed, then Enter. */
    void typeNumber(const char *field, const QString &text)
    {
        auto *mm = find<shared::MmField>(QString::fromLatin1(field));
        ASSERT_TRUE(mm) << field;
        QLineEdit *edit = mm->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QString label(const char *name) { return find<QLabel>(QString::fromLatin1(name))->text(); }

    std::shared_ptr<const catalog::Catalog> m_catalog = catalog::Catalog::demo();

    /** The quote updates the page sent, each as its JSON body, in order. */
    QStringList quoteWrites() const
    {
        QStringList writes;
        for (const backend::Request &request : m_net.requests())
            if (request.method != QLatin1String("GET") && QString::fromUtf8(request.body).contains("quote"))
                writes << QString::fromUtf8(request.body);
        return writes;
    }
};

} // namespace mirovel::features::quotes
