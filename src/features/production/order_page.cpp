/*
 * Shows one order with its positions, cut list and glass list, and runs the actions on it: moving
 * it between stages, taking its material from stock and printing. Loaded data enters through
 * showData, which updates the controls, rebuilds the list and starts a stock check; that check
 * sets m_shortages, which drives the banner and the question asked before cutting. Moves,
 * consumption and prints share m_busy, set through the options given to runAction, and a move ends
 * by reading the order again. Work that touches the page after a wait tests a QPointer to it
 * first.
 */
#include "features/production/order_page.h"

#include "catalog/catalog.h"
#include "data/company_info.h"
#include "data/repo.h"
#include "data/run_off_thread.h"
#include "data/service_error.h"
#include "data/stock_on_hand.h"
#include "documents/production_pdf.h"
#include "documents/quote_pdf.h"
#include "engine/document_names.h"
#include "engine/order_status.h"
#include "features/production/order_widgets.h"
#include "features/production/plan_views.h"
#include "features/production/production_texts.h"
#include "features/shell/navigator.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/save_file_io.h"
#include "shared/scroll_column.h"
#include "shared/toast.h"
#include "theme/text_styles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirovel::features::production {

namespace {

// Shared by the header's action buttons; the back button is not given it.
constexpr int kButtonHeight = 36;
/** The most shortages the dialog lists by name. */
constexpr std::size_t kListedShortages = 12;

/** The company's name as it is now, read when a document is made: one renamed while the page was
 *  open prints its new name. `known` (the name the page was opened with) when it cannot be read. */
QCoro::Task<QString> currentName(data::Repo *repo, QString known)
{
    // A failed read and an empty name both fall back to `known`, so a print is not lost for want
    // of a fresh name.
    const std::optional<data::CompanyInfo> info = co_await shared::orNothing(repo->company());
    co_return info && !info->name.isEmpty() ? info->name : known;
}

/** The place of a stored status among the stages; -1 for cancelled or any other text. */
int stageIndexOf(const QString &status)
{
    // Two steps can come up empty: the text names no stage, or the stage has no place in the
    // sequence. Both end as -1, so callers must test for it before using the result as an index.
    const auto stage = engine::orderStageFromName(status.toStdString());
    const auto index = stage ? engine::stageIndex(*stage) : std::nullopt;
    return index ? int(*index) : -1;
}

// The engine's naming rule works on std::string, so the texts are converted on the way in and
// back.
QString fileName(const QString &prefix, const QString &number)
{
    return QString::fromStdString(engine::documentFileName(prefix.toStdString(), number.toStdString()));
}

/** The order, its positions and their plan, read and worked out without the page, which may go away
 *  meanwhile; the plan off the UI thread on the catalogue the page was given. */
QCoro::Task<OrderData> fetchOrder(data::Repo &repo, QString orderId,
                                  std::shared_ptr<const catalog::Catalog> catalog)
{
    // The reads run one after the other, and a failure in one leaves as an exception, so the
    // caller never receives a half-filled OrderData. The id and the catalogue come by value
    // because the coroutine outlives the call that started it; `repo` is a reference and must live
    // until the end.
    OrderData data;
    data.order = co_await repo.order(orderId);
    data.items = co_await repo.orderItems(orderId);
    // The worker gets its own copy of the items and a share in the catalogue, so neither depends
    // on the page while the plan is worked out.
    auto work = [items = data.items, catalog] { return catalog::ProductionPlan::of(items, *catalog); };
    data.plan = co_await data::runOffThread(std::move(work));
    co_return data;
}

/** The order's "consume" moves: whether its material was taken. */
data::Repo::RowsQuery consumedQuery(const QString &orderId)
{
    // One id is enough: callers only ask whether the result is empty.
    data::Repo::RowsQuery query;
    query.select = QStringLiteral("id");
    query.eq = Json{{"order_id", orderId.toStdString()}, {"kind", "consume"}};
    query.limit = 1;
    return query;
}

/** The service's refusal of a second consumption of an order: its key on (order, article). */
bool isDuplicate(const std::exception &error)
{
    // Any other refusal is not a duplicate, and consume throws it on as a failure.
    return data::refusalCode(error) == QLatin1String("23505");
}

} // namespace

