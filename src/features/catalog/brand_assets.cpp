/*
 * Shows one card for each kind of brand image and takes new images for them. A picked file and a
 * drawn signature meet in store, which hands the inherited storeImage one step that re-encodes the
 * bytes and one that words a refusal. Cards are not changed in place: rebuild drops them and makes
 * new ones from the inherited images(), isLoaded() and busyKey(), while m_previews carries the
 * decoded pictures from one set of cards to the next. The flow layout has to exist before the
 * first rebuild.
 */
#include "features/catalog/brand_assets.h"

#include "data/repo.h"
#include "drawing/image_bytes.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/catalog_widgets.h"
#include "features/catalog/image_tile.h"
#include "features/catalog/signature_dialog.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/open_file.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QFontMetrics>
#include <QVBoxLayout>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

constexpr int kCardWidth = 280;
constexpr int kPreviewHeight = 110;
/** Quality of a re-encoded JPEG logo: high, as a logo is looked at closely. */
constexpr int kJpegQuality = 90;

// The order matters: card() uses a kind's position here (logo 0, signature 1, stamp 2) as the
// index into its titles, hints and symbols. A new kind needs an entry at the same position in all
// three arrays.
const QStringList &kinds()
{
    static const QStringList list{QStringLiteral("logo"), QStringLiteral("signature"),
                                  QStringLiteral("stamp")};
    return list;
}

} // namespace

