/*
 * Drives the quote editor page by its own buttons, fields and dialogs, and compares what the
 * screen shows with what the store holds and which requests went out. A test mostly stores a
 * quote, opens it, clicks, waits for the page to settle and then checks. Scripted dialog answers
 * and network replies are set before the click that uses them up, so that order must stay. Helpers
 * that change a stored quote without the page let a test leave the page behind the store and watch
 * how it catches up. The last test needs no page and calls the text and number functions directly.
 */
#include "../../documents/pdf_reader.h"
#include "app/push.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "client/realtime_channel.h"
#include "editor_fixture.h"
#include "features/quotes/quote_actions.h"
#include "l10n/formats.h"
#include "l10n/strings.h"
#include "page_decision.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/save_file_io.h"
#include "shared/toast.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMutex>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>

namespace mirovel::features::quotes {
namespace {

using shared::DialogSeam;
using shared::FormValues;

/** The lines the code under test wrote with a prefix, caught from Qt's message handler. */
class LogCatcher
{
public:
    // The list is emptied before the handler goes in, so that lines left by an earlier catcher in
    // the same process do not count. Create the catcher after the setup whose messages are of no
    // interest.
    LogCatcher()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCatcher::handle);
    }
    // Puts back whatever handler was there before. Two catchers alive at once would have to end in
    // the reverse order of their making, or the wrong handler stays installed.
    ~LogCatcher() { qInstallMessageHandler(m_previous); }