OrderPage::OrderPage(data::Repo &repo, app::Company company, std::shared_ptr<const catalog::Catalog> catalog,
                     shell::Navigator &navigator, QString orderId, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_company(std::move(company)), m_catalog(std::move(catalog)),
      m_navigator(navigator), m_orderId(std::move(orderId))
{
    setObjectName(QStringLiteral("orderPage"));

    // Built once and filled again with each load: the loader's callback returns this same widget
    // instead of making a new one.
    m_content = new QWidget;
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildHeader(page);
    buildBody(page);

    // The fetch captures these copies and not the page, so it can run on after the page is gone.
    // The Repo is held as a plain pointer and has to outlive the fetch.
    data::Repo *repoPtr = &m_repo;
    const QString id = m_orderId;
    const std::shared_ptr<const catalog::Catalog> catalogue = m_catalog;
    const QPointer<OrderPage> self(this);
    auto *loader = new shared::Loader<OrderData>(
        [repoPtr, id, catalogue]() { return fetchOrder(*repoPtr, id, catalogue); },
        [self](const OrderData &data, auto) -> QWidget * {
            // The page may have been closed while the data was on its way; its widgets must not be
            // touched then.
            if (!self)
                return nullptr;
            self->showData(data);
            return self->m_content;
        },
        this);
    loader->setObjectName(QStringLiteral("orderLoader"));
    m_loader = loader;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_loader);

    connectControls();
    // Comes after the build steps because it writes to the buttons, the tabs, the track and the
    // list. Until the first load m_order is empty, so refresh returns at once and fillList only
    // clears.
    setTexts();
}

// The buttons are made without text: setTexts names four of them, refresh names the move button
// after the next stage, and the back button keeps its icon alone.
void OrderPage::buildHeader(QVBoxLayout *page)
{
    m_header = new shared::PageHeader(QString(), m_content);
    m_header->setObjectName(QStringLiteral("orderHeader"));
    m_back = new shared::MButton(QString(), shared::MButtonKind::ghost);
    m_back->setObjectName(QStringLiteral("orderBack"));
    m_back->setIcon(shared::kitIcon(shared::KitIcon::back));
    m_header->setLeading(m_back);
    const auto action = [this](const char *name, shared::MButtonKind kind, const QIcon &icon) {
        auto *button = new shared::MButton(QString(), kind);
        button->setObjectName(QLatin1String(name));
        button->setButtonHeight(kButtonHeight);
        button->setIcon(icon);
        m_header->addAction(button);
        return button;
    };
    m_cutList =
        action("orderCutList", shared::MButtonKind::secondary, shared::kitIcon(shared::KitIcon::document));
    m_sheet = action("orderSheet", shared::MButtonKind::secondary, shared::kitIcon(shared::KitIcon::window));
    m_labels =
        action("orderLabels", shared::MButtonKind::secondary, shared::kitIcon(shared::KitIcon::document));
    m_consume =
        action("orderConsume", shared::MButtonKind::secondary, shared::kitIcon(shared::KitIcon::inbox));
    m_move = action("orderMove", shared::MButtonKind::accent, QIcon());
    page->addWidget(m_header);
}

void OrderPage::buildBody(QVBoxLayout *page)
{
    m_banner = new ShortageBanner(m_content);
    // Shortages are unknown until checkStock has answered; refresh shows the banner once there are
    // some.
    m_banner->hide();
    page->addWidget(m_banner);
    m_track = new StageTrack(m_content);
    page->addWidget(m_track);
    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("orderDivider"));
    page->addWidget(divider);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(24, 12, 24, 4);
    m_tabs = new shared::MSegmented(m_content);
    m_tabs->setObjectName(QStringLiteral("orderTabs"));
    m_tabs->setFixedWidth(420);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    page->addLayout(tabRow);
    m_list = new shared::ScrollColumn(m_content);
    m_list->setObjectName(QStringLiteral("orderList"));
    m_list->column()->setContentsMargins(24, 12, 24, 24);
    m_list->column()->setSpacing(12);
    // The stretch gives the list all spare height, so the rows above it keep their own.
    page->addWidget(m_list, 1);
}

