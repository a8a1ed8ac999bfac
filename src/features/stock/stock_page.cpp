/*
 * Runs the stock page: it picks the widget for the current tab, shows the forms and starts the
 * writes that follow from them. The tab, the open order's id and the low filter live in the page,
 * and a rebuild creates the content anew from them, so they have to be set before it. The actions
 * are coroutines that wait for a form or a read. The page may be destroyed meanwhile, so they hold
 * a guarded pointer and check it before they touch the page again. Writes are wrapped in functions
 * and handed to run, which takes an optional success text and button.
 */
#include "features/stock/stock_page.h"

#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "data/stock_on_hand.h"
#include "engine/text_rules.h"
#include "features/stock/offcuts_tab.h"
#include "features/stock/purchase_lines.h"
#include "features/stock/purchase_orders_tab.h"
#include "features/stock/stock_levels.h"
#include "features/stock/stock_queries.h"
#include "features/stock/stock_tab.h"
#include "features/stock/stock_texts.h"
#include "features/stock/suppliers_tab.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/toast.h"

#include <QDebug>
#include <QPointer>
#include <map>

namespace mirovel::features::stock {

using l10n::currentS;

namespace {

/** Awaits what an action needs before it goes on; a failure is logged and told with the shared
 *  failure text while the page is shown, and gives nothing. */
template <typename T> QCoro::Task<std::optional<T>> readFor(QWidget *shown, QCoro::Task<T> read)
{
    // Taken before the wait, because the plain pointer would dangle if the page were destroyed
    // during the read, while this one turns null.
    const QPointer<QWidget> page(shown);
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("STOCK_ERROR: ") + QString::fromUtf8(error.what());
    }
    if (page)
        shared::showMToast(page, currentS().somethingWrong(), true);
    // Reached only after a failure that has already been told, so callers stop on an empty result
    // without a message of their own.
    co_return std::nullopt;
}

} // namespace

StockPage::StockPage(data::Repo &repo, const app::Company &company,
                     std::shared_ptr<const catalog::Catalog> catalog, QWidget *parent)
    : TabbedPage(QStringLiteral("stock"), QStringLiteral("stockAction"), parent), m_repo(repo),
      m_company(company), m_catalog(std::move(catalog))
{
    connect(action(), &QAbstractButton::clicked, this, &StockPage::headerAction);
    connect(tabs(), &shared::MTabs::changed, this, &StockPage::setTab);
    // The built widgets hold texts in the old language, so the content is rebuilt as well as the
    // labels. With the page as context, the connection ends with it.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        rebuild();
    });
    setTexts();
    rebuild();
}

bool StockPage::canMove() const
{
    // The role is a set of bits, and one bit in common with the mask is enough.
    return (m_company.role & engine::roles::MAKE) != 0;
}

bool StockPage::seesCosts() const
{
    return (m_company.role & engine::roles::COST) != 0;
}

void StockPage::setTab(int tab)
{
    // Relies on the order of the tab numbers: the two tabs about costs come last, so one upper
    // bound shuts them off. The labels in setTexts must follow the same order.
    const int last = seesCosts() ? suppliersTab : offcutsTab;
    if (tab < stockTab || tab > last)
        return;
    tabs()->setIndex(tab);
    m_tab = tab;
    // Choosing a tab closes the open order. The detail's back button depends on this: it selects
    // the orders tab again and so returns to the list.
    m_openOrder.clear();
    rebuild();
}

void StockPage::showOrder(const QString &id)
{
    if (!seesCosts())
        return;
    // Sets the tab directly and does not call setTab, which would clear the order id and build the
    // list first. The id must be in place before the rebuild, since it decides between list and
    // detail.
    m_tab = ordersTab;
    tabs()->setIndex(m_tab);
    m_openOrder = id;
    rebuild();
}

void StockPage::setTexts()
{
    const l10n::S &s = currentS();
    header()->setTitle(s.mStock());
    QStringList labels{texts::stockTab(s), texts::offcuts(s)};
    // Without the cost role the last two tabs get no label, which matches the limit in setTab.
    if (seesCosts())
        labels << texts::purchaseOrders(s) << texts::suppliers(s);
    tabs()->setLabels(labels);
    // Selects the current tab again after the labels have been replaced.
    tabs()->setIndex(m_tab);
}

