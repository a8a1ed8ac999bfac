/*
 * Lets the user pick, skip or create a customer in one dialog, and edit a customer in a form. Each
 * change of the search text replaces the loader, whose read fills a list model that the row
 * delegate paints. A tapped row, the "none" button and a newly created customer all end in
 * close(), which ends the surrounding dialog with the value pickCustomer awaits. The form runs in
 * a loop of showing and saving until a save succeeds, the user cancels or the context widget is
 * gone. Widgets can die during an await, so they are held in a QPointer and tested afterwards.
 */
#include "shared/customer_choice.h"

#include "core/text_styles.h"
#include "core/theme.h"
#include "data/repo.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/page.h"
#include "shared/toast.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <vector>

namespace mirovel::shared {

namespace {

using core::MText;
using core::Theme;

constexpr int kRowHeight = 52;
// At 52 a row, about six and a half rows fit before the list scrolls.
constexpr int kListHeight = 340;

/** The customers of one search, name over the phone and city. */
class CustomerListModel : public QAbstractListModel
{
public:
    CustomerListModel(std::vector<data::Customer> customers, QObject *parent)
        : QAbstractListModel(parent), m_customers(std::move(customers))
    {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list has rows only under the invalid root index; a row itself must report no
        // children.
        return parent.isValid() ? 0 : int(m_customers.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_customers.size()))
            return {};
        const data::Customer &customer = m_customers[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return customer.name;
        // The second line travels under UserRole, so the delegate needs only the model interface
        // and not data::Customer.
        if (role == Qt::UserRole)
            return customerSubline(customer);
        return {};
    }
    // Does no range check: the row must come from a valid index of this model.
    const data::Customer &customer(int row) const { return m_customers[std::size_t(row)]; }

private:
    std::vector<data::Customer> m_customers;
};

/** A dense two-line row with a thin divider under every row but the last. */
class CustomerRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const core::MColors &c = Theme::colors();
        const QRect cell = option.rect;
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(cell, c.sunken);
        // QRect::bottom() is the last pixel row inside the cell, so the divider stays within its
        // own row and the next row does not paint over it.
        if (index.row() + 1 < index.model()->rowCount())
            painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), c.line);
        // The 7 px insets leave 38 of the row's 52 px, which the name (20) and the second line
        // (18) fill exactly; change these numbers together with kRowHeight.
        const QRectF inner = QRectF(cell).adjusted(12, 7, -12, -7);
        const QFontMetricsF nameMetrics(MText::body().font());
        const QString name =
            nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, inner.width());
        drawStyledText(*painter, QRectF(inner.left(), inner.top(), inner.width(), 20),
                       Qt::AlignLeft | Qt::AlignVCenter, name, MText::body(), c.ink);
        const QString sub = index.data(Qt::UserRole).toString();
        if (!sub.isEmpty()) {
            const QFontMetricsF subMetrics(MText::bodyS().font());
            drawStyledText(*painter, QRectF(inner.left(), inner.top() + 20, inner.width(), 18),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           subMetrics.elidedText(sub, Qt::ElideRight, inner.width()), MText::bodyS(), c.ink3);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, kRowHeight);
    }
};