void OrderPage::connectControls()
{
    // The handlers below that start a coroutine drop the task they get back: a QCoro task starts
    // at once and runs on without its handle.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_navigator.closeOrder(); });
    connect(m_cutList, &QAbstractButton::clicked, this, [this] { printCutList(); });
    connect(m_sheet, &QAbstractButton::clicked, this, [this] { printOrderSheet(); });
    connect(m_labels, &QAbstractButton::clicked, this, [this] { printLabels(); });
    connect(m_consume, &QAbstractButton::clicked, this, [this] { consume(); });
    // The target is worked out at the click from the status held then. From place 0 it is place 1;
    // the last stage has no next one and -1 has no place, so neither moves.
    connect(m_move, &QAbstractButton::clicked, this, [this] {
        const int index = m_order ? stageIndexOf(m_order->status) : -1;
        if (index >= 0 && index + 1 < int(engine::kOrderStages.size()))
            move(QString::fromLatin1(engine::name(engine::kOrderStages[std::size_t(index + 1)])));
    });
    // A tapped stage takes the same path as the move button, with the same checks of role, busy
    // state and shortages.
    connect(m_track, &StageTrack::tapped, this, [this](const QString &stage) { move(stage); });
    // Here the dialog only informs: its answer is dropped and no move follows.
    connect(m_banner, &QAbstractButton::clicked, this, [this] { confirmShort(); });
    connect(m_tabs, &shared::MSegmented::changed, this,
            [this](const QVariant &value) { setTab(value.toInt()); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &OrderPage::setTexts);
}

OrderPage::~OrderPage() = default;

// The tab is kept in m_tab as well as in the control, because setTexts replaces the control's
// items and restores the choice from it, and fillList picks its content by it.
void OrderPage::setTab(int tab)
{
    m_tab = tab;
    m_tabs->setValue(tab);
    fillList();
}

bool OrderPage::canMake() const
{
    // The role is a set of bits; only this one counts here, whatever others the member has.
    return (m_company.role & engine::roles::MAKE) != 0;
}

// Replaces order, positions and plan together, before anything is drawn, because refresh and
// fillList read them side by side.
void OrderPage::showData(OrderData data)
{
    m_order = std::move(data.order);
    m_items = std::move(data.items);
    m_plan = std::move(data.plan);
    refresh();
    fillList();
    // Runs on by itself. Until it answers, m_shortages and the banner keep the result of the
    // previous check.
    checkStock();
}

// Reads the order again without going through the loader. A failed read throws before showData, so
// the page keeps what it showed.
QCoro::Task<> OrderPage::reload()
{
    const QPointer<OrderPage> self(this);
    OrderData data = co_await fetchOrder(m_repo, m_orderId, m_catalog);
    if (self)
        self->showData(std::move(data));
}

// The options shared by every action of the page. The busy callback holds a guarded pointer, since
// an action can end after the page is gone.
shared::ActionOptions OrderPage::actionOptions()
{
    const QPointer<OrderPage> self(this);
    return {.busy =
                [self](bool busy) {
                    if (self)
                        self->setBusy(busy);
                },
            .failureText = shared::genericFailure};
}

// Refresh turns the flag into disabled controls; move, consume and print also test it on entry.
void OrderPage::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Sets the texts that do not depend on the order and leaves the title, the move button and the
// banner to refresh.
void OrderPage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_cutList->setText(s.printCutList());
    m_sheet->setText(texts::orderSheet(s));
    m_labels->setText(s.printLabels());
    m_consume->setText(texts::takeMaterial(s));
    // The values 0, 1 and 2 are the ones fillList compares m_tab with. The choice is set again
    // after the items are replaced.
    m_tabs->setItems({{0, s.positions()}, {1, s.cutList()}, {2, s.glassList()}});
    m_tabs->setValue(m_tab);
    m_track->setTexts();
    refresh();
    // The cards take their texts when made: a new language makes them anew.
    fillList();
}

