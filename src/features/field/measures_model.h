#pragma once

#include "engine/json.h"
#include "features/field/measure_line.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::field {

/** Where a measurement stands, derived from its row: quoted, sent to the office, or a draft. */
enum class MeasureState { draft, sent, quoted };

/** One card of the measurement list as it is shown, made once per row when the list is read. */
struct MeasureCard
{
    Json row;
    MeasureState state = MeasureState::draft;
    QString heading;
    /** Address, positions and pieces, date, joined by " · ". */
    QString subline;
    /** The first five valid lines, drawn as small pictures. */
    std::vector<MeasureLine> thumbs;
    /** Valid lines beyond the five drawn. */
    int more = 0;
};

/** The card of one `visits` row of a measurement in the language of `s`. A row whose lines cannot be
 *  read shows "–" for its counts and no drawings. */
MeasureCard measureCard(const Json &row, const l10n::S &s);

/** The measurements of the list, one card each, in the order read. */
class MeasuresModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { sublineRole = Qt::UserRole + 1, thumbCountRole, moreRole, stateRole, buttonRole, idRole };

    MeasuresModel(std::vector<MeasureCard> cards, bool office, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool office() const { return m_office; }
    const MeasureCard &card(int row) const { return m_cards[std::size_t(row)]; }
    /** The text of the card's button: "Create quote" or "Open quote" in office mode; none in field mode. */
    QString buttonText(int row) const;

private:
    std::vector<MeasureCard> m_cards;
    bool m_office;
};

/** Paints the measurement cards: heading with its status chip, the line under it, the drawings and,
 *  at the right, the card's button or a chevron. The drawings are painted once per distinct line
 *  (kind, sizes, shutter) into a cache and only for cards in view. */
class MeasuresDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MeasuresDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    /** The button of a card painted in `cell`; empty for a card without one. */
    QRect buttonRect(const QRect &cell, const QModelIndex &index) const;
    /** The drawings painted since the cache was last emptied. */
    int thumbsPainted() const { return m_painted; }
    /** Whether the card buttons take taps (false while a quote is being made). */
    void setButtonsEnabled(bool enabled);

signals:
    /** A tap on a card outside its button. */
    void cardClicked(int row);
    void buttonClicked(int row);

private:
    int paintEnd(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                 const MeasureCard &card, const QRect &box) const;
    void paintThumbs(QPainter *painter, const MeasureCard &card, int left, int y) const;
    QPixmap thumb(const MeasureLine &line, qreal dpr) const;

    mutable QHash<QString, QPixmap> m_thumbs;
    mutable int m_painted = 0;
    bool m_buttonsEnabled = true;
};

} // namespace mirovel::features::field
