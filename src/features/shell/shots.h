#pragma once

#include "catalog/configured_item.h"
#include "data/repo.h"
#include "engine/design.h"
#include "features/shell/navigator.h"
#include "shared/m_dialog.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace mirovel::app {
class AppBackend;
class PinLock;
} // namespace mirovel::app

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::features::shell {

class CompanyServices;
struct RunServices;

/** The shots command's run as a module's shots see it: the window the app fills, the app's own
 *  navigation and services, and the pictures. The tour that runs the command provides it. */
class ShotTour
{
public:
    virtual ~ShotTour() = default;

    virtual QWidget *window() const = 0;
    /** The app's navigation: the shell shows the pages it opens. */
    virtual Navigator &navigator() = 0;
    virtual RunServices &run() = 0;
    /** The demonstration company's services: the tour starts each of the company's shots only with
     *  the company selected. */
    virtual CompanyServices &company() const = 0;
    /** The run's embedded service, for sample data the app itself cannot write. */
    virtual app::AppBackend &backend() = 0;
    virtual app::PinLock &pinLock() = 0;
    /** How a configured position is stored on a quote, as the quote editor stores it. */
    virtual data::Repo::ItemInput position(const mirovel::catalog::ConfiguredItem &item,
                                           const QString &quoteId) = 0;

    /** Takes `name` in both themes and the three screen languages; `prepare` runs before each.
     *  `prepare` is taken by reference and named by every caller: GCC 12 destroys twice a function
     *  object built inside a co_await expression. */
    virtual QCoro::Task<> everyLook(QString name, const std::function<QCoro::Task<>()> &prepare = {}) = 0;
    /** The same of another top-level widget than the window (a preview window of its own). */
    virtual QCoro::Task<> everyLookOf(QWidget *widget, QString name,
                                      const std::function<QCoro::Task<>()> &prepare = {}) = 0;
    /** Takes `name` of the widget `make` builds, shown alone in the window's place. */
    virtual QCoro::Task<> alone(QString name, std::function<QWidget *()> make) = 0;
    /** Takes `name` at the window's full size and `name`-narrow at 690 px wide (a module's list as
     *  a narrow window shows it), `prepare` before each look; the window is full size again after. */
    QCoro::Task<> wideAndNarrow(QString name, const std::function<QCoro::Task<>()> &prepare);
    /** Lets layouts, animations and loads settle before a picture. */
    virtual QCoro::Task<> settle() = 0;
    /** Reports a screen that could not be reached or pictured; the command then fails. */
    virtual void fail(const QString &what) = 0;

protected:
    ShotTour() = default;
    ShotTour(const ShotTour &) = default;
    ShotTour &operator=(const ShotTour &) = default;
};

/** When a module's pictures are taken: signed in to the demonstration company, or afterwards signed
 *  in anew as the operator of the back office. */
enum class ShotsStage { company, backOffice };

/** One module's pictures: the screens it visits, with the data they show. */
struct ModuleShots
{
    QString id{}; // the module's, as in "quotes"
    std::function<QCoro::Task<>(ShotTour &tour)> visit{};
    ShotsStage stage = ShotsStage::company;
};

/** The modules' shots in the order they are taken: a module's data stays for the ones after it, so
 *  the order is the registration's. Filled by one explicit call per module from the composition
 *  root, as the modules are. */
class ShotsRegistry
{
public:
    /** Throws std::invalid_argument for shots without id or visit. */
    void add(ModuleShots shots);
    const std::vector<ModuleShots> &all() const { return m_shots; }

private:
    std::vector<ModuleShots> m_shots;
};

/** The steps a module's shots are written in, named at once with `using namespace shell::shot_steps;`
 *  (the chrono literals of their pauses included). */
namespace shot_steps {

using namespace std::chrono_literals;

/** Waits until `condition` holds, at most `limit`; whether it came to hold. */
QCoro::Task<bool> until(std::function<bool()> condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));

template <typename T> T *find(QWidget *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

/** Clicks the button `name` inside `root`, if there is one. */
void click(QWidget *root, const char *name);
/** A tap on a widget that acts on the mouse's release (a list row), at its centre. */
void tap(QWidget *widget);
/** Dismisses every dialog of the kit on show. */
void closeDialogs();
/** The first visible dialog's child of that type and name. */
template <typename T> T *inDialogs(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            if (T *found = dialog->findChild<T *>(QString::fromLatin1(name)))
                return found;
    return nullptr;
}

/** A position as the configurator would hand it back, priced with the company's catalogue. */
mirovel::catalog::ConfiguredItem
pricedPosition(const std::shared_ptr<const mirovel::catalog::Catalog> &catalog, engine::Design design,
               const QString &kind, const QString &name, int qty);

/** Writes sample rows one after another with `write`, each at least a millisecond after the one
 *  before: the lists read their rows newest first and order rows of one millisecond by their ids,
 *  which are random, so rows written faster would be pictured in another order every run. What each
 *  write returned, in the order of `rows`. `write` is taken by reference and named by every caller:
 *  GCC 12 destroys twice a function object built inside a co_await expression. */
template <typename T>
QCoro::Task<std::vector<T>> writeInTurn(QList<Json> rows, const std::function<QCoro::Task<T>(Json)> &write)
{
    std::vector<T> written;
    for (const Json &row : rows) {
        if (!written.empty())
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        written.push_back(co_await write(row));
    }
    co_return written;
}

/** Opens `module` on `tab` of its page of type `Page`, then waits until the tab shows one of the
 *  children named in `shown`. */
template <typename Page>
std::function<QCoro::Task<>()> tabOpener(ShotTour &tour, Module module, int tab,
                                         std::vector<const char *> shown)
{
    return [&tour, module, tab, shown = std::move(shown)]() -> QCoro::Task<> {
        QWidget *window = tour.window();
        const auto page = [window] { return window->findChild<Page *>(); };
        closeDialogs();
        tour.navigator().goTo(module);
        co_await until([page] { return page() != nullptr; });
        page()->setTab(tab);
        co_await until([onPage = page(), &shown] {
            return std::any_of(shown.begin(), shown.end(),
                               [onPage](const char *name) { return find<QWidget>(onPage, name) != nullptr; });
        });
    };
}

} // namespace shot_steps

} // namespace mirovel::features::shell