// Derives the state of the controls from the order, the plan, the shortages, the role and m_busy.
// Callers change a field and then call this, so the controls cannot drift from the fields.
void OrderPage::refresh()
{
    if (!m_order)
        return;
    const l10n::S &s = l10n::currentS();
    m_header->setTitle(s.order() + QLatin1Char(' ') + m_order->number);
    m_header->setSubtitle(m_order->customer ? m_order->customer->name : QString());
    // The cut list needs a plan and the sheet needs positions, as their print methods test again;
    // the labels need only the order.
    m_cutList->setEnabled(!m_busy && m_plan.has_value());
    m_sheet->setEnabled(!m_busy && !m_items.empty());
    m_labels->setEnabled(!m_busy);
    // A missing role hides the button, while a running action only disables it.
    m_consume->setVisible(canMake());
    m_consume->setEnabled(!m_busy);
    const int index = stageIndexOf(m_order->status);
    // With n stages, place n - 1 fails the last test, so the button is hidden at the final stage,
    // and also for a cancelled or unknown status, whose index is -1.
    const bool movable = canMake() && index >= 0 && index + 1 < int(engine::kOrderStages.size());
    m_move->setVisible(movable);
    if (movable)
        m_move->setText(
            s.moveTo() + QStringLiteral(": ") +
            s.orderStatus(QString::fromLatin1(engine::name(engine::kOrderStages[std::size_t(index + 1)]))));
    m_move->setBusy(m_busy);
    m_track->setStatus(m_order->status);
    m_track->setEnabled(canMake() && !m_busy);
    // Depends on the shortages alone, so members who cannot move the order see the banner too.
    m_banner->setVisible(!m_shortages.empty());
    if (!m_shortages.empty())
        m_banner->setTexts(bannerText(s, m_shortages), texts::view(s));
}

void OrderPage::fillList()
{
    QVBoxLayout *column = m_list->column();
    // takeAt hands over the layout item, which is deleted here. The widget is not owned by its
    // item and goes separately, once control is back in the event loop; a stretch has no widget.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (!m_order)
        return;
    QWidget *parent = m_list->content();
    const l10n::S &s = l10n::currentS();
    // Shared by the cut and glass tabs, which both rest on the plan.
    const auto cannotPlan = [&] {
        auto *label =
            new shared::MLabel(texts::cannotPlan(s), theme::MText::body(), theme::ColorRole::ink2, parent);
        label->setObjectName(QStringLiteral("cutEmpty"));
        label->setWordWrap(true);
        column->addWidget(label);
    };
    if (m_tab == 0) {
        for (const data::OrderItem &item : m_items)
            column->addWidget(new UnitCard(item, *m_catalog, parent));
    } else if (m_tab == 1 && m_plan) {
        // The note does not replace the sections: articles the plan does hold are still listed
        // under it.
        if (!m_plan->planned)
            cannotPlan();
        for (const catalog::ArticlePlan &article : m_plan->articles)
            column->addWidget(new CutSection(article, parent));
    } else if (m_tab == 2) {
        if (m_plan && !m_plan->planned)
            cannotPlan();
        // The table is made even without a plan, then with no lines.
        column->addWidget(new GlassTable(m_plan ? m_plan->glass : std::vector<catalog::GlassLine>{}, parent));
    }
    // Takes the spare height under the last card, so that short lists stay at the top. The loop
    // above removes it on the next fill.
    column->addStretch(1);
}

// Asks about shortages if the move reaches cutting, sends it to the service and then reads the
// order again. The target comes by value because it is needed after the first wait.
QCoro::Task<> OrderPage::move(QString target)
{
    if (!m_order || m_busy || !canMake())
        co_return;
    const QPointer<OrderPage> self(this);
    // The place in the stage sequence from which missing material matters. With shortages, a move
    // from 1 to 3 asks first; from 2 to 3 or from 1 to 0 it does not. A current place of -1 counts
    // as before cutting.
    constexpr int cutting = 2;
    const int current = stageIndexOf(m_order->status);
    const int wanted = stageIndexOf(target);
    // A target outside the sequence, such as cancelled, is not sent from here.
    if (wanted < 0)
        co_return;
    if (current < cutting && wanted >= cutting && !m_shortages.empty()) {
        const bool yes = co_await confirmShort();
        // The page is tested first: the dialog may have been open while it went away.
        if (!self || !yes)
            co_return;
    }
    data::Repo *repo = &m_repo;
    const QString procedure = QStringLiteral("move_order");
    const Json params{{"p_order", m_orderId.toStdString()}, {"p_status", target.toStdString()}};
    // One call moves every unit or none; the statuses shown afterwards are the service's.
    const shared::ActionWork work = [repo, procedure, params](shared::ActionScope &scope) -> QCoro::Task<> {
        co_await scope.wait(repo->rpc(procedure, params));
    };
    // Named first: GCC 12 destroys a lambda made inside a co_await expression twice.
    const shared::ActionOptions options = actionOptions();
    co_await shared::runAction(this, work, options);
    if (!self)
        co_return;
    // After a move and after a refusal alike the page shows where the order stands now, and stays
    // busy until it does: a tap meanwhile would start from the stage shown before, and ask about
    // shortages (or not) for a move the order is no longer making.
    setBusy(true);
    // A successful reload ends in showData, so the new stage also gets a fresh stock check.
    co_await shared::succeeded(reload());
    if (self)
        self->setBusy(false);
}

