#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace mirovel::shared {

/** The scrolling body of a page: a column of blocks on the theme's background that scrolls
 *  vertically when taller than the page, optionally at most `maxWidth` wide and centred. */
class ScrollColumn : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollColumn(QWidget *parent = nullptr);

    /** The column the page's blocks go into, top to bottom; a stretch at its end is the page's. */
    QVBoxLayout *column() const { return m_column; }
    QWidget *content() const { return m_content; }
    /** Caps the column's width (0: none); the column stays centred. */
    void setMaxColumnWidth(int width);

protected:
    /** Tab and Shift+Tab bring the control they reach into sight; a control that loses the focus
     *  because it was disabled (a running change stops it) hands the focus on without scrolling, so
     *  the page stays where the user was. */
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *m_content;
    QVBoxLayout *m_column;
};

} // namespace mirovel::shared
