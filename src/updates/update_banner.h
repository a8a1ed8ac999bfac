#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace mirovel::l10n {
class S;
}

namespace mirovel::updates {

class Updater;

/** What the update banner asks of the updater: the published build and the install. The app fills
 *  it from its Updater; the shots command from a stand-in. */
struct UpdateSource
{
    /** The published build id, or nothing. */
    std::function<QCoro::Task<std::optional<QString>>()> latestBuild;
    /** Installs the published build reporting the received fraction; true when the program now ends. */
    std::function<QCoro::Task<bool>(std::function<void(double)> onProgress)> install;

    static UpdateSource of(Updater &updater);
};

/** The banner's texts: the offer, the failure, the download at `progress` (0…1), the button. */
QString updateOfferText(const l10n::S &s);
QString updateFailedText(const l10n::S &s);
QString updateProgressText(const l10n::S &s, double progress);
QString updateButtonText(const l10n::S &s);

/** Offers a newer build of the app over its child: it looks for one at start, every 30 minutes and
 *  when the app comes back to the foreground until one is found, then shows a dark card above the
 *  bottom of the window with "Update", the download's progress or the failure and "Update" again.
 *  The child keeps the whole area; the card floats over it.
 *  Widgets: "updateCard", "updateText", "updateButton". */
class UpdateBanner : public QWidget
{
    Q_OBJECT

public:
    /** `ownBuild` is this build's id; `child` may be null (the banner then only floats its card). */
    UpdateBanner(UpdateSource source, QString ownBuild, QWidget *child, QWidget *parent = nullptr);

    bool isOffered() const { return m_available; }
    bool isFailed() const { return m_failed; }
    std::optional<double> progress() const { return m_progress; }

    static constexpr int checkPeriodMs = 30 * 60 * 1000;
    /** Distance of the card's bottom edge from the bottom of the banner, logical pixels. */
    static constexpr int cardBottomGap = 76;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Card;
    class CardButton;

    QCoro::Task<> check();
    QCoro::Task<> install();
    void refresh();
    void setTexts();
    void placeCard();

    UpdateSource m_source;
    QString m_ownBuild;
    QTimer *m_timer;
    Card *m_card;
    QLabel *m_text;
    CardButton *m_button;
    QWidget *m_buttonSpace;
    bool m_available = false;
    std::optional<double> m_progress;
    bool m_failed = false;
};

} // namespace mirovel::updates
