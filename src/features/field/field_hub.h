#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::app {
struct Company;
}

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::field {

/** The field agenda (tab 0) and the site measurements (tab 1). Until the module is built it says plainly that
 * it comes later. Object names: fieldPage. */
class FieldHub : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit FieldHub(int tab, data::Repo &repo, const app::Company &company, shell::Navigator &navigator,
                      QWidget *parent = nullptr);
};

} // namespace mirovel::features::field
