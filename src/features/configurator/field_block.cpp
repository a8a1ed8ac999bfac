/*
 * Shows the settings of the selected leaf and turns changes to them into edits of the design.
 * setState fills the controls from the state and keeps a pointer to it; the handlers set up in the
 * constructor read that pointer when a control changes, compute a new design through DesignOps or
 * withOpening and pass it to applyEdit. Opening, fill and panel model belong to the leaf itself,
 * whereas adapter, passive side and part size are edits of the division that holds it, so those
 * need a parent. The block does not alter the design it was given.
 */
#include "features/configurator/field_block.h"

#include "engine/design_ops.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/panel_edits.h"
#include "features/configurator/panel_model_picker.h"
#include "features/configurator/panel_texts.h"
#include "features/configurator/side_panel.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/mm_field.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirovel::features::configurator {

using engine::Design;
using engine::DesignOps;
using theme::MText;

using l10n::currentS;

// Members are initialised in the order the class declares them. m_partRow has to stay declared
// before m_partCaption and m_partSize, which take it as their parent.
FieldBlock::FieldBlock(QWidget *parent)
    : QWidget(parent), m_openingRow(new QWidget(this)),
      m_openingName(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink2, this)),
      m_fill(new shared::MSegmented(this)), m_panelModel(new PanelModelButton(this)),
      m_adapter(new Toggle(this)),
      m_adapterCaption(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink2, this)),
      m_passive(new shared::MSegmented(this)), m_partRow(new QWidget(this)),
      m_partCaption(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink2, m_partRow)),
      m_partSize(new KeyedMmField(QStringLiteral("partSize"), m_partRow))
{
    setObjectName(QStringLiteral("fieldBlock"));
    m_openingName->setObjectName(QStringLiteral("openingName"));
    m_fill->setObjectName(QStringLiteral("fillSegmented"));
    m_adapter->setObjectName(QStringLiteral("adapterToggle"));
    m_adapterCaption->setObjectName(QStringLiteral("adapterCaption"));
    m_passive->setObjectName(QStringLiteral("passiveSegmented"));
    m_partCaption->setObjectName(QStringLiteral("partSizeCaption"));
    m_adapterCaption->setWordWrap(true);

    // The layout installs itself on the row it gets as parent, which is why layout() on the next
    // line returns it.
    new shared::FlowLayout(8, 8, false, m_openingRow);
    m_openingRow->layout()->setContentsMargins(0, 0, 0, 0);
    auto *part = new QHBoxLayout(m_partRow);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(12);
    part->addWidget(m_partCaption, 1);
    part->addWidget(m_partSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_openingRow);
    column->addWidget(m_openingName);
    column->addWidget(m_fill);
    column->addWidget(m_panelModel);
    column->addWidget(m_adapter);
    column->addWidget(m_adapterCaption);
    column->addWidget(m_passive);
    column->addWidget(m_partRow);

    // Common path for edits of the leaf alone. The state is looked up when the control changes,
    // not when the handler is made, so the edit starts from the design shown last. Without a
    // state, an apply callback or a selection the change is ignored.
    const auto leafEdit = [this](const std::function<engine::Leaf(const engine::Leaf &)> &change) {
        if (m_state && m_state->apply && m_state->selectedId)
            applyEdit(*m_state, DesignOps::setLeaf(m_state->design, *m_state->selectedId, change));
    };
    // The value is the enum's integer, as setState put it into the items.
    connect(m_fill, &shared::MSegmented::changed, this, [leafEdit](const QVariant &value) {
        const auto fill = static_cast<engine::Fill>(value.toInt());
        leafEdit([fill](const engine::Leaf &leaf) { return leaf.copyWith({.fill = fill}); });
    });
    // Picking no model goes through the separate clearPanel flag. Leaving panelModel out of
    // copyWith would not ask for that, as the fill edit above leaves it out too.
    m_panelModel->setOnPicked([leafEdit](const std::optional<QString> &model) {
        if (model)
            leafEdit([code = model->toStdString()](const engine::Leaf &leaf) {
                return leaf.copyWith({.panelModel = code});
            });
        else
            leafEdit([](const engine::Leaf &leaf) { return leaf.copyWith({.clearPanel = true}); });
    });
    m_adapter->setOnChanged([this](bool on) {
        if (!m_state || !m_state->apply || !m_state->selectedId)
            return;
        // A leaf that is the root of the design has no parent division, so there is nothing to put
        // an adapter on and the toggle does nothing.
        if (const auto parent = DesignOps::parentOf(m_state->design, *m_state->selectedId))
            applyEdit(*m_state, DesignOps::setAdapter(m_state->design, parent->division->id(), on));
    });
    connect(m_passive, &shared::MSegmented::changed, this, [this](const QVariant &value) {
        if (!m_state || !m_state->apply || !m_state->selectedId)
            return;
        // Choosing the side passes the adapter as on as well: the control is shown only while the
        // adapter is on. The value is 0 for left and 1 for right.
        if (const auto parent = DesignOps::parentOf(m_state->design, *m_state->selectedId))
            applyEdit(*m_state,
                      DesignOps::setAdapter(m_state->design, parent->division->id(), true, value.toInt()));
    });
    m_partSize->setOnChanged([this](double size) {
        if (!m_state || !m_state->apply || !m_state->selectedId)
            return;
        // The size belongs to the leaf's part in its division, so it is addressed by the
        // division's id and the part's index rather than by the leaf's id.
        if (const auto parent = DesignOps::parentOf(m_state->design, *m_state->selectedId))
            applyEdit(*m_state,
                      DesignOps::setPartSize(m_state->design, parent->division->id(), parent->index, size));
    });
}

