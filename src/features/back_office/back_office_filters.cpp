/*
 * Shows an optional search field above a set of picks, drawn as rows of chips when the bar is wide
 * and as dropdowns in two columns when it is narrow. The list given to setPicks is kept, so the
 * controls can be thrown away and built again whenever a resize crosses the width limit. Chips and
 * dropdowns both report through choose, which calls the pick's own callback later. A tap does not
 * alter the stored list; a new current value arrives with the next setPicks.
 */
#include "features/back_office/back_office_filters.h"

#include "shared/filter_chip.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

// The limit itself counts as wide: 699 is narrow, 700 is not.
constexpr int kNarrowBelow = 700;
constexpr int kGap = 8;

} // namespace

// The context should be an object that survives the tap, such as the filter bar: Qt drops the
// queued call if the context is destroyed first. The callback and the value are captured by copy,
// so they outlast the control that was tapped.
void choose(QObject *context, const std::function<void(const QVariant &)> &changed, const QVariant &value)
{
    // The choice rebuilds the filter bar, this control included: it runs once the tap is handled.
    if (changed)
        QMetaObject::invokeMethod(
            context, [changed, value] { changed(value); }, Qt::QueuedConnection);
}

// A count of zero is still shown, as "Label · 0"; only a missing count leaves the label alone.
QString AdminOpt::text() const
{
    return count ? QStringLiteral("%1 · %2").arg(label).arg(*count) : label;
}

AdminDropdown::AdminDropdown(AdminPick pick, QObject *context, QWidget *parent)
    : QAbstractButton(parent), m_pick(std::move(pick)), m_context(context)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_pick.label);
    // currentIndex gives 0 even for an empty list, so the list has to be checked before it is
    // indexed.
    setText(m_pick.options.isEmpty() ? QString() : m_pick.options[currentIndex()].text());
    connect(this, &QAbstractButton::clicked, this, &AdminDropdown::openMenu);
}

// The first option with the current value wins. Without a match the result is 0, so the dropdown
// shows its first option.
int AdminDropdown::currentIndex() const
{
    for (int i = 0; i < m_pick.options.size(); ++i)
        if (m_pick.options[i].value == m_pick.current)
            return i;
    return 0;
}

QSize AdminDropdown::sizeHint() const
{
    return {160, 48};
}

void AdminDropdown::paintEvent(QPaintEvent *)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres and keeps it inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isMarked() ? colors.accent : colors.lineStrong, 1));
    painter.setBrush(isMarked() ? colors.accentSoft : colors.sunken);
    painter.drawRoundedRect(box, 10, 10);
    // The right margin of 32 leaves room for the chevron. At a height of 48 the inner box runs
    // from 6 to 42, so the label gets 6 to 24 and the value 24 to 42.
    const QRectF inner = QRectF(rect()).adjusted(12, 6, -32, -6);
    const theme::MTextStyle label = MText::overline().withSize(9.5);
    painter.setFont(label.font());
    painter.setPen(colors.ink3);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), inner.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, m_pick.label.toUpper());
    const theme::MTextStyle value = MText::weight(MText::body(), 500);
    painter.setFont(value.font());
    painter.setPen(colors.ink);
    const QRectF second(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
    painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(value.font()).elidedText(text(), Qt::ElideRight, int(second.width())));
    // The chevron.
    painter.setPen(QPen(colors.ink2, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The brush of the box is still set, and drawPath would fill the open chevron with it.
    painter.setBrush(Qt::NoBrush);
    const QPointF c(width() - 18, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-4, -2));
    chevron.lineTo(c + QPointF(0, 2));
    chevron.lineTo(c + QPointF(4, -2));
    painter.drawPath(chevron);
}

// The menu is a local child of this button, and exec runs an event loop until it closes. A
// callback that ran directly could delete the button during that time, which is why the entries go
// through choose.
void AdminDropdown::openMenu()
{
    QMenu menu(this);
    menu.setToolTip(m_pick.label);
    const int current = currentIndex();
    for (int i = 0; i < m_pick.options.size(); ++i) {
        const AdminOpt &option = m_pick.options[i];
        QAction *action = menu.addAction(option.text());
        action->setCheckable(true);
        // Comparing the index instead of the value ticks one entry at most, even when two options
        // share a value.
        action->setChecked(i == current);
        const QVariant value = option.value;
        connect(action, &QAction::triggered, this,
                [this, value] { choose(m_context, m_pick.changed, value); });
    }
    menu.exec(mapToGlobal(QPoint(0, height())));
}

