#pragma once

#include "engine/json.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::domain_widgets {

struct OfflineSource;

/** One change made offline that the service refused, as the user reads it. */
struct RefusedChange
{
    /** The kind of change: "Quote changed", "Position deleted"… */
    QString what;
    /** The quote it belongs to: its number and title as last read on this machine. */
    QString quote;
    /** Why the service refused it, in words. */
    QString why;
    /** When it was refused, in the screen's date form; empty when unknown. */
    QString when;
};

/** How an entry of the offline store's failed list ({"operation", "code", "failed_at", …}) reads;
 *  `cached` gives a cached value of the offline store by key ("quote.<id>"), or nothing. */
RefusedChange describeRefusal(const l10n::S &s, const Json &entry,
                              const std::function<std::optional<Json>(const QString &key)> &cached);

/** The message that tells, at the sync that refused it, which change was refused and why. */
QString refusalToastText(const l10n::S &s, const RefusedChange &change);

/** The list of refused changes: each with what it was, its quote, why and when, and "Dismiss",
 *  which removes it from the offline store for good. It follows the store as it changes (in a
 *  dialog, the window under it too); an empty list says so.
 *  Widgets: "refusedList", "refusedEmpty", and per entry n (from 0) "refused_<n>", "refusedWhat_<n>",
 *  "refusedQuote_<n>", "refusedWhy_<n>", "refusedWhen_<n>", "refusedDismiss_<n>". */
class RefusedChangesView : public QWidget
{
    Q_OBJECT
public:
    /** `source` is copied; its store must outlive the view. */
    explicit RefusedChangesView(const OfflineSource &source, QWidget *parent = nullptr);
    ~RefusedChangesView() override;

    /** Entries shown. */
    int count() const { return m_count; }

private:
    void rebuild();

    std::unique_ptr<OfflineSource> m_source;
    QWidget *m_list;
    shared::MLabel *m_empty;
    int m_count = 0;
};

/** Opens the list of refused changes in a dialog over `context`'s window; ends when it closes.
 *  Dialog title: "Refused changes". */
QCoro::Task<> showRefusedChanges(QWidget *context, OfflineSource source);

} // namespace mirovel::domain_widgets