void StockPage::headerAction()
{
    switch (m_tab) {
    case offcutsTab:
        addOffcut();
        break;
    case ordersTab:
        newPurchaseOrder();
        break;
    case suppliersTab:
        editSupplier();
        break;
    // The stock tab has no header action, and build hides the button there.
    default:
        break;
    }
}

QWidget *StockPage::build(QWidget *parent)
{
    const l10n::S &s = currentS();
    // Stays empty where the header has nothing to offer: on the stock tab, on offcuts without the
    // making role, and while an order is open. An empty label hides the button.
    QString label;
    if (m_tab == offcutsTab && canMove())
        label = texts::addOffcut(s);
    else if (m_tab == ordersTab && m_openOrder.isEmpty())
        label = texts::newOrder(s);
    else if (m_tab == suppliersTab)
        label = texts::newSupplier(s);
    action()->setText(label);
    action()->setVisible(!label.isEmpty());
    switch (m_tab) {
    case suppliersTab:
        return suppliers(parent);
    case ordersTab:
        // An id in m_openOrder means the detail, an empty one the list.
        return m_openOrder.isEmpty() ? orders(parent) : orderDetail(parent);
    case offcutsTab:
        return offcuts(parent);
    default:
        return levels(parent);
    }
}

QWidget *StockPage::levels(QWidget *parent)
{
    const QPointer<StockPage> self(this);
    // Stays empty for a role that may not move stock, so the tab gets no handler for a tapped
    // article.
    std::function<void(const StockLine &)> open;
    if (canMove())
        open = [self](const StockLine &line) {
            // moveStock takes its arguments by value, since it waits for a form and the line it
            // was called with may be gone by then.
            if (self)
                self->moveStock(line.article->id, QString::fromStdString(line.article->name),
                                shared::unitText(line.article->unit), line.onHand);
        };
    // The filter is passed in from the page, because the tab is created anew on a rebuild and
    // would otherwise forget it.
    return new StockTab(
        m_repo, m_catalog, m_lowOnly, seesCosts(),
        [self](bool lowOnly) {
            if (self)
                self->setLowOnly(lowOnly);
        },
        open, parent);
}

QWidget *StockPage::offcuts(QWidget *parent)
{
    const QPointer<StockPage> self(this);
    return new OffcutsTab(
        m_repo, m_catalog, canMove(),
        [self] {
            if (self)
                self->addOffcut();
        },
        [self](const QString &id) {
            if (self)
                self->markUsed(id);
        },
        parent);
}

QCoro::Task<> StockPage::addOffcut()
{
    const QPointer<StockPage> self(this);
    // A copy, not a reference: the form stays open for as long as the user likes, and the language
    // may change in that time.
    const l10n::S s = currentS();
    shared::FormOptions options;
    options.validate = [s](const shared::FormValues &values) { return offcutProblem(values, s); };
    const QList<shared::F> fields = offcutFields(m_catalog.get(), s);
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, fields, texts::newOffcut(s), options);
    // Stops when the page is gone or the form was closed without values.
    if (!self || !values)
        co_return;
    data::Repo *repo = &m_repo;
    // The row is worked out now and stored in the function, so the write depends neither on the
    // form values nor on the page object.
    const std::function<QCoro::Task<>()> write = [repo, row = offcutRow(*values)]() {
        return insertOffcut(*repo, row);
    };
    co_await run(write);
}

QCoro::Task<> StockPage::markUsed(QString id)
{
    // The pointer is copied out of the page so that the write does not have to reach through it.
    data::Repo *repo = &m_repo;
    const std::function<QCoro::Task<>()> write = [repo, id]() { return markOffcutUsed(*repo, id); };
    co_await run(write);
}

void StockPage::setLowOnly(bool lowOnly)
{
    // Must be stored before the rebuild, which passes it to the new tab.
    m_lowOnly = lowOnly;
    rebuild();
}

QWidget *StockPage::suppliers(QWidget *parent)
{
    const QPointer<StockPage> self(this);
    auto *list = makeSupplierList(
        m_repo,
        [self] {
            if (self)
                self->editSupplier();
        },
        parent);
    // The list reports only an id, so the row is looked up here and copied into the form's
    // coroutine. A row that is not found opens nothing.
    connect(list, &shared::TablePageView::activated, this, [self, list](const QString &id) {
        if (!self)
            return;
        if (const Json *row = list->row(id))
            self->editSupplier(*row);
    });
    return list;
}