    // Returns the caught lines with the prefix still on them, in the order they were written. It
    // reads the static list, so it needs no catcher object at hand, and the lines stay readable
    // until the next catcher clears them.
    static QStringList lines(const QString &prefix)
    {
        QStringList found;
        for (const QString &line : s_lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    // Takes messages of any severity and drops their type and source position. Nothing is passed
    // on to the previous handler, so output written while a catcher lives does not show up in the
    // test's log.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }

    QtMessageHandler m_previous;
    // Static because Qt's message handler is a plain function pointer with no room for an object:
    // handle() has no other way to find the list. Catchers therefore share it.
    static inline QStringList s_lines;
};

// Adds to the editor page fixture the quotes these tests start from, the customer's and other
// members' changes, and the clicks and answers of a user. Helpers that use ASSERT return void, and
// a failed ASSERT leaves just the helper: the test that called it runs on.
class QuoteActionsTest : public QuoteEditorPageTest
{
protected:
    /** A quote with one glass row, so that its documents can be made. */
    QString quoteWithGlass(Json values = Json::object())
    {
        // The quote has to exist first, as the glass row points at it by id.
        const QString id = newQuote(std::move(values));
        data::Repo::GlassInput glass;
        glass.quoteId = id;
        glass.name = QStringLiteral("4-16-4 Float");
        glass.width = 1000;
        glass.height = 500;
        glass.pricePerM2 = 40;
        // Saving is asynchronous. Without the wait, the page could open before the row is stored
        // and show its document buttons disabled.
        mirovel::test::waitFor(m_repo->saveGlass(glass));
        return id;
    }

    // Stores one position of `qty` windows at `price` for a single window: a quantity of 2 at 100
    // adds 200 to the quote before discount and VAT.
    void addWindow(const QString &quoteId, int qty, double price)
    {
        data::Repo::ItemInput input{.design = engine::Design::single(1000, 1200)};
        input.name = QStringLiteral("Kitchen");
        input.qty = qty;
        input.quoteId = quoteId;
        input.unitPrice = price;
        mirovel::test::waitFor(m_repo->saveItem(input));
    }

    /** The customer's answer on the customer page, behind the page's back: `procedure` is
     *  "portal_accept" (the name is the signer's) or "portal_decline" (the name is the reason). */
    void answerOnline(const QString &id, const char *procedure, const QString &words)
    {
        // The customer page knows a quote by its public token, not by its id. The token is read
        // afresh from the store, because a change of customer gives the quote another one. A null
        // token would make get() throw.
        const std::string token = stored(id)["public_token"].get<std::string>();
        const bool accept = QLatin1String(procedure) == QLatin1String("portal_accept");
        // The two procedures name the words differently: p_name for an acceptance, p_reason for a
        // decline. The acceptance is given without a drawn signature. Any procedure other than
        // "portal_accept" gets the decline's parameters.
        const Json params =
            accept ? Json{{"p_token", token}, {"p_name", words.toStdString()}, {"p_signature", nullptr}}
                   : Json{{"p_token", token}, {"p_reason", words.toStdString()}};
        // The call runs on the service's thread and is waited for, so the answer is stored when
        // this helper returns. The lambda copies `procedure` as a bare pointer, which holds
        // because the callers pass string literals.
        mirovel::test::waitFor(m_transport.onServiceThread([procedure, params](backend::Service &service) {
            return mirovel::test::decideOnPage(service, QLatin1String(procedure), params);
        }));
    }

    /** A quote of one window, sent, that the customer answered on the customer page (answerOnline). */
    QString answeredQuote(const char *procedure, const QString &words)
    {
        // The steps follow a quote's real course: a position, then sent, then answered. One window
        // at 100 makes a total of 118 with 18 % VAT, the figure the questions about an acceptance
        // quote.
        const QString id = newQuote();
        addWindow(id, 1, 100);
        mirovel::test::waitFor(m_repo->setQuoteStatus(id, QStringLiteral("sent")));
        answerOnline(id, procedure, words);
        return id;
    }

    /** Another member's change behind the open page's back that takes the customer's acceptance back,
     *  with `values` besides. */
    void takenBackMeanwhile(const QString &id, Json values = Json::object())
    {
        // Runs after the caller's values are in, so these columns end up null and the status
        // "sent" even if `values` says otherwise. `values` is a copy; the caller's object is left
        // alone.
        for (const char *column : {"accepted_name", "accepted_at", "signature_data", "accepted_total"})
            values[column] = nullptr;
        values["status"] = "sent";
        // Written straight into the store, not through the page's repository. The page goes on
        // showing the acceptance until something makes it read the quote again, which is the state
        // these tests want.
        onStore([id, values](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("quotes"), values, QStringLiteral("id = ?"), {id});
            return Json();
        });
    }

    /** The question before production for a quote valid until 27.02.2026. */
    static QString expiredOnTheTwentySeventh()
    {
        // The date is fixed in the text, so it fits just those quotes stored with a valid_until of
        // 2026-02-27.
        return QStringLiteral(
            "This quote was valid until 27.02.2026 and expired without an answer from the customer. Send it "
            "to production only if the customer has agreed since.");
    }

    /** "Send to production" on the open page asks `text` first; kept, the quote stays `status`. */
    void expectProductionAsked(QuoteEditorPage *page, const QString &id, const QString &text,
                               const char *status)
    {
        click("productionButton");
        EXPECT_EQ(inDialog<QLabel>("productionText")->text(), text);
        answer("productionNo");
        // The wait comes before the stored status is read: a conversion started in spite of the
        // "no" would have had time to land and would be seen.
        settle(page);
        EXPECT_EQ(stored(id)["status"], status);
    }

    /** A day of a stored time as the screens write it. */
    static QString dayOf(const Json &time)
    {
        // The stored time is turned into local time before its date is taken, because the day can
        // differ. 2026-03-01T23:30:00Z, for example, is 2 March on a machine one hour ahead of
        // UTC. A null time makes get() throw, so the quote must have been answered already.
        return l10n::dateText(
            QDateTime::fromString(QString::fromStdString(time.get<std::string>()), Qt::ISODate)
                .toLocalTime()
                .date(),
            l10n::Lang::en);
    }

    /** Answers the question the page shows with its button `answer`. */
    void answer(const char *answer)
    {
        // openDialog() waits for the question to appear, so a test can call this right after the
        // click or the typing that raises it.
        shared::MDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(answer));
        ASSERT_TRUE(button) << answer;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks a button of the page by its object name. It insists on a visible and enabled button,
    // because a click sent to a hidden or disabled one has no effect and the test would fail much
    // later, far from the cause.
    void click(const char *name)
    {
        auto *button = find<QAbstractButton>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Waits for a dialog under the window and returns it, or null if none came. It returns a value
    // and so cannot use ASSERT; callers that go on to use the pointer check it themselves.
    shared::MDialog *openDialog()
    {
        shared::MDialog *dialog = nullptr;
        // The dialog is looked up anew on each try: it may not exist yet on the first, and a
        // pointer kept from an earlier try could belong to a dialog that has closed since.
        EXPECT_TRUE(waitUntil([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        }));
        return dialog;
    }

    /** Whether the quote was read again after the last call of `procedure`. */
    bool reloadedAfter(const QString &procedure) const
    {
        // Walks the requests in the order they were made. A call sets `reloaded` back to false, so
        // a read between two calls does not count: read, call, read, call gives false, and one
        // more read makes it true. If the procedure was not called at all, the answer is false.
        bool called = false;
        bool reloaded = false;
        for (const backend::Request &request : m_net.requests()) {
            if (request.path.endsWith(QStringLiteral("/rpc/") + procedure)) {
                called = true;
                // Just a GET on the quotes table itself counts as reading again; reads of other
                // tables that the editor makes pass by without effect.
                reloaded = false;
            } else if (called && request.method == "GET" &&
                       request.path.endsWith(QStringLiteral("/quotes"))) {
                reloaded = true;
            }
        }
        return reloaded;
    }

    // The values the mail form would hand over, for DialogSeam to give in its place. An empty
    // message becomes a null value, which the service must then receive as a null p_message and
    // not as empty text.
    static FormValues emailValues(const QString &to, const QString &message = {})
    {
        FormValues values;
        values.insert(QStringLiteral("to"), to);
        values.insert(QStringLiteral("message"), message.isEmpty() ? QVariant() : QVariant(message));
        return values;
    }

    /** The PDF attached to the one quote mail in the drop folder. */
    QByteArray mailedPdf()
    {
        // Takes the first mail in the folder that has a PDF part and passes over mails without
        // one. Without any such mail the result is empty bytes.
        const QList<backend::test::DroppedMail> mails = backend::test::droppedMails(mailDir());
        for (const backend::test::DroppedMail &mail : mails) {
            const qsizetype at = mail.raw.indexOf("Content-Type: application/pdf");
            if (at < 0)
                continue;
            // A blank line ends the headers of a mail part. The 4 steps over the "\r\n\r\n"
            // itself, to the first character of the content.
            const qsizetype start = mail.raw.indexOf("\r\n\r\n", at) + 4;
            // Base64 has no hyphen in its alphabet, so the next "--" can only be the boundary that
            // closes the part.
            const qsizetype end = mail.raw.indexOf("--", start);
            // Mail transport breaks base64 into short lines; the breaks are taken out so that one
            // unbroken text is decoded.
            return QByteArray::fromBase64(mail.raw.mid(start, end - start).replace("\r\n", ""));
        }
        return {};
    }

    // Holds the files a test saves and is deleted with the fixture, so each test starts with an
    // empty folder and can compare its whole listing.
    QTemporaryDir m_files;
};

// There are two ways of not offering an action. What merely lacks a position is shown disabled, so
// the user sees it exists; what belongs to a later status, such as the customer link of a sent
// quote, is hidden.
TEST_F(QuoteActionsTest, AQuoteWithoutPositionsOffersItsActionsDisabled)
{
    open(newQuote());
    for (const char *name :
         {"previewButton", "pdfButton", "sketchesButton", "emailButton", "markSentButton"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(find<QWidget>(QString::fromLatin1(name))->isVisible());
        EXPECT_FALSE(find<QWidget>(QString::fromLatin1(name))->isEnabled());
    }
    for (const char *name : {"markAcceptedButton", "productionButton", "customerLink"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(find<QWidget>(QString::fromLatin1(name))->isVisible());
    }
    EXPECT_TRUE(find<QWidget>("totalPencil")->isVisible());
}

TEST_F(QuoteActionsTest, SavingOffersTheNumberedNameAndWritesThePdfInTheQuotesLanguage)
{
    struct Case
    {
        const char *number;
        const char *file;
    };
    // The second number holds a slash and a backslash, which cannot stand in a file name. They are
    // dropped, not replaced: 2026/0042\x becomes 20260042x. Inside the PDF the number is still
    // printed as it was stored.
    for (const Case &c :
         {Case{"2026-0042", "oferta-2026-0042.pdf"}, Case{"2026/0042\\x", "oferta-20260042x.pdf"}}) {
        SCOPED_TRACE(c.number);
        // Forgets the names asked for in the round before, so that the list compared below holds
        // this round's one name.
        DialogSeam::reset();
        // The screen speaks English, the quote German.
        QuoteEditorPage *page = open(quoteWithGlass(Json{{"number", c.number}, {"language", "de"}}));
        const QString path = m_files.filePath(QStringLiteral("saved.pdf"));
        // Both rounds save to the same path. Left in place, the first round's file would satisfy
        // the wait for the second before anything had been written.
        QFile::remove(path);
        // The answer has to be waiting before the click, since the save dialog is asked for in the
        // course of handling it.
        DialogSeam::answerNext(path);
        click("pdfButton");
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(path); }, 20000));
        settle(page);
        EXPECT_EQ(DialogSeam::asked(), QStringList{QString::fromLatin1(c.file)});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = mirovel::test::PdfReader(file.readAll()).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Angebot Nr. ") + QString::fromLatin1(c.number)))
            << text.toStdString();
        EXPECT_EQ(toast(), QString());
    }
    // Cancelling the save dialog writes nothing and says nothing.
    QuoteEditorPage *page = open(quoteWithGlass());
    DialogSeam::reset();
    DialogSeam::dismissNext();
    click("pdfButton");
    // A cancelled save leaves neither a file nor a toast to wait for. That the dialog was asked
    // for is the one sign that the action got that far; settle() then lets the rest finish.
    EXPECT_TRUE(waitUntil([] { return DialogSeam::asked().size() == 1; }, 20000));
    settle(page);
    // The one file is the one the last round of the loop saved; a cancelled dialog must not add a
    // second or leave a partial file behind.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.pdf")});
    EXPECT_EQ(toast(), QString());
    EXPECT_FALSE(page->isBusy());
}

// Preview shows the quote's own PDF in a window of its own: every page drawn at screen size, the
// text in the quote's language while the screen speaks another, and the editor free again after it.
TEST_F(QuoteActionsTest, PreviewShowsTheQuotesPdfInAWindowOfItsOwn)
{
    QuoteEditorPage *page = open(quoteWithGlass(Json{{"number", "2026-0042"}, {"language", "de"}}));
    click("previewButton");
    shared::PdfPreviewWindow *preview = nullptr;
    // The document is made before its window appears, so the window is looked for again and again.
    // Being visible is part of the condition, as the object may exist a little before it is shown.
    EXPECT_TRUE(waitUntil(
        [&] {
            preview = m_window->findChild<shared::PdfPreviewWindow *>(QStringLiteral("pdfPreview"));
            return preview && preview->isVisible();
        },
        20000));
    ASSERT_TRUE(preview);
    settle(page);
    EXPECT_TRUE(preview->isWindow());
    EXPECT_EQ(preview->windowTitle(), "oferta-2026-0042.pdf") << "named as the document it shows";
    EXPECT_TRUE(preview->findChild<QWidget *>(QStringLiteral("pdfPreviewClose")));

    const QList<QLabel *> pages = preview->findChildren<QLabel *>(QStringLiteral("pdfPage"));
    ASSERT_GE(preview->pageCount(), 1);
    // One label for each page of the document: a page that could not be drawn would show here as a
    // missing label.
    ASSERT_EQ(pages.size(), preview->pageCount());
    for (QLabel *shown : pages) {
        const QImage image = shown->pixmap().toImage();
        // A4 at 96 pixels per inch, and ink on it: the page was drawn, not left blank.
        EXPECT_NEAR(image.width(), 794, 1);
        // A4 is 210 by 297 mm. At 25.4 mm to the inch and 96 pixels, that is 793.7 by 1122.5, so
        // the tolerance of one pixel takes rounding in either direction.
        EXPECT_NEAR(image.height(), 1123, 1);
        int inked = 0;
        // Every fourth pixel both ways is enough to tell print from blank paper and keeps the loop
        // short: about 199 by 281 samples a page, of which more than 50 must be darker than the
        // middle grey of 128.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (qGray(image.pixel(x, y)) < 128)
                    ++inked;
        EXPECT_GT(inked, 50);
    }
    EXPECT_TRUE(pages.front()->isVisible());

    // What the window shows is the quote's document, in German, from its own file.
    QFile file(preview->filePath());
    // The file has to be there as long as its window is open, since the preview is tied to it by
    // filePath().
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const mirovel::test::PdfReader pdf(file.readAll());
    EXPECT_EQ(pdf.pageCount(), preview->pageCount());
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Angebot Nr. 2026-0042"))) << pdf.text().toStdString();

    // No word on success, and the editor's actions are free again.
    EXPECT_EQ(toast(), QString());
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(find<QWidget>("previewButton")->isEnabled());

    // A second preview is a second window with a file of its own.
    click("previewButton");
    EXPECT_TRUE(waitUntil(
        [&] {
            return m_window->findChildren<shared::PdfPreviewWindow *>(QStringLiteral("pdfPreview")).size() ==
                   2;
        },
        20000));
    settle(page);
    const auto shown = m_window->findChildren<shared::PdfPreviewWindow *>(QStringLiteral("pdfPreview"));
    ASSERT_EQ(shown.size(), 2);
    // The order in which the two windows are found does not matter here; it is enough that they do
    // not share a file, so closing one cannot take the document from the other.
    EXPECT_NE(shown[0]->filePath(), shown[1]->filePath());
    // Closing must remove the window from the object tree, not just hide it, or the count below
    // would stay at two. `preview` may be gone from here on and must not be used again.
    preview->close();
    EXPECT_TRUE(waitUntil([&] {
        return m_window->findChildren<shared::PdfPreviewWindow *>(QStringLiteral("pdfPreview")).size() == 1;
    }));
}

TEST_F(QuoteActionsTest, TheMailFormRefusesABadAddressAndSendsTheTrimmedOne)
{
    QuoteEditorPage *page = open(quoteWithGlass(Json{{"language", "de"}}));
    click("emailButton");
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *to = dialog->findChild<QLineEdit *>(QStringLiteral("field_to"));
    ASSERT_TRUE(to);
    // There is an @ but no dot after it, which the form turns down. It stays open with its message
    // so that the address can be corrected in place.
    to->setText(QStringLiteral("a@b"));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("formError"))->text(),
              l10n::S(l10n::Lang::en).emailInvalid());
    EXPECT_TRUE(dialog->isVisible());
    // The spaces around the address are not an error: they are cut off before sending, and both
    // the toast and the request show the address without them.
    to->setText(QStringLiteral(" a@b.com "));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([this] { return toast() == "Quote sent to a@b.com."; }, 20000))
        << toast().toStdString();
    settle(page);
    const QList<Json> sent = calls(QStringLiteral("send_quote_email"));
    // Exactly one call also shows that the refused first attempt sent nothing.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["p_to"], "a@b.com");
    // The message field was left untouched, and that goes out as null.
    EXPECT_TRUE(sent[0]["p_message"].is_null());
    EXPECT_EQ(sent[0]["p_lang"], "de");
    EXPECT_EQ(sent[0]["p_quote"], page->quoteId().toStdString());
    // The draft went out: the reloaded editor shows it sent, with what a sent quote offers.
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");
    EXPECT_TRUE(find<QWidget>("markAcceptedButton")->isVisible());
    EXPECT_FALSE(find<QWidget>("markSentButton")->isVisible());
    // The mailed PDF speaks the quote's language, not the screen's.
    const QString text = mirovel::test::PdfReader(mailedPdf()).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Angebot Nr. ") + page->quote()->number)) << text.toStdString();
}

