/*
 * Puts a signature pad and its buttons into a dialog and waits for the PNG the dialog closes with.
 * The controller joins the parts: Clear empties it, its change signal switches Save, and Save
 * exports its drawing. Cancelling and an empty export both reach the caller as nothing.
 */
#include "features/catalog/signature_dialog.h"

#include "features/catalog/catalog_page_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/signature_pad.h"

#include <QVBoxLayout>

namespace mirovel::features::catalog {

QCoro::Task<std::optional<QByteArray>> drawSignature(QWidget *context)
{
    const l10n::S &s = l10n::currentS();
    auto *body = new QWidget;
    // Owned by `body` like the pad built on it, so the two live and go together.
    auto *controller = new shared::SignatureController(body);
    auto *pad = new shared::SignaturePad(controller, QString(), body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pad);

    const auto button = [](const QString &label, shared::MButtonKind kind, const char *name) {
        auto *b = new shared::MButton(label, kind);
        b->setObjectName(QLatin1String(name));
        b->setButtonHeight(36);
        return b;
    };
    auto *clear = button(texts::clear(s), shared::MButtonKind::ghost, "signatureClear");
    auto *gap = new QWidget;
    gap->setFixedSize(180, 1);
    auto *cancel = button(s.cancel(), shared::MButtonKind::secondary, "signatureCancel");
    auto *save = button(s.save(), shared::MButtonKind::primary, "signatureSave");
    // No change signal has come from the fresh controller yet, so the starting state has to be set
    // by hand.
    save->setEnabled(false);

    QObject::connect(controller, &shared::SignatureController::changed, save,
                     [controller, save] { save->setEnabled(!controller->isEmpty()); });
    QObject::connect(clear, &QAbstractButton::clicked, controller, &shared::SignatureController::clear);
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] {
        // Looked up at the click, because the buttons are made before showMDialog() puts them into
        // a dialog.
        if (auto *dialog = shared::MDialog::of(cancel))
            dialog->reject();
    });
    QObject::connect(save, &QAbstractButton::clicked, save, [save, controller] {
        if (auto *dialog = shared::MDialog::of(save))
            dialog->closeWith(controller->toCanvasPng());
    });

    const QList<QWidget *> actions{clear, gap, cancel, save};
    const QString title = texts::drawSignature(s);
    const std::optional<QByteArray> png =
        co_await shared::showMDialog<QByteArray>(context, body, title, actions);
    // An empty array counts as no signature, so a caller that gets a value can rely on it having
    // bytes.
    if (!png || png->isEmpty())
        co_return std::nullopt;
    co_return png;
}

} // namespace mirovel::features::catalog