/** The choice's body: the search, the list of the newest search's customers and the two buttons. */
class CustomerChoiceBody : public QWidget
{
public:
    CustomerChoiceBody(data::Repo &repo, QWidget *parent = nullptr) : QWidget(parent), m_repo(repo)
    {
        const l10n::S &s = l10n::StringsScope::instance().s();
        setObjectName(QStringLiteral("customerChoice"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);

        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("customerSearch"));
        m_search->setPlaceholderText(s.searchCustomers());
        m_search->addAction(kitIcon(KitIcon::search), QLineEdit::LeadingPosition);
        m_search->setClearButtonEnabled(true);
        m_column->addWidget(m_search);

        m_listArea = new QWidget(this);
        m_listArea->setFixedHeight(kListHeight);
        m_listArea->setMinimumWidth(420);
        m_listLayout = new QVBoxLayout(m_listArea);
        m_listLayout->setContentsMargins(0, 0, 0, 0);
        m_column->addWidget(m_listArea);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto *none = new MButton(s.noCustomer(), MButtonKind::ghost, this);
        none->setObjectName(QStringLiteral("customerNone"));
        none->setButtonHeight(36);
        auto *create = new MButton(s.newCustomer(), MButtonKind::secondary, this);
        create->setObjectName(QStringLiteral("customerNew"));
        create->setIcon(kitIcon(KitIcon::plus));
        create->setButtonHeight(36);
        buttons->addWidget(none);
        buttons->addStretch(1);
        buttons->addWidget(create);
        m_column->addLayout(buttons);

        connect(m_search, &QLineEdit::textChanged, this, [this] { showSearch(); });
        connect(none, &QAbstractButton::clicked, this, [this] { close(std::optional<data::Customer>()); });
        connect(create, &QAbstractButton::clicked, this, [this] { createCustomer(); });
        // The first read goes out here with the empty text, so the list starts loading before
        // anything is typed.
        showSearch();
        m_search->setFocus();
    }

private:
    /** A new list for the current text: the previous one, and any read still under way for it, is
     *  dropped with its loader. */
    void showSearch()
    {
        // On the first call the pointer is null and the delete does nothing. Later it destroys the
        // old loader at once, which also takes it out of m_listLayout, so one loader at most sits
        // in the list area.
        delete m_loader;
        data::Repo *repo = &m_repo;
        // The read works on its own copy of the text and on a plain pointer to the repo, so later
        // typing cannot alter a read under way; the repo has to outlive it.
        const QString search = m_search->text();
        const QPointer<CustomerChoiceBody> self(this);
        m_loader = new Loader<std::vector<data::Customer>>(
            [repo, search]() { return repo->customers(search); },
            [self](const std::vector<data::Customer> &customers, auto) -> QWidget * {
                auto *list = new QListView;
                list->setObjectName(QStringLiteral("customerList"));
                list->setFrameShape(QFrame::NoFrame);
                list->setMouseTracking(true);
                // Lets the view measure one row and use that size for the rest, which holds
                // because sizeHint() is the same for every row.
                list->setUniformItemSizes(true);
                list->setSelectionMode(QAbstractItemView::NoSelection);
                list->setEditTriggers(QAbstractItemView::NoEditTriggers);
                list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
                list->viewport()->setAutoFillBackground(false);
                list->setAutoFillBackground(false);
                // A view does not take ownership of its model or delegate, so both are made
                // children of the list and go when the loader drops it. The model keeps its own
                // copy of the customers, which the click handler reads.
                auto *model = new CustomerListModel(customers, list);
                list->setModel(model);
                list->setItemDelegate(new CustomerRowDelegate(list));
                QObject::connect(list, &QListView::clicked, list, [self, model](const QModelIndex &index) {
                    if (self && index.isValid())
                        self->close(std::optional<data::Customer>(model->customer(index.row())));
                });
                return list;
            },
            m_listArea);
        m_loader->setObjectName(QStringLiteral("customerLoader"));
        m_listLayout->addWidget(m_loader);
        m_loader->show();
    }

    QCoro::Task<> createCustomer()
    {
        // Taken before the await because the choice may be closed while the form is open.
        // Cancelling the form leaves the choice as it was, with its search and list.
        const QPointer<CustomerChoiceBody> self(this);
        const std::optional<data::Customer> created = co_await showCustomerDialog(this, m_repo);
        if (self && created)
            self->close(created);
    }

    // The argument has the same type that pickCustomer passes to showMDialog. An empty value here
    // is the explicit "no customer" answer, which stays distinct from a dismissed dialog because
    // the dialog wraps its result in one more optional.
    void close(std::optional<data::Customer> choice)
    {
        if (MDialog *dialog = MDialog::of(this))
            dialog->closeWith(std::move(choice));
    }

    data::Repo &m_repo;
    QVBoxLayout *m_column;
    QLineEdit *m_search;
    QWidget *m_listArea;
    QVBoxLayout *m_listLayout;
    QPointer<LoaderView> m_loader;
};

