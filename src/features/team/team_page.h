#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::app {
struct Company;
}

namespace mirovel::features::team {

/** The company's members and invitations. Until the module is built it says plainly that it comes later.
 *  Object names: teamPage. */
class TeamPage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit TeamPage(data::Repo &repo, const app::Company &company, QWidget *parent = nullptr);
};

} // namespace mirovel::features::team
