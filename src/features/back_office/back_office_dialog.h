#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace mirovel::features::back_office {

/** The body of a back office dialog whose card has its own width (wider or narrower than the
 *  standard), set when the dialog shows it. */
class AdminDialogBody : public QWidget
{
public:
    explicit AdminDialogBody(int cardWidth, QWidget *parent = nullptr)
        : QWidget(parent), m_cardWidth(cardWidth)
    {}

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_cardWidth;
};

/** The standard question: the title, the body in the secondary colour, "Anulo" and the action
 *  (accent). True only when the action was chosen. Object names: adminConfirmNo, adminConfirmYes. */
QCoro::Task<bool> adminConfirm(QWidget *context, QString title, QString body, QString action);

} // namespace mirovel::features::back_office