// Asks first whether the order's material was taken, and only if not compares its need with the
// stock on hand.
QCoro::Task<> OrderPage::checkStock()
{
    const QPointer<OrderPage> self(this);
    data::Repo *repo = &m_repo;
    const QString orderId = m_orderId;
    const QString moves = QStringLiteral("stock_moves");
    const data::Repo::RowsQuery takenQuery = consumedQuery(orderId);
    try {
        const Json taken = co_await repo->rows(moves, takenQuery);
        if (!self)
            co_return;
        // Material already taken is no longer wanted from stock: an order that needed 10 and took
        // them must not be measured against what is left.
        if (taken.is_array() && !taken.empty()) {
            self->m_shortages.clear();
            self->refresh();
            co_return;
        }
        const std::map<std::string, double> onHand = co_await data::readOnHand(*repo);
        if (!self)
            co_return;
        // The need is worked out after the waits, from the positions the page holds now, so a
        // reload in between is taken into account.
        self->m_shortages = shortagesOf(orderNeed(self->m_items, *self->m_catalog), onHand, *self->m_catalog);
        self->refresh();
    } catch (...) {
        // A stock check that fails keeps what it showed: the workshop is not stopped by it.
    }
}

// Lists the shortages and returns true only when the member chooses to continue.
QCoro::Task<bool> OrderPage::confirmShort()
{
    const l10n::S &s = l10n::currentS();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *intro = new shared::MLabel(texts::notEnough(s, int(m_shortages.size())), theme::MText::body(),
                                     theme::ColorRole::ink2, body);
    intro->setWordWrap(true);
    column->addWidget(intro);
    // With 15 shortages the intro counts all 15, twelve get a row and the line below the rows
    // reads "… +3".
    for (std::size_t i = 0; i < m_shortages.size() && i < kListedShortages; ++i) {
        const Shortage &shortage = m_shortages[i];
        auto *row = new QHBoxLayout;
        auto *name = new shared::MLabel(shortage.name, theme::MText::body(), theme::ColorRole::ink, body);
        name->setObjectName(QStringLiteral("shortageName"));
        name->setElided(true);
        // Only the display changes; other units are shown as stored.
        const QString unit = shortage.unit == QLatin1String("m2") ? QStringLiteral("m²") : shortage.unit;
        auto *figures =
            new shared::MLabel(texts::need(s) + QLatin1Char(' ') + shortageQuantity(shortage.need, s) +
                                   QStringLiteral(" · ") + texts::have(s) + QLatin1Char(' ') +
                                   shortageQuantity(shortage.have, s) + QLatin1Char(' ') + unit,
                               theme::MText::numS(), theme::ColorRole::danger, body);
        figures->setObjectName(QStringLiteral("shortageFigures"));
        row->addWidget(name, 1);
        row->addWidget(figures);
        column->addLayout(row);
    }
    if (m_shortages.size() > kListedShortages) {
        auto *more =
            new shared::MLabel(QStringLiteral("… +") + QString::number(m_shortages.size() - kListedShortages),
                               theme::MText::bodyS(), theme::ColorRole::ink3, body);
        more->setObjectName(QStringLiteral("shortageMore"));
        column->addWidget(more);
    }
    auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary);
    cancel->setObjectName(QStringLiteral("shortageCancel"));
    auto *go = new shared::MButton(texts::continueAnyway(s), shared::MButtonKind::primary);
    go->setObjectName(QStringLiteral("shortageContinue"));
    // The dialog does not exist yet when the button is made, so it is looked up at the click.
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] {
        if (auto *dialog = shared::MDialog::of(cancel))
            dialog->closeWith(false);
    });
    QObject::connect(go, &QAbstractButton::clicked, go, [go] {
        if (auto *dialog = shared::MDialog::of(go))
            dialog->closeWith(true);
    });
    QList<QWidget *> actions{cancel, go};
    const std::optional<bool> yes =
        co_await shared::showMDialog<bool>(this, body, texts::missingTitle(s), actions);
    // A dialog closed without an answer gives an empty optional, which counts as no.
    co_return yes &&*yes;
}

