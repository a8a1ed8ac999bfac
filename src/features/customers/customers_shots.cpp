/*
 * Fills the customer register with sample rows and drives it through its list and its dialog for
 * the screenshot tour. registerShots() adds the visit under the id "customers". When the visit
 * runs, it saves the rows first, so the list opens with them in place, then hands the tour one
 * function that opens the list and one that opens the dialog.
 */
#include "features/customers/customers_shots.h"

#include "data/customer.h"
#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"

#include <QCoro/QCoroTimer>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace mirovel::features::customers {

namespace {

using namespace shell::shot_steps;

/** The customer register wide and narrow with its dialog for a business. */
QCoro::Task<> visitCustomers(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    data::Repo &repo = tour.company().repo();
    const QList<Json> more{
        Json{{"name", "Dyer e Dritare Kosova L.L.C."},
             {"kind", "business"},
             {"phone", "038 600 700"},
             {"email", "zyra@dyerdritare-kosova.com"},
             {"address", "Rr. Agim Ramadani 14"},
             {"city", "Prishtinë"},
             {"business_no", "811 234 567"},
             {"notes", "Fatura në emër të firmës; pagesa me bankë."}},
        Json{{"name", "Vjosa Berisha"},
             {"phone", "045 333 888"},
             {"email", "vjosa.b@mail.com"},
             {"city", "Ferizaj"}},
        Json{{"name", "Luan Morina"}, {"address", "Lagjja Dardania"}, {"city", "Mitrovicë"}},
    };
    // The function objects are named locals because a lambda coroutine reads its captures from the
    // closure, which must still exist when the coroutine resumes.
    const std::function<QCoro::Task<data::Customer>(Json)> save = [&repo](Json row) {
        return repo.saveCustomer(std::move(row));
    };
    const std::vector<data::Customer> saved = co_await writeInTurn(more, save);
    // The first sample row is the business one, and front() needs at least one saved row.
    const std::optional<data::Customer> business = saved.front();
    const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
        root.goTo(shell::Module::customers);
        co_return;
    };
    co_await tour.wideAndNarrow(QStringLiteral("customers-list"), openList);
    // Closing first lets this run repeatedly without stacking dialogs; the pause returns to the
    // event loop before the next one opens.
    const std::function<QCoro::Task<>()> openBusiness = [window, &repo, business]() -> QCoro::Task<> {
        closeDialogs();
        co_await QCoro::sleepFor(50ms);
        domain_widgets::showCustomerDialog(window, repo, business);
    };
    co_await tour.everyLook(QStringLiteral("customer-edit-business"), openBusiness);
    closeDialogs();
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("customers"), .visit = visitCustomers});
}

} // namespace mirovel::features::customers
