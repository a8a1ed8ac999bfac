/*
 * Lays out the cards of the back office: a tile for one figure and a titled panel around any given
 * widget. Labels and content are child widgets placed by layouts, while the card behind them is
 * drawn by paintCard from each paintEvent. Theme colours for card and icon are read at paint time
 * and not stored.
 */
#include "features/admin/admin_tiles.h"

#include "core/text_styles.h"
#include "core/theme.h"
#include "shared/m_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace mirovel::features::admin {

using core::ColorRole;
using core::MText;

namespace {

void paintCard(QWidget *widget)
{
    const core::MColors &colors = core::Theme::colors();
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.line, 1));
    painter.setBrush(colors.surface);
    // The inset of half a pixel puts the middle of the 1-pixel line on pixel centres, so the
    // border stays sharp and is not cut at the widget's edge.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

/** The icon in the accent colour on a box of it at 12 %. */
class IconBox : public QWidget
{
public:
    IconBox(const QIcon &icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor accent = core::Theme::colors().accent;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = accent;
        ground.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        QPixmap glyph = m_icon.pixmap(18, 18);
        QPainter tint(&glyph);
        // SourceIn keeps the glyph's transparency and replaces its colour, so an icon of any
        // colour comes out in the accent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), accent);
        // The painter on the pixmap has to finish before the pixmap is drawn by the other one.
        tint.end();
        // An offset of 7 centres the 18-pixel glyph in the 32-pixel box.
        painter.drawPixmap(7, 7, glyph);
    }

private:
    QIcon m_icon;
};

} // namespace

AdminKpi::AdminKpi(int width, const QIcon &icon, const QString &label, const QString &value,
                   const QString &caption, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    // Only the width is fixed; the height follows from the layout.
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new IconBox(icon, this));
    head->addWidget(new shared::MLabel(label, MText::bodyS(), ColorRole::ink2, this), 1);
    column->addLayout(head);
    auto *figure = new shared::MLabel(value, MText::numL().withSize(28), ColorRole::ink, this);
    figure->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(figure);
    column->addWidget(new shared::MLabel(caption, MText::bodyS(), ColorRole::ink3, this));
}

void AdminKpi::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

AdminPanel::AdminPanel(const QString &title, QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(new shared::MLabel(title, MText::headingS(), ColorRole::ink, this));
    // The panel takes ownership of the content, which must not be null, and deletes it along with
    // itself.
    content->setParent(this);
    column->addWidget(content);
}

void AdminPanel::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

} // namespace mirovel::features::admin
