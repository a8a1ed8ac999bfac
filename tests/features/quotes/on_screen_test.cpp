// What the X server shows of the app's windows: the pictures are taken from the screen, so a window
// that paints only where a compositor would blend it (or does not paint at all) is caught. The suite
// runs on a private Xvfb server without window manager or compositor (tests/run-on-x-server); it
// is skipped where xvfb-run is missing.

#include "domain_widgets/customer_choice.h"
#include "editor_fixture.h"
#include "shared/form.h"
#include "shared/save_file_io.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace mirovel::features::quotes {
namespace {

using shared::MDialog;

class OnScreenTest : public QuoteEditorPageTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb under xvfb-run), not "
                         << QGuiApplication::platformName().toStdString();
        QuoteEditorPageTest::SetUp();
    }
    void TearDown() override
    {
        // A test skipped for want of an X server was never set up.
        if (!IsSkipped())
            QuoteEditorPageTest::TearDown();
    }

    /** What the X server shows of `widget`'s window where the widget lies, once it has painted. */
    static QImage onScreen(QWidget *widget)
    {
        (void)QTest::qWaitForWindowExposed(widget->window());
        // The window's first frames reach the server a little after it maps them.
        QTest::qWait(300);
        QCoreApplication::processEvents();
        const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    /** The widget as it paints itself, laid on black as a screen without a compositor would show
     *  whatever it leaves see-through. */
    static QImage ownPicture(QWidget *widget)
    {
        QImage picture(widget->size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, widget->grab().scaled(widget->size()));
        return picture;
    }

    static bool flat(const QImage &image)
    {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (std::abs(qRed(p) - qRed(first)) > 4 || std::abs(qGreen(p) - qGreen(first)) > 4 ||
                    std::abs(qBlue(p) - qBlue(first)) > 4)
                    return false;
            }
        return true;
    }

    /** The mean of the grey levels of `image`, 0 to 255. */
    static double brightness(const QImage &image)
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum / std::max(1, image.width() * image.height());
    }

    /** The share of pixels of `a` within a few levels of the same pixel of `b`. */
    static double alike(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size() || a.isNull())
            return 0;
        qint64 same = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                same += std::abs(qRed(p) - qRed(q)) <= 12 && std::abs(qGreen(p) - qGreen(q)) <= 12 &&
                        std::abs(qBlue(p) - qBlue(q)) <= 12;
            }
        return double(same) / (qint64(a.width()) * a.height());
    }

    /** The screen shows `widget` with something on it, as the widget paints itself. */
    void expectShown(QWidget *widget, const char *what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(widget && widget->isVisible());
        const QImage screen = onScreen(widget);
        const QImage own = ownPicture(widget);
        const bool good = !flat(screen) && alike(screen, own) > 0.97;
        EXPECT_FALSE(flat(screen)) << "the screen shows one flat colour";
        EXPECT_GT(alike(screen, own), 0.97) << "the screen does not show what the window paints";
        if (!good) {
            const QString dir = QDir::temp().filePath(QStringLiteral("mirovel-test-failures"));
            QDir().mkpath(dir);
            screen.save(QStringLiteral("%1/on-screen-%2.png").arg(dir, QString::fromLatin1(what)));
            own.save(QStringLiteral("%1/painted-%2.png").arg(dir, QString::fromLatin1(what)));
        }
    }

    /** The kit dialog shown over all others over the test's window: a dialog opened from a dialog is
     *  that dialog's child. */
    MDialog *topDialog()
    {
        const auto within = [](const QObject *outer, const QObject *inner) {
            for (const QObject *o = inner; o; o = o->parent())
                if (o == outer)
                    return true;
            return false;
        };
        MDialog *top = nullptr;
        (void)waitUntil([&] {
            top = nullptr;
            for (MDialog *dialog : m_window->findChildren<MDialog *>())
                if (dialog->isVisible() && (!top || within(top, dialog)))
                    top = dialog;
            return top != nullptr;
        });
        return top;
    }

    QuoteEditorPage *openQuote() { return open(quoteWithPosition()); }

    QString quoteWithPosition()
    {
        const QString id = newQuote();
        data::Repo::ItemInput input{.design = engine::Design::single(1000, 1200)};
        input.name = QStringLiteral("Kitchen");
        input.qty = 2;
        input.quoteId = id;
        input.unitPrice = 420;
        mirovel::test::waitFor(m_repo->saveItem(input));
        return id;
    }
};

