#pragma once

#include "engine/pricing.h"
#include "features/configurator/panel_edits.h"

#include <QWidget>
#include <array>
#include <qcoro/qcorotask.h>

namespace mirovel::catalog {
struct CatalogArticle;
}

namespace mirovel::shared {
class MLabel;
class MmField;
class Overline;
} // namespace mirovel::shared

namespace mirovel::features::configurator {

struct PanelState;
class IconBtn;
template <typename T> class Select;

/** The roller-shutter block of the side panel: the note on box and window, the shutter article (or the
 *  hint that the catalogue has none), roller shutter or raff store, mounting, drive, side, colour and
 *  box height. Every choice becomes a design edit. Object names: `shutterBlock`, `shutterNote`,
 *  `shutterArticle`, `shutterArticleHint`, `shutterKind`, `shutterMount`, `shutterDrive`, `shutterSide`,
 *  `shutterColor`, `shutterBox`. */
class ShutterBlock : public QWidget
{
    Q_OBJECT
public:
    explicit ShutterBlock(QWidget *parent = nullptr);

    /** Shows the state's shutter; the design must have one. */
    void setState(const PanelState &state);

private:
    const PanelState *m_state = nullptr;
    shared::MLabel *m_note;
    Select<const catalog::CatalogArticle *> *m_article;
    shared::MLabel *m_articleHint;
    Select<bool> *m_raff;
    Select<engine::ShutterMount> *m_mount;
    Select<engine::ShutterDrive> *m_drive;
    Select<QString> *m_side;
    Select<engine::ColorRef> *m_color;
    shared::MmField *m_box;
};

/** The extension-profile block: one width choice per side with its "Other size" button, and the note
 *  on the window's own and outer size while any extension is set. Object names: `extensionBlock`,
 *  `extensionHeading`, `ext_bottom`, `ext_top`, `ext_left`, `ext_right` (the selects), `extOther_bottom`
 *  … (their buttons), `extensionNote`. */
class ExtensionBlock : public QWidget
{
    Q_OBJECT
public:
    explicit ExtensionBlock(QWidget *parent = nullptr);

    void setState(const PanelState &state);

private:
    QCoro::Task<> askOtherSize(ExtSide side);
    void choose(ExtSide side, double width);

    const PanelState *m_state = nullptr;
    shared::Overline *m_heading;
    std::array<Select<double> *, 4> m_selects;
    std::array<IconBtn *, 4> m_others;
    shared::MLabel *m_note;
};

/** The label of a side's extension select: "Extension below", "… above", "… left", "… right". */
QString extensionLabel(const l10n::S &s, ExtSide side);

} // namespace mirovel::features::configurator