// While the mail goes out the progress line shows under the header, on its own track: neither it
// nor the services' lock moves the page, whose layout would otherwise be made anew twice a change.
TEST_F(QuoteActionsTest, TheProgressLineComesAndGoesWithoutMovingThePage)
{
    QuoteEditorPage *page = open(quoteWithGlass());
    auto *busy = find<QWidget>("editorBusy");
    auto *positions = find<QWidget>("positionsCard");
    auto *services = find<QWidget>("servicesBlock");
    // Positions are measured against the window, not the parent widget: if a container further up
    // moved, a widget's place in its parent would stay the same and the shift would go unseen.
    const auto at = [this](QWidget *widget) {
        return QRect(widget->mapTo(m_window, QPoint()), widget->size());
    };
    const QRect positionsAt = at(positions);
    const QRect servicesAt = at(services);
    EXPECT_FALSE(busy->isVisible());
    // Holds back the reply to the mail for 400 ms. Without the delay, the progress line could come
    // and go before the test had looked at it.
    m_net.delayNext(std::chrono::milliseconds(400), 1, QStringLiteral("send_quote_email"));
    DialogSeam::answerNext(emailValues(QStringLiteral("ana@example.com")));
    click("emailButton");
    EXPECT_TRUE(waitUntil([busy] { return busy->isVisible(); }));
    // Lets a layout that is already due take place before measuring; otherwise the old geometry
    // could be compared with itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(at(positions), positionsAt);
    EXPECT_EQ(at(services), servicesAt);
    // While the mail is on its way the services are locked, which takes their add button off the
    // screen. The block around it must keep its size all the same.
    EXPECT_FALSE(find<QWidget>("addService_transport")->isVisible());
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }, 20000));
    settle(page);
    // The same again after the end: the line disappearing and the button coming back may each ask
    // for a layout, and neither may shift the cards.
    QCoreApplication::processEvents();
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(find<QWidget>("addService_transport")->isVisible());
    EXPECT_EQ(at(positions), positionsAt);
    EXPECT_EQ(at(services), servicesAt);
}

