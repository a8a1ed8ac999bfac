/*
 * Lists the expenses in a table and moves a single one into its form and back. The table reads its
 * rows through readExpenses() and formats them cell by cell. For the form, expenseOrders()
 * supplies the orders to choose from and a label for the linked one, in the shape expenseForm()
 * takes them, and expenseRow() turns the entered values into columns. An empty text means "nothing
 * chosen" in the form, and textOrNull() makes it null in the row.
 */
#include "features/finance/expenses_tab.h"

#include "data/order_row.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/text_rules.h"
#include "features/finance/finance_texts.h"
#include "features/finance/invoice_status.h"
#include "features/shell/shell_icons.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"

namespace mirovel::features::finance {

namespace {

using shared::F;
using shared::FKind;
using shared::MCell;
using theme::ColorRole;

// These keys are what the category column stores, and their order is the order of the choices. The
// form starts a new expense on "materials", so that key has to stay in the list.
const char *const kCategories[] = {"materials", "salaries", "rent", "fuel",
                                   "utilities", "tools",    "tax",  "other"};

// The coroutine holds the repo by reference across its wait, so the repo has to live until the
// read is over.
QCoro::Task<std::vector<Json>> readExpenses(data::Repo &repo)
{
    data::Repo::RowsQuery query;
    // Newest first; expenses of one day the last recorded first (the service breaks the last ties by id).
    query.order = QStringLiteral("spent_at");
    query.orderThen = {QStringLiteral("created_at")};
    const QString table = QStringLiteral("expenses");
    const Json rows = co_await repo.rows(table, query);
    co_return std::vector<Json>(rows.begin(), rows.end());
}

/** An empty choice written as null. */
Json textOrNull(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

} // namespace

QList<std::pair<QString, QString>> expenseCategories(const l10n::S &s)
{
    QList<std::pair<QString, QString>> categories;
    for (const char *key : kCategories)
        categories.append({QString::fromLatin1(key), texts::categoryName(s, QString::fromLatin1(key))});
    return categories;
}

// Callers take an empty result to mean that the key has no name, and then fall back to the key
// itself.
QString categoryLabel(const l10n::S &s, const QString &key)
{
    return texts::categoryName(s, key);
}

// The column headings and the empty-state texts are fixed in the language current at this call,
// while the category cell asks for the language each time it is made. The table keeps the repo's
// address for its reads, so the repo has to outlive the table.
shared::TablePage<Json> *makeExpenseList(data::Repo &repo, std::function<void()> onNew, QWidget *parent)
{
    data::Repo *repoPtr = &repo;
    auto *list = new shared::TablePage<Json>(
        QStringLiteral("expenses"), [repoPtr] { return readExpenses(*repoPtr); }, parent);
    list->setRowId([](const Json &row) { return data::textOrEmpty(row, "id"); });
    list->setActivatable(true);
    const l10n::S &s = l10n::currentS();
    auto *empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("wallet")), texts::noExpenses(s));
    empty->setBody(texts::noExpensesBody(s));
    // The callback is moved into the empty state's button, the only thing here that uses it.
    empty->setAddAction(texts::newExpense(s), QStringLiteral("expensesEmptyNew"), std::move(onNew));
    list->setEmptyState(empty);
    list->setColumns({
        {.col = {s.date(), 1, 110, false},
         .cell =
             [](const Json &row) {
                 const std::optional<QDate> day = rowDay(row, "spent_at");
                 MCell cell = MCell::plain(shownDay(day), ColorRole::ink2);
                 // Sorting goes by the date itself and not by its shown text. A row without a
                 // readable day gets an empty sort value.
                 cell.sortValue = day ? QVariant(*day) : QVariant();
                 return cell;
             }},
        {.col = {texts::category(s), 2, std::nullopt, false},
         .cell =
             [](const Json &row) {
                 const QString key = data::textOrEmpty(row, "category");
                 const QString label = categoryLabel(l10n::currentS(), key);
                 // A category without a name shows its stored key, so the cell isn't blank for a
                 // value outside kCategories.
                 MCell cell = MCell::plain(label.isEmpty() ? key : label);
                 cell.stacked = true; // medium weight
                 return cell;
             }},
        {.col = {s.description(), 4, std::nullopt, false},
         .cell =
             [](const Json &row) {
                 // Line breaks and runs of spaces become single spaces, so a note of several lines
                 // fits the cell. A note of blanks only ends up empty and shows the dash.
                 const QString notes = data::textOrEmpty(row, "notes").simplified();
                 return notes.isEmpty() ? MCell::plain(QStringLiteral("–"), ColorRole::ink3)
                                        : MCell::plain(notes, ColorRole::ink2);
             }},
        {.col = {texts::amount(s), 1, 130, true},
         .cell =
             [](const Json &row) {
                 // The amount goes in as a number beside its euro text, so the cell keeps the
                 // value as well as what is shown.
                 const double amount = rowMoney(row, "amount");
                 return MCell::number(amount, shared::euro(amount));
             }},
    });
    return list;
}

