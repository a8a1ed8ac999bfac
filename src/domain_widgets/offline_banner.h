#pragma once

#include <QMetaObject>
#include <QWidget>
#include <functional>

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
 *  operations, a change notification and a way to send them now. The app fills it from Offline. */
struct OfflineSource
{
    std::function<bool()> online;
    std::function<int()> waiting;
    /** Starts sending the outbox now; the banner changes only when the store notifies. */
    std::function<void()> syncNow;
    /** Calls listener, in context's thread and lifetime, whenever the store changes. */
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)> subscribe;

    /** The source of the app's offline store: its flag, its outbox length, sync() and changed(). */
    static OfflineSource of(data::Offline &offline);
};

/** The text of the strip for a state, empty when no strip shows (online and nothing waiting). */
QString offlineBannerText(const l10n::S &s, bool online, int waiting);

/** Shows, above its child, whether the system works offline and how many changes wait to be sent, with
 *  "Try now" while offline. Online with nothing waiting, the child takes the whole height.
 *  Widgets: "offlineStrip", "offlineText", "offlineTryNow". */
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

    OfflineSource m_source;
    Strip *m_strip;
    shared::MLabel *m_text;
    shared::MButton *m_tryNow;
    QVariantAnimation *m_ground;
    bool m_offline = false;
    bool m_initialised = false;
};

} // namespace mirovel::domain_widgets
