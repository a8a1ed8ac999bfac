#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLineEdit;

namespace mirovel::shared {
class OutsideTapWatcher;
}

namespace mirovel::features::configurator {

/** The quantity box of the price card: minus, a four-digit field and plus. It never owns the number:
 *  every change goes to `onChanged` at once (each keystroke that gives a number above 0, each tap), and
 *  the owner sets the quantity back with setQty. Object names: `qtyMinus`, `qtyInput`, `qtyPlus`. */
class QtyStepper : public QWidget
{
    Q_OBJECT
public:
    QtyStepper(int qty, std::function<void(int)> onChanged, QWidget *parent = nullptr);

    int qty() const { return m_qty; }
    /** While the user is typing something that is not yet a quantity the text is left alone; otherwise
     *  the field shows `qty`. */
    void setQty(int qty);
    /** The text on screen. */
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &text);

    int m_qty;
    std::function<void(int)> m_onChanged;
    QAbstractButton *m_minus;
    QLineEdit *m_input;
    QAbstractButton *m_plus;
    shared::OutsideTapWatcher *m_outsideWatcher;
};

} // namespace mirovel::features::configurator
