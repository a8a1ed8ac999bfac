#pragma once

#include "features/field/measure_line.h"
#include "shared/m_card.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace mirovel::engine {
class Construction;
}

namespace mirovel::shared {
class MButton;
class MLabel;
class MSwitch;
} // namespace mirovel::shared

namespace mirovel::features::field {

/** The body of a dialog about lines a quote cannot take: `intro`, then each of `lines` on its own
 *  line. Object names: leftOutIntro, leftOutLines. */
QWidget *leftOutBody(const QString &intro, const QStringList &lines);

/** Says which lines a quote made from a measurement left out and why, until closed (leftOutClose). */
void showLeftOutOfQuote(QWidget *context, const QStringList &lines);

/** The construction a measured line is drawn from: its design on a profile system of default sizes. */
std::shared_ptr<const engine::Construction> measuredConstruction(const MeasureLine &line);

/** Pieces of a line: minus, the number and plus. Never below 1, no upper limit; a button that would
 *  go below 1, or any button while disabled, does nothing and shows a muted icon.
 *  Object names: qtyMinus, qtyValue, qtyPlus. */
class MeasureStepper : public QWidget
{
    Q_OBJECT
public:
    MeasureStepper(int value, bool enabled, QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);

signals:
    void changed(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    int m_value;
    bool m_enabled;
    shared::MButton *m_minus;
    shared::MLabel *m_number;
    shared::MButton *m_plus;
};

/** The small drawing of a measured line, or "Enter sizes" while it has none; a tap on a drawing
 *  opens the preview. */
class MeasurePreviewTile : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MeasurePreviewTile(QWidget *parent = nullptr);
    void setLine(const MeasureLine &line);
    /** What the tile says under or instead of its drawing. */
    QString caption() const;
    bool hasDrawing() const { return m_construction != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const engine::Construction> m_construction;
};

/** One measured opening in the editor: its number, room, kind, sizes, pieces, drawing, shutter and
 *  note. Every change makes a new line and hands it on; the card keeps its typed texts until it is
 *  made anew (the editor does so whenever lines are added, copied or removed).
 *
 *  Object names: line_<index> (the card), lineBadge, lineRoom, lineCopy, lineRemove,
 *  kind_<code> (the kind strip's tiles), lineWidth, lineHeight, lineQty (the stepper),
 *  linePreview, lineShutter, lineNote; lineRoomLimit and lineNoteLimit say that room or note is full,
 *  lineSizeBound that the sizes are larger than a system makes. */
class MeasureLineCard : public shared::MCard
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const MeasureLine &)> changed;
        std::function<void()> copy;
        /** None when the line may not be removed (it is the only one). */
        std::function<void()> remove;
    };

    MeasureLineCard(int index, const MeasureLine &line, bool readOnly, Actions actions,
                    QWidget *parent = nullptr);

    const MeasureLine &line() const { return m_line; }
    int index() const { return m_index; }
    /** Opens the preview of the line (only a valid one has one). */
    void preview();

private:
    // The constructor's parts, top to bottom.
    void addHeader(QVBoxLayout *column);
    void addKindStrip(QVBoxLayout *column);
    void addSizesAndPieces(QVBoxLayout *column);
    void addShutter(QVBoxLayout *column);
    void addNote(QVBoxLayout *column);
    void change(const MeasureLine &line);
    void refresh();
    QLineEdit *sizeField(const QString &name, double value);
    /** Stops an editable card's input at `most` characters (a read-only card shows it whole); true
     *  when what it showed was cut there. */
    bool bound(QLineEdit *edit, std::size_t most) const;

    int m_index;
    MeasureLine m_line;
    bool m_readOnly;
    Actions m_actions;
    QList<QAbstractButton *> m_kinds;
    MeasurePreviewTile *m_preview;
    QWidget *m_shutterRow;
    /** Under the sizes while the line is larger than a system makes. */
    shared::MLabel *m_sizeBound;
    shared::MSwitch *m_shutter;
};

} // namespace mirovel::features::field
