#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::app {
struct Company;
}

namespace mirovel::features::finance {

/** Summaries, invoices, debts, payments, expenses and profit per job. Until the module is built it says
 * plainly that it comes later. Object names: financePage. */
class FinancePage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit FinancePage(data::Repo &repo, const app::Company &company, QWidget *parent = nullptr);
};

} // namespace mirovel::features::finance