std::optional<BrandImage> reencodeBrandImage(const QByteArray &bytes)
{
    drawing::ImageBounds bounds;
    // With just these two formats let through, whatever is not "png" below can be handled as JPEG.
    bounds.formats = {QByteArrayLiteral("png"), QByteArrayLiteral("jpeg")};
    const std::optional<drawing::DecodedImage> decoded = drawing::decodeImage(bytes, bounds);
    if (!decoded)
        return std::nullopt;
    // Taken from the decoded content, so a JPEG in a file named logo.png stays a JPEG and gets the
    // type image/jpeg.
    const bool png = decoded->format == "png";
    QByteArray encoded = png ? drawing::encodeImage(decoded->image, "PNG")
                             : drawing::encodeImage(decoded->image, "JPEG", kJpegQuality);
    // An empty result counts as a failed encoding, so no BrandImage without bytes leaves this
    // function.
    if (encoded.isEmpty())
        return std::nullopt;
    return BrandImage{std::move(encoded), png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg")};
}

BrandAssets::BrandAssets(data::Repo &repo, bool canManage, QWidget *parent)
    // Before anything was read the cards offer their empty marks, a failed read included.
    : StoredImages(repo, canManage, true, parent)
{
    setObjectName(QStringLiteral("brandAssets"));
    m_flow = new shared::FlowLayout(12, 12, false, this);
    m_flow->setContentsMargins(0, 0, 0, 0);
    // The cards are made before the first read is asked for, so the widget has its full layout at
    // once; their previews are busy until isLoaded() holds.
    rebuild();
    // A card takes its texts from currentS() when it is made, so a change of language needs new
    // cards.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { rebuild(); });
    load();
}

QCoro::Task<> BrandAssets::upload(QString kind)
{
    if (!m_canManage)
        co_return;
    // The widget can be destroyed while the file dialog is awaited, so this guard is checked
    // before any member is used again.
    const QPointer<BrandAssets> self(this);
    const std::optional<QString> path = co_await shared::pickFileToOpen(
        this, texts::upload(currentS()), QStringLiteral("PNG / JPEG (*.png *.jpg *.jpeg)"),
        QStringLiteral("imageFileDialog"));
    if (!self || !path)
        co_return;
    // The limit goes into the read itself: a file of 512,001 bytes comes back as tooLarge and gets
    // the same toast that store shows.
    const shared::ReadFile file = shared::readFileAtMost(*path, kMaxImageBytes);
    if (file.tooLarge) {
        shared::showMToast(this, texts::imageTooLarge(currentS()), true);
        co_return;
    }
    // Without bytes there is nothing to store, and the upload ends without a toast.
    if (file.bytes.isEmpty())
        co_return;
    co_await store(kind, file.bytes);
}

// The one way in for both picked and drawn images. The parameters are taken by value because the
// coroutine goes on using them after it has suspended, when a caller's own variables may be gone.
QCoro::Task<> BrandAssets::store(QString kind, QByteArray bytes)
{
    // Asked again here, as store is public and can be called without upload or draw.
    if (!m_canManage)
        co_return;
    // Bytes from draw or from a direct call have not met the size limit yet. Exactly 512,000 bytes
    // pass.
    if (bytes.size() > kMaxImageBytes) {
        shared::showMToast(this, texts::imageTooLarge(currentS()), true);
        co_return;
    }
    // Captures nothing and touches no widget, so it depends neither on this object's life nor on
    // the UI thread.
    const Prepare reencode = [](const QByteArray &picked) -> std::optional<Prepared> {
        std::optional<BrandImage> image = reencodeBrandImage(picked);
        if (!image)
            return std::nullopt;
        return Prepared{std::move(image->bytes), std::move(image->mime)};
    };
    // An empty text means the image is accepted. The missing image is tested first, as only a
    // present one has a size. The size counts again after re-encoding: a JPEG picked at 400,000
    // bytes that grows to 530,000 is refused here although it passed the check above.
    const Refusal refusal = [](const std::optional<Prepared> &image) {
        return !image                                 ? texts::notAnImage(currentS())
               : image->bytes.size() > kMaxImageBytes ? texts::imageTooLarge(currentS())
                                                      : QString();
    };
    co_await storeImage(kind, bytes, reencode, refusal);
}

QCoro::Task<> BrandAssets::draw()
{
    if (!m_canManage)
        co_return;
    const QPointer<BrandAssets> self(this);
    const std::optional<QByteArray> png = co_await drawSignature(this);
    if (!self || !png)
        co_return;
    // The drawn PNG takes the same way as a picked file, so the size limit and the re-encoding
    // hold for it too.
    co_await store(QStringLiteral("signature"), *png);
}

void BrandAssets::rebuild()
{
    // A tap on one of the old controls may be what asked for the rebuild: they go once it returns.
    for (const QPointer<QWidget> &old : std::as_const(m_cards)) {
        // The guarded pointer is null when a card was already destroyed elsewhere.
        if (!old)
            continue;
        m_flow->removeWidget(old);
        old->hide();
        // Without its parent the old card is no longer found among this widget's children, so a
        // lookup by object name meets the new card and not the one still waiting for deletion.
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_cards.clear();
    for (const QString &kind : kinds()) {
        QWidget *made = card(kind);
        m_flow->addWidget(made);
        m_cards.append(made);
    }
}

// Builds the card of one kind from the present state; it is read once, so a later change shows
// only after another rebuild. The kind must be one of kinds(), as its index is used unchecked.
QWidget *BrandAssets::card(const QString &kind)
{
    const int index = int(kinds().indexOf(kind));
    const QString titles[] = {texts::logo(currentS()), texts::signature(currentS()),
                              texts::stamp(currentS())};
    const QString hints[] = {texts::logoHint(currentS()), texts::signatureHint(currentS()),
                             texts::stampHint(currentS())};
    const QIcon symbols[] = {pictureIcon(), penIcon(), stampIcon()};

    auto *card = new shared::MCard(this);
    card->setObjectName(QStringLiteral("brandCard_") + kind);
    card->setFixedWidth(kCardWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(
        new shared::MLabel(titles[index].toUpper(), theme::MText::overline(), theme::ColorRole::ink3, card));

    auto *preview = new ImageTile(true, 16, card);
    preview->setObjectName(QStringLiteral("brandPreview_") + kind);
    preview->setFixedHeight(kPreviewHeight);
    preview->setFocusPolicy(Qt::NoFocus);
    // The tile only displays here: it takes neither focus nor clicks, and the buttons below do the
    // work.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Until the first read is done all three previews are busy; after that only the kind named by
    // busyKey() is.
    preview->setBusy(!isLoaded() || busyKey() == kind);
    const auto stored = images().constFind(kind);
    if (stored != images().constEnd()) {
        auto cached = m_previews.constFind(kind);
        // Each preview is kept with the bytes it was decoded from. Equal bytes reuse the picture,
        // so a language change decodes nothing again; other bytes decode anew, with 2 * 280 = 560
        // as the size asked for, and replace the kind's entry.
        if (cached == m_previews.constEnd() || cached->first != *stored)
            cached = m_previews.insert(kind, {*stored, previewImage(*stored, 2 * kCardWidth)});
        preview->setImage(cached->second);
    } else {
        preview->setEmptySymbol(symbols[index]);
    }
    column->addWidget(preview);

    auto *hint = new shared::MLabel(hints[index], theme::MText::bodyS(), theme::ColorRole::ink3, card);
    hint->setObjectName(QStringLiteral("brandHint_") + kind);
    hint->setWordWrap(true);
    // Two lines for every hint, so the three cards of a row end at one height.
    hint->setMinimumHeight(2 * QFontMetrics(hint->font()).lineSpacing());
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(hint);

    if (m_canManage) {
        column->addSpacing(2);
        auto *buttons = new QWidget(card);
        auto *flow = new shared::FlowLayout(6, 6, false, buttons);
        flow->setContentsMargins(0, 0, 0, 0);
        // Makes a button inside the card's button row. Null icons are skipped, which the delete
        // button relies on.
        const auto add = [buttons, flow](const QString &name, const QString &label, shared::MButtonKind look,
                                         const QIcon &icon) {
            auto *button = new shared::MButton(label, look, buttons);
            button->setObjectName(name);
            if (!icon.isNull())
                button->setIcon(icon);
            button->setButtonHeight(36);
            flow->addWidget(button);
            return button;
        };
        auto *upload = add(QStringLiteral("brandUpload_") + kind, texts::upload(currentS()),
                           shared::MButtonKind::secondary, uploadIcon());
        // The kind is captured by value because the click comes long after this call. "this->" is
        // needed, as the local variable upload hides the method of that name; the same goes for
        // remove below.
        connect(upload, &QAbstractButton::clicked, this, [this, kind] { this->upload(kind); });
        if (kind == u"signature") {
            auto *drawButton = add(QStringLiteral("brandDraw"), texts::draw(currentS()),
                                   shared::MButtonKind::secondary, penIcon());
            connect(drawButton, &QAbstractButton::clicked, this, [this] { draw(); });
        }
        // Delete is offered only while an image is stored; storing or removing one therefore
        // changes the buttons at the next rebuild.
        if (stored != images().constEnd()) {
            auto *remove = add(QStringLiteral("brandDelete_") + kind, currentS().deleteLabel(),
                               shared::MButtonKind::ghost, QIcon());
            connect(remove, &QAbstractButton::clicked, this, [this, kind] { this->remove(kind); });
        }
        column->addWidget(buttons);
    }
    return card;
}

} // namespace mirovel::features::catalog
