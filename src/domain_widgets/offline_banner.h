#pragma once

#include "engine/json.h"

#include <QMetaObject>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace mirovel::data {
class Offline;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::domain_widgets {

/** What the offline banner reads of the offline store: the online flag, the number of waiting outbox
 *  operations, a change notification, a way to send them now, and the changes the service refused
 *  with a way to dismiss each. The app fills it from Offline. */
struct OfflineSource
{
    std::function<bool()> online;
    std::function<int()> waiting;
    /** Starts sending the outbox now; the banner changes only when the store notifies. */
    std::function<void()> syncNow;
    /** Calls listener, in context's thread and lifetime, whenever the store changes. */
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)> subscribe;
    /** The changes the service refused for good, oldest first (Offline::failed()); none when unset. */
    std::function<std::vector<Json>()> refused{};
    /** Forgets the refused change at an index of refused(), for good. */
    std::function<void(int index)> dismissRefused{};
    /** A cached value of the store by key ("quote.<id>"), to name a refused change's quote. */
    std::function<std::optional<Json>(const QString &key)> cached{};

    /** The source of the app's offline store: its flag, its outbox length, sync() and changed(). */
    static OfflineSource of(data::Offline &offline);
};

/** The text of the strip for a state, empty when no strip shows (online, nothing waiting and nothing
 *  refused). */
QString offlineBannerText(const l10n::S &s, bool online, int waiting, int refused = 0);

/** Shows, above its child, whether the system works offline and how many changes wait to be sent, with
 *  "Try now" while offline, and how many changes the service refused, with "See" that lists them.
 *  Online with nothing waiting or refused, the child takes the whole height. A change the service
 *  refuses while the banner shows is told at once in a message naming it and why.
 *  Widgets: "offlineStrip", "offlineText", "offlineTryNow", "offlineRefused". */
class OfflineBanner : public QWidget
{
    Q_OBJECT

public:
    OfflineBanner(OfflineSource source, QWidget *child, QWidget *parent = nullptr);

    bool isStripShown() const;
    bool isOfflineState() const { return m_offline; }

private:
    class Strip;

    void refresh();
    void setTexts();
    /** Tells each change refused since the last look, by name and reason. */
    void tellNewRefusals();
    int refusedCount() const;

    OfflineSource m_source;
    Strip *m_strip;
    shared::MLabel *m_text;
    shared::MButton *m_tryNow;
    shared::MButton *m_seeRefused;
    int m_refusedTold = 0; // refused changes already told or there at the start
    QVariantAnimation *m_ground;
    bool m_offline = false;
    bool m_initialised = false;
};

} // namespace mirovel::domain_widgets
