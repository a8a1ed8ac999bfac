#pragma once

#include <QIcon>

namespace mirovel::features::back_office {

/** Line icons of the back office's mail and social publishing, beyond the kit's own. */
enum class PublishIcon { film, carousel, stories, image, play, openNew, copy, sync };

QIcon publishIcon(PublishIcon icon);

} // namespace mirovel::features::back_office
