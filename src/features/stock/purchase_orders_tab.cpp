/*
 * Builds the widgets of the purchase orders tab: the list of orders, and the detail of one order
 * with its buttons, lines and total. Both only show data and report what the user does. The list
 * reads its rows through the repo and hands on the id of a tapped row, while the detail gets an
 * order that is already loaded and calls back through PurchaseOrderActions. Which buttons appear
 * follows from the rules in purchase_lines, asked once when the detail is built, so a change of
 * the order shows only after the detail is built again.
 */
#include "features/stock/purchase_orders_tab.h"

#include "data/row_reading.h"
#include "features/shell/shell_icons.h"
#include "features/stock/purchase_lines.h"
#include "features/stock/stock_levels.h"
#include "features/stock/stock_queries.h"
#include "features/stock/stock_texts.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/page.h"

#include <QVBoxLayout>

namespace mirovel::features::stock {

namespace {

using shared::MCell;
using shared::MCol;
using theme::ColorRole;
using theme::MText;

// Has the shape of a cell function, so the list can name it directly as its status column. It asks
// for the current strings on each call and therefore holds no reference to an older set.
MCell chipCell(const Json &order)
{
    const PoChip chip = poChip(data::textOrEmpty(order, "status"), l10n::currentS());
    return MCell::chip(chip.text, chip.color, chip.background);
}

// Gives the detail's labelled buttons one height and an object name to be found by. The parent
// owns the button.
shared::MButton *headButton(const QString &name, const QString &label, const QIcon &icon,
                            shared::MButtonKind kind, QWidget *parent)
{
    auto *button = new shared::MButton(label, kind, parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setButtonHeight(36);
    return button;
}

// The actions are copied into the row handler, so the caller's object may go once this returns.
// The table works on the lines handed to it and reads nothing itself.
QWidget *linesTable(const std::vector<Json> &lines, bool editable, const PurchaseOrderActions &actions,
                    QWidget *parent)
{
    const l10n::S &s = l10n::currentS();
    auto *list = new shared::TablePage<Json>(QStringLiteral("poLines"), lines, parent);
    list->table()->setObjectName(QStringLiteral("poLines"));
    list->setColumns({
        {.col = {texts::article(s), 4, std::nullopt, false},
         .cell =
             [](const Json &line) {
                 MCell article = MCell::plain(data::textOrEmpty(line, "description"));
                 article.stacked = true;
                 return article;
             }},
        {.col = {s.quantity(), 1, 120, true},
         .cell =
             [](const Json &line) {
                 const double qty = data::realOr(line, "qty");
                 // The cell gets the plain number as well as the text, because the text carries
                 // the unit and is only for reading.
                 return MCell::number(qty,
                                      shared::qtyText(qty) + QLatin1Char(' ') +
                                          shared::unitText(data::textOrEmpty(line, "unit").toStdString()));
             }},
        {.col = {texts::price(s), 1, 110, true},
         .cell =
             [](const Json &line) { return MCell::money(data::realOr(line, "unit_cost"), ColorRole::ink2); }},
        {.col = {s.amount(), 1, 120, true},
         .cell = [](const Json &line) { return MCell::money(lineAmount(line)); }},
        {.col = {texts::received(s), 1, 100, true},
         .cell =
             [](const Json &line) {
                 const double received = data::realOr(line, "received_qty");
                 MCell got = MCell::number(received, shared::qtyText(received));
                 // Turns to the success colour once the whole quantity is in. Of 10 ordered, 4
                 // received stays muted, while 10 or 12 count as complete. A missing received
                 // quantity reads as 0.
                 got.color = received >= data::realOr(line, "qty") ? ColorRole::success : ColorRole::ink3;
                 return got;
             }},
    });
    list->setRowId([](const Json &line) { return data::rowId(line); });
    list->setActivatable(editable);
    if (editable)
        QObject::connect(list, &shared::TablePageView::activated, list, [list, actions](const QString &id) {
            // The id is looked up at the moment of the tap, and a row that is not found is
            // ignored. The pointer refers to the list's own row, so a handler that needs the line
            // for longer has to copy it.
            if (const Json *line = list->row(id))
                actions.editLine(line);
        });
    return list;
}

} // namespace

shared::TablePage<Json> *makePurchaseOrderList(data::Repo &repo, std::function<void()> onNew, QWidget *parent)
{
    // The reader keeps this pointer and uses it when the list loads, so the repo has to outlive
    // the list.
    data::Repo *repoPtr = &repo;
    auto *list = new shared::TablePage<Json>(
        QStringLiteral("purchaseOrders"), [repoPtr] { return readPurchaseOrders(*repoPtr); }, parent);
    list->setRowId([](const Json &row) { return data::rowId(row); });
    list->setActivatable(true);
    const l10n::S &s = l10n::currentS();

    auto *empty =
        new shared::EmptyState(shell::shellIcon(QStringLiteral("cart")), texts::noPurchaseOrders(s));
    empty->setBody(texts::noPurchaseOrdersBody(s));
    // onNew is moved into the empty state and must not be used after this line.
    empty->setAddAction(texts::newOrder(s), QStringLiteral("purchaseOrdersEmptyNew"), std::move(onNew));
    list->setEmptyState(empty);

    list->setColumns({
        {.col = {s.number(), 1, 130, false},
         .cell = [](const Json &row) { return MCell::figure(data::textOrEmpty(row, "number")); }},
        {.col = {texts::supplier(s), 3, std::nullopt, false},
         .cell =
             [](const Json &row) {
                 // The supplier is a nested object under "suppliers". If the key is absent, a null
                 // value stands in for it and the name is read from that.
                 return MCell::name(data::textOrEmpty(row.value("suppliers", Json()), "name"));
             }},
        {.col = {s.date(), 1, 110, false},
         .cell =
             [](const Json &row) {
                 const std::optional<QDateTime> created = data::optionalTime(row, "created_at");
                 MCell cell = MCell::figure(created ? l10n::dateText(*created, l10n::currentS().lang())
                                                    : QStringLiteral("–"),
                                            ColorRole::ink2);
                 // The visible text depends on the language and would not sort by time, so the
                 // cell carries the date itself as its sort value. An order without a date shows a
                 // dash and has an invalid sort value.
                 cell.sortValue = created ? QVariant(*created) : QVariant();
                 return cell;
             }},
        {.col = {s.status(), 1, 130, false}, .cell = chipCell},
        {.col = {s.total(), 1, 130, true},
         .cell = [](const Json &row) { return MCell::money(data::realOr(row, "total")); }},
    });
    return list;
}

QWidget *purchaseOrderDetail(const PurchaseOrder &loaded, const PurchaseOrderActions &actions)
{
    const l10n::S &s = l10n::currentS();
    const Json &order = loaded.order;
    const bool editable = isEditable(order);
    const bool hasLines = !loaded.lines.empty();
    // Created without a parent, so the caller has to place it or take ownership. Everything added
    // below hangs under it and is destroyed with it.
    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("poDetail"));
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *head = new QWidget(detail);
    auto *flow = new shared::FlowLayout(8, 8, false, head);
    auto *back = new shared::MButton(QString(), shared::MButtonKind::ghost, head);
    back->setObjectName(QStringLiteral("poBack"));
    back->setIcon(shared::kitIcon(shared::KitIcon::back));
    back->setToolTip(s.back());
    // The lambda copies the actions because the parameter is only a reference and clicks come
    // after this function has returned. With the detail as context, the connection ends when the
    // detail is destroyed.
    QObject::connect(back, &QAbstractButton::clicked, detail, [actions] { actions.back(); });
    flow->addWidget(back);
    auto *title = new shared::MLabel(data::textOrEmpty(order, "number") + QStringLiteral(" · ") +
                                         data::textOrEmpty(order.value("suppliers", Json()), "name"),
                                     MText::headingS(), ColorRole::ink, head);
    title->setObjectName(QStringLiteral("poTitle"));
    // A long supplier name is cut short instead of widening the head.
    title->setElided(true);
    flow->addWidget(title);
    const PoChip look = poChip(data::textOrEmpty(order, "status"), s);
    auto *chip = new shared::MChip(look.text, look.color, look.background, head);
    chip->setObjectName(QStringLiteral("poChip"));
    flow->addWidget(chip);
    // Does not ask for lines: an order that is still empty needs these buttons to get its first
    // one.
    if (editable) {
        auto *add = headButton(QStringLiteral("poAddLine"), texts::addArticle(s),
                               shared::kitIcon(shared::KitIcon::plus), shared::MButtonKind::secondary, head);
        // A null line asks for a new one, where a tapped row passes its own.
        QObject::connect(add, &QAbstractButton::clicked, detail, [actions] { actions.editLine(nullptr); });
        flow->addWidget(add);
        auto *low =
            headButton(QStringLiteral("poAddLow"), texts::addWhatIsLow(s),
                       shell::shellIcon(QStringLiteral("sparkle")), shared::MButtonKind::secondary, head);
        // Passes the button itself along, so the action can show its progress on it.
        QObject::connect(low, &QAbstractButton::clicked, detail, [actions, low] { actions.addLow(low); });
        flow->addWidget(low);
    }
    // An order without lines gets no such button, and neither does one that has left the draft
    // status.
    if (canMarkSent(order, hasLines)) {
        auto *sent =
            headButton(QStringLiteral("poMarkSent"), texts::markSent(s),
                       shell::shellIcon(QStringLiteral("send")), shared::MButtonKind::secondary, head);
        QObject::connect(sent, &QAbstractButton::clicked, detail, [actions] { actions.markSent(); });
        flow->addWidget(sent);
    }
    if (editable && hasLines) {
        auto *receive =
            headButton(QStringLiteral("poReceive"), texts::receiveGoods(s),
                       shell::shellIcon(QStringLiteral("box")), shared::MButtonKind::accent, head);
        QObject::connect(receive, &QAbstractButton::clicked, detail,
                         [actions, receive] { actions.receive(receive); });
        flow->addWidget(receive);
    }
    column->addWidget(head);

    // The empty state takes the place of both the table and the total, so an order without lines
    // shows no total of 0.
    if (!hasLines) {
        auto *empty =
            new shared::EmptyState(shell::shellIcon(QStringLiteral("listAdd")), texts::orderEmpty(s), detail);
        empty->setObjectName(QStringLiteral("poEmpty"));
        empty->setBody(texts::orderEmptyBody(s));
        column->addWidget(empty);
    } else {
        column->addWidget(linesTable(loaded.lines, editable, actions, detail));
        // Adds up the lines at hand and does not use the order's stored "total", which is what the
        // list of orders shows.
        auto *total =
            new shared::MLabel(s.total() + QStringLiteral(": ") + shared::euro(linesTotal(loaded.lines)),
                               MText::numM(), ColorRole::ink, detail);
        total->setObjectName(QStringLiteral("poTotal"));
        column->addWidget(total, 0, Qt::AlignRight);
    }
    // Takes up the height left over, so the content stays at the top.
    column->addStretch(1);
    return detail;
}

} // namespace mirovel::features::stock
