#pragma once

#include "data/order_item.h"
#include "shared/m_card.h"

#include <QAbstractButton>
#include <QWidget>
#include <memory>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::production {

/** The strip that warns of material short in stock; a tap anywhere on it opens the list.
 *  Object names: shortageBanner, shortageText. */
class ShortageBanner : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ShortageBanner(QWidget *parent = nullptr);

    void setTexts(const QString &text, const QString &view);
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    shared::MLabel *m_text;
    shared::MLabel *m_view;
};

/** One stage of the track: the connector before it (but for the first, or one that begins a line),
 *  its dot and its label.
 *  Object name: stage_<stage>. */
class StageDot : public QAbstractButton
{
    Q_OBJECT
public:
    StageDot(QString stage, bool first, QWidget *parent = nullptr);

    const QString &stage() const { return m_stage; }
    /** How the dot stands against the order's stage: passed, current or ahead. */
    enum class Standing { passed, current, ahead };
    Standing standing() const { return m_standing; }
    void setStanding(Standing standing);
    void setTexts();
    /** Whether the connector to the stage before shows: not on the first stage, nor on one that
     *  begins a line of the wrapped track. */
    bool connects() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_stage;
    bool m_first;
    Standing m_standing = Standing::ahead;
};

/** The eleven stages in a row that wraps onto a second line where it is too narrow, so none is ever
 *  out of sight; a tap on one asks to move the order there. */
class StageTrack : public QWidget
{
    Q_OBJECT
public:
    explicit StageTrack(QWidget *parent = nullptr);

    /** Marks the stages against the order's status: one without a stage shows every stage ahead. */
    void setStatus(const QString &status);
    void setTexts();
    StageDot *dot(const QString &stage) const;

signals:
    void tapped(const QString &stage);

private:
    std::vector<StageDot *> m_dots;
};

/** One position of the order with its units: label, drawing, name and status, size line and a chip
 *  per unit. Without a profile system in the catalogue the card has no drawing. Object names:
 *  unitCard, unitSize, unitChip. */
class UnitCard : public shared::MCard
{
    Q_OBJECT
public:
    UnitCard(const data::OrderItem &item, const catalog::Catalog &catalog, QWidget *parent = nullptr);

    /** "1200 × 1450 mm · 2 pcs · PVC 70", the system left out for a shutter alone. */
    static QString sizeLine(const data::OrderItem &item, const catalog::Catalog &catalog);
};

} // namespace mirovel::features::production
