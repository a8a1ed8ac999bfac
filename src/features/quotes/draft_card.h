#pragma once

#include "engine/system_geometry.h"
#include "features/quotes/draft_position.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MCard;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

class DraftDrawing;

/** One draft position on the sketch page, on which the user checks and corrects what the reader
 *  saw: size and quantity, kind, the fields with their openings, adapter, shutter, extension below,
 *  insect screen and sill, the name for the quote, and a drawing. Values the reader was unsure of
 *  are framed in the warning colour until changed. Every change edits the draft in place and
 *  announces changed(); the page then prices it again and hands back price, name and drawing.
 *  Object names (inside the card): draftTitle, draftPrice, draftSplit, draftRemove, draftName,
 *  draftDrawing, draftWidth, draftHeight, draftQty, draftKind_<kind>, draftColumnWidth_<i>,
 *  draftOpening_<i>, draftPanel_<i>, draftFrosted_<i>, draftRemoveField_<i>, draftAdapter,
 *  draftAddField, draftShutter, draftBox, draftRaff, draftDrive, draftExtension, draftExtensionField,
 *  draftInsect, draftSill, draftNote, and doubt_<key> about each framed control. */
class DraftCard : public QWidget
{
    Q_OBJECT
public:
    /** Below this width the drawing stands above the editor. */
    static constexpr int kSideBySide = 560;

    explicit DraftCard(std::shared_ptr<DraftPosition> draft, QWidget *parent = nullptr);

    const std::shared_ptr<DraftPosition> &draft() const { return m_draft; }
    /** What the page worked out for the draft: its place, the system's geometry for the drawing, the
     *  unit price, the name the draft would get and the look of the chosen glass. */
    void show(int index, const engine::SystemGeometry &geometry, double price, const QString &name,
              std::optional<std::uint32_t> look);

    // The card's changes, as its controls make them.
    void chooseKind(const QString &kind);
    void setWidth(double value);
    void setHeight(double value);
    void setQty(double value);
    void setColumnWidth(int column, double value);
    void setOpening(int column, engine::Opening opening);
    void setPanel(int column, bool on);
    void setFrosted(int column, bool on);
    void removeColumn(int column);
    void addColumn();
    void setAdapter(bool on);
    void setShutter(bool on);
    void setBox(double value);
    void setRaff(bool on);
    /** "none" (strap), "left" or "right". */
    void setDrive(const QString &side);
    void setExtension(bool on);
    void setExtBottom(double value);
    void setInsectNet(bool on);
    void setOuterSill(bool on);

    /** The openings a field of that kind offers, in order. */
    static std::vector<engine::Opening> openingsFor(const QString &kind);

signals:
    void changed();
    void removeRequested();
    void splitRequested(int afterField);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    /** Runs a change, clears the key and tells the page; the controls follow on the next turn. */
    void edit(const QString &key, const std::function<void()> &change);
    void scheduleRebuild();
    void rebuild();
    void clearEditor();
    void buildSizes(const l10n::S &s);
    void buildKinds(const l10n::S &s);
    void buildFields(const l10n::S &s);
    QWidget *fieldLine(const l10n::S &s, QWidget *fields, int n);
    QComboBox *openingBox(const l10n::S &s, QWidget *row, int n);
    void buildExtras(const l10n::S &s);
    void buildShutter(const l10n::S &s, QWidget *extras, QLayout *extraRow);
    QWidget *flagged(const QString &key, QWidget *control);

    std::shared_ptr<DraftPosition> m_draft;
    int m_index = 0;
    double m_price = 0;
    QString m_name;
    engine::SystemGeometry m_geometry;
    std::optional<std::uint32_t> m_look;
    bool m_rebuildQueued = false;

    shared::MCard *m_card = nullptr;
    shared::MLabel *m_title = nullptr;
    shared::MLabel *m_priceLabel = nullptr;
    QWidget *m_split = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QBoxLayout *m_body = nullptr;
    DraftDrawing *m_drawing = nullptr;
    QWidget *m_editor = nullptr;
    QVBoxLayout *m_editorLayout = nullptr;
};

} // namespace mirovel::features::quotes
