/*
 * Shows a strip above a child widget that tells whether the app is offline, how many changes wait
 * to be sent and how many were refused. State comes in through the callbacks of OfflineSource: a
 * notification carries no data, so refresh() asks for the flag and the counts anew and sets
 * visibility, colours, buttons and texts from them. The strip paints its own ground and icon, and
 * a colour animation feeds it the ground step by step. Refusals beyond the count in m_refusedTold
 * are told as toasts. A change of language needs setTexts() alone, a change of theme the whole
 * refresh().
 */
#include "domain_widgets/offline_banner.h"

#include "data/offline.h"
#include "domain_widgets/refused_changes.h"
#include "l10n/nouns.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/toast.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace mirovel::domain_widgets {

namespace {

constexpr int groundAnimationMs = 200;
// Used by the painting and by the row layout, which must agree: the layout keeps the room free
// into which the icon is painted.
constexpr int iconSize = 16;

/** An outline cloud in a 16 × 16 box, with an upward arrow (sending) or crossed out (offline). */
void paintCloud(QPainter &painter, QRectF box, bool offline, const QColor &color)
{
    // Pen, brush and antialiasing are changed below; saving them hands the painter back as it
    // came.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double x = box.left(), y = box.top();
    // The points are fixed offsets from the box's top left corner, so a box of another size would
    // move the cloud but not scale it.
    QPainterPath cloud(QPointF(x + 4.5, y + 12.5));
    cloud.cubicTo(x + 1.5, y + 12.5, x + 1, y + 8, x + 4, y + 7.5);
    cloud.cubicTo(x + 4.5, y + 3.5, x + 10.5, y + 2.5, x + 11.5, y + 6.5);
    cloud.cubicTo(x + 15.5, y + 6.5, x + 15.5, y + 12.5, x + 12, y + 12.5);
    cloud.closeSubpath();
    painter.drawPath(cloud);
    if (offline) {
        painter.drawLine(QPointF(x + 2, y + 2), QPointF(x + 14, y + 14));
    } else {
        painter.drawLine(QPointF(x + 8, y + 14.5), QPointF(x + 8, y + 8.5));
        painter.drawLine(QPointF(x + 6, y + 10.5), QPointF(x + 8, y + 8.5));
        painter.drawLine(QPointF(x + 10, y + 10.5), QPointF(x + 8, y + 8.5));
    }
    painter.restore();
}

} // namespace

/** The strip itself: its ground and icon are painted, its text and button are children. */
class OfflineBanner::Strip : public QWidget
{
public:
    explicit Strip(QWidget *parent) : QWidget(parent) {}

    void setLook(QColor ground, QColor ink, bool offline)
    {
        m_ground = ground;
        m_ink = ink;
        m_offline = offline;
        update();
    }
    // Changes the ground alone, for the steps of the animation; ink and icon stay as setLook()
    // left them.
    void setGround(QColor ground)
    {
        m_ground = ground;
        update();
    }
    QColor ground() const { return m_ground; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_ground);
        // The strip's inner spacing is its row's: the icon stands where the row's room for it is.
        const QMargins m = layout() ? layout()->contentsMargins() : contentsMargins();
        // Centred by hand because the icon is no child of the layout: in a strip 44 high its top
        // lies at (44 - 16) / 2 = 14.
        paintCloud(painter, QRectF(m.left(), (height() - iconSize) / 2.0, iconSize, iconSize), m_offline,
                   m_ink);
    }

private:
    QColor m_ground;
    QColor m_ink;
    bool m_offline = false;
};

// The callbacks hold a reference to the store, so it must outlive this source and its copies.
OfflineSource OfflineSource::of(data::Offline &offline)
{
    // The values are matched to the fields by position: their order here must follow the
    // declaration of OfflineSource.
    return {
        [&offline] { return offline.online(); },
        [&offline] { return offline.pendingCount(); },
        [&offline] { offline.sync(); },
        [&offline](QObject *context, std::function<void()> listener) {
            // With context as the receiver, Qt drops the connection when context is destroyed, so
            // the listener does not run on a dead widget.
            return QObject::connect(&offline, &data::Offline::changed, context, std::move(listener));
        },
        [&offline] { return offline.failed(); },
        [&offline](int index) { offline.dismissFailed(index); },
        [&offline](const QString &key) { return offline.get(key); },
    };
}

QString offlineBannerText(const l10n::S &s, bool online, int waiting, int refused)
{
    QString refusedText;
    if (refused > 0) {
        refusedText =
            s.t(QStringLiteral("Të refuzuara nga shërbimi: "), QStringLiteral("Refused by the service: "),
                QStringLiteral("Odbijeno od servisa: ")) +
            s.count(refused, l10n::nouns::changes);
    }
    // Without a refusal this is the empty text that stands for a hidden strip.
    if (online && waiting == 0)
        return refusedText;
    // The inner call leaves refused at its default 0, so it builds the text of the other state and
    // recurses no further. Online with 2 waiting and 1 refused gives the sending text, " · ", then
    // the refusal text.
    if (!refusedText.isEmpty())
        return offlineBannerText(s, online, waiting) + QStringLiteral(" · ") + refusedText;
    if (online)
        return s.count(waiting, l10n::nouns::changesSending);
    QString text = s.t(QStringLiteral("Pa internet · ofertat ruhen në këtë pajisje"),
                       QStringLiteral("Offline · quotes are kept on this device"),
                       QStringLiteral("Bez interneta · ponude se čuvaju na uređaju"));
    // The count goes between the two halves of the offline sentence, which is why the second half
    // is added after it.
    if (waiting > 0)
        text += QStringLiteral(" (") + s.count(waiting, l10n::nouns::changesWaiting) + QLatin1Char(')');
    text += s.t(QStringLiteral(" dhe dërgohen vetë kur të kthehet interneti"),
                QStringLiteral(" and sent by themselves when the internet is back"),
                QStringLiteral(" i šalju se kad se internet vrati"));
    return text;
}

