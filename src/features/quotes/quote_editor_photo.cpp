// The quote editor's entries that read a photo or PDF: glass lists in the glass trade, sketches of
// windows and doors otherwise, with the banners of the sketch readings still open.

#include "catalog/catalog.h"
#include "data/repo.h"
#include "features/quotes/glass_import.h"
#include "features/quotes/glass_position.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quotes_texts.h"
#include "features/quotes/sketch_import.h"
#include "features/quotes/sketch_texts.h"
#include "features/quotes/sketch_widgets.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/toast.h"

#include <QHBoxLayout>
#include <QPointer>

namespace mirovel::features::quotes {

void QuoteEditorPage::addSketchActions(QWidget *banner, QHBoxLayout *row, const QString &id,
                                       const Json &reading)
{
    const l10n::S &s = l10n::currentS();
    auto *check = new shared::MButton(texts::check(s), shared::MButtonKind::secondary, banner);
    check->setObjectName(QStringLiteral("sketchCheck_") + id);
    check->setEnabled(!isBusy());
    connect(check, &QAbstractButton::clicked, this, [this, reading] { fromPhoto(reading); });
    row->addWidget(check);
    auto *discard = new SketchIconButton(crossIcon(), banner);
    discard->setObjectName(QStringLiteral("sketchDiscard_") + id);
    discard->setToolTip(texts::discard(s));
    connect(discard, &QAbstractButton::clicked, this, [this, id] { discardSketch(id); });
    row->addWidget(discard);
}

QCoro::Task<> QuoteEditorPage::glassPhoto()
{
    if (!quote() || readOnly() || isBusy())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    // Asked before the list is read: a glass line stored takes back an online acceptance.
    const std::optional<QString> agreed = co_await m_document->agreeToChange();
    if (!self || !agreed || !quote())
        co_return;
    const std::vector<engine::GlassRef> types = glassChoices(m_document->catalog().glass());
    std::optional<std::vector<GlassEntry>> rows = co_await importGlassSheet(this, m_repo, types);
    while (self && rows && !rows->empty() && quote()) {
        std::size_t saved = 0;
        for (const GlassEntry &entry : *rows) {
            const bool ok = co_await m_document->saveGlass(glassInput(entry), *agreed);
            if (!self)
                co_return;
            if (!ok)
                break;
            ++saved;
        }
        if (saved == rows->size())
            co_return;
        // The failure is on screen; the rows not stored yet come back to be added again.
        std::vector<GlassEntry> rest(rows->begin() + std::ptrdiff_t(saved), rows->end());
        rows = co_await showGlassSheet(this, std::move(rest), types);
    }
}

QCoro::Task<> QuoteEditorPage::fromPhoto(std::optional<Json> read)
{
    if (!quote() || readOnly() || isBusy())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    // Asked before the sketch is read: a position stored takes back an online acceptance.
    const std::optional<QString> agreed = co_await m_document->agreeToChange();
    if (!self || !agreed || !quote())
        co_return;
    const QString id = quoteId();
    const std::shared_ptr<const catalog::Catalog> catalog = m_document->catalogPtr();
    std::optional<SketchOutcome> outcome;
    if (read)
        outcome = co_await openSavedSketch(this, id, m_repo, catalog, *read);
    else
        outcome = co_await importFromPhoto(this, id, m_repo, catalog);
    if (!self)
        co_return;
    if (!outcome || outcome->items.empty()) {
        // The page may have stored a reading meanwhile: the banners show it.
        co_await load();
        co_return;
    }
    int saved = 0;
    for (const catalog::ConfiguredItem &item : outcome->items) {
        const bool ok = co_await m_document->savePosition(item, std::nullopt, *agreed);
        if (!self)
            co_return;
        if (!ok) {
            // The reading stays open with its banner, so the rest can still be added from it.
            co_await load();
            if (self)
                shared::showMToast(this, texts::positionsAdded(l10n::currentS(), saved), true);
            co_return;
        }
        ++saved;
    }
    if (outcome->readId)
        co_await m_document->useSketchRead(*outcome->readId);
}

QCoro::Task<> QuoteEditorPage::discardSketch(QString readId)
{
    return m_document->discardSketchRead(std::move(readId));
}

} // namespace mirovel::features::quotes