TEST_F(OnScreenTest, TheMainWindowPaints)
{
    openQuote();
    expectShown(m_window, "main-window");
}

TEST_F(OnScreenTest, TheSaveDialogPaints)
{
    QuoteEditorPage *page = openQuote();
    QCoro::Task<> saving = shared::saveFile(QByteArray("%PDF-1.4"), QStringLiteral("oferta-1.pdf"), page);
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("saveFileDialog") && window->isVisible())
                dialog = qobject_cast<QFileDialog *>(window);
        return dialog != nullptr;
    }));
    expectShown(dialog, "save-dialog");
    dialog->reject();
    mirovel::test::waitFor(std::move(saving));
}

TEST_F(OnScreenTest, AnOpenDropdownListPaintsInADialog)
{
    QuoteEditorPage *page = openQuote();
    const QList<std::pair<QString, QString>> crew{{QStringLiteral("a"), QStringLiteral("Arben Krasniqi")},
                                                  {QStringLiteral("b"), QStringLiteral("Besa Hoxha")},
                                                  {QStringLiteral("c"), QStringLiteral("Dren Gashi")}};
    auto form = shared::showForm(page,
                                 {shared::F{.key = QStringLiteral("who"),
                                            .label = QStringLiteral("Who goes"),
                                            .kind = shared::FKind::select,
                                            .options = crew}},
                                 QStringLiteral("Visit"));
    MDialog *dialog = topDialog();
    ASSERT_TRUE(dialog);
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("field_who"));
    ASSERT_TRUE(combo);
    combo->showPopup();
    QWidget *list = combo->view()->window();
    ASSERT_TRUE(waitUntil([list] { return list->isVisible(); }));
    expectShown(list, "dropdown-list");
    combo->hidePopup();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(mirovel::test::waitFor(std::move(form)).has_value());
}

TEST_F(OnScreenTest, ADialogDimsThePageItStandsOver)
{
    QuoteEditorPage *page = openQuote();
    auto picking = domain_widgets::pickCustomer(page, *m_repo);
    MDialog *dialog = topDialog();
    ASSERT_TRUE(dialog);
    expectShown(dialog, "dialog-over-page");
    // Above the card the page shows through the scrim: dimmed, never one flat colour.
    auto *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
    ASSERT_TRUE(card);
    const QImage above = onScreen(dialog).copy(0, 0, dialog->width(), card->y());
    ASSERT_GT(above.height(), 20);
    EXPECT_FALSE(flat(above)) << "the scrim hides the page";
    const QImage under = ownPicture(m_window).copy(0, 0, dialog->width(), card->y());
    EXPECT_LT(brightness(above), 0.8 * brightness(under)) << "the page is not dimmed";
    EXPECT_GT(brightness(above), 0.4 * brightness(under)) << "the page is darkened too much";
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(mirovel::test::waitFor(std::move(picking)).has_value());
}

TEST_F(OnScreenTest, TheCustomerDialogFromThePickerPaints)
{
    QuoteEditorPage *page = openQuote();
    auto picking = domain_widgets::pickCustomer(page, *m_repo);
    MDialog *picker = topDialog();
    ASSERT_TRUE(picker);
    auto *create = picker->findChild<QAbstractButton *>(QStringLiteral("customerNew"));
    ASSERT_TRUE(create);
    QTest::mouseClick(create, Qt::LeftButton);
    QWidget *body = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        MDialog *top = topDialog();
        body = top && top != picker ? top->findChild<QWidget *>(QStringLiteral("customerDialog")) : nullptr;
        return body != nullptr;
    }));
    MDialog *dialog = MDialog::of(body);
    expectShown(dialog, "customer-dialog");
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("customerCancel")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([dialog = QPointer<MDialog>(dialog)] { return !dialog || !dialog->isVisible(); }));
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(mirovel::test::waitFor(std::move(picking)).has_value());
}

} // namespace
} // namespace mirovel::features::quotes