AdminFilters::AdminFilters(const QString &searchHint, std::function<void(const QString &)> search,
                           QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    // Without a search function there is no field, so the other methods test m_search before they
    // use it.
    if (search) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("adminSearch"));
        m_search->setPlaceholderText(searchHint);
        m_search->setClearButtonEnabled(true);
        m_search->addAction(shared::kitIcon(shared::KitIcon::search), QLineEdit::LeadingPosition);
        m_search->setFixedHeight(36);
        connect(m_search, &QLineEdit::textChanged, this, std::move(search));
        layout->addWidget(m_search, 0, Qt::AlignLeft);
    }
}

// Blocking the signals keeps a text set by code from starting a search. An equal text is left
// alone, which preserves the cursor while the user types.
void AdminFilters::setSearchText(const QString &text)
{
    if (m_search && m_search->text() != text) {
        const QSignalBlocker quiet(m_search);
        m_search->setText(text);
    }
}

void AdminFilters::setPicks(QList<AdminPick> picks)
{
    m_pickList = std::move(picks);
    build();
}

// In the narrow layout the children are fixed to the current width, which would otherwise become
// the minimum and stop the bar from shrinking.
QSize AdminFilters::minimumSizeHint() const
{
    return QSize(160, QWidget::minimumSizeHint().height());
}

void AdminFilters::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowBelow;
    if (m_search)
        m_search->setFixedWidth(narrow ? width() : 280);
    // Crossing the limit needs other controls, and build already sizes them, so nothing is left to
    // adjust.
    if (narrow != m_narrow) {
        build();
        return;
    }
    if (!narrow)
        return;
    const QList<AdminDropdown *> dropdowns = m_picks->findChildren<AdminDropdown *>();
    for (int i = 0; i < dropdowns.size(); ++i) {
        // The last of an odd number of dropdowns takes the full line. At a width of 408 three
        // picks get 200, 200 and 408. The same rule stands in build, and the two must stay in
        // step.
        const bool alone = dropdowns.size() % 2 == 1 && i == dropdowns.size() - 1;
        dropdowns[i]->setFixedWidth(alone ? width() : (width() - kGap) / 2);
    }
}

void AdminFilters::build()
{
    m_narrow = width() < kNarrowBelow;
    // Deleting the container removes its controls at once and takes it out of the layout. A
    // control must therefore not be inside its own click handler when this runs.
    delete m_picks;
    m_picks = new QWidget(this);
    // The hidden container is not added to the layout, so no gap appears; the next build deletes
    // it.
    if (m_pickList.isEmpty()) {
        m_picks->hide();
        return;
    }
    if (m_narrow) {
        auto *flow = new shared::FlowLayout(kGap, kGap, false, m_picks);
        flow->setContentsMargins(0, 0, 0, 0);
        const int half = (width() - kGap) / 2;
        for (int i = 0; i < m_pickList.size(); ++i) {
            auto *dropdown = new AdminDropdown(m_pickList[i], this, m_picks);
            dropdown->setObjectName(QStringLiteral("adminPick_%1").arg(i));
            const bool alone = m_pickList.size() % 2 == 1 && i == m_pickList.size() - 1;
            dropdown->setFixedSize(alone ? width() : half, 48);
            flow->addWidget(dropdown);
        }
    } else {
        auto *rows = new QVBoxLayout(m_picks);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(kGap);
        for (int i = 0; i < m_pickList.size(); ++i) {
            const AdminPick &pick = m_pickList[i];
            auto *line = new QWidget(m_picks);
            line->setObjectName(QStringLiteral("adminPick_%1").arg(i));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto *label = new shared::MLabel(pick.label, MText::bodyS(), ColorRole::ink3, line);
            // The fixed label width lets the chips of all rows start at the same position.
            label->setFixedSize(96, 32);
            row->addWidget(label, 0, Qt::AlignTop);
            auto *chips = new QWidget(line);
            auto *flow = new shared::FlowLayout(kGap, kGap, false, chips);
            flow->setContentsMargins(0, 0, 0, 0);
            for (int o = 0; o < pick.options.size(); ++o) {
                const AdminOpt &option = pick.options[o];
                // Unlike the dropdown there is no fallback: if no option equals the current value,
                // no chip is passed as the chosen one.
                auto *chip = new shared::FilterChip(option.text(), option.value == pick.current, chips);
                chip->setObjectName(QStringLiteral("adminChip_%1_%2").arg(i).arg(o));
                connect(
                    chip, &QAbstractButton::clicked, this,
                    [this, changed = pick.changed, value = option.value] { choose(this, changed, value); });
                flow->addWidget(chip);
            }
            row->addWidget(chips, 1);
            rows->addWidget(line);
        }
    }
    // The cast relies on the constructor having installed a QVBoxLayout. The search field was
    // added there first, so the picks land below it.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_picks);
}

} // namespace mirovel::features::back_office