// Trims first, so "  Ana " gives "Ana", while an invalid or null value, an empty text and one of
// blanks alone give nothing.
std::optional<QString> nonEmpty(const QVariant &value)
{
    const QString text = value.isValid() && !value.isNull() ? value.toString().trimmed() : QString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

QString customerSubline(const data::Customer &customer)
{
    QStringList parts;
    if (customer.phone && !customer.phone->trimmed().isEmpty())
        parts << customer.phone->trimmed();
    if (customer.city && !customer.city->trimmed().isEmpty())
        parts << customer.city->trimmed();
    // A customer with only a phone or only a city gets that part without the separator; with
    // neither the result is empty and the delegate leaves the second line out.
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<CustomerChoice> pickCustomer(QWidget *context, data::Repo &repo)
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    auto *body = new CustomerChoiceBody(repo);
    co_return co_await showMDialog<std::optional<data::Customer>>(context, body, s.chooseCustomer());
}

QCoro::Task<std::optional<data::Customer>> showCustomerDialog(QWidget *context, data::Repo &repo,
                                                              std::optional<data::Customer> existing)
{
    // The context may be destroyed during either await below, so this is tested before the context
    // is used again.
    const QPointer<QWidget> guard(context);
    QVariantMap initial;
    if (existing) {
        initial[QStringLiteral("name")] = existing->name;
        // The table points into `existing`, which is a by-value parameter and so lives in the
        // coroutine's frame. Absent fields get no entry in `initial`.
        const std::pair<const char *, const std::optional<QString> *> known[] = {
            {"phone", &existing->phone},
            {"email", &existing->email},
            {"address", &existing->address},
            {"city", &existing->city}};
        for (const auto &[key, value] : known)
            if (*value)
                initial[QString::fromLatin1(key)] = **value;
    }
    // Each round builds the strings, fields and options anew, since the options are moved into the
    // form; only `initial` carries over. A caught save error is the one way into another round.
    for (;;) {
        const l10n::S &s = l10n::StringsScope::instance().s();
        const QList<F> fields{
            F{.key = QStringLiteral("name"), .label = s.name(), .kind = FKind::text},
            F{.key = QStringLiteral("phone"), .label = s.phone(), .kind = FKind::text, .half = true},
            F{.key = QStringLiteral("email"), .label = s.email(), .kind = FKind::text, .half = true},
            F{.key = QStringLiteral("address"), .label = s.address(), .kind = FKind::text, .half = true},
            F{.key = QStringLiteral("city"), .label = s.city(), .kind = FKind::text, .half = true},
        };
        FormOptions options;
        options.initial = initial;
        // The name is checked here rather than as a required field, for the sentence the user reads.
        options.validate = [s](const FormValues &values) -> std::optional<QString> {
            // Uses the same trimming test as the row below, so a name of spaces is refused and a
            // name accepted here is not stored as null.
            if (!nonEmpty(values.value(QStringLiteral("name"))))
                return s.t(QStringLiteral("Shkruani një emër."), QStringLiteral("Enter a name."),
                           QStringLiteral("Unesite ime."));
            return std::nullopt;
        };
        const QString title = existing ? s.customer() : s.newCustomer();
        const std::optional<FormValues> values =
            co_await showForm(context, fields, title, std::move(options));
        if (!values || !guard)
            co_return std::nullopt;
        Json row = Json::object();
        // All five keys are written, blank ones as null, so a field the user cleared reaches the
        // save as an explicit null and not as a missing key.
        for (const char *key : {"name", "phone", "email", "address", "city"}) {
            const std::optional<QString> text = nonEmpty(values->value(QString::fromLatin1(key)));
            row[key] = textOrNull(text);
            // Done before the save so that a failed one reopens with this input. A cleared field
            // is kept as an empty text, which replaces the old value of the existing customer.
            initial[QString::fromLatin1(key)] = text.value_or(QString());
        }
        try {
            std::optional<QString> id;
            if (existing)
                id = existing->id;
            // Once the save succeeds the customer is returned even if the context is gone by then,
            // because it is already stored.
            const data::Customer saved = co_await repo.saveCustomer(row, id);
            co_return saved;
        } catch (const std::exception &error) {
            // C++ allows no co_await inside a handler, so the form is shown again by the next
            // round of the loop and the toast is a plain call.
            if (!guard)
                co_return std::nullopt;
            showMToast(guard, errorText(l10n::StringsScope::instance().s(), error), true);
        }
    }
}

} // namespace mirovel::shared
