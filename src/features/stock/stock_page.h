#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::app {
struct Company;
}

namespace mirovel::features::stock {

/** Stock levels, offcuts, purchase orders and suppliers. Until the module is built it says plainly that it
 * comes later. Object names: stockPage. */
class StockPage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit StockPage(data::Repo &repo, const app::Company &company, QWidget *parent = nullptr);
};

} // namespace mirovel::features::stock