// The reload happens whatever the service replied. A reply that reads as a failure does not prove
// that the stored quote is unchanged, and the editor shows what the store holds.
TEST_F(QuoteActionsTest, TheServicesAnswerToAMailIsShownAfterAReload)
{
    struct Case
    {
        const char *name;
        Json reply;
        const char *message;
        QVariant typed;
        bool error;
    };
    // The daily limit has words of its own. Another code, or a reply that is no JSON object at
    // all, falls back to the general message, so an unexpected reply still ends in an error toast.
    const std::vector<Case> cases{
        {"sent with a message", Json{{"ok", true}}, "Quote sent to ana@example.com.", QStringLiteral("Hi"),
         false},
        {"limit",
         Json{{"ok", false}, {"code", "limit"}},
         "You reached the daily e-mail limit (100).",
         {},
         true},
        {"not a map", Json("sent"), "Something went wrong. Please try again.", {}, true},
        {"failed otherwise",
         Json{{"ok", false}, {"code", "send_failed"}},
         "Something went wrong. Please try again.",
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh quote and window for each case, so a toast from the case before cannot end the
        // wait below too soon.
        QuoteEditorPage *page = open(quoteWithGlass());
        // Opening the page reads the quote as well. Clearing after it leaves just the requests of
        // the click for calls() and reloadedAfter() to judge.
        m_net.clearRequests();
        // The scripted reply is good for one call of this procedure; the reads that follow it get
        // their real answers.
        m_net.answer(200, c.reply, 1, QStringLiteral("send_quote_email"));
        DialogSeam::answerNext(emailValues(QStringLiteral("ana@example.com"), c.typed.toString()));
        click("emailButton");
        EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }, 20000));
        settle(page);
        EXPECT_EQ(toast(), QString::fromLatin1(c.message));
        EXPECT_EQ(shared::ToastOverlay::of(m_window)->currentIsError(), c.error);
        EXPECT_TRUE(reloadedAfter(QStringLiteral("send_quote_email")));
        const QList<Json> sent = calls(QStringLiteral("send_quote_email"));
        ASSERT_EQ(sent.size(), 1);
        // A case without a typed text holds an invalid QVariant. Its toString() is empty,
        // emailValues() turns that into a null value, and null is what the request must carry.
        if (c.typed.isValid())
            EXPECT_EQ(sent[0]["p_message"], c.typed.toString().toStdString());
        else
            EXPECT_TRUE(sent[0]["p_message"].is_null());
    }
}

TEST_F(QuoteActionsTest, AFailedMailLogsNeitherTheAddressNorThePdf)
{
    QuoteEditorPage *page = open(quoteWithGlass());
    // Installed after the page is open, so messages from loading it are not among the caught
    // lines.
    const LogCatcher log;
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("send_quote_email"),
                 QStringLiteral("The mail could not be made"));
    DialogSeam::answerNext(emailValues(QStringLiteral("ana@example.com"), QStringLiteral("Hello")));
    click("emailButton");
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }, 20000));
    settle(page);
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    const QStringList lines = LogCatcher::lines(QStringLiteral("EMAIL_ERROR: "));
    ASSERT_EQ(lines.size(), 1);
    // The line is made of the refusal's code and message alone. The checks below spell out what
    // must stay out of the log: the recipient, the attachment and the words the user wrote.
    EXPECT_EQ(lines[0], "EMAIL_ERROR: internal: The mail could not be made");
    EXPECT_FALSE(lines[0].contains(QStringLiteral("ana@example.com")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("JVBERi0"))); // "%PDF-" in base64
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Hello")));
}

TEST_F(QuoteActionsTest, ANewTotalIsSpreadByTheServiceAndAnUnchangedOneWritesNothing)
{
    // One position of 100 × 2, a service of 50, 10 % discount and 18 % VAT: 265,50 €.
    const QString id = newQuote(Json{{"discount_pct", 10}, {"vat_rate", 18}});
    // How the total comes about: 2 × 100 plus the service of 50 is 250, less 10 % is 225, and with
    // 18 % VAT 265.50.
    addWindow(id, 2, 100);
    mirovel::test::waitFor(m_repo->saveServices(
        id, {data::QuoteService{.kind = QStringLiteral("transport"), .name = {}, .qty = 1, .price = 50}}));
    struct Case
    {
        const char *typed;
        std::optional<double> written;
        double total;
        const char *toast;
    };
    // The cases run in this order on the same quote, each starting from the total the one before
    // left. 265,504 is 265.50 to the cent, the total already there, so nothing is written; 0,5 is
    // below the smallest total allowed and goes out as 1.
    for (const Case &c : {Case{"265,504", std::nullopt, 265.50, ""},
                          Case{"531", 531.0, 531.0, "Total changed and spread over every position."},
                          Case{"0,5", 1.0, 1.0, "Total changed and spread over every position."}}) {
        SCOPED_TRACE(c.typed);
        QuoteEditorPage *page = open(id);
        // Drops the requests of the opening and of the case before, so that an empty list of
        // writes really means this change wrote nothing.
        m_net.clearRequests();
        QTest::mouseClick(find<QWidget>("totalValue"), Qt::LeftButton);
        shared::MDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        auto *field = dialog->findChild<shared::MmField *>(QStringLiteral("totalInput"));
        field->lineEdit()->setFocus();
        // The field already shows the present total; with it selected, the keys replace it instead
        // of adding to it.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), QString::fromLatin1(c.typed));
        // "Save" while the field still has the focus: the typed value counts.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("totalSave")), Qt::LeftButton);
        // The dialog must be gone from the object tree, not merely hidden, before the next round
        // looks for one by type.
        EXPECT_TRUE(waitUntil([this] { return !m_window->findChild<shared::MDialog *>(); }));
        settle(page);
        const QList<Json> writes = calls(QStringLiteral("set_quote_total"));
        if (c.written) {
            ASSERT_EQ(writes.size(), 1);
            EXPECT_EQ(writes[0]["p_total"], *c.written);
        } else {
            EXPECT_TRUE(writes.isEmpty());
        }
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast));
        const Json row = stored(id);
        // The position prices are rounded to cents when the total is spread, and the stored total
        // must still come out at the amount asked for.
        EXPECT_NEAR(row["total"].get<double>(), c.total, 0.001);
        // Spreading changes what the positions cost. The discount and the VAT rate are agreed
        // terms and must come through untouched.
        EXPECT_EQ(row["discount_pct"], 10);
        EXPECT_EQ(row["vat_rate"], 18);
        EXPECT_NEAR(find<shared::CountingText>("totalValue")->value(), c.total, 0.001);
        // The number on screen may still be counting up when value() already holds its goal, so
        // the text is waited for and not compared at once.
        if (c.total == 531.0)
            EXPECT_TRUE(waitUntil(
                [this] { return find<shared::CountingText>("totalValue")->text() == shared::euro(531); }));
    }
}

