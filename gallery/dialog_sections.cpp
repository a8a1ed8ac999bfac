/*
 * Builds the demo widgets for the dialogs, toasts, signature pad and offline banner, and hands
 * them to the gallery as titled sections. Dialogs come in two forms: buttons that open them and
 * print the answer, and pictures grabbed from dialogs opened over a window that is never shown.
 * Each section builder returns a new widget without a parent, which the caller must place in a
 * layout. Labels made up front take their text from s() at that moment, so a new language reaches
 * them only when the builders run again.
 */
#include "dialog_sections.h"

#include "domain_widgets/offline_banner.h"
#include "domain_widgets/price_dialog.h"
#include "gallery_parts.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/name_dialog.h"
#include "shared/signature_pad.h"
#include "shared/toast.h"

#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::gallery {

using theme::ColorRole;
using theme::MText;
using namespace mirovel::shared;
using namespace mirovel::domain_widgets;

namespace {

/** A button that runs a dialog and shows what it answered next to it. */
QWidget *dialogButton(const QString &label, std::function<QCoro::Task<QString>(QWidget *)> run)
{
    auto *w = new QWidget();
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *button = new MButton(label, MButtonKind::secondary, w);
    auto *answer = new MLabel(QStringLiteral("–"), MText::num(), ColorRole::ink3, w);
    layout->addWidget(button);
    layout->addWidget(answer, 1);
    // The inner coroutine takes its values as parameters, not captures: parameters are copied into
    // the coroutine's frame and live until it ends, while the lambda object is gone once the call
    // expression is over. The copied function also keeps alive what its own lambda captured, such
    // as the field list in dialogs(). If the page is rebuilt while a dialog waits, the QPointer to
    // the label turns null and the answer is dropped.
    QObject::connect(button, &MButton::clicked, w, [w, answer, run] {
        [](QPointer<QWidget> host, QPointer<MLabel> shown, auto dialog) -> QCoro::Task<> {
            const QString text = co_await dialog(host);
            if (shown)
                shown->setText(text);
        }(w, answer, run);
    });
    return w;
}

// Each handler turns its dialog's result into one line of text, with "nothing" standing for a
// dialog that closed without an answer.
QWidget *dialogs()
{
    // The list is built once and copied into the showForm handler, so every click starts from the
    // same fields.
    const QList<F> fields = [] {
        F name{QStringLiteral("name"), s().name()};
        name.required = true;
        F qty{QStringLiteral("qty"), s().quantity(), FKind::number};
        qty.half = true;
        F price{QStringLiteral("price"), s().unitPrice(), FKind::number};
        price.half = true;
        price.suffix = QStringLiteral("€");
        F kind{QStringLiteral("kind"), s().status(), FKind::select};
        kind.options = {{QStringLiteral("draft"), s().quoteStatus(QStringLiteral("draft"))},
                        {QStringLiteral("sent"), s().quoteStatus(QStringLiteral("sent"))}};
        F date{QStringLiteral("date"), s().date(), FKind::date};
        F notes{QStringLiteral("notes"), s().notes(), FKind::multiline};
        F active{QStringLiteral("active"), s().confirm(), FKind::toggle};
        return QList<F>{name, qty, price, kind, date, notes, active};
    }();

    return column({
        dialogButton(QStringLiteral("showForm"),
                     [fields](QWidget *host) -> QCoro::Task<QString> {
                         FormOptions options;
                         options.canDelete = true;
                         // The keys must match the field names given above. Fields without an
                         // entry, such as price, get no starting value from here.
                         options.initial = {{QStringLiteral("qty"), 2.0},
                                            {QStringLiteral("date"), QDate::currentDate()}};
                         const auto values = co_await showForm(host, fields, s().edit(), options);
                         if (!values)
                             co_return QStringLiteral("nothing");
                         QStringList shown;
                         for (const QString &key : values->keys())
                             shown << key + QStringLiteral("=") + values->value(key).toString();
                         co_return shown.join(QStringLiteral(", "));
                     }),
        dialogButton(QStringLiteral("showNameDialog"),
                     [](QWidget *host) -> QCoro::Task<QString> {
                         // t() takes its texts in the order Albanian, English, Serbian.
                         const auto name = co_await showNameDialog(host, QStringLiteral("P1 ") + s().window(),
                                                                   s().t(QStringLiteral("Kuzhina"),
                                                                         QStringLiteral("Kitchen"),
                                                                         QStringLiteral("Kuhinja")));
                         if (!name)
                             co_return QStringLiteral("nothing");
                         // The quotes show where the name starts and ends, so an empty name would
                         // read "" and could not be mistaken for "nothing".
                         co_return QStringLiteral("\"%1\"").arg(*name);
                     }),
        dialogButton(QStringLiteral("showPriceDialog"),
                     [](QWidget *host) -> QCoro::Task<QString> {
                         const auto choice = co_await showPriceDialog(host, 412.0, true, 3, 450.0);
                         if (!choice)
                             co_return QStringLiteral("nothing");
                         // The result is an optional around a variant, and get_if needs a pointer
                         // to the variant inside, hence &*choice. With the empty case already
                         // handled, whatever is not a PriceSet is reported as PriceReset.
                         if (const auto *set = std::get_if<PriceSet>(&*choice))
                             co_return QStringLiteral("PriceSet ") + euro(set->value);
                         co_return QStringLiteral("PriceReset");
                     }),
        dialogButton(QStringLiteral("showMDialog"),
                     [](QWidget *host) -> QCoro::Task<QString> {
                         auto *body = new MLabel(s().somethingWrong(), MText::body(), ColorRole::ink2);
                         body->setWordWrap(true);
                         auto *no = new MButton(s().cancel(), MButtonKind::secondary);
                         auto *yes = new MButton(s().deleteLabel(), MButtonKind::accent);
                         // The buttons belong to no dialog yet, so MDialog::of can only be asked
                         // at the click, after showMDialog has taken them in.
                         QObject::connect(no, &MButton::clicked, no,
                                          [no] { MDialog::of(no)->closeWith(false); });
                         QObject::connect(yes, &MButton::clicked, yes,
                                          [yes] { MDialog::of(yes)->closeWith(true); });
                         const QList<QWidget *> actions{no, yes};
                         // The bool named here has to agree with the type passed to closeWith.
                         // Closing with false is still an answer and prints "false"; only an empty
                         // result prints "nothing".
                         const auto answer = co_await showMDialog<bool>(host, body, s().confirm(), actions);
                         if (!answer)
                             co_return QStringLiteral("nothing");
                         co_return QString::fromLatin1(*answer ? "true" : "false");
                     }),
    });
}

/** A still picture of a dialog as it opens: it is shown over a hidden stand-in window, its card is
 *  grabbed, and it is dismissed. The buttons above open the same dialogs for real. */
QWidget *still(const std::function<void(QWidget *host)> &open)
{
    QWidget host;
    host.resize(560, 640);
    // The dialog's coroutine runs at once up to its first wait, so the dialog is already a child
    // of host when this returns. Its task is not awaited, as no one needs the answer.
    open(&host);
    auto *dialog = host.findChild<MDialog *>();
    auto *picture = new QLabel();
    // Without a dialog under the host, the label is returned with no picture.
    if (dialog) {
        // Pending layout events have to run before the grab, or the card could be pictured before
        // it has its final size.
        QCoreApplication::processEvents();
        picture->setPixmap(dialog->findChild<QWidget *>(QStringLiteral("dialogCard"))->grab());
        // The dialog is dismissed while its host still exists; host is a local and is destroyed on
        // return, so only the label with its pixmap leaves this function.
        dialog->reject();
    }
    return picture;
}

// A pixmap keeps the language and colours of the moment it was grabbed, so these pictures change
// only when the section is built again.
QWidget *dialogStills()
{
    return row(
        {
            still([](QWidget *host) {
                F name{QStringLiteral("name"), s().name()};
                F qty{QStringLiteral("qty"), s().quantity(), FKind::number};
                qty.half = true;
                F price{QStringLiteral("price"), s().unitPrice(), FKind::number};
                price.half = true;
                price.suffix = QStringLiteral("€");
                F active{QStringLiteral("active"), s().confirm(), FKind::toggle};
                FormOptions options;
                options.canDelete = true;
                options.initial = {{QStringLiteral("name"), s().window()},
                                   {QStringLiteral("qty"), 2.0},
                                   {QStringLiteral("active"), true}};
                showForm(host, {name, qty, price, active}, s().edit(), options);
            }),
            still([](QWidget *host) {
                showNameDialog(host, QStringLiteral("P1 ") + s().window(), s().window());
            }),
            still([](QWidget *host) { showPriceDialog(host, 412.0, true, 3, 450.0); }),
        },
        16);
}

QWidget *toasts()
{
    auto *stage = new QWidget();
    stage->setMinimumSize(480, 150);
    auto *layout = new QHBoxLayout(stage);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *again = new MButton(QStringLiteral("showMToast"), MButtonKind::secondary, stage);
    layout->addWidget(again, 0, Qt::AlignTop | Qt::AlignLeft);
    // The overlay is looked up from the stage on each call, and both messages are queued together,
    // one for each value of the flag.
    auto show = [stage] {
        ToastOverlay::of(stage)->enqueue(s().saved(), false);
        ToastOverlay::of(stage)->enqueue(s().somethingWrong(), true);
    };
    QObject::connect(again, &MButton::clicked, stage, show);
    // Called once directly, so that the toasts appear without a click; the button repeats them.
    show();
    return stage;
}

// Pad, button and size label meet only in the controller: the button clears it, and its changed
// signal refreshes the label.
QWidget *signature()
{
    auto *w = new QWidget();
    auto *controller = new SignatureController(w);
    auto *pad = new SignaturePad(controller, s().signatureCustomer(), w);
    pad->setFixedSize(480, 200);
    auto *clear =
        new MButton(s().t(QStringLiteral("Pastro"), QStringLiteral("Clear"), QStringLiteral("Obriši")),
                    MButtonKind::ghost, w);
    auto *size = new MLabel(QStringLiteral("–"), MText::num(), ColorRole::ink3, w);
    QObject::connect(clear, &MButton::clicked, controller, &SignatureController::clear);
    // The image is encoded again on every change to learn its size. An image of 2048 bytes reads
    // "PNG 2048 bytes"; with no image the label goes back to its opening dash. Using the label as
    // context ends the connection when it is destroyed.
    QObject::connect(controller, &SignatureController::changed, size, [controller, size] {
        const auto png = controller->toPng();
        size->setText(png ? QStringLiteral("PNG %1 bytes").arg(png->size()) : QStringLiteral("–"));
    });
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pad);
    // From here on this local hides the helper row() of gallery_parts.h.
    auto *row = new QHBoxLayout;
    row->addWidget(clear);
    row->addWidget(size, 1);
    layout->addLayout(row);
    return w;
}