QCoro::Task<> StockPage::editSupplier(std::optional<Json> supplier)
{
    const QPointer<StockPage> self(this);
    const l10n::S s = currentS();
    shared::FormOptions options;
    options.canDelete = supplier.has_value();
    // Tells the two uses apart when saving: empty for a new supplier, set for an existing one.
    std::optional<QString> id;
    QString title = texts::newSupplier(s);
    if (supplier) {
        options.initial = supplierInitial(*supplier);
        id = QString::fromStdString(supplier->value("id", ""));
        title = QString::fromStdString(supplier->value("name", ""));
    }
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, supplierFields(s), title, options);
    if (!self || !values)
        co_return;
    data::Repo *repo = &m_repo;
    std::function<QCoro::Task<>()> write;
    // Deletion is offered only for an existing supplier, so the id is set in this branch and the
    // empty fallback is just a formality.
    if (values->isDelete())
        write = [repo, removed = id.value_or(QString())]() { return removeSupplier(*repo, removed); };
    else
        write = [repo, id, row = supplierRow(*values)]() { return saveSupplier(*repo, id, row); };
    co_await run(write);
}

// Asks for a movement and books it as one signed row. The arguments are copies, because they are
// used again after the form has closed. The stock shown serves as a hint in the form and as the
// starting base, but a count replaces it with a fresh reading.
QCoro::Task<> StockPage::moveStock(std::string articleId, QString name, QString unit, double onHand)
{
    const QPointer<StockPage> self(this);
    const l10n::S s = currentS();
    const QList<shared::F> fields{
        shared::F{.key = QStringLiteral("kind"),
                  .label = texts::movement(s),
                  .kind = shared::FKind::select,
                  .options = {{QStringLiteral("in"), texts::stockIn(s)},
                              {QStringLiteral("out"), texts::stockOut(s)},
                              {QStringLiteral("set"), texts::countNow(s)}}},
        shared::F{.key = QStringLiteral("qty"),
                  .label = s.quantity() + QStringLiteral(" (") + unit + QStringLiteral(")"),
                  .kind = shared::FKind::number,
                  .required = true,
                  .hint = texts::inStockNow(s) + QStringLiteral(": ") + shared::qtyText(onHand)},
        shared::F{
            .key = QStringLiteral("note"), .label = s.notes(), .maxLength = engine::textBounds::freeText},
    };
    shared::FormOptions options;
    options.initial.insert(QStringLiteral("kind"), QStringLiteral("in"));
    options.saveLabel = texts::record(s);
    // Only negative input is refused. Zero has to pass, because a count of 0 is a valid result.
    // For goods in or out it leads to no row further down.
    options.validate = [s](const shared::FormValues &values) -> std::optional<QString> {
        if (values.value(QStringLiteral("qty")).toDouble() < 0)
            return texts::quantityNegative(s);
        return std::nullopt;
    };
    const std::optional<shared::FormValues> values = co_await shared::showForm(this, fields, name, options);
    if (!self || !values)
        co_return;
    const QString kind = values->value(QStringLiteral("kind")).toString();
    // The keys are those of the select above. Anything but "out" and "set" is booked as goods in.
    const Movement movement = kind == QLatin1String("out")   ? Movement::out
                              : kind == QLatin1String("set") ? Movement::count
                                                             : Movement::in;
    const double qty = values->value(QStringLiteral("qty")).toDouble();
    const QString note = values->value(QStringLiteral("note")).toString();
    data::Repo *repo = &m_repo;
    // A count books the difference to the stock as it is just before the write, not as it was shown:
    // a move booked by someone else meanwhile is then not undone by the count.
    double base = onHand;
    // Suppose 10 were shown, someone has since taken 2, and the user counts 8. Against the fresh
    // level of 8 the difference is 0 and nothing is booked, where the shown 10 would have booked
    // another -2.
    if (movement == Movement::count) {
        // A failed reading ends the action, since a count without a sure base would book a wrong
        // difference.
        const std::optional<double> now = co_await readFor(this, data::readOnHandOf(*repo, articleId));
        if (!self || !now)
            co_return;
        base = *now;
    }
    const std::optional<Json> move = movementRow(movement, qty, base, articleId, note);
    if (!move)
        co_return; // nothing to book, and nothing to say
    const std::function<QCoro::Task<>()> write = [repo, row = *move]() { return insertMove(*repo, row); };
    co_await run(write);
}

