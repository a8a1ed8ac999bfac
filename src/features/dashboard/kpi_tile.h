#pragma once

#include "shared/m_card.h"

#include <QString>

namespace mirovel::features::dashboard {

/** One figure tile of the dashboard: the label in capitals (after a 6 × 6 accent dot when
 *  `accent`), the value in large numerals on one line that fades out when too long, and an
 *  optional smaller second line. */
class KpiTile : public shared::MCard
{
    Q_OBJECT
public:
    explicit KpiTile(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value);
    /** Empty hides the second line. */
    void setSub(const QString &sub);
    void setAccent(bool accent);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QString sub() const { return m_sub; }
    bool hasAccent() const { return m_accent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    QString m_sub;
    bool m_accent = false;
};

} // namespace mirovel::features::dashboard
