/*
 * Builds a pop-up menu and reports the one value chosen from it. The caller constructs it with a
 * callback, then adds opening buttons and rows; both append to the same column, so the openings
 * must be added first to stand on top. Buttons and rows all end in choose(), which closes the menu
 * and calls the callback on a later turn of the event loop. Each value added is also recorded in
 * m_values, in display order.
 */
#include "features/configurator/menu_popup.h"

#include "features/configurator/panel_controls.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace mirovel::features::configurator {

namespace {

using theme::MText;

/** The icon of an entry, drawn on the kit's 24-unit grid. */
QIcon entryIcon(const QString &value)
{
    // The value is captured by copy, so the drawing function does not depend on the caller's
    // string.
    return shared::strokeIcon([value](QPainter &p) {
        if (value == QLatin1String("panel")) {
            p.drawRect(QRectF(6, 3, 12, 18));
        } else if (value == QLatin1String("glass")) {
            p.drawRect(QRectF(4, 4, 16, 16));
        } else if (value == QLatin1String("cols")) {
            p.drawRect(QRectF(4, 4, 16, 16));
            p.drawLine(QPointF(12, 4), QPointF(12, 20));
        } else if (value == QLatin1String("rows")) {
            p.drawRect(QRectF(4, 4, 16, 16));
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
        } else if (value.startsWith(QLatin1String("ad"))) {
            p.drawRect(QRectF(3, 5, 7, 14));
            p.drawRect(QRectF(14, 5, 7, 14));
        } else if (value == QLatin1String("noAd") || value == QLatin1String("fixed")) {
            p.drawRect(QRectF(3, 5, 18, 14));
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            p.drawLine(QPointF(11, 5), QPointF(11, 19));
        } else {
            p.drawLine(QPointF(5, 7), QPointF(19, 7));
            p.drawPolyline(QPolygonF({QPointF(7, 7), QPointF(8, 20), QPointF(16, 20), QPointF(17, 7)}));
            p.drawLine(QPointF(10, 4), QPointF(14, 4));
        }
    });
}

/** One entry: an 18 px icon, a gap of 12 and the text cut with an ellipsis. */
class MenuRow : public QAbstractButton
{
public:
    MenuRow(const MenuItem &item, int height, QWidget *parent)
        : QAbstractButton(parent), m_icon(entryIcon(item.value)), m_danger(item.danger)
    {
        setObjectName(QStringLiteral("menu_") + item.value);
        setText(item.text);
        setFixedHeight(height);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        // Margins, icon and gap add 62 px to the text, the same sum paintEvent takes off again. A
        // text 100.2 px wide is rounded up to 101 and asks for 163, so at that width it is not
        // cut.
        return {int(std::ceil(QFontMetricsF(MText::body().font()).horizontalAdvance(text()))) + 16 + 18 + 12 +
                    16,
                height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        if (underMouse() || isDown())
            p.fillRect(rect(), c.sunken);
        const QColor ink = m_danger ? c.danger : c.ink;
        // Centres the 18 px icon: a row 44 px high puts it at y = 13.
        const int y = (height() - 18) / 2;
        p.drawPixmap(16, y,
                     shared::tintedIcon(m_icon, 18, m_danger ? c.danger : c.ink2, devicePixelRatioF()));
        p.setFont(MText::body().font());
        p.setPen(ink);
        const QRect textRect(16 + 18 + 12, 0, width() - 16 - 18 - 12 - 16, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    QIcon m_icon;
    bool m_danger;
};

} // namespace

MenuPopup::MenuPopup(QWidget *parent, int rowHeight, int minWidth, int maxWidth,
                     std::function<void(const QString &)> onChoice)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_rowHeight(rowHeight), m_maxWidth(maxWidth),
      m_onChoice(std::move(onChoice))
{
    // The popup deletes itself once closed, whether or not something was chosen, so no pointer to
    // it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(minWidth);
    setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(this);
    // The 1 px at the sides keeps the rows' hover fill off the border that paintEvent draws.
    column->setContentsMargins(1, 6, 1, 6);
    column->setSpacing(0);
}

void MenuPopup::addOpenings(const FieldMenu &menu)
{
    auto *header = new QWidget(this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 8, 16, 10);
    column->setSpacing(8);
    column->addWidget(new shared::MLabel(menu.header, MText::overline(), theme::ColorRole::ink3, header));
    auto *buttons = new QWidget(header);
    // The fixed width gives the flow layout a definite line length to wrap at; with the 16 px
    // margins the header takes 268 px.
    buttons->setFixedWidth(236);
    auto *flow = new shared::FlowLayout(6, 6, false, buttons);
    for (const engine::Opening opening : menu.openings) {
        auto *button = new OpeningButton(opening, buttons);
        // The "o:" prefix keeps openings apart from the structure entries, which share the same
        // callback.
        const QString value = QStringLiteral("o:") + QString::fromStdString(engine::toName(opening));
        button->setObjectName(QStringLiteral("menu_") + value);
        button->setToolTip(l10n::currentS().openingName(opening));
        button->setSelected(opening == menu.current);
        button->setAction([this, value] { choose(value); });
        flow->addWidget(button);
        m_values << value;
    }
    column->addWidget(buttons);
    layout()->addWidget(header);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("menuDivider"));
    line->setFixedHeight(1);
    // A plain child widget does not fill itself with its palette colour unless this is set. The
    // colour is read once, when the menu is built.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, theme::Theme::colors().line);
    line->setPalette(palette);
    layout()->addWidget(line);
}

void MenuPopup::addItems(const std::vector<MenuItem> &items)
{
    for (const MenuItem &item : items) {
        auto *row = new MenuRow(item, m_rowHeight, this);
        connect(row, &QAbstractButton::clicked, this, [this, value = item.value] { choose(value); });
        layout()->addWidget(row);
        m_values << item.value;
    }
}

void MenuPopup::choose(const QString &value)
{
    // Only the first choice counts; a second click arriving while the menu closes is ignored.
    if (m_chosen)
        return;
    m_chosen = true;
    // Copied out because the popup may already be deleted when the timer fires. For the same
    // reason the timer hangs on the parent widget: if that is destroyed first, the callback is not
    // run.
    const auto onChoice = m_onChoice;
    close();
    // After the menu is gone: the choice may open a message over the window.
    QTimer::singleShot(0, parentWidget(), [onChoice, value] { onChoice(value); });
}

void MenuPopup::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.fillRect(rect(), c.surface);
    p.setPen(c.line);
    // With a 1 px pen drawRect covers one pixel more than the rectangle's width and height, so
    // without the -1 the right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace mirovel::features::configurator
