#include "shared/scroll_column.h"

#include "shared/page_background.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirovel::shared {

ScrollColumn::ScrollColumn(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *viewport = new QWidget(this);
    auto *row = new QHBoxLayout(viewport);
    row->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(viewport);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_content, 1);
    setWidget(viewport);
    for (QWidget *layer : {static_cast<QWidget *>(this), this->viewport(), viewport})
        usePageBackground(layer);
}

void ScrollColumn::setMaxColumnWidth(int width)
{
    m_content->setMaximumWidth(width > 0 ? width : QWIDGETSIZE_MAX);
    auto *row = static_cast<QHBoxLayout *>(widget()->layout());
    if (width > 0 && row->count() == 1) {
        // The column takes the width up to its cap; the two sides share what is left.
        row->insertStretch(0, 1);
        row->addStretch(1);
        row->setStretchFactor(m_content, 1000);
    }
}

bool ScrollColumn::focusNextPrevChild(bool next)
{
    // Qt moves the focus on from a focused control as it is disabled, and a scroll area then
    // scrolls to wherever it landed.
    const QWidget *from = focusWidget();
    if (from && !from->isEnabled())
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

} // namespace mirovel::shared
