/*
 * Shows photo slots for systems and shutters and handles their uploads and removals. The images
 * and the busy key live in the base class; rebuild() discards the whole content widget and makes a
 * new one from them, with slot() building the part for each key. A click on a tile runs upload(),
 * which passes the picked bytes to store() and on to storeImage(), whose busy mark and reload come
 * back as further rebuilds. Decoded previews outlive those rebuilds in `m_previews`, so unchanged
 * images are not decoded again.
 */
#include "features/catalog/system_photos.h"

#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "drawing/image_bytes.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/catalog/image_tile.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/open_file.h"
#include "shared/overline.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QFontMetrics>
#include <QVBoxLayout>

namespace mirovel::features::catalog {

namespace {

using l10n::currentS;

// One width serves the caption's wrapping, the tile and, doubled, the preview, so these change
// together.
constexpr int kSlotWidth = 180;
constexpr int kTileHeight = 140;

/** The text cut with an ellipsis so that it fits two lines of `width`. */
QString twoLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    // With word wrap the measured rectangle grows beyond `room` when the text needs more lines,
    // which is how overflow is noticed. At a line spacing of 15 the limit is 30, and a text of
    // three lines, about 45 high, is cut.
    const QRect room(0, 0, width, 2 * metrics.lineSpacing());
    if (metrics.boundingRect(room, Qt::TextWordWrap, text).height() <= room.height())
        return text;
    QString cut = text;
    while (!cut.isEmpty()) {
        // Each pass drops one more character and measures again. Trimming keeps the ellipsis from
        // standing after a space.
        cut.chop(1);
        const QString candidate = cut.trimmed() + QChar(0x2026);
        if (metrics.boundingRect(room, Qt::TextWordWrap, candidate).height() <= room.height())
            return candidate;
    }
    // Reached when not even the ellipsis alone fits, as the last pass has already tried it on an
    // empty cut.
    return QString(QChar(0x2026));
}

} // namespace

SystemPhotos::SystemPhotos(data::Repo &repo, std::vector<mirovel::catalog::CatalogSystem> systems,
                           std::vector<mirovel::catalog::CatalogArticle> shutters, bool canManage,
                           QWidget *parent)
    // A failed first read leaves the slots waiting: it says nothing about what is stored.
    : StoredImages(repo, canManage, false, parent), m_systems(std::move(systems)),
      m_shutters(std::move(shutters)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("systemPhotos"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Drawn before the read so that the slots stand at once; load() draws them again when the
    // images arrive.
    rebuild();
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { rebuild(); });
    // Started without waiting, since a constructor cannot suspend; load() itself checks that the
    // panel still exists when the read ends. The base constructor could not start it, because
    // rebuild() is still pure virtual there.
    load();
}

// The key is also the name the image is stored under, so a changed format would no longer find the
// photos already saved. The id "a1" gives "sys:a1:1".
QString SystemPhotos::outsideKey(const QString &systemId)
{
    return QStringLiteral("sys:") + systemId + QStringLiteral(":1");
}

QString SystemPhotos::insideKey(const QString &systemId)
{
    return QStringLiteral("sys:") + systemId + QStringLiteral(":2");
}

QString SystemPhotos::shutterKey(const QString &articleId)
{
    return QStringLiteral("art:") + articleId + QStringLiteral(":1");
}

QCoro::Task<> SystemPhotos::upload(QString key)
{
    // An unset busy key equals no key, so this blocks only a second upload to the slot being
    // written; other slots stay open.
    if (!m_canManage || busyKey() == key)
        co_return;
    const QPointer<SystemPhotos> self(this);
    const std::optional<QString> path = co_await shared::pickFileToOpen(
        this, texts::uploadPhoto(currentS()),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp *.gif)"), QStringLiteral("photoFileDialog"));
    // The panel may have gone while the file dialog was open, and a cancelled dialog brings no
    // path.
    if (!self || !path)
        co_return;
    // The limit is 41,943,040 bytes. The size flag is tested before the bytes, so that a file over
    // the limit gets its own message instead of ending silently as an empty one.
    const shared::ReadFile file = shared::readFileAtMost(*path, kMaxPhotoBytes);
    if (file.tooLarge) {
        shared::showMToast(this, texts::photoTooLarge(currentS()), true);
        co_return;
    }
    if (file.bytes.isEmpty())
        co_return;
    co_await store(key, file.bytes);
}

QCoro::Task<> SystemPhotos::store(QString key, QByteArray bytes)
{
    // Captures nothing, because storeImage() runs it off the UI thread, where the panel's state
    // must not be touched.
    const Prepare shrink = [](const QByteArray &picked) -> std::optional<Prepared> {
        std::optional<drawing::ShrunkPhoto> photo = drawing::shrinkPhoto(picked);
        if (!photo)
            return std::nullopt;
        return Prepared{std::move(photo->bytes), std::move(photo->mime)};
    };
    // Only a failed shrink is refused; a photo that was decoded gets the empty text, which accepts
    // it.
    const Refusal refusal = [](const std::optional<Prepared> &photo) {
        return photo ? QString() : texts::notAnImage(currentS());
    };
    co_await storeImage(key, bytes, shrink, refusal);
}