// Goes from the choice of a supplier to the opened order: read the suppliers, ask for one, create
// the order, show it. An empty result at any of these steps ends the action before the next.
QCoro::Task<> StockPage::newPurchaseOrder()
{
    const QPointer<StockPage> self(this);
    data::Repo *repo = &m_repo;
    const l10n::S s = currentS();
    // No order is made without knowing the company's suppliers.
    const std::optional<std::vector<Json>> read = co_await readFor(this, readSuppliers(*repo));
    if (!self || !read)
        co_return;
    const std::vector<Json> &offered = *read;
    // An order needs a supplier, so the user is told and taken to the tab where one can be added.
    if (offered.empty()) {
        shared::showMToast(this, texts::addSupplierFirst(s), true);
        setTab(suppliersTab);
        co_return;
    }
    QList<std::pair<QString, QString>> options;
    for (const Json &row : offered)
        options.append(
            {QString::fromStdString(row.value("id", "")), QString::fromStdString(row.value("name", ""))});
    shared::FormOptions form;
    form.saveLabel = s.continueLabel();
    const QList<shared::F> fields{shared::F{.key = QStringLiteral("supplier_id"),
                                            .label = texts::supplier(s),
                                            .kind = shared::FKind::select,
                                            .options = options,
                                            .required = true}};
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, fields, texts::newPurchaseOrder(s), form);
    if (!self || !values)
        co_return;
    // Goes through readFor although it writes, because the new order's id is needed for the next
    // step. A failure is told there and leaves the page as it is.
    const std::optional<QString> created = co_await readFor(
        this, createPurchaseOrder(*repo, values->value(QStringLiteral("supplier_id")).toString()));
    if (!self || !created)
        co_return;
    countReload();
    // Opens the new order at once, ready for its first lines.
    showOrder(*created);
}

QWidget *StockPage::orders(QWidget *parent)
{
    const QPointer<StockPage> self(this);
    auto *list = makePurchaseOrderList(
        m_repo,
        [self] {
            if (self)
                self->newPurchaseOrder();
        },
        parent);
    connect(list, &shared::TablePageView::activated, this, &StockPage::showOrder);
    return list;
}

QWidget *StockPage::orderDetail(QWidget *parent)
{
    data::Repo *repo = &m_repo;
    // A copy, so that a later load by this loader still reads the order it was made for, even if
    // the page has moved on to another.
    const QString id = m_openOrder;
    const QPointer<StockPage> self(this);
    auto *loader = new shared::Loader<PurchaseOrder>(
        [repo, id] { return readPurchaseOrder(*repo, id); },
        [self](const PurchaseOrder &loaded, auto) -> QWidget * {
            PurchaseOrderActions actions;
            actions.back = [self] {
                if (self)
                    self->setTab(ordersTab);
            };
            actions.editLine = [self](const Json *line) {
                // The pointer refers to a row of the table, which may be gone while the form is
                // open, so the line is copied before the coroutine starts.
                if (self)
                    self->editLine(line ? std::optional<Json>(*line) : std::nullopt);
            };
            // Copies the lines, as the loaded order is only a reference here and the button is
            // pressed later. They tell which articles are already on the order.
            actions.addLow = [self, lines = loaded.lines](shared::MButton *button) {
                if (self)
                    self->addWhatIsLow(lines, button);
            };
            actions.markSent = [self] {
                if (self)
                    self->markSent();
            };
            actions.receive = [self](shared::MButton *button) {
                if (self)
                    self->receiveGoods(button);
            };
            return purchaseOrderDetail(loaded, actions);
        },
        parent);
    return loader;
}