TEST_F(QuoteActionsTest, MarkedSentAtTheServicesTimeThenAcceptedWithTheCustomersLink)
{
    // The service's clock, set apart from this machine's (within the session's hour).
    const QDateTime serviceTime =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 777, QTimeZone::utc());
    // The clock is replaced by one that stands still, 777 seconds behind this machine. A time
    // taken from the local clock would then not match, and both time stamps checked below can be
    // compared exactly.
    onStore([serviceTime](backend::Store &store) {
        store.setClock([serviceTime] { return serviceTime; });
        return Json();
    });
    const QString id = quoteWithGlass();
    QuoteEditorPage *page = open(id);
    EXPECT_FALSE(find<QWidget>("customerLink")->isVisible());
    click("markSentButton");
    // Waits on the store, not on the screen: marking a quote sent gives no toast to wait for.
    EXPECT_TRUE(waitUntil([&] { return stored(id)["status"] == "sent"; }));
    settle(page);
    EXPECT_EQ(stored(id)["sent_at"], backend::Store::timestampText(serviceTime).toStdString());
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");
    EXPECT_FALSE(find<QWidget>("markSentButton")->isVisible());
    EXPECT_TRUE(find<QWidget>("markAcceptedButton")->isVisible());
    ASSERT_TRUE(find<QWidget>("customerLink")->isVisible());
    EXPECT_EQ(toast(), QString());

    // Without a web address the service has no link to give: nothing is copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click("customerLink");
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), "Customer links are not set up.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    page = open(id); // the first page went with its window
    // Gives the page a web address for one call. The link is that address, then "/?oferta=" and
    // the quote's public token.
    m_net.answer(200, Json("https://app.mirovel.test"), 1, QStringLiteral("portal_base"));
    click("customerLink");
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), "Link copied");
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://app.mirovel.test/?oferta=") +
                  QString::fromStdString(stored(id)["public_token"].get<std::string>()));

    click("markAcceptedButton");
    EXPECT_TRUE(waitUntil([&] { return stored(id)["status"] == "accepted"; }));
    settle(page);
    // Accepting by hand is stamped by the service too, not by this machine.
    EXPECT_EQ(stored(id)["accepted_at"], backend::Store::timestampText(serviceTime).toStdString());
}

TEST_F(QuoteActionsTest, TheCustomersAnswerReachesTheOpenQuote)
{
    const QString id = newQuote();
    addWindow(id, 1, 100);
    const QString other = newQuote();
    mirovel::test::waitFor(m_repo->setQuoteStatus(id, QStringLiteral("sent")));
    QuoteEditorPage *page = open(id);
    page->followNotifications(m_push);
    mirovel::test::waitFor(m_push.start(m_userId));
    // The live channel has to be joined before the customer answers. A notice sent earlier would
    // not arrive over it, and the wait for the new status would run out.
    ASSERT_TRUE(waitUntil([this] {
        return m_client->channel(QStringLiteral("notifications:") + m_userId)->state() ==
               client::RealtimeChannel::State::Joined;
    }));
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");

    // The customer accepts on the customer page: the notice arrives live and the page reads again.
    answerOnline(id, "portal_accept", QStringLiteral("Arta Berisha"));
    // Nothing was clicked in between: the notice alone has to make the page read the quote again.
    EXPECT_TRUE(waitUntil([this] { return find<shared::MChip>("statusChip")->text() == "Approved"; }));
    settle(page);
    EXPECT_TRUE(label("answerText").startsWith(QStringLiteral("Accepted online by Arta Berisha")));
    EXPECT_FALSE(find<QWidget>("markAcceptedButton")->isVisible());
    EXPECT_TRUE(find<QWidget>("productionButton")->isVisible());

    // A notice about another quote reads nothing; a tapped notice about this one reads it again.
    ASSERT_FALSE(m_push.items().isEmpty());
    app::AppNotification notice = m_push.items().front();
    EXPECT_EQ(notice.quoteId(), id);
    const auto quoteReads = [this] { return tableReads(QStringLiteral("quotes")); };
    // The number of reads so far, taken before either notice is opened, is what both checks below
    // compare with.
    int reads = quoteReads();
    app::AppNotification elsewhere = notice;
    // A copy of the real notice with just its quote exchanged, so that the quote id alone can
    // decide whether the page reacts.
    elsewhere.data = Json{{"quote_id", other.toStdString()}};
    m_push.open(elsewhere);
    // There is no event to wait for when nothing should happen. The short pause gives a mistaken
    // read the time to start, and settle() the time to finish it.
    QTest::qWait(50);
    settle(page);
    EXPECT_EQ(quoteReads(), reads);
    // Changes the quote directly in the store, so that the reading set off by the notice has
    // something new to show.
    onStore([id](backend::Store &store) {
        backend::updateRows(
            store, QStringLiteral("quotes"),
            Json{{"status", "rejected"}, {"rejected_reason", "Too dear"}, {"accepted_name", nullptr}},
            QStringLiteral("id = ?"), {id});
        return Json();
    });
    m_push.open(notice);
    EXPECT_TRUE(waitUntil([this] { return find<shared::MChip>("statusChip")->text() == "Rejected"; }));
    settle(page);
    EXPECT_GT(quoteReads(), reads);
    EXPECT_EQ(label("answerText"), "The customer declined the quote. Reason: Too dear");
    // Ends the live connection before the fixture that owns the page and client is taken apart.
    mirovel::test::waitFor(m_push.stop());
}

TEST_F(QuoteActionsTest, SentToProductionTheOrderOpensAndTheQuoteIsReadOnly)
{
    const QString id = newQuote();
    addWindow(id, 1, 100);
    addWindow(id, 3, 80);
    mirovel::test::waitFor(m_repo->setQuoteStatus(id, QStringLiteral("sent")));
    mirovel::test::waitFor(m_repo->setQuoteStatus(id, QStringLiteral("accepted")));

    // A refusal says so and opens nothing.
    QuoteEditorPage *page = open(id);
    // Refuses one call; the second attempt further down reaches the service.
    m_net.refuse(409, QStringLiteral("not_convertible"), 1, QStringLiteral("quote_to_order"));
    click("productionButton");
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    settle(page);
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    // The user stays on the quote: without an order there is no place to go to.
    EXPECT_TRUE(m_navigator.calls.isEmpty());
    EXPECT_EQ(stored(id)["status"], "accepted");

    // Opening again gives a new window without the error toast, so the toast checked at the end is
    // the one for the order.
    page = open(id);
    click("productionButton");
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    settle(page);
    // The order's id is given by the service and not known here, so the order is found by the
    // quote it came from. The navigator must have been sent to that very order.
    const Json order = onStore([id](backend::Store &store) {
        return backend::selectRowBy(store, QStringLiteral("orders"), QStringLiteral("quote_id"),
                                    id.toStdString());
    });
    ASSERT_TRUE(order.is_object());
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openOrder ") +
                                             QString::fromStdString(order["id"].get<std::string>())});
    EXPECT_EQ(toast(), "Order created");
    // This navigator leaves the page where it is, as the shell does for a user without production.
    EXPECT_EQ(stored(id)["status"], "converted");
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "In production");
    EXPECT_FALSE(find<QWidget>("productionButton")->isVisible());
    // A converted quote loses its editing controls, yet its document can still be saved.
    EXPECT_FALSE(find<QWidget>("addPosition")->isVisible());
    EXPECT_FALSE(find<QWidget>("totalPencil")->isVisible());
    EXPECT_TRUE(find<QWidget>("pdfButton")->isEnabled());
}