// Takes the whole order's material from stock in one call, after asking whether that was done
// before.
QCoro::Task<> OrderPage::consume()
{
    if (!m_order || m_busy || !canMake())
        co_return;
    const QPointer<OrderPage> self(this);
    data::Repo *repo = &m_repo;
    const QString orderId = m_orderId;
    // Worked out once, before any wait, so the moves sent and the count in the closing message
    // come from the same figures.
    const Need need = orderNeed(m_items, *m_catalog);
    const Json params{{"p_order", orderId.toStdString()}, {"p_moves", consumeMoves(need)}};
    const QString table = QStringLiteral("stock_moves");
    const data::Repo::RowsQuery takenQuery = consumedQuery(orderId);
    const shared::ActionWork work = [self, repo, table, takenQuery, params,
                                     need](shared::ActionScope &scope) -> QCoro::Task<> {
        // The lines after each call of this count on stop() ending the work; if it returned, they
        // would go on to send the moves or report them as taken.
        const auto alreadyTaken = [&scope] {
            shared::showMToast(scope.page(), texts::alreadyTaken(l10n::currentS()), true);
            shared::ActionScope::stop();
        };
        // Asks the service anew, since another member may have taken the material after this page
        // was loaded.
        const Json taken = co_await scope.wait(repo->rows(table, takenQuery));
        if (taken.is_array() && !taken.empty())
            alreadyTaken();
        // All articles in one call, however many: the service stores them whole or refuses them whole,
        // and its key on (order, article) refuses a second or concurrent consumption.
        bool duplicate = false;
        // An order that needs no material sends nothing and still gets the closing message, with a
        // count of 0.
        if (!need.empty()) {
            try {
                const QString procedure = QStringLiteral("consume_order");
                co_await scope.wait(repo->rpc(procedure, params));
            } catch (const std::exception &error) {
                if (!isDuplicate(error))
                    throw;
                // Losing to a concurrent consumption is no failure: it is noted here and answered
                // after the try with the same message as the early check.
                duplicate = true;
            }
        }
        if (duplicate)
            alreadyTaken();
        shared::showMToast(scope.page(), texts::materialTaken(l10n::currentS(), int(need.size())));
        // Finds the new consume rows, clears the shortages and so hides the banner.
        if (self)
            co_await self->checkStock();
    };
    // Named first: GCC 12 destroys a lambda made inside a co_await expression twice.
    const shared::ActionOptions options = actionOptions();
    co_await shared::runAction(this, work, options);
}

// The common end of the three prints: previews what `build` makes under the file name `name`. A
// builder that throws NothingToPrint leads to a plain message; other errors pass on to runAction.
QCoro::Task<> OrderPage::print(std::function<QCoro::Task<QByteArray>()> build, QString name)
{
    if (m_busy)
        co_return;
    const QPointer<OrderPage> self(this);
    const shared::ActionWork work = [build, name](shared::ActionScope &scope) -> QCoro::Task<> {
        try {
            co_await scope.wait(shared::previewPdf(build, scope.page(), name));
        } catch (const documents::NothingToPrint &) {
            shared::showMToast(scope.page(), texts::nothingToPrint(l10n::currentS()));
            shared::ActionScope::stop();
        }
    };
    // Named first: GCC 12 destroys a lambda made inside a co_await expression twice.
    const shared::ActionOptions options = actionOptions();
    co_await shared::runAction(this, work, options);
}

