/*
 * Floats a dark card over a child widget to offer a newer build, download it and report progress
 * or failure. Three pieces of state drive it: whether a build was found, the download fraction
 * while one runs, and whether the last attempt failed. Checks and installs are coroutines that
 * change this state, then pass it through one chain: visibility, then texts, then the card's size
 * and position. Both resume from the event loop after a wait, when the banner may already be gone,
 * so they test a guarded pointer before touching it.
 */
#include "updates/update_banner.h"

#include "l10n/strings_scope.h"
#include "theme/text_styles.h"
#include "updates/update_check.h"
#include "updates/update_manifest.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::updates {

namespace {

// The card is dark in both themes: it is the app speaking about itself, not part of a page.
const QColor cardGround(0x17, 0x18, 0x1A);
constexpr int cardRadius = 10;
// Shared by the button and its placeholder, so the card is equally high with either of them
// showing.
constexpr int buttonHeight = 36;

} // namespace

/** The dark rounded ground of the card; its text and button are children. */
class UpdateBanner::Card : public QWidget
{
public:
    explicit Card(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        painter.fillPath(ground, cardGround);
    }
};

/** The card's button: white text on white at 14 % opacity, fit for the dark card in either theme. */
class UpdateBanner::CardButton : public QAbstractButton
{
public:
    explicit CardButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, in the child below the card.
        setFocusPolicy(Qt::NoFocus);
        setFont(theme::MText::label().font());
    }

    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + 2 * 14, buttonHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground(Qt::white);
        // Pressed is tested before hover because a pressed button is normally under the mouse too.
        ground.setAlphaF(isDown() ? 0.22 : underMouse() ? 0.18 : 0.14);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, ground);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Both functions keep a reference to the updater, so it must outlive every call made through them.
UpdateSource UpdateSource::of(Updater &updater)
{
    return {
        [&updater] { return updater.latestBuild(); },
        [&updater](std::function<void(double)> onProgress) {
            return updater.installUpdate(std::move(onProgress));
        },
    };
}

QString updateOfferText(const l10n::S &s)
{
    return s.t(QStringLiteral("Ka version të ri të Mirovelës."),
               QStringLiteral("A new version of Mirovel is out."),
               QStringLiteral("Dostupna je nova verzija Mirovele."));
}

QString updateFailedText(const l10n::S &s)
{
    return s.t(QStringLiteral("Shkarkimi nuk u krye. Provoni përsëri."),
               QStringLiteral("The download did not finish. Try again."),
               QStringLiteral("Preuzimanje nije uspelo. Pokušajte ponovo."));
}

// A `progress` of 0.125 gives 12.5 and shows as 13%. The number follows the sentence in each
// language, so the translations end in a space.
QString updateProgressText(const l10n::S &s, double progress)
{
    // Whole per cent, halves away from zero.
    const QString percent = QString::number(std::lround(progress * 100)) + QLatin1Char('%');
    return s.t(QStringLiteral("Po shkarkohet versioni i ri… "),
               QStringLiteral("Downloading the new version… "),
               QStringLiteral("Preuzima se nova verzija… ")) +
           percent;
}

QString updateButtonText(const l10n::S &s)
{
    return s.t(QStringLiteral("Përditëso"), QStringLiteral("Update"), QStringLiteral("Ažuriraj"));
}

