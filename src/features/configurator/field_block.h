#pragma once

#include "engine/design.h"

#include <QList>
#include <QWidget>
#include <vector>

namespace mirovel::shared {
class MLabel;
class MSegmented;
} // namespace mirovel::shared

namespace mirovel::features::configurator {

struct PanelState;
class KeyedMmField;
class OpeningButton;
class PanelModelButton;
class Toggle;

/** The settings of the selected leaf: its opening among those of the kind, the opening's name, glass or
 *  panel, the panel model, the adapter pair of its division and the size of its part. Object names:
 *  `fieldBlock`, `opening_<index of the opening>` for each button, `openingName`, `fillSegmented`,
 *  `panelModelButton`, `adapterToggle`, `adapterCaption`, `passiveSegmented`, `partSizeCaption`,
 *  `partSize`. */
class FieldBlock : public QWidget
{
    Q_OBJECT
public:
    explicit FieldBlock(QWidget *parent = nullptr);

    /** Shows the state's selected leaf; the state must select one. */
    void setState(const PanelState &state);

private:
    void setOpenings(const QList<engine::Opening> &openings);

    const PanelState *m_state = nullptr;
    QWidget *m_openingRow;
    QList<engine::Opening> m_openings;
    std::vector<OpeningButton *> m_openingButtons;
    shared::MLabel *m_openingName;
    shared::MSegmented *m_fill;
    PanelModelButton *m_panelModel;
    Toggle *m_adapter;
    shared::MLabel *m_adapterCaption;
    shared::MSegmented *m_passive;
    QWidget *m_partRow;
    shared::MLabel *m_partCaption;
    KeyedMmField *m_partSize;
};

} // namespace mirovel::features::configurator
