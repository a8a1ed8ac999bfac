#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::dashboard {

/** The company's dashboard. Until the module is built it says plainly that it comes later.
 *  Object names: dashboardPage. */
class DashboardPage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit DashboardPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);
};

} // namespace mirovel::features::dashboard
