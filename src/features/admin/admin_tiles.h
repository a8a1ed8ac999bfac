#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace mirovel::features::admin {

/** A figure tile: a tinted icon box and a label, the figure in large numbers, a caption. */
class AdminKpi : public QWidget
{
    Q_OBJECT
public:
    AdminKpi(int width, const QIcon &icon, const QString &label, const QString &value, const QString &caption,
             QWidget *parent = nullptr);
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
};

/** A titled card whose content takes its width. */
class AdminPanel : public QWidget
{
    Q_OBJECT
public:
    AdminPanel(const QString &title, QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace mirovel::features::admin