// The strip is created before its label and buttons because they take it as their parent; the
// initialisers run in the order in which the header declares the members.
OfflineBanner::OfflineBanner(OfflineSource source, QWidget *child, QWidget *parent)
    : QWidget(parent), m_source(std::move(source)), m_strip(new Strip(this)),
      m_text(new shared::MLabel(QString(), theme::MText::label(), theme::ColorRole::warn, m_strip)),
      m_tryNow(new shared::MButton(QString(), shared::MButtonKind::ghost, m_strip)),
      m_seeRefused(new shared::MButton(QString(), shared::MButtonKind::ghost, m_strip)),
      m_ground(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("offlineBanner"));
    m_strip->setObjectName(QStringLiteral("offlineStrip"));
    m_text->setObjectName(QStringLiteral("offlineText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_tryNow->setObjectName(QStringLiteral("offlineTryNow"));
    m_seeRefused->setObjectName(QStringLiteral("offlineRefused"));

    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(0);
    // Room for the painted icon and a gap: with the left margin of 16 the text starts at 16 + 16 +
    // 8 = 40.
    row->addSpacing(iconSize + 8);
    row->addWidget(m_text, 1);
    row->addWidget(m_tryNow, 0, Qt::AlignVCenter);
    row->addWidget(m_seeRefused, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_strip);
    if (child)
        column->addWidget(child, 1);

    m_ground->setDuration(groundAnimationMs);
    connect(m_ground, &QVariantAnimation::valueChanged, m_strip,
            [this](const QVariant &value) { m_strip->setGround(value.value<QColor>()); });
    connect(m_tryNow, &shared::MButton::clicked, this, [this] { m_source.syncNow(); });
    connect(m_seeRefused, &shared::MButton::clicked, this, [this] { showRefusedChanges(this, m_source); });
    // Must come before the first refresh(): refusals already there at the start are counted as
    // told, so they show in the strip but raise no toast.
    m_refusedTold = refusedCount();
    m_source.subscribe(this, [this] { refresh(); });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, [this] { refresh(); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { setTexts(); });

    refresh();
}

bool OfflineBanner::isStripShown() const
{
    // Asks for the strip's own hidden flag, as isVisible() would also be false while the window
    // around it is not shown.
    return !m_strip->isHidden();
}

int OfflineBanner::refusedCount() const
{
    // The callback is optional; a source without it counts as having no refusals.
    return m_source.refused ? int(m_source.refused().size()) : 0;
}

void OfflineBanner::tellNewRefusals()
{
    // Relies on the list being oldest first. With 2 told and 3 entries now, the loop tells index
    // 2; with 3 told and 1 entry left it starts at 1 and tells nothing, and the mark falls to 1.
    const std::vector<Json> refused = m_source.refused ? m_source.refused() : std::vector<Json>{};
    const l10n::S &s = l10n::currentS();
    // The newest entries are the ones this sync added; dismissed ones only lower the mark.
    for (int n = std::min(m_refusedTold, int(refused.size())); n < int(refused.size()); ++n)
        shared::showMToast(this, refusalToastText(s, describeRefusal(s, refused[size_t(n)], m_source.cached)),
                           true);
    m_refusedTold = int(refused.size());
}

void OfflineBanner::refresh()
{
    // Read once here, so that visibility, colours and buttons follow from the same values.
    const bool online = m_source.online();
    const int waiting = m_source.waiting();
    const int refused = refusedCount();
    if (refused != m_refusedTold)
        tellNewRefusals();
    m_offline = !online;
    m_strip->setVisible(!online || waiting > 0 || refused > 0);

    const theme::MColors &c = theme::Theme::colors();
    // A refusal waits for the user like the offline state does: both in the warning colours.
    const bool warn = m_offline || (refused > 0 && waiting == 0);
    const QColor ground = warn ? c.warnSoft : c.infoSoft;
    const QColor ink = warn ? c.warn : c.info;
    // The ground as painted now, which may be a colour midway through an animation; a new one
    // starts from there without a jump.
    const QColor from = m_strip->ground();
    // Ink and icon change at once and just the ground fades. The first time there is no earlier
    // colour to fade from, so the target is set directly.
    m_strip->setLook(m_initialised ? from : ground, ink, m_offline);
    if (m_initialised && from != ground) {
        m_ground->stop();
        m_ground->setStartValue(from);
        m_ground->setEndValue(ground);
        m_ground->start();
    } else {
        m_strip->setGround(ground);
    }
    m_initialised = true;

    m_text->setRole(warn ? theme::ColorRole::warn : theme::ColorRole::info);
    m_tryNow->setVisible(m_offline);
    m_seeRefused->setVisible(refused > 0);
    setTexts();
}

void OfflineBanner::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_text->setText(offlineBannerText(s, m_source.online(), m_source.waiting(), refusedCount()));
    m_tryNow->setText(
        s.t(QStringLiteral("Provo tani"), QStringLiteral("Try now"), QStringLiteral("Pokušaj")));
    m_seeRefused->setText(s.t("Shiko", "See", "Prikaži"));
}

} // namespace mirovel::domain_widgets