// Takes copies of the order, the plan and the strings before the first wait, so a reload or a
// change of language meanwhile does not mix into the document.
QCoro::Task<> OrderPage::printCutList()
{
    if (!m_order || !m_plan)
        co_return;
    data::Repo *repo = &m_repo;
    const QString known = m_company.name;
    const data::OrderRow order = *m_order;
    const catalog::ProductionPlan plan = *m_plan;
    const l10n::S s = l10n::currentS();
    const std::function<QCoro::Task<QByteArray>()> build = [repo, known, order, plan,
                                                            s]() -> QCoro::Task<QByteArray> {
        // Read inside the builder, so each build asks for the name again; the drawing itself then
        // runs off the UI thread on copies.
        const QString company = co_await currentName(repo, known);
        auto work = [company, order, plan, s] {
            return documents::ProductionPdf::cutList(company, order, plan, s);
        };
        co_return co_await data::runOffThread(std::move(work));
    };
    const QString name = fileName(texts::cutListFile(l10n::currentS()), order.number);
    co_await print(build, name);
}

// Needs no plan, unlike the cut list. An empty list of positions is not stopped here but goes to
// the builder.
QCoro::Task<> OrderPage::printLabels()
{
    if (!m_order)
        co_return;
    data::Repo *repo = &m_repo;
    const QString known = m_company.name;
    const data::OrderRow order = *m_order;
    const std::vector<data::OrderItem> items = m_items;
    const std::function<QCoro::Task<QByteArray>()> build = [repo, known, order,
                                                            items]() -> QCoro::Task<QByteArray> {
        const QString company = co_await currentName(repo, known);
        auto work = [company, order, items] {
            return documents::ProductionPdf::labels(company, items, order);
        };
        co_return co_await data::runOffThread(std::move(work));
    };
    const QString name = fileName(texts::labelsFile(l10n::currentS()), order.number);
    co_await print(build, name);
}

// Joins three sources: the order's positions, the extras from its quote and the company's details.
QCoro::Task<> OrderPage::printOrderSheet()
{
    if (!m_order || m_items.empty())
        co_return;
    data::Repo *repo = &m_repo;
    const data::OrderRow order = *m_order;
    const std::vector<data::OrderItem> items = m_items;
    const std::shared_ptr<const catalog::Catalog> catalogue = m_catalog;
    const l10n::S s = l10n::currentS();
    const std::function<QCoro::Task<QByteArray>()> build = [repo, order, items, catalogue,
                                                            s]() -> QCoro::Task<QByteArray> {
        // The extras of each position come from the order's quote; without it the sheet has none.
        QMap<QString, std::vector<data::ItemExtra>> extras;
        if (order.quoteId) {
            // A quote that cannot be read leaves the extras empty instead of failing the print.
            if (const auto positions = co_await shared::orNothing(repo->items(*order.quoteId))) {
                // Extras are gathered under the position's text, shutters left out. Those of quote
                // position "2" go to the order's position "2"; a position without a match gets an
                // empty list.
                for (const data::QuoteItem &position : *positions)
                    for (const data::ItemExtra &extra : position.extras)
                        if (extra.kind != QLatin1String("shutter"))
                            extras[position.position].push_back(extra);
            }
        }
        // The sheet takes the full company details, so unlike currentName there is no fallback: a
        // failed read fails the print.
        const data::CompanyInfo company = co_await repo->company();
        std::vector<documents::SheetItem> sheet;
        for (const data::OrderItem &item : items) {
            documents::SheetItem cell(item.design);
            cell.position = item.position;
            cell.name = item.name;
            cell.qty = item.qty;
            cell.meta = item.meta;
            cell.extras = extras.value(item.position);
            sheet.push_back(std::move(cell));
        }
        std::optional<QString> customer;
        if (order.customer)
            customer = order.customer->name;
        // Everything the worker reads is captured by value, with the catalogue kept alive by its
        // shared pointer.
        auto work = [company, customer, order, sheet, s, catalogue] {
            return documents::QuotePdf::orderSheet(company, customer, order.createdAt.date(), sheet,
                                                   order.number, s, *catalogue);
        };
        co_return co_await data::runOffThread(std::move(work));
    };
    const QString name = fileName(texts::orderSheetFile(l10n::currentS()), order.number);
    co_await print(build, name);
}

} // namespace mirovel::features::production