/** A banner over a stand-in page, fed by a fixed state. */
QWidget *banner(bool online, int waiting)
{
    // The lambdas copy online and waiting, so the source stays valid after this function returns.
    // The last one drops the callback it is given and returns an empty connection, so the banner
    // is never told of a change.
    OfflineSource source{
        [online] { return online; },
        [waiting] { return waiting; },
        [] {},
        [](QObject *, std::function<void()>) { return QMetaObject::Connection(); },
    };
    auto *page = new MLabel(s().mQuotes(), MText::body(), ColorRole::ink2);
    page->setMinimumHeight(36);
    page->setContentsMargins(16, 8, 16, 8);
    return new OfflineBanner(source, page);
}

// The three cases are online with entries waiting, offline with none, and offline with some.
QWidget *banners()
{
    return column({banner(true, 3), banner(false, 0), banner(false, 2)});
}

} // namespace

QList<GallerySection> dialogSections()
{
    // The window shows the sections in this order. Titles are functions because they are asked for
    // again at each rebuild, though these give the same text in every language.
    return {
        {[] { return QStringLiteral("showMDialog · showForm · showNameDialog · showPriceDialog"); }, dialogs},
        {[] { return QStringLiteral("showForm · showNameDialog · showPriceDialog, as they open"); },
         dialogStills},
        {[] { return QStringLiteral("showMToast"); }, toasts},
        {[] { return QStringLiteral("SignaturePad"); }, signature},
        {[] { return QStringLiteral("OfflineBanner"); }, banners},
    };
}

} // namespace mirovel::gallery
