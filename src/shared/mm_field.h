#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace mirovel::shared {

/** The compact number entry for millimetres, quantities, prices and
 *  percentages. It never owns the number: the owner sets `value`, and the field
 *  reports a committed (clamped, rounded) or stepped number through `changed`,
 *  which the owner stores and sets back. */
class MmField : public QWidget
{
    Q_OBJECT
public:
    explicit MmField(QWidget *parent = nullptr);
    ~MmField() override;

    double value() const { return m_value; }
    /** The owner's current number. While the field has focus the typed text is
     *  left alone; otherwise a different value replaces the text. */
    void setValue(double value);
    /** Shows the owner's number again, also while the field has focus: what was typed is given up
     *  (a change the owner did not make). */
    void revert();

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setRange(double min, double max);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString &suffix);
    /** The field is exactly this wide (logical pixels). */
    void setFieldWidth(int width);
    /** A read-only field shows its number on a sunken box and takes no typing and no steps, so it
     *  never reports; what was typed and not committed gives way to `value`. */
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    /** The text on screen. */
    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }

    /** `x` as the field shows it with `decimals` places: a decimal comma, no
     *  grouping; with 0 decimals rounded half away from zero. */
    static QString format(double x, int decimals);

signals:
    /** A commit produced a number other than `value`, or an arrow key stepped. */
    void changed(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit();
    void step(double delta);
    void dropForeignCharacters(const QString &text);
    double roundToDecimals(double x) const;
    void relayout();

    QLineEdit *m_edit;
    double m_value = 0;
    int m_decimals = 0;
    bool m_readOnly = false;
    double m_min = 0;
    double m_max = 9999999;
    QString m_label;
    QString m_suffix;
    QObject *m_outsideWatcher; // application-wide filter while the field has focus
};

} // namespace mirovel::shared
