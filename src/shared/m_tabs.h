#pragma once

#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace mirovel::shared {

/** A tab strip on the panel colour; the tab at `index` is underlined in the
 *  accent colour. The strip scrolls sideways when the tabs are wider. */
class MTabs : public QWidget
{
    Q_OBJECT
public:
    explicit MTabs(const QStringList &labels = {}, int index = 0, QWidget *parent = nullptr);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    int index() const { return m_index; }
    /** Underlines tab `index`; an index that matches no tab underlines none. */
    void setIndex(int index);
    /** Rectangle of tab `i` in the strip's coordinates (after scrolling). */
    QRect tabRect(int i) const;

    QSize sizeHint() const override;

signals:
    /** A tab was tapped, the selected one included. */
    void changed(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TabRow;
    QStringList m_labels;
    int m_index;
    QScrollArea *m_scroll;
    QWidget *m_row;
};

} // namespace mirovel::shared