// Builds the form for a stored expense, or for a new one when the row isn't an object. Stored
// choices that are no longer on offer are added to the options, so that opening and saving an
// expense doesn't change them unnoticed.
ExpenseForm expenseForm(const Json &row, const QList<std::pair<QString, QString>> &orders,
                        const QString &keptOrderLabel, const QDate &today, const l10n::S &s)
{
    const bool existing = row.is_object();
    const QString category = existing ? data::textOrEmpty(row, "category") : QString();
    const QString orderId = existing ? data::textOrEmpty(row, "order_id") : QString();
    QList<std::pair<QString, QString>> categories = expenseCategories(s);
    const QString label = categoryLabel(s, category);
    // For a stored category "travel" without a name, for example, the choice reads "travel" and
    // saving writes the same key back.
    if (existing && !category.isEmpty() && label.isEmpty())
        categories.append({category, category}); // kept as stored, shown by its key
    QList<std::pair<QString, QString>> orderOptions{{QString(), texts::noOrder(s)}};
    bool offered = false;
    for (const auto &order : orders) {
        orderOptions.append(order);
        offered = offered || order.first == orderId;
    }
    // The linked order may be missing from the list, for instance when the orders couldn't be
    // read. It is then added at the end under its label, or under its id when there is no label
    // either.
    if (!orderId.isEmpty() && !offered)
        orderOptions.append({orderId, keptOrderLabel.isEmpty() ? orderId : keptOrderLabel});

    ExpenseForm form;
    form.title = existing ? label : texts::newExpense(s);
    form.fields = {
        F{.key = QStringLiteral("category"),
          .label = texts::category(s),
          .kind = FKind::select,
          .options = categories,
          .half = true},
        F{.key = QStringLiteral("amount"),
          .label = texts::amount(s),
          .kind = FKind::number,
          .required = true,
          .suffix = QStringLiteral("€"),
          .half = true},
        F{.key = QStringLiteral("spent_at"), .label = s.date(), .kind = FKind::date, .half = true},
        F{.key = QStringLiteral("recurring"),
          .label = texts::repeats(s),
          .kind = FKind::select,
          .options = {{QString(), texts::no(s)},
                      {QStringLiteral("monthly"), texts::monthly(s)},
                      {QStringLiteral("yearly"), texts::yearly(s)}},
          .half = true},
        F{.key = QStringLiteral("order_id"),
          .label = texts::linkOrder(s),
          .kind = FKind::select,
          .options = orderOptions},
        F{.key = QStringLiteral("notes"),
          .label = s.description(),
          .kind = FKind::text,
          .maxLength = engine::textBounds::freeText},
    };
    form.options.canDelete = existing;
    QVariantMap &initial = form.options.initial;
    initial[QStringLiteral("category")] = category.isEmpty() ? QStringLiteral("materials") : category;
    // An amount that is missing or not a number is left unset, so the required field starts empty
    // instead of showing 0. The test for the key comes first because the row is const, and reading
    // by key then needs the key to exist.
    if (existing && row.contains("amount") && row["amount"].is_number())
        initial[QStringLiteral("amount")] = row["amount"].get<double>();
    const std::optional<QDate> day = existing ? rowDay(row, "spent_at") : std::nullopt;
    // Today stands in for a new expense and also for a stored one without a readable day.
    initial[QStringLiteral("spent_at")] = day ? *day : today;
    initial[QStringLiteral("recurring")] = existing ? data::textOrEmpty(row, "recurring") : QString();
    initial[QStringLiteral("order_id")] = orderId;
    initial[QStringLiteral("notes")] = existing ? data::textOrEmpty(row, "notes") : QString();
    return form;
}

