#pragma once

#include <QObject>

class QWidget;

namespace mirovel::shared {

/** Installed on the application while an entry of `area` has focus: a mouse press anywhere outside
 *  `area` takes the focus away from `edit`, so a tap elsewhere ends the entry as Enter would. */
class OutsideTapWatcher : public QObject
{
public:
    OutsideTapWatcher(QWidget *area, QWidget *edit);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_area;
    QWidget *m_edit;
};

} // namespace mirovel::shared
