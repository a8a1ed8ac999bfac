#pragma once

#include "shared/m_label.h"

#include <functional>

class QVariantAnimation;

namespace mirovel::shared {

/** A figure that counts to each new value: the first value shows at once,
 *  later ones run from the figure on screen over 700 ms. */
class CountingText : public MLabel
{
    Q_OBJECT
public:
    using Formatter = std::function<QString(double)>;

    CountingText(Formatter formatter, const theme::MTextStyle &style,
                 theme::ColorRole role = theme::ColorRole::ink, QWidget *parent = nullptr);

    double value() const { return m_value; }
    /** The number on screen at this moment. */
    double shownValue() const { return m_shown; }
    void setValue(double value);

private:
    void display(double number);

    Formatter m_formatter;
    double m_value = 0;
    double m_shown = 0;
    bool m_hasValue = false;
    QVariantAnimation *m_animation;
};

} // namespace mirovel::shared
