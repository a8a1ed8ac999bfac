#pragma once

#include "engine/design.h"
#include "engine/pricing.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QVBoxLayout;

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MLabel;
class MmField;
class MSegmented;
class Overline;
} // namespace mirovel::shared

namespace mirovel::features::configurator {

class ExtensionBlock;
class FieldBlock;
class KindPicker;
class ShutterBlock;
class Toggle;
class Tool;
template <typename T> class Select;

/** Everything the side panel shows and every way back to its page. The panel keeps none of it beyond
 *  the next `setState`: each edit is computed from the design it was given and handed to `apply`. */
struct PanelState
{
    std::shared_ptr<const catalog::Catalog> catalog;
    engine::Design design = engine::Design::single(1300, 1400);
    /** The selected leaf; none when nothing is selected. */
    std::optional<std::string> selectedId;
    /** "window", "balcony_door", "door", "sliding", "fixed" or "shutter". */
    QString kind = QStringLiteral("window");
    engine::SystemRef system;
    engine::GlassRef glass;
    engine::ColorRef colorIn;
    engine::ColorRef colorOut;
    /** Ids of the add-on articles chosen for the position. */
    std::set<std::string> addOnIds;
    /** The quantity the pricer gives an add-on for the current design. */
    std::function<double(const catalog::CatalogArticle &)> addOnQty;
    std::function<void(const std::string &articleId, bool on)> onAddOn;
    std::function<void(const QString &kind)> onKind;
    std::function<void(const engine::SystemRef &)> onSystem;
    std::function<void(const engine::GlassRef &)> onGlass;
    std::function<void(const engine::ColorRef &)> onColorIn;
    std::function<void(const engine::ColorRef &)> onColorOut;
    /** Takes every design edit of the panel. */
    std::function<void(const engine::Design &)> apply;
};

/** Hands `design` to the state's `apply` through a copy of that function: the call gives the panel a new
 *  state, which replaces the function while it runs. */
void applyEdit(const PanelState &state, const engine::Design &design);

/** A number field that starts afresh (dropping text being typed) whenever its key changes: the outer
 *  size fields are keyed by the sizes they do not own. */
class KeyedMmField : public QWidget
{
    Q_OBJECT
public:
    KeyedMmField(QString fieldName, QWidget *parent = nullptr);

    /** The field for `key`: the present one when the key is the same, else a new one. */
    shared::MmField *field(const QString &key);
    shared::MmField *field() const { return m_field; }
    void setOnChanged(std::function<void(double)> onChanged) { m_onChanged = std::move(onChanged); }

private:
    QString m_name;
    QString m_key;
    shared::MmField *m_field = nullptr;
    std::function<void(double)> m_onChanged;
};

/** The add-ons of the catalogue as one bordered list of tappable rows: a check box, the name, and the
 *  quantity with its amount. Object names: `addOnList`, and `addOn_<article id>` for each row. */
class AddOnList : public QWidget
{
    Q_OBJECT
public:
    explicit AddOnList(QWidget *parent = nullptr);

    void setState(const PanelState &state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<std::string> m_ids;
    QVBoxLayout *m_rows;
};

/** The column of controls beside the drawing: kind, system, colours, glass, add-ons, outer size, roller
 *  shutter, extension profiles, threshold, structure tools and the selected field. Each user action
 *  becomes a design edit handed to the state's `apply`, or a call of one of its page callbacks.
 *  Object names: `configuratorPanel`, `productHeading`, `kindPicker`, `systemSelect`, `colorInSelect`,
 *  `colorOutSelect`, `glassSelect`, `extrasHeading`, `addOnList`, `addOnHint`, `sizeHeading`, `outerWidth`,
 *  `outerHeight`, `shutterHeading`, `shutterToggle`, `shutterBlock`, `extensionBlock`, `thresholdToggle`,
 *  `structureHeading`, `tool_cols2`, `tool_cols3`, `tool_rows2`, `tool_top`, `tool_merge`, `fieldHeading`,
 *  `fieldBlock`, `selectFieldHint`, `demoNote`. */
class Panel : public QWidget
{
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);
    ~Panel() override;

    void setState(PanelState state);
    const PanelState &state() const { return m_state; }

private:
    // The constructor's steps.
    void nameParts();
    void layOutGroups();
    void layOutColumn();
    void connectChoices();
    /** Shows the state, group by group from the top. */
    void refresh();
    void refreshChoices(const l10n::S &s, const catalog::Catalog &catalog, bool shutterKind);
    void refreshAddOns(const l10n::S &s, const catalog::Catalog &catalog, bool shutterKind);
    void refreshSize(const l10n::S &s, const engine::Design &design);
    void refreshShutter(const l10n::S &s, const engine::Design &design, bool door, bool shutterKind);
    void refreshStructure(const l10n::S &s, const engine::Design &design, bool shutterKind);
    void apply(const engine::Design &design) const;

    PanelState m_state;
    shared::Overline *m_productHeading;
    KindPicker *m_kindPicker;
    Select<engine::SystemRef> *m_system;
    QWidget *m_colors;
    Select<engine::ColorRef> *m_colorIn;
    Select<engine::ColorRef> *m_colorOut;
    Select<engine::GlassRef> *m_glass;
    QWidget *m_extras;
    shared::Overline *m_extrasHeading;
    AddOnList *m_addOns;
    shared::MLabel *m_addOnHint;
    shared::Overline *m_sizeHeading;
    QWidget *m_size;
    KeyedMmField *m_outerWidth;
    KeyedMmField *m_outerHeight;
    shared::Overline *m_shutterHeading;
    Toggle *m_shutterToggle;
    ShutterBlock *m_shutterBlock;
    ExtensionBlock *m_extensionBlock;
    Toggle *m_threshold;
    QWidget *m_structure;
    shared::Overline *m_structureHeading;
    std::vector<Tool *> m_tools;
    QWidget *m_field;
    shared::Overline *m_fieldHeading;
    FieldBlock *m_fieldBlock;
    shared::MLabel *m_selectFieldHint;
    QWidget *m_demoNote;
    shared::MLabel *m_demoText;
};

} // namespace mirovel::features::configurator