// The card is a child of the banner but stays out of its layout, which is why it can overlap
// `child`. It is created before the label, button and placeholder because they take it as their
// parent.
UpdateBanner::UpdateBanner(UpdateSource source, QString ownBuild, QWidget *child, QWidget *parent)
    : QWidget(parent), m_source(std::move(source)), m_ownBuild(std::move(ownBuild)),
      m_timer(new QTimer(this)), m_card(new Card(this)), m_text(new QLabel(m_card)),
      m_button(new CardButton(m_card)), m_buttonSpace(new QWidget(m_card))
{
    setObjectName(QStringLiteral("updateBanner"));
    m_card->setObjectName(QStringLiteral("updateCard"));
    m_text->setObjectName(QStringLiteral("updateText"));
    m_button->setObjectName(QStringLiteral("updateButton"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child)
        column->addWidget(child);

    m_text->setFont(theme::MText::bodyS().font());
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    // Takes the hidden button's place during a download: no width, but the full height, so the
    // card stays at least 36 + 8 + 8 = 52 pixels high and does not jump.
    m_buttonSpace->setFixedSize(0, buttonHeight);

    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(m_text, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addWidget(m_buttonSpace, 0, Qt::AlignVCenter);
    // The card takes its size from its contents, so the label's fixed width set in placeCard
    // decides how wide it gets.
    row->setSizeConstraint(QLayout::SetFixedSize);

    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_card->setGraphicsEffect(shadow);

    connect(m_button, &QAbstractButton::clicked, this, [this] { install(); });
    m_timer->setInterval(checkPeriodMs);
    connect(m_timer, &QTimer::timeout, this, [this] { check(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            check();
    });
    // A language change alters the words and their widths but not what is visible, so a full
    // refresh is not needed.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { setTexts(); });

    // Hides the card before the first check, which may finish much later or find nothing.
    refresh();
    m_timer->start();
    check();
}

// Runs from the constructor, the timer and each return to the foreground, so two checks can be
// waiting at once. A failed lookup changes nothing and leaves the timer running for another try.
QCoro::Task<> UpdateBanner::check()
{
    if (m_available || !m_source.latestBuild)
        co_return; // once offered, the site is not asked again
    const QPointer<UpdateBanner> self(this);
    const std::optional<QString> published = co_await m_source.latestBuild();
    // `self` comes first because the other tests read members. `m_available` is tested again since
    // an overlapping check may have made the offer during the wait.
    if (!self || m_available || !published || !isNewerBuild(*published, m_ownBuild))
        co_return;
    m_available = true;
    // With an offer made, check would return at once on each tick.
    m_timer->stop();
    refresh();
}

// A set `m_progress` marks a running download and doubles as the lock against a second one. On
// failure it is cleared, which brings the button back for another try; on success it stays set, so
// the button stays hidden.
QCoro::Task<> UpdateBanner::install()
{
    if (m_progress || !m_source.install)
        co_return; // one download at a time
    // Set before the wait, so a second click that arrives during the download finds it and
    // returns.
    m_progress = 0.0;
    m_failed = false;
    refresh();
    const QPointer<UpdateBanner> self(this);
    // Named before the wait: GCC 12 destroys twice a function object built inside a co_await.
    std::function<void(double)> onProgress = [self](double fraction) {
        if (!self)
            return;
        self->m_progress = fraction;
        // Only the text changes between progress reports; visibility was settled when the download
        // began.
        self->setTexts();
    };
    const bool ending = co_await m_source.install(std::move(onProgress));
    if (!self || ending)
        co_return; // the installer runs and the program ends: the card keeps its last look
    m_progress.reset();
    m_failed = true;
    refresh();
}

// Call after changing `m_available` or whether `m_progress` is set. Button and placeholder are
// never shown together.
void UpdateBanner::refresh()
{
    m_card->setVisible(m_available);
    m_button->setVisible(!m_progress);
    m_buttonSpace->setVisible(bool(m_progress));
    setTexts();
}

void UpdateBanner::setTexts()
{
    const l10n::S &s = l10n::currentS();
    // Progress wins over failure, and failure over the plain offer.
    m_text->setText(m_progress ? updateProgressText(s, *m_progress)
                    : m_failed ? updateFailedText(s)
                               : updateOfferText(s));
    m_button->setText(updateButtonText(s));
    m_button->updateGeometry();
    // Comes last because the new texts decide the widths placeCard measures.
    placeCard();
}

void UpdateBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void UpdateBanner::placeCard()
{
    if (!m_available)
        return;
    // As wide as its content, but never wider than the window less a margin: the text wraps then.
    const int room = std::max(120, width() - 32 - 16 - 8 - 12 - m_button->sizeHint().width());
    m_text->setFixedWidth(std::min(room, m_text->fontMetrics().horizontalAdvance(m_text->text()) + 2));
    // Applies the label's new width before the size is read; otherwise the card would be centred
    // by its old size.
    m_card->layout()->activate();
    m_card->adjustSize();
    const QSize size = m_card->size();
    // In a banner 600 high, a card of 52 gets its top at 600 - 76 - 52 = 472.
    m_card->move((width() - size.width()) / 2, height() - cardBottomGap - size.height());
    m_card->raise();
}

} // namespace mirovel::updates
