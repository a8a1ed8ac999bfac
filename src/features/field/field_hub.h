#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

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

class FieldPage;

/** The field module's page: the agenda of visits (tab 0); the site measurements (tab 1) join it
 *  later, until then every tab shows the agenda. Object names: fieldHub, and the agenda's own. */
class FieldHub : public QWidget
{
    Q_OBJECT
public:
    /** `now`: the local time now (tests hand in a fixed one). */
    FieldHub(int tab, data::Repo &repo, const app::Company &company, shell::Navigator &navigator,
             std::function<QDateTime()> now, QWidget *parent = nullptr);

    FieldPage *agenda() const { return m_agenda; }

private:
    FieldPage *m_agenda;
};

} // namespace mirovel::features::field
