#pragma once

#include "features/configurator/design_menus.h"

#include <QFrame>
#include <functional>

namespace mirovel::features::configurator {

/** A pop-up menu of the drawing: an optional header (the field menu's openings), then one row per entry.
 *  It closes with the value of the entry tapped (a row, or an opening button with "o:" and the
 *  opening's name) and calls back with it; closed any other way (a tap outside, Escape) it calls
 *  nothing. It deletes itself when closed. Object names: `menu_<value>` for each row and opening. */
class MenuPopup : public QFrame
{
    Q_OBJECT
public:
    /** Rows are `rowHeight` high; the menu is at least `minWidth` and at most `maxWidth` wide. */
    MenuPopup(QWidget *parent, int rowHeight, int minWidth, int maxWidth,
              std::function<void(const QString &value)> onChoice);

    /** The field menu's header: its caption over a wrapping row of opening buttons. */
    void addOpenings(const FieldMenu &menu);
    void addItems(const std::vector<MenuItem> &items);

    /** The values the menu offers, in order. */
    QStringList values() const { return m_values; }
    /** Closes the menu with `value`, as a tap on its entry does. */
    void choose(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_rowHeight;
    int m_maxWidth;
    QStringList m_values;
    std::function<void(const QString &)> m_onChoice;
    bool m_chosen = false;
};

} // namespace mirovel::features::configurator