void SystemPhotos::rebuild()
{
    // A tap on one of the old controls may be what asked for the rebuild: they go once it returns.
    if (m_content) {
        // deleteLater() alone would leave the old content in the column beside the new one until
        // the event loop runs, so it is hidden and taken out at once.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addWidget(new shared::Overline(texts::profilePhotos(currentS()), content));
    for (const mirovel::catalog::CatalogSystem &system : m_systems) {
        const QString id = data::qstr(system.id);
        auto *card = new shared::MCard(content);
        card->setObjectName(QStringLiteral("photoCard_") + id);
        card->setBackground(theme::ColorRole::panel);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 14, 16, 16);
        inner->setSpacing(12);
        auto *name =
            new shared::MLabel(data::qstr(system.name), theme::MText::weight(theme::MText::body(), 500),
                               theme::ColorRole::ink, card);
        name->setElided(true);
        inner->addWidget(name);
        auto *row = new QWidget(card);
        auto *flow = new shared::FlowLayout(12, 12, false, row);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(slot(outsideKey(id), texts::outsideView(currentS())));
        flow->addWidget(slot(insideKey(id), texts::insideView(currentS())));
        inner->addWidget(row);
        column->addWidget(card);
    }
    // Without shutters the whole section is left out, its heading included.
    if (!m_shutters.empty()) {
        auto *section = new QWidget(content);
        section->setObjectName(QStringLiteral("shutterPhotos"));
        auto *sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(12);
        sectionColumn->addWidget(new shared::Overline(texts::shutterPhotos(currentS()), section));
        auto *row = new QWidget(section);
        auto *flow = new shared::FlowLayout(12, 12, false, row);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const mirovel::catalog::CatalogArticle &shutter : m_shutters)
            flow->addWidget(slot(shutterKey(data::qstr(shutter.id)), data::qstr(shutter.name)));
        sectionColumn->addWidget(row);
        column->addWidget(section);
    }
    m_content = content;
    m_column->addWidget(content);
}

// Builds the caption, the tile and, for a stored photo that may be managed, the remove button.
// Image, busy mark and rights are read once here, so a later change shows only after the next
// rebuild().
QWidget *SystemPhotos::slot(const QString &key, const QString &caption)
{
    auto *slot = new QWidget;
    slot->setFixedWidth(kSlotWidth);
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *label = new shared::MLabel(theme::MText::label(), theme::ColorRole::ink3, slot);
    label->setObjectName(QStringLiteral("photoCaption_") + key);
    label->setWordWrap(true);
    // Only the shown text is cut; the tooltip below carries the full caption.
    label->setText(twoLines(caption, theme::MText::label().font(), kSlotWidth));
    label->setToolTip(shared::plainToolTip(caption));
    column->addWidget(label);
    column->addSpacing(8);

    const bool busy = busyKey() == key;
    const auto stored = images().constFind(key);
    auto *tile = new ImageTile(false, 18, slot);
    tile->setObjectName(QStringLiteral("photoTile_") + key);
    tile->setFixedSize(kSlotWidth, kTileHeight);
    tile->setMargin(0);
    tile->setBusy(busy);
    if (stored != images().constEnd()) {
        auto cached = m_previews.constFind(key);
        // A preview is reused only while its source bytes equal the stored ones. A language change
        // redraws with the same bytes and decodes nothing, while a new photo under the same key
        // differs and replaces the entry. The preview is requested at 360, twice the slot's width.
        if (cached == m_previews.constEnd() || cached->first != *stored)
            cached = m_previews.insert(key, {*stored, previewImage(*stored, 2 * kSlotWidth)});
        tile->setImage(cached->second);
    } else {
        tile->setEmptyText(m_canManage ? texts::uploadPhoto(currentS()) : QStringLiteral("—"));
    }
    // Only the slot being written is locked; the others stay usable during the write.
    tile->setEnabled(m_canManage && !busy);
    tile->setCursor(m_canManage && !busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The key is captured by value, since the reference passed to slot() does not last until a
    // click.
    connect(tile, &QAbstractButton::clicked, this, [this, key] { upload(key); });
    column->addWidget(tile);

    if (stored != images().constEnd() && m_canManage) {
        column->addSpacing(4);
        auto *remove = new shared::MButton(texts::removePhoto(currentS()), shared::MButtonKind::ghost, slot);
        remove->setObjectName(QStringLiteral("photoRemove_") + key);
        remove->setButtonHeight(28);
        remove->setEnabled(!busy);
        // `this->` is needed because the local button named `remove` hides the method.
        connect(remove, &QAbstractButton::clicked, this, [this, key] { this->remove(key); });
        column->addWidget(remove, 0, Qt::AlignLeft);
    }
    return slot;
}

} // namespace mirovel::features::catalog
