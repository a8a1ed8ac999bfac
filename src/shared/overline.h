#pragma once

#include <QWidget>

class QHBoxLayout;

namespace mirovel::shared {

class MLabel;

/** A section caption: the text upper-cased in the overline style, with an
 *  optional control at the right end. */
class Overline : public QWidget
{
    Q_OBJECT
public:
    explicit Overline(const QString &text = QString(), QWidget *parent = nullptr);

    /** The text as given; it is shown upper-cased. */
    QString text() const { return m_text; }
    void setText(const QString &text);
    /** Places `trailing` at the right end, replacing an earlier one (deleted). */
    void setTrailing(QWidget *trailing);

private:
    QString m_text;
    MLabel *m_label;
    QWidget *m_trailing = nullptr;
    QHBoxLayout *m_layout;
};

} // namespace mirovel::shared