TEST_F(QuoteActionsTest, AChangeOfWhatTheCustomerAcceptedOnlineAsksFirstAndTakesTheAcceptanceBack)
{
    const QString id = answeredQuote("portal_accept", QStringLiteral("Arta Berisha"));
    const QString day = dayOf(stored(id)["accepted_at"]);
    QuoteEditorPage *page = open(id);
    EXPECT_EQ(label("answerText"),
              QStringLiteral("Accepted online by Arta Berisha on ") + day + QLatin1Char('.'));

    // The question names who accepted, when and at what total; kept, nothing is written.
    const qsizetype writes = quoteWrites().size();
    typeNumber("discountField", QStringLiteral("10"));
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The total is 118: one window at 100 plus 18 % VAT. The day is taken from the stored
    // acceptance, not from today's date.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("takeBackText"))->text(),
              QStringLiteral(
                  "Arta Berisha accepted this quote online on %1, at a total of %2. Changing its "
                  "positions, prices, discount, VAT, services, texts or customer takes that acceptance back: "
                  "the quote goes back to “Sent” and the customer has to accept it again. The earlier "
                  "acceptance stays on record.")
                  .arg(day, shared::euro(118)));
    // The card holds the whole question where the window has room for it: nothing to scroll.
    auto *question = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    ASSERT_TRUE(question);
    EXPECT_FALSE(question->verticalScrollBar()->isVisible()) << "the question scrolls in its card";
    // The text wraps, so the height it needs depends on the width it gets. The visible area must
    // be at least that high for the question to fit without scrolling.
    EXPECT_GE(question->viewport()->height(),
              question->widget()->heightForWidth(question->viewport()->width()));
    answer("takeBackNo");
    settle(page);
    EXPECT_EQ(quoteWrites().size(), writes);
    EXPECT_EQ(stored(id)["status"], "accepted");
    // The typed 10 must not stay in the field after a "no": it would look like a discount that was
    // never stored.
    EXPECT_EQ(find<shared::MmField>("discountField")->lineEdit()->text(), QStringLiteral("0"));
    // Nor is a position added: the question comes before the configurator.
    click("addPosition");
    answer("takeBackNo");
    settle(page);
    EXPECT_TRUE(m_navigator.calls.isEmpty());

    // Changed: the quote is sent again, and the acceptance shows as an earlier one, without its signature.
    typeNumber("discountField", QStringLiteral("10"));
    answer("takeBackYes");
    settle(page);
    // One agreed change has two effects in the same row: the discount is written and the
    // acceptance columns are cleared with the status back at "sent".
    const Json changed = stored(id);
    EXPECT_EQ(changed["status"], "sent");
    EXPECT_EQ(changed["discount_pct"], 10);
    EXPECT_TRUE(changed["accepted_name"].is_null());
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");
    const QString today = l10n::dateText(QDate::currentDate(), l10n::Lang::en);
    // The band names the total that was accepted, 118, and not what the quote costs after the
    // change: 100 less 10 % plus 18 % VAT would be 106.20.
    EXPECT_TRUE(waitUntil([&] {
        return label("answerText") ==
               QStringLiteral(
                   "Accepted earlier online by Arta Berisha on %1, at a total of %2; taken back on %3 "
                   "by a change. The customer can accept the changed quote again.")
                   .arg(day, shared::euro(118), today);
    })) << label("answerText").toStdString();
    EXPECT_FALSE(find<QWidget>("answerSignature")->isVisible());
    // Nothing is accepted any more: the next change asks nothing.
    typeNumber("discountField", QStringLiteral("12"));
    // No question is answered here. If one appeared, the change would wait for it, and the stored
    // discount would still be 10.
    settle(page);
    EXPECT_EQ(stored(id)["discount_pct"], 12);
}

TEST_F(QuoteActionsTest, AnotherCustomerForAQuoteThatWentOutAsksFirstAndTheQuoteGetsANewLink)
{
    // Kept in one place because it is compared on its own, at the end of the take-back question
    // and at the start of the one for a declined quote.
    const QString linkRetired = QStringLiteral(
        "The customer link this quote went out with stops working: its page, its PDF and answers "
        "through it. The quote gets a new link when you send it to the new customer.");
    const data::Customer ana = mirovel::test::waitFor(m_repo->saveCustomer(Json{{"name", "Ana"}}));
    const QString id = newQuote();
    addWindow(id, 1, 100);
    mirovel::test::waitFor(m_repo->setQuoteStatus(id, QStringLiteral("sent")));
    // Kept as it was when the quote went out, to tell later whether the link was left alone or
    // replaced.
    const Json link = stored(id)["public_token"];
    QuoteEditorPage *page = open(id);

    // Kept: nothing is written, the link stays.
    const qsizetype writes = quoteWrites().size();
    // The choice of customer is scripted, while the question that follows is a real dialog in the
    // window, answered by its buttons.
    DialogSeam::answerNext(std::optional<data::Customer>(ana));
    click("customerValue");
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *question = dialog->findChild<QLabel *>(QStringLiteral("customerChangeText"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), linkRetired);
    answer("customerChangeNo");
    settle(page);
    EXPECT_EQ(quoteWrites().size(), writes);
    EXPECT_TRUE(stored(id)["customer_id"].is_null());
    EXPECT_EQ(stored(id)["public_token"], link);

    // Agreed: the quote is Ana's, under a link of its own.
    DialogSeam::answerNext(std::optional<data::Customer>(ana));
    click("customerValue");
    answer("customerChangeYes");
    EXPECT_TRUE(waitUntil([&] { return stored(id)["customer_id"] == ana.id.toStdString(); }));
    settle(page);
    EXPECT_EQ(find<FieldValueButton>("customerValue")->text(), "Ana");
    EXPECT_NE(stored(id)["public_token"], link);
    // The page must hold the new token as well, or it would go on handing out the link that no
    // longer works.
    EXPECT_EQ(page->quote()->publicToken, QString::fromStdString(stored(id)["public_token"]));

    // Accepted online, the question that takes the acceptance back says so too.
    const QString accepted = answeredQuote("portal_accept", QStringLiteral("Arta Berisha"));
    page = open(accepted);
    DialogSeam::answerNext(std::optional<data::Customer>(ana));
    click("customerValue");
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    question = dialog->findChild<QLabel *>(QStringLiteral("takeBackText"));
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text().startsWith(QStringLiteral("Arta Berisha accepted this quote online")));
    EXPECT_TRUE(question->text().endsWith(QStringLiteral("\n\n") + linkRetired))
        << question->text().toStdString();
    answer("takeBackYes");
    EXPECT_TRUE(waitUntil([&] { return stored(accepted)["customer_id"] == ana.id.toStdString(); }));
    settle(page);
    EXPECT_EQ(stored(accepted)["status"], "sent");

    // Declined, the question says the decline stays with the customer who gave it.
    const QString declined = answeredQuote("portal_decline", QStringLiteral("Too dear"));
    page = open(declined);
    DialogSeam::answerNext(std::optional<data::Customer>(ana));
    click("customerValue");
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    question = dialog->findChild<QLabel *>(QStringLiteral("customerChangeText"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), linkRetired + QStringLiteral("\n\nThe earlier customer's decline stays "
                                                             "theirs: for the new customer the quote is "
                                                             "sent, with no decline."));
    answer("customerChangeYes");
    EXPECT_TRUE(waitUntil([&] { return stored(declined)["customer_id"] == ana.id.toStdString(); }));
    settle(page);
    EXPECT_EQ(stored(declined)["status"], "sent");
    // The reason for the decline is cleared together with the status, so the new customer's quote
    // does not carry someone else's answer.
    EXPECT_TRUE(stored(declined)["rejected_reason"].is_null());
}

