#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <memory>
#include <optional>

namespace mirovel::engine {
class Construction;
}

namespace mirovel::portal {

/** The elevation of a position as inline SVG: the window drawing painted into an SVG generator in
 *  paths and fills, `frame` filling the profiles, in a view box of `size`. Only the `<svg>` element,
 *  without prolog, so that it goes straight into the page. */
QByteArray positionSvg(const std::shared_ptr<const engine::Construction> &construction, const QColor &frame,
                       const QSizeF &size);

/** The opening values (already eased, 0 closed … 1 open) at which the 3D scene carries the faces; the
 *  page interpolates between neighbours. */
inline constexpr double kSceneFrames[] = {0, 0.25, 0.5, 0.75, 1};

/** The 3D view's scene of a position as the page's script paints it, made by the drawing's scene code
 *  (the faces the app's 3D view paints) with the app's default colours standing in for none: "faces",
 *  each {"c" colour "#rrggbb", "g" glass, "l" layer, "p" its four corners [x, y, z, …] in mm per frame
 *  of kSceneFrames, or one entry when it never moves}; "frames"; the camera's "centre", "distance" and
 *  the overall "width" and "height" that its scale follows; "sashes" whether any leaf opens. */
Json sceneJson(const engine::Construction &construction, std::optional<QColor> inside,
               std::optional<QColor> outside);

} // namespace mirovel::portal