// Rebuilds the buttons only when the list differs; an equal list keeps the existing ones, and
// setState then just updates their selection and tooltips. Deleting a button also takes it out of
// the row's layout, so the new ones start from an empty row.
void FieldBlock::setOpenings(const QList<engine::Opening> &openings)
{
    if (openings == m_openings)
        return;
    m_openings = openings;
    for (OpeningButton *button : m_openingButtons)
        delete button;
    m_openingButtons.clear();
    for (const engine::Opening opening : openings) {
        auto *button = new OpeningButton(opening, m_openingRow);
        // The object name ends in the opening's engine name, so it does not depend on the button's
        // place in the row.
        button->setObjectName(QStringLiteral("opening_") + QString::fromStdString(engine::toName(opening)));
        // Each button captures its own opening by value, while the leaf it applies to is the one
        // selected at the time of the click.
        button->setAction([this, opening] {
            if (m_state && m_state->apply && m_state->selectedId)
                applyEdit(*m_state, withOpening(m_state->design, *m_state->selectedId, opening));
        });
        m_openingRow->layout()->addWidget(button);
        m_openingButtons.push_back(button);
    }
}

// The state is kept by pointer and read by later edits, so it must stay alive until the next call
// replaces it. With no selection, or an id that finds no leaf, the controls keep what they showed
// before.
void FieldBlock::setState(const PanelState &state)
{
    m_state = &state;
    const l10n::S &s = currentS();
    if (!state.selectedId)
        return;
    // The id may also name a division or nothing in this design; the cast then gives null and the
    // method stops.
    const auto leaf = std::dynamic_pointer_cast<const engine::Leaf>(
        DesignOps::find(state.design.root(), *state.selectedId));
    if (!leaf)
        return;

    setOpenings(openingsFor(state.kind));
    for (OpeningButton *button : m_openingButtons) {
        button->setSelected(button->opening() == leaf->opening());
        button->setToolTip(s.openingName(button->opening()));
    }
    m_openingName->setText(s.openingName(leaf->opening()));

    m_fill->setItems({{int(engine::Fill::glass), s.glass()}, {int(engine::Fill::panel), s.panel()}});
    m_fill->setValue(int(leaf->fill()));
    const bool panel = leaf->fill() == engine::Fill::panel;
    m_panelModel->setVisible(panel);
    if (panel)
        m_panelModel->setModel(leaf->panelModel()
                                   ? std::optional<QString>(QString::fromStdString(*leaf->panelModel()))
                                   : std::nullopt);

    const auto parent = DesignOps::parentOf(state.design, *state.selectedId);
    // An adapter is offered only between two sashes side by side: a vertical split into exactly
    // two parts, both of them leaves with an opening other than fixed. Two opening leaves qualify;
    // one opening leaf beside a fixed one, three leaves in a row, or a leaf beside a further
    // division do not.
    bool pair = false;
    if (parent) {
        const engine::Division &division = *parent->division;
        pair = division.axis() == engine::SplitAxis::vertical && division.parts().size() == 2;
        for (const engine::Part &part : division.parts()) {
            const auto partLeaf = std::dynamic_pointer_cast<const engine::Leaf>(part.field());
            pair = pair && partLeaf && partLeaf->opening() != engine::Opening::fixed;
        }
    }
    m_adapter->setVisible(pair);
    // `pair` is true only when there is a parent, so testing it first keeps the dereference valid.
    // Caption and side choice follow adapterOn and vanish together with the pair.
    const bool adapterOn = pair && parent->division->adapter();
    m_adapterCaption->setVisible(adapterOn);
    m_passive->setVisible(adapterOn);
    if (pair) {
        m_adapter->setLabel(texts::adapterDivision(s));
        m_adapter->setValue(parent->division->adapter());
    }
    if (adapterOn) {
        m_adapterCaption->setText(texts::adapterSash(s));
        m_passive->setItems({{0, texts::left(s)}, {1, texts::right(s)}});
        m_passive->setValue(parent->division->passive());
    }

    // The size row appears for a leaf in any division, not just a pair; a leaf filling the whole
    // design has no part to size.
    m_partRow->setVisible(parent.has_value());
    if (parent) {
        const engine::Division &division = *parent->division;
        m_partCaption->setText(division.axis() == engine::SplitAxis::vertical ? s.width() : s.height());
        // A new leaf or a new division starts the field afresh, dropping what was being typed.
        shared::MmField *field =
            m_partSize->field(QString::fromStdString(*state.selectedId + "@" + division.id()));
        field->setRange(200, 6000);
        field->setValue(division.parts()[std::size_t(parent->index)].size());
    }
}

} // namespace mirovel::features::configurator