TEST_F(QuoteActionsTest, TheTextsAroundThePositionsOfAQuoteAcceptedOnlineChangeOnlyAfterAsking)
{
    const QString id = answeredQuote("portal_accept", QStringLiteral("Arta Berisha"));
    const Json before = stored(id);
    QuoteEditorPage *page = open(id);
    // Types new terms as a user would and leaves the field. It selects the old text first, so the
    // new text replaces it.
    const auto typeTerms = [this](const QString &text) {
        auto *notes = find<QPlainTextEdit>("notesTextEdit");
        ASSERT_TRUE(notes);
        // The window again, as a question closed over it: leaving a field is a focus change in it.
        notes->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(notes->window()));
        notes->setFocus();
        notes->selectAll();
        QTest::keyClicks(notes, text);
        // Moving the focus to the other field is what hands in the change: the question appears
        // when the terms field is left, not while typing.
        find<QPlainTextEdit>("introTextEdit")->setFocus();
    };

    // Kept: nothing is written and the field shows the stored terms again.
    const qsizetype writes = quoteWrites().size();
    typeTerms(QStringLiteral("Payment: 100 % in advance"));
    answer("takeBackNo");
    settle(page);
    EXPECT_EQ(quoteWrites().size(), writes);
    EXPECT_EQ(stored(id)["status"], "accepted");
    EXPECT_EQ(stored(id)["notes"], before["notes"]);
    // Stored terms can be null, which the field shows as empty text; the comparison maps null to
    // an empty string accordingly.
    EXPECT_EQ(find<QPlainTextEdit>("notesTextEdit")->toPlainText(),
              QString::fromStdString(before.value("notes", Json("")).is_string()
                                         ? before["notes"].get<std::string>()
                                         : std::string()));

    // Agreed: the terms change and the acceptance is taken back.
    typeTerms(QStringLiteral("Payment: 100 % in advance"));
    answer("takeBackYes");
    // The same text is typed as before. The "no" must not have marked it as already dealt with.
    EXPECT_TRUE(waitUntil([&] { return stored(id)["notes"] == "Payment: 100 % in advance"; }));
    settle(page);
    EXPECT_EQ(stored(id)["status"], "sent");
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");
}

TEST_F(QuoteActionsTest, OfflineTheBandNamesTheAcceptanceJustTakenBackNotAnOlderOne)
{
    const QString id = answeredQuote("portal_accept", QStringLiteral("Marko Kupac"));
    {
        const data::QuoteRow first = mirovel::test::waitFor(m_repo->quote(id));
        // `agreed` stands for the user's consent to take back this particular acceptance, named by
        // its time stamp. It has to live while updateQuote() runs; the braces end it before the
        // customer accepts again.
        const data::Repo::TakingBack agreed(*m_repo, id, data::acceptanceStamp(*first.acceptedAt));
        mirovel::test::waitFor(m_repo->updateQuote(id, Json{{"discount_pct", 10}}));
    }
    // The second acceptance is of the changed quote, at 100 less 10 % plus 18 % VAT: 106.20. The
    // store now knows two acceptances, the first already taken back.
    answerOnline(id, "portal_accept", QStringLiteral("Marko Zweiter"));
    const QString day = dayOf(stored(id)["accepted_at"]);
    QuoteEditorPage *page = open(id);
    // The newer acceptance has to be on the screen before the network goes, since the page cannot
    // fetch it afterwards.
    EXPECT_TRUE(waitUntil([&] {
        return label("answerText") ==
               QStringLiteral("Accepted online by Marko Zweiter on ") + day + QLatin1Char('.');
    })) << label("answerText").toStdString();

    // From here the service cannot be asked which acceptance was taken back, so the band has to be
    // right from what the page itself knows.
    m_net.setOffline(true);
    typeNumber("discountField", QStringLiteral("12"));
    answer("takeBackYes");
    settle(page);
    const QString today = l10n::dateText(QDate::currentDate(), l10n::Lang::en);
    // The total named is 106.20, that of the second acceptance. The first one's 118 would be the
    // older answer, and the new discount of 12 % would make it 103.84.
    EXPECT_TRUE(waitUntil([&] {
        return label("answerText") ==
               QStringLiteral(
                   "Accepted earlier online by Marko Zweiter on %1, at a total of %2; taken back on "
                   "%3 by a change. The customer can accept the changed quote again.")
                   .arg(day, shared::euro(106.2), today);
    })) << label("answerText").toStdString();
    m_net.setOffline(false);
}

TEST_F(QuoteActionsTest, AChangeAnAcceptanceOvertookIsRefusedInWordsAndTheAcceptanceShows)
{
    const QString id = newQuote();
    addWindow(id, 1, 100);
    mirovel::test::waitFor(m_repo->setQuoteStatus(id, QStringLiteral("sent")));
    // Opened before the customer answers, so the page takes the quote for one that is merely sent
    // and asks no question about an acceptance.
    QuoteEditorPage *page = open(id);
    // The customer accepts while the page still shows the quote sent.
    answerOnline(id, "portal_accept", QStringLiteral("Arta Berisha"));
    typeNumber("discountField", QStringLiteral("10"));
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    settle(page);
    EXPECT_EQ(toast(),
              "Meanwhile the customer accepted the quote online; the change was not made. Open the quote "
              "and make it again if it is still needed.");
    // The refusal leaves the accepted quote as the customer saw it, with no discount, and the page
    // reads it again to show the acceptance it did not know of.
    EXPECT_EQ(stored(id)["discount_pct"], 0);
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Approved");
    EXPECT_TRUE(label("answerText").startsWith(QStringLiteral("Accepted online by Arta Berisha")));
}

TEST_F(QuoteActionsTest, ADeclinedOrExpiredQuoteAsksBeforeProductionNamingTheDecline)
{
    const QString declined = answeredQuote("portal_decline", QStringLiteral("Too dear"));
    const QString day = dayOf(stored(declined)["rejected_at"]);
    QuoteEditorPage *page = open(declined);
    // The quieter button kind goes with a quote the customer has not agreed to; further down, the
    // accepted quote has the accent kind.
    EXPECT_EQ(find<shared::MButton>("productionButton")->kind(), shared::MButtonKind::secondary);
    click("productionButton");
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(
        dialog->findChild<QLabel *>(QStringLiteral("productionText"))->text(),
        QStringLiteral("The customer declined this quote on the customer page on %1. Reason: Too dear. Send "
                       "it to production only if the customer has agreed since.")
            .arg(day));
    answer("productionNo");
    settle(page);
    EXPECT_TRUE(m_navigator.calls.isEmpty());
    EXPECT_EQ(stored(declined)["status"], "rejected");
    // The "no" from before is not remembered as an answer: a new click asks anew.
    click("productionButton");
    answer("productionYes");
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    settle(page);
    EXPECT_EQ(stored(declined)["status"], "converted");
    // The record keeps the decline beside the order it became.
    EXPECT_EQ(label("answerText"), "The customer declined the quote. Reason: Too dear");

    const QString expired = newQuote(Json{{"status", "expired"}, {"valid_until", "2026-02-27"}});
    addWindow(expired, 1, 100);
    expectProductionAsked(open(expired), expired, expiredOnTheTwentySeventh(), "expired");
    // A quote the customer accepted goes at once, as before.
    const QString accepted = newQuote();
    addWindow(accepted, 1, 100);
    mirovel::test::waitFor(m_repo->setQuoteStatus(accepted, QStringLiteral("sent")));
    mirovel::test::waitFor(m_repo->setQuoteStatus(accepted, QStringLiteral("accepted")));
    page = open(accepted);
    EXPECT_EQ(find<shared::MButton>("productionButton")->kind(), shared::MButtonKind::accent);
    // The list still holds the order opened for the declined quote. Left there, it would end the
    // wait below before this quote had done anything.
    m_navigator.calls.clear();
    // No answer is given, so the wait below can only succeed if no question stands in the way.
    click("productionButton");
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    settle(page);
}

