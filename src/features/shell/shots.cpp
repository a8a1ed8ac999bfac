/*
 * Collects the modules' picture runs and gives them the steps they are written in: waiting for a
 * screen, pressing buttons and rows, dismissing dialogs and making a priced sample position. The
 * steps act on live widgets, and until() suspends between checks so that the event loop can go on
 * loading and painting.
 */
#include "features/shell/shots.h"

#include "catalog/catalog.h"
#include "catalog/position_pricer.h"
#include "l10n/strings_scope.h"

#include <QAbstractButton>
#include <QCoro/QCoroTimer>
#include <QMouseEvent>
#include <stdexcept>

namespace mirovel::features::shell {

void ShotsRegistry::add(ModuleShots shots)
{
    // An unset std::function tests false, so a missing visit is refused at registration and not
    // met halfway through a run. Repeated ids are accepted and both entries stay.
    if (shots.id.isEmpty() || !shots.visit)
        throw std::invalid_argument("shots need an id and a visit");
    m_shots.push_back(std::move(shots));
}

QCoro::Task<> ShotTour::wideAndNarrow(QString name, const std::function<QCoro::Task<>()> &prepare)
{
    // Made before `name` is moved away in the next call.
    const QString narrow = name + QStringLiteral("-narrow");
    co_await everyLook(std::move(name), prepare);
    window()->resize(690, 800);
    co_await everyLook(narrow, prepare);
    window()->resize(1440, 900);
}

namespace shot_steps {

QCoro::Task<bool> until(std::function<bool()> condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds returns true at once,
    // and one that comes to hold during the last 20 ms pause still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            co_return false;
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

void click(QWidget *root, const char *name)
{
    if (auto *button = find<QAbstractButton>(root, name))
        button->click();
}

void tap(QWidget *widget)
{
    if (!widget)
        return;
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // On a release the button is named as the cause but is no longer among those held, hence
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void closeDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
}

mirovel::catalog::ConfiguredItem
pricedPosition(const std::shared_ptr<const mirovel::catalog::Catalog> &catalog, engine::Design design,
               const QString &kind, const QString &name, int qty)
{
    // The catalogue must hold at least one system and one glass, as front() of an empty list is
    // undefined.
    const engine::SystemRef &system = catalog->systems().front();
    const engine::GlassRef &glass = catalog->glass().front();
    // The second colour is taken when there are two or more, and it serves for both the inside and
    // the outside.
    const engine::ColorRef color =
        catalog->color(catalog->colors().size() > 1 ? catalog->colors()[1].id : "");
    const catalog::PositionPricer pricer(catalog, design, system, glass, color, color, kind, qty);
    const catalog::PositionPrice price = pricer.price();
    const l10n::S &s = l10n::currentS();
    return catalog::ConfiguredItem{.manualPrice = std::nullopt,
                                   .extras = price.namedExtras(s),
                                   .design = std::move(design),
                                   .qty = qty,
                                   .quote = price.namedQuote(s),
                                   .systemId = system.id,
                                   .glassId = glass.id,
                                   .colorInId = color.id,
                                   .colorOutId = color.id,
                                   .kind = kind,
                                   .name = name};
}

} // namespace shot_steps

} // namespace mirovel::features::shell
