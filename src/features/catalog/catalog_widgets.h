#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QWidget>

class QLabel;

namespace mirovel::features::catalog {

/** The favourite mark of a glass row: a filled accent star when on, an outlined muted one when
 *  off, 20 px; disabled for those who may not change it. */
class StarButton : public QAbstractButton
{
    Q_OBJECT
public:
    StarButton(bool on, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on;
};

/** A 22 × 22 colour square with 3 px corners and a strong-line border. */
class Swatch : public QWidget
{
    Q_OBJECT
public:
    Swatch(QColor color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

/** An information box over a tab: an information mark and the text in the small body style, in
 *  the secondary text colour on the muted fill. */
class HintBox : public QWidget
{
    Q_OBJECT
public:
    explicit HintBox(const QString &text, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

/** The header icons of the article import: a download arrow and a file with an upward arrow. */
QIcon downloadIcon();
QIcon uploadFileIcon();
/** An upward arrow over a tray (uploads). */
QIcon uploadIcon();
/** A drawing pen. */
QIcon penIcon();
/** An outlined picture: a frame with a hill and a sun. */
QIcon pictureIcon();
/** An approval stamp. */
QIcon stampIcon();
/** A circled "i". */
QIcon infoIcon();

} // namespace mirovel::features::catalog
