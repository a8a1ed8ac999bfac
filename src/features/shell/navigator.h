#pragma once

#include "catalog/configured_item.h"
#include "features/shell/module_registry.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace mirovel::data {
struct Customer;
}

namespace mirovel::features::shell {

/** How a page opens another module's page without knowing that module: the shell's root carries
 *  each request out on its navigation state, so no module links another. */
class Navigator
{
public:
    virtual ~Navigator() = default;

    /** Switches to `module` on its tab `tab`; an open quote or order closes. */
    virtual void goTo(Module module, int tab = 0) = 0;
    /** Shows the editor of one quote in the quotes module. */
    virtual void openQuote(const QString &quoteId) = 0;
    /** Leaves the quote editor for the quote list. */
    virtual void closeQuote() = 0;
    /** Shows one production order in the production module; an open quote closes. */
    virtual void openOrder(const QString &orderId) = 0;
    /** Leaves the order for the order list. */
    virtual void closeOrder() = 0;
    /** Creates a quote for `customer` and opens it; without a customer the user is asked for one
     *  first (and may choose none). A failure is reported to the user there. */
    virtual void newQuote(const std::optional<data::Customer> &customer) = 0;
    /** The module's page the shell shows now (a list, an open quote or order); null when none. */
    virtual QWidget *shownPage() const = 0;
    /** Opens the signed-in user's profile above the current page. */
    virtual void openProfile() = 0;
    /** Opens the configurator over the whole window on `input`, with prices including `vatRate`
     *  percent: the finished position once the user adds it, nothing when the user closes it (or
     *  when no configurator can open now). The page that asked checks that it still exists after
     *  the wait. */
    virtual QCoro::Task<std::optional<mirovel::catalog::ConfiguredItem>>
    editPosition(mirovel::catalog::ConfiguratorInput input, double vatRate) = 0;

protected:
    Navigator() = default;
    Navigator(const Navigator &) = default;
    Navigator &operator=(const Navigator &) = default;
};

} // namespace mirovel::features::shell