TEST_F(QuoteActionsTest, AQuoteWithoutAStandingAcceptanceAsksBeforeProductionAsTheServiceHoldsItNow)
{
    // The same words serve for a quote that was never answered and for one whose acceptance was
    // taken back: in both cases no acceptance stands.
    const QString unansweredText = QStringLiteral(
        "The customer has not accepted this quote as it stands now; it is still waiting for their answer. "
        "Send it to production only if the customer has agreed since.");
    // Sent, or opened by the customer, and never answered; or past its validity by the date while its
    // status still says so.
    const struct
    {
        const char *status;
        const char *validUntil;
        QString asked;
    } cases[] = {{"sent", "2999-01-01", unansweredText},
                 {"viewed", "2999-01-01", unansweredText},
                 {"sent", "2026-02-27", expiredOnTheTwentySeventh()}};
    // The date decides, not just the status: "sent" until 2999 is still open, while "sent" until
    // 2026-02-27 gets the question for an expired quote. Its status must stay "sent" after a "no",
    // as asking does not store the expiry.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.status) + " until " + c.validUntil);
        const QString id = newQuote(Json{{"status", c.status}, {"valid_until", c.validUntil}});
        addWindow(id, 1, 100);
        expectProductionAsked(open(id), id, c.asked, c.status);
        EXPECT_TRUE(m_navigator.calls.isEmpty());
    }

    // Accepted online as this screen shows it, taken back meanwhile by another member's change: the
    // question is asked on the quote as it stands, which the screen then shows.
    const QString id = answeredQuote("portal_accept", QStringLiteral("Arta Berisha"));
    QuoteEditorPage *page = open(id);
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Approved");
    takenBackMeanwhile(id);
    click("productionButton");
    // The screen showed "Approved" at the click, and an accepted quote would go without a
    // question. That this text comes up shows the quote was read again first.
    EXPECT_EQ(inDialog<QLabel>("productionText")->text(), unansweredText);
    // Checked while the question is still open: the page behind it already shows the state the
    // question speaks of.
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");
    answer("productionYes");
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    settle(page);
    EXPECT_EQ(stored(id)["status"], "converted");
}

TEST_F(QuoteActionsTest, AChangeInTheNameOfAnAcceptanceTakenBackMeanwhileIsToldAndTheQuoteShowsAsItStands)
{
    const QString id = answeredQuote("portal_accept", QStringLiteral("Arta Berisha"));
    QuoteEditorPage *page = open(id);
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Approved");
    // Another member takes the acceptance back with a discount of 5 %, while this screen still shows it.
    takenBackMeanwhile(id, Json{{"discount_pct", 5}});
    // Counted after the other member's change, so that just a write by this page could raise the
    // number.
    const qsizetype writes = quoteWrites().size();
    typeNumber("discountField", QStringLiteral("10"));
    EXPECT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
    settle(page);
    // The toast has already come, so a question would be there by now; none at all and a hidden
    // one both pass.
    const auto *question = m_window->findChild<shared::MDialog *>();
    EXPECT_FALSE(question && question->isVisible()) << "asked about an acceptance that no longer stands";
    EXPECT_EQ(toast(),
              "Meanwhile the customer's acceptance was taken back by another change; your change was not "
              "made. The quote is shown as it stands now: make the change again if it is still needed.");
    EXPECT_EQ(quoteWrites().size(), writes);
    // The other member's 5 % stands, and the typed 10 gives way to it in the field, so the user
    // sees the value the next change would start from.
    EXPECT_EQ(stored(id)["discount_pct"], 5);
    EXPECT_EQ(find<shared::MChip>("statusChip")->text(), "Sent");
    EXPECT_EQ(find<shared::MmField>("discountField")->lineEdit()->text(), QStringLiteral("5"));
}

// Checks the functions behind the page without a window or a service, including replies and
// addresses that are awkward to bring about through the screen.
TEST(QuoteActionTexts, NamesRepliesAndTotals)
{
    const l10n::S en(l10n::Lang::en);
    EXPECT_EQ(quotePdfName(QStringLiteral("2026-0007")), "oferta-2026-0007.pdf");
    EXPECT_EQ(quotePdfName(QStringLiteral("2026/07")), "oferta-202607.pdf");
    EXPECT_EQ(emailOutcome(en, Json{{"ok", true}}, QStringLiteral("a@b.com")).text, "Quote sent to a@b.com.");
    // Success has to be the JSON value true. The text "true" is not taken for it, and an array
    // holding "limit" is not read as the limit code.
    EXPECT_EQ(emailOutcome(en, Json{{"ok", "true"}}, QStringLiteral("a@b.com")).text,
              "Something went wrong. Please try again.");
    EXPECT_EQ(emailOutcome(en, Json::array({"limit"}), QStringLiteral("a@b.com")).text,
              "Something went wrong. Please try again.");
    const l10n::S sq(l10n::Lang::sq);
    EXPECT_EQ(emailOutcome(sq, Json{{"ok", false}, {"code", "limit"}}, {}).text,
              QString::fromUtf8("Keni arritur kufirin ditor të e-mailave (100)."));
    // The new total is compared to the cent: 265.504 rounds to 265.50 and gives nothing to write,
    // 265.51 differs by one cent and is written, and 0.2 is raised to the minimum of 1.
    EXPECT_EQ(totalToWrite(265.50, 265.504), std::nullopt);
    EXPECT_EQ(totalToWrite(265.50, 265.51), 265.51);
    EXPECT_EQ(totalToWrite(265.50, 0.2), 1.0);
    // One flaw for each address: no dot after the @, a space, nothing before the @, nothing after
    // the last dot, two @ signs, and a letter outside ASCII in the domain.
    for (const char *bad : {"a@b", "a b@c.de", "@b.co", "a@b.", "a@@b.co", "ana@shqipëri.al"}) {
        FormValues values;
        values.insert(QStringLiteral("to"), QString::fromUtf8(bad));
        EXPECT_EQ(emailProblem(en, values), en.emailInvalid()) << bad;
    }
    FormValues good;
    good.insert(QStringLiteral("to"), QStringLiteral(" ana@example.com "));
    // No value means no problem. The spaces around the address pass here, since they are cut off
    // before the mail is sent.
    EXPECT_EQ(emailProblem(en, good), std::nullopt);
    // The address field's placeholder is an example in the screen's language.
    for (const auto &[lang, example] :
         {std::pair{l10n::Lang::sq, "emri@shembull.com"}, std::pair{l10n::Lang::en, "name@example.com"},
          std::pair{l10n::Lang::sr, "ime@primer.com"}}) {
        const QList<shared::F> fields = emailFields(l10n::S(lang));
        ASSERT_FALSE(fields.isEmpty());
        // The address has to be the first field of the form. A missing hint is compared as empty
        // text, so it fails with a readable difference.
        EXPECT_EQ(fields[0].hint.value_or(QString()), QLatin1String(example))
            << l10n::Lang(lang).code().toStdString();
    }
}

} // namespace
} // namespace mirovel::features::quotes
