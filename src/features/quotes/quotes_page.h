#pragma once

#include "features/shell/frame_screens.h"

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::quotes {

/** The company's quote list; a chosen quote opens through the navigator. Until the module is built it says
 * plainly that it comes later. Object names: quotesPage. */
class QuotesPage : public shell::ComingLaterPage
{
    Q_OBJECT
public:
    explicit QuotesPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);
};

} // namespace mirovel::features::quotes
