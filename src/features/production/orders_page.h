#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::production {

/** The list of production orders; a chosen order opens through the navigator. Until the module is built it
 * says plainly that it comes later. Object names: productionPage. */
class OrdersPage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit OrdersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);
};

} // namespace mirovel::features::production
