/*
 * Keeps image bytes by key in step with the repo and has the subclass redraw them through
 * rebuild(). Storing and removing follow one path: check the right to manage, run the write and a
 * fresh load() as one action, then correct the map for the key just written. The action's busy
 * callback ends in setBusy(), which redraws as well.
 */
#include "features/catalog/stored_images.h"

#include "data/repo.h"
#include "data/run_off_thread.h"
#include "l10n/strings_scope.h"
#include "shared/run_action.h"
#include "shared/toast.h"

#include <QPointer>

namespace mirovel::features::catalog {

StoredImages::StoredImages(data::Repo &repo, bool canManage, bool loadedWhenFailed, QWidget *parent)
    : QWidget(parent), m_repo(&repo), m_canManage(canManage), m_loadedWhenFailed(loadedWhenFailed)
{}

QCoro::Task<> StoredImages::load()
{
    // The panel can be destroyed while the read is pending, so this is tested before any member is
    // touched.
    const QPointer<StoredImages> self(this);
    std::optional<QMap<QString, QByteArray>> images = co_await shared::orNothing(m_repo->assets());
    if (!self || (!images && !m_loadedWhenFailed))
        co_return;
    if (images)
        m_images = std::move(*images);
    m_loaded = true;
    rebuild();
}

QCoro::Task<> StoredImages::storeImage(QString key, QByteArray bytes, Prepare prepare, Refusal refusal)
{
    if (!m_canManage)
        co_return;
    data::Repo *repo = m_repo;
    const shared::ActionWork work = [this, repo, key, bytes, prepare,
                                     refusal](shared::ActionScope &scope) -> QCoro::Task<> {
        auto run = [bytes, prepare] { return prepare(bytes); };
        // A panel that went away while the image was prepared stores nothing: its company's
        // services may have gone with it.
        const std::optional<Prepared> image = co_await scope.wait(data::runOffThread(std::move(run)));
        const QString refused = refusal(image);
        // A missing image stops the work even when the refusal text is empty, since the lines
        // below dereference it.
        if (!image || !refused.isEmpty()) {
            shared::showMToast(this, refused, true);
            shared::ActionScope::stop();
        }
        co_await scope.wait(repo->saveAsset(key, image->bytes, image->mime));
        // What was stored is shown whatever the read brings: it may fail, or answer from an older
        // offline copy.
        m_images.insert(key, image->bytes);
        co_await scope.wait(load());
        // load() may have replaced the whole map and redrawn from it, so the image is put back; it
        // shows at the next rebuild(), such as the one setBusy() makes.
        m_images.insert(key, image->bytes);
    };
    shared::ActionOptions options = writeOptions(key, l10n::currentS().saved());
    co_await shared::runAction(this, work, std::move(options));
}

QCoro::Task<> StoredImages::remove(QString key)
{
    if (!m_canManage)
        co_return;
    data::Repo *repo = m_repo;
    const shared::ActionWork work = [this, repo, key](shared::ActionScope &scope) -> QCoro::Task<> {
        co_await scope.wait(repo->deleteAsset(key));
        co_await scope.wait(load());
        // Comes after load(), which may have failed and kept the old entry, or brought it back
        // from an older answer.
        m_images.remove(key);
    };
    shared::ActionOptions options = writeOptions(key, QString());
    co_await shared::runAction(this, work, std::move(options));
}

shared::ActionOptions StoredImages::writeOptions(const QString &key, const QString &success)
{
    const QPointer<StoredImages> self(this);
    return {
        .busy = [self, key](bool busy) { self->setBusy(busy ? std::optional<QString>(key) : std::nullopt); },
        .success = success,
        .failureText = shared::genericFailure};
}

void StoredImages::setBusy(std::optional<QString> key)
{
    m_busy = std::move(key);
    // The mark is read only while the tiles are built, so a change shows only through a redraw.
    rebuild();
}

} // namespace mirovel::features::catalog