// Writes the same columns for new and existing expenses. Empty notes, recurrence and order become
// null, which also clears an earlier value on an update.
Json expenseRow(const shared::FormValues &values, const QString &createdBy)
{
    Json row{{"category", values.value(QStringLiteral("category")).toString().toStdString()},
             {"amount", values.value(QStringLiteral("amount")).toDouble()},
             {"spent_at", l10n::dateParam(values.value(QStringLiteral("spent_at")).toDate()).toStdString()},
             {"notes", textOrNull(values.value(QStringLiteral("notes")))},
             {"recurring", textOrNull(values.value(QStringLiteral("recurring")))},
             {"order_id", textOrNull(values.value(QStringLiteral("order_id")))}};
    // Without a user id the column is left out altogether rather than written as null, so an
    // update made with this row leaves the stored creator alone.
    if (!createdBy.isEmpty())
        row["created_by"] = createdBy.toStdString();
    return row;
}

// Returns the orders to offer and, if the kept one isn't among them, its number as a label.
// Neither read lets a standard exception out, so a failure costs choices or a label but not the
// form. The id is taken by value because the coroutine needs it after its waits.
QCoro::Task<std::pair<QList<std::pair<QString, QString>>, QString>> expenseOrders(data::Repo &repo,
                                                                                  QString keptOrderId)
{
    QList<std::pair<QString, QString>> offered;
    // True when no separate lookup is needed: either no order is linked, or the loop below has met
    // it.
    bool kept = keptOrderId.isEmpty();
    try {
        const std::vector<data::OrderRow> rows = co_await repo.orders();
        for (const data::OrderRow &order : rows) {
            const QString customer = order.customer ? order.customer->name : QString();
            // An order without a customer name shows a dash in its place, as in "1042 · –".
            offered.append({order.id, order.number + QStringLiteral(" · ") +
                                          (customer.isEmpty() ? QStringLiteral("–") : customer)});
            kept = kept || order.id == keptOrderId;
        }
    } catch (const std::exception &) {
        offered.clear(); // the form still opens, with no order to choose
        // Worked out anew, because the loop may have found the order in the list that has just
        // been cleared.
        kept = keptOrderId.isEmpty();
    }
    QString keptLabel;
    // Runs for a linked order that the list doesn't hold and reads only that one row. If it fails
    // or finds nothing, the label stays empty and expenseForm() shows the id.
    if (!kept) {
        try {
            data::Repo::RowsQuery query;
            query.select = QStringLiteral("id, number");
            query.eq["id"] = keptOrderId.toStdString();
            query.limit = 1;
            const QString table = QStringLiteral("orders");
            const Json found = co_await repo.rows(table, query);
            if (found.is_array() && !found.empty())
                keptLabel = data::textOrEmpty(found.front(), "number");
        } catch (const std::exception &) {
        }
    }
    co_return std::make_pair(offered, keptLabel);
}

} // namespace mirovel::features::finance
