#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::customers {

/** The customer register; a quote for a customer starts through the navigator. Until the module is built it
 * says plainly that it comes later. Object names: customersPage. */
class CustomersPage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit CustomersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);
};

} // namespace mirovel::features::customers