// Adds a line, or changes or removes an existing one, depending on whether a line is passed and
// how the form is closed.
QCoro::Task<> StockPage::editLine(std::optional<Json> line)
{
    const QPointer<StockPage> self(this);
    const l10n::S s = currentS();
    // Fixed at the start, so the line is written to the order the form was opened for, even if
    // another is shown by the time it closes.
    const QString poId = m_openOrder;
    if (poId.isEmpty())
        co_return;
    shared::FormOptions options;
    options.canDelete = line.has_value();
    QString title = texts::addArticle(s);
    std::optional<QString> id;
    if (line) {
        options.initial = lineInitial(*line);
        id = data::rowId(*line);
        title = QString::fromStdString(line->value("description", ""));
    }
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, lineFields(m_catalog.get(), s), title, options);
    if (!self || !values)
        co_return;
    data::Repo *repo = &m_repo;
    std::function<QCoro::Task<>()> write;
    if (values->isDelete()) {
        write = [repo, poId, removed = id.value_or(QString())]() {
            return removePurchaseLine(*repo, poId, removed);
        };
    } else {
        // The form yields only the article's id, so its description, unit and cost come from the
        // catalogue. If the article is not found, nothing is written.
        const catalog::CatalogArticle *article =
            m_catalog
                ? m_catalog->article(values->value(QStringLiteral("article_id")).toString().toStdString())
                : nullptr;
        if (!article)
            co_return;
        // An invalid value means the field was left empty, and lineRow then takes the article's
        // cost. A typed 0 is valid and stays 0.
        const QVariant price = values->value(QStringLiteral("unit_cost"));
        // The row carries no received quantity. The order's id is taken out again below when the
        // line already exists.
        Json row = lineRow(*article, poId, values->value(QStringLiteral("qty")).toDouble(),
                           price.isValid() ? std::optional<double>(price.toDouble()) : std::nullopt);
        // An edited line keeps what was received of it.
        if (id)
            row.erase("po_id");
        write = [repo, poId, id, row]() { return savePurchaseLine(*repo, poId, id, row); };
    }
    co_await run(write);
}

namespace {

/** Reads the stock now and adds the lines of what is low to the order in one insert; with nothing
 *  low it says so and stops the action, writing nothing. */
QCoro::Task<> addLowLines(QPointer<QWidget> page, data::Repo *repo,
                          std::shared_ptr<const catalog::Catalog> catalog, QString poId,
                          std::vector<Json> orderLines)
{
    // The stock is read when the user asks, not with every load of the order: what is low is judged
    // on the levels of this moment.
    const std::map<std::string, double> onHand = co_await data::readOnHand(*repo);
    // Compares the fresh levels with the lines the order had when it was loaded. An article
    // already among them is passed over, however low it is.
    const std::vector<Json> lines = lowLines(*catalog, orderLines, onHand, poId);
    // Nothing low is an answer, not a failure: nothing is written and the order stays as it is.
    if (lines.empty()) {
        // The page may have closed during the reading, and then there is nowhere to show the
        // answer.
        if (page)
            shared::showMToast(page, texts::nothingBelowMinimum(currentS()));
        shared::ActionScope::stop();
    }
    co_await addPurchaseLines(*repo, poId, lines);
}

} // namespace

QCoro::Task<> StockPage::addWhatIsLow(std::vector<Json> orderLines, shared::MButton *button)
{
    const QString poId = m_openOrder;
    // The catalogue has to be checked here, because addLowLines uses it without a check.
    if (poId.isEmpty() || !m_catalog)
        co_return;
    // Reading, judging and writing are one action on the button: a tap while it runs adds nothing.
    const std::function<QCoro::Task<>()> work =
        [page = QPointer<QWidget>(this), repo = &m_repo, catalog = m_catalog, poId,
         orderLines = std::move(orderLines)]() { return addLowLines(page, repo, catalog, poId, orderLines); };
    // The function holds its own share of the catalogue, which keeps it alive until the action
    // ends, even without the page. addLowLines takes its arguments by value, so it does not depend
    // on this function's captures while it waits.
    co_await run(work, texts::lowAdded(currentS()), button);
}

void StockPage::markSent()
{
    // Copied before the write starts, so the write concerns the order that was open at the click.
    const QString poId = m_openOrder;
    if (poId.isEmpty())
        return;
    data::Repo *repo = &m_repo;
    const std::function<QCoro::Task<>()> write = [repo, poId]() {
        return markPurchaseOrderSent(*repo, poId);
    };
    // Nothing here follows the write, so the task is not awaited.
    run(write);
}

void StockPage::receiveGoods(shared::MButton *button)
{
    // As with marking as sent, the id is taken at the click. Without an open order there is
    // nothing to book.
    const QString poId = m_openOrder;
    if (poId.isEmpty())
        return;
    data::Repo *repo = &m_repo;
    const std::function<QCoro::Task<>()> write = [repo, poId]() { return receivePurchaseOrder(*repo, poId); };
    // The text is for a successful booking, and the button is handed over to show that the work is
    // running.
    run(write, texts::goodsReceived(currentS()), button);
}

} // namespace mirovel::features::stock
