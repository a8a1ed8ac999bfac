#pragma once

#include "theme/colors.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace mirovel::features::back_office {

/** A figure tile: a box with the icon tinted in the tile's colour (the accent without one) and a
 *  label, the figure in large numbers (in the tile's colour, else the text colour), a caption. A tile
 *  with a tap action shows a small arrow and runs it on a click. A width of 0 fills the row.
 *  Object names of its parts: kpiValue, kpiCaption. */
class AdminKpi : public QWidget
{
    Q_OBJECT
public:
    AdminKpi(int width, const QIcon &icon, const QString &label, const QString &value, const QString &caption,
             QWidget *parent = nullptr, std::optional<theme::ColorRole> tone = std::nullopt);
    QString value() const { return m_value; }
    std::optional<theme::ColorRole> tone() const { return m_tone; }
    /** Makes the tile tappable. */
    void setTap(std::function<void()> tap);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_value;
    std::optional<theme::ColorRole> m_tone;
    std::function<void()> m_tap;
    QWidget *m_arrow;
};

/** A titled card whose content takes its width, with an optional action at the title's right. */
class AdminPanel : public QWidget
{
    Q_OBJECT
public:
    AdminPanel(const QString &title, QWidget *content, QWidget *parent = nullptr, QWidget *action = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/** A small figure box: a muted label over the value in medium numbers. Object name of the value:
 *  miniValue. */
class AdminMini : public QWidget
{
    Q_OBJECT
public:
    AdminMini(const QString &label, const QString &value, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace mirovel::features::back_office
