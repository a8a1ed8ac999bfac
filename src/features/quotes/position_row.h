#pragma once

#include "data/quote_item.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>

class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::shared {
class MLabel;
} // namespace mirovel::shared

namespace mirovel::domain_widgets {
class WindowThumb;
} // namespace mirovel::domain_widgets

namespace mirovel::features::quotes {

/** A text that can be tapped, drawn in one style: the name of a position (with a small pencil) or
 *  its unit price (dotted underline, a pencil in the accent colour before a typed price). */
class TapText : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { name, price };

    TapText(Look look, QWidget *parent = nullptr);
    /** `marked`: the name's pencil, or the price's "typed by hand" look. `tappable` false draws
     *  neither pencil nor underline and ignores taps. */
    void setLook(const QString &text, bool marked, bool tappable);
    bool isMarked() const { return m_marked; }
    bool isTappable() const { return m_tappable; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    bool m_marked = false;
    bool m_tappable = true;
};

/** What every position row of the editor shares: a tap anywhere edits it (unless read-only), a
 *  rule in the line colour runs along its bottom edge unless it is the last row, and its menu
 *  offers duplicate and delete. */
class PositionRowFrame : public QWidget
{
    Q_OBJECT
public:
    PositionRowFrame(const QString &itemId, bool last, bool readOnly, QWidget *parent);

signals:
    void edit();
    void duplicate();
    void remove();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    bool m_last;
    bool m_readOnly;
};

/** One window, door or shutter position of the quote editor: its label, thumbnail, name, outer
 *  size, detail (system, glass, inside colour, extras), quantity, unit price and line
 *  total, and the menu of its actions. Below 760 px the quantity and prices go under the
 *  detail as one line. A read-only row (a converted quote) takes no taps and has no menu.
 *  Object names: positionRow_<id> on the row, with rowLabel, rowThumb, rowName, rowSize, rowDetails,
 *  rowAmounts (narrow), rowQty, rowPrice, rowTotal (wide), rowMenu and the menu's actions edit,
 *  price, name, dup and del. */
class ItemRow : public PositionRowFrame
{
    Q_OBJECT
public:
    ItemRow(const data::QuoteItem &item, const catalog::Catalog &catalog, bool isLast, bool readOnly,
            bool narrow, QWidget *parent = nullptr);

    domain_widgets::WindowThumb *thumb() const { return m_thumb; }
    QMenu *menu() const { return m_menu; }

    /** The detail line in the screen's language: the description the quote's PDF prints under the
     *  position's name (documents::positionSummary), joined by " · ", so a door of panels alone
     *  names its panel and no glass here as there. */
    static QString details(const data::QuoteItem &item, const catalog::Catalog &catalog);

signals:
    void price();
    void rename();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTile(const data::QuoteItem &item, const catalog::Catalog &catalog, bool narrow);
    QVBoxLayout *buildNameColumn(const data::QuoteItem &item, const catalog::Catalog &catalog, bool readOnly,
                                 bool narrow);
    void addFigures(QHBoxLayout *line, const data::QuoteItem &item, bool readOnly);
    void addMenu(QHBoxLayout *line);

    domain_widgets::WindowThumb *m_thumb = nullptr;
    QMenu *m_menu = nullptr;
};

/** The menu button of a row (three dots) and its menu with one action per (value, text) entry;
 *  "del" is drawn in the danger colour. `chosen` receives the value. */
QWidget *rowMenuButton(QWidget *row, QMenu **menu, const QList<std::pair<QString, QString>> &entries,
                       std::function<void(const QString &)> chosen);

} // namespace mirovel::features::quotes
