/*
 * Two dialog bodies for customers: one picks a customer for the caller, the other edits, adds or
 * deletes one. In the picker a change of the search text builds a new loader, which reads the repo
 * and turns the result into a clickable list; a click, the "no customer" button or a newly stored
 * customer closes the dialog with the answer. The editor checks its fields, turns them into a JSON
 * row, waits for the repo and closes with the outcome. Both wait in coroutines during which the
 * widget may be destroyed, so they hold a QPointer to themselves and test it before touching
 * members again.
 */
#include "domain_widgets/customer_choice.h"

#include "data/repo.h"
#include "engine/text_rules.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/error_text.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/page.h"
#include "shared/text_entry.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace mirovel::domain_widgets {

namespace {

using theme::MText;
using theme::Theme;

// The delegate's paint() divides exactly this height: 7 above and 7 below leave 38, which is 20
// for the name and 18 for the second line. Change these numbers together.
constexpr int kRowHeight = 52;
constexpr int kListHeight = 340;

/** The customers of one search, name over the phone and city. */
class CustomerListModel : public QAbstractListModel
{
public:
    // Takes the vector by value, so the model holds its own copy and doesn't depend on the
    // loader's result staying alive.
    CustomerListModel(std::vector<data::Customer> customers, QObject *parent)
        : QAbstractListModel(parent), m_customers(std::move(customers))
    {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : int(m_customers.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Past the end gives an empty value, as does a role not handled below.
        if (!index.isValid() || index.row() >= int(m_customers.size()))
            return {};
        const data::Customer &customer = m_customers[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return customer.name;
        // The second line travels under UserRole; the delegate reads it from there, so both sides
        // must use the same role.
        if (role == Qt::UserRole)
            return customerSubline(customer);
        return {};
    }
    // Does no range check: the row must come from a valid index of this model, as in the list's
    // click handler.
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
        const theme::MColors &c = Theme::colors();
        const QRect cell = option.rect;
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(cell, c.sunken);
        // QRect::bottom() is the last pixel row inside the cell, so the divider of a row spanning
        // 0 to 51 is drawn at 51 and the next row doesn't paint over it.
        if (index.row() + 1 < index.model()->rowCount())
            painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), c.line);
        const QRectF inner = QRectF(cell).adjusted(12, 7, -12, -7);
        const QRectF nameBox(inner.left(), inner.top(), inner.width(), 20);
        // The name is shortened with the same font and box it is then drawn with; if one changes,
        // the other must follow.
        const QString name = shared::ElidedTexts::elideInView(option, index.data(Qt::DisplayRole).toString(),
                                                              MText::body().font(), nameBox);
        shared::drawStyledText(*painter, nameBox, Qt::AlignLeft | Qt::AlignVCenter, name, MText::body(),
                               c.ink);
        const QString sub = index.data(Qt::UserRole).toString();
        // Without a phone and a city the name keeps its place in the upper 20 pixels, and the row
        // keeps its height.
        if (!sub.isEmpty()) {
            const QRectF subBox(inner.left(), inner.top() + 20, inner.width(), 18);
            shared::drawStyledText(
                *painter, subBox, Qt::AlignLeft | Qt::AlignVCenter,
                shared::ElidedTexts::elideInView(option, sub, MText::bodyS().font(), subBox), MText::bodyS(),
                c.ink3);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height is the same for each row, which is what lets the view use uniform item sizes
        // and measure just one.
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
        // A line edit draws its action icons as given: tinted here, in the muted text colour.
        m_search->addAction(QIcon(shared::tintedIcon(shared::kitIcon(shared::KitIcon::search), 16,
                                                     Theme::colors().ink3, devicePixelRatioF())),
                            QLineEdit::LeadingPosition);
        m_search->setClearButtonEnabled(true);
        m_column->addWidget(m_search);

        m_listArea = new QWidget(this);
        // A fixed height keeps the dialog from changing size as searches return more or fewer
        // customers.
        m_listArea->setFixedHeight(kListHeight);
        m_listArea->setMinimumWidth(420);
        m_listLayout = new QVBoxLayout(m_listArea);
        m_listLayout->setContentsMargins(0, 0, 0, 0);
        m_column->addWidget(m_listArea);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto *none = new shared::MButton(s.noCustomer(), shared::MButtonKind::ghost, this);
        none->setObjectName(QStringLiteral("customerNone"));
        none->setButtonHeight(36);
        auto *create = new shared::MButton(s.newCustomer(), shared::MButtonKind::secondary, this);
        create->setObjectName(QStringLiteral("customerNew"));
        create->setIcon(shared::kitIcon(shared::KitIcon::plus));
        create->setButtonHeight(36);
        buttons->addWidget(none);
        buttons->addStretch(1);
        buttons->addWidget(create);
        m_column->addLayout(buttons);

        // textChanged also fires when the clear button empties the field, so that brings a fresh
        // list too.
        connect(m_search, &QLineEdit::textChanged, this, [this] { showSearch(); });
        // An empty optional is an answer here: the user chose to have no customer.
        connect(none, &QAbstractButton::clicked, this, [this] { close(std::optional<data::Customer>()); });
        connect(create, &QAbstractButton::clicked, this, [this] { createCustomer(); });
        // The first list is read for the empty text, without waiting for typing. This must come
        // after m_search and m_listLayout exist, since showSearch() uses both.
        showSearch();
        m_search->setFocus();
    }

private:
    /** A new list for the current text: the previous one, and any read still under way for it, is
     *  dropped with its loader. */
    void showSearch()
    {
        // On the first call the pointer is null and delete does nothing. Later it removes the old
        // loader from the layout as well, so one loader at a time fills the list area.
        delete m_loader;
        // The read captures the repo pointer and a copy of the text instead of the widget, so it
        // touches no member of this body while it runs.
        data::Repo *repo = &m_repo;
        const QString search = m_search->text();
        const QPointer<CustomerChoiceBody> self(this);
        m_loader = new shared::Loader<std::vector<data::Customer>>(
            [repo, search]() { return repo->customers(search); },
            [self](const std::vector<data::Customer> &customers, auto) -> QWidget * {
                auto *list = new QListView;
                list->setObjectName(QStringLiteral("customerList"));
                list->setFrameShape(QFrame::NoFrame);
                list->setMouseTracking(true);
                // Valid because the delegate's size hint ignores the index.
                list->setUniformItemSizes(true);
                // A click closes the dialog with its row at once, so there is no selected state to
                // keep, and the delegate paints none.
                list->setSelectionMode(QAbstractItemView::NoSelection);
                list->setEditTriggers(QAbstractItemView::NoEditTriggers);
                list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
                list->viewport()->setAutoFillBackground(false);
                list->setAutoFillBackground(false);
                // The list is the model's parent, so the customers live exactly as long as the
                // view that shows them.
                auto *model = new CustomerListModel(customers, list);
                list->setModel(model);
                // A view doesn't take ownership of its delegate; the parent given here is what
                // frees it.
                list->setItemDelegate(new CustomerRowDelegate(list));
                // The list is the context object, so the connection ends with it and the captured
                // model pointer is not used after the model is gone.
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
        // The second dialog may stay open for long, and the picker can be destroyed in the
        // meantime. If the editor ends without a result, the picker simply stays open with its
        // list.
        const QPointer<CustomerChoiceBody> self(this);
        const std::optional<CustomerDialogResult> created = co_await showCustomerDialog(this, m_repo);
        // Only a stored customer is an answer; one deleted meanwhile is no choice.
        if (self && created && !created->deleted)
            self->close(std::optional<data::Customer>(created->customer));
    }

    // Ends the surrounding dialog with the choice. The argument type matches the one
    // pickCustomer() names for showMDialog. Outside a dialog the call does nothing.
    void close(std::optional<data::Customer> choice)
    {
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->closeWith(std::move(choice));
    }

    // Held by reference: the repo must outlive the body and the reads its loaders start.
    data::Repo &m_repo;
    QVBoxLayout *m_column;
    QLineEdit *m_search;
    QWidget *m_listArea;
    QVBoxLayout *m_listLayout;
    // A QPointer turns null when the loader is destroyed, so deleting through it in showSearch()
    // can't free the same loader twice.
    QPointer<shared::LoaderView> m_loader;
};

/** Text fields are this far apart, and a label this far above its field. */
constexpr int kFieldGap = 12;
constexpr int kLabelGap = 4;
constexpr int kRowGap = 8;
constexpr int kNotesLines = 3;

// Blank input becomes JSON null, other input is trimmed: "  " gives null and " 12 " gives "12". An
// empty field is thus stored as no value, not as an empty string.
Json textOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

/** The notes: three lines in sight, then scrolling. */
class NotesEdit : public QPlainTextEdit
{
public:
    explicit NotesEdit(QWidget *parent) : QPlainTextEdit(parent)
    {
        // Tab moves on to the next field instead of putting a tab character into the notes.
        setTabChangesFocus(true);
        const int lineHeight = QFontMetrics(font()).lineSpacing();
        // With a line spacing of 16 and a document margin of 4 this is 3 * 16 + 2 * 4 + 4 = 60
        // pixels. It is measured once, so a font set later doesn't change the height.
        setFixedHeight(kNotesLines * lineHeight + 2 * int(document()->documentMargin()) + 4);
    }
};

/** The dialog's body: the kind, the fields, the error line; its buttons go below the scrolling
 *  part. Saves and deletes by itself and closes with what happened. */
class CustomerDialogBody : public QWidget
{
public:
    // An empty `existing` means a new customer: fields start blank, there is no Delete button, and
    // the name gets the keyboard when the dialog is shown.
    CustomerDialogBody(data::Repo &repo, std::optional<data::Customer> existing)
        : m_repo(repo), m_existing(std::move(existing))
    {
        const l10n::S &s = l10n::currentS();
        setObjectName(QStringLiteral("customerDialog"));
        // Anything other than "business" is taken as "person", so m_kind holds one of the two
        // values the segments offer.
        if (m_existing)
            m_kind = m_existing->kind == u"business" ? QStringLiteral("business") : QStringLiteral("person");
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kFieldGap);

        m_kindChoice = new shared::MSegmented(
            {{QStringLiteral("person"), s.person()}, {QStringLiteral("business"), s.business()}}, m_kind,
            this);
        m_kindChoice->setObjectName(QStringLiteral("customerKind"));
        column->addWidget(m_kindChoice);

        // The name is read directly because it is a plain string in the customer, while known()
        // takes pointers to optional fields.
        m_name = line(QStringLiteral("customerName"), m_existing ? m_existing->name : QString());
        column->addWidget(labelled(s.name(), m_name));

        m_phone = line(QStringLiteral("customerPhone"), known(&data::Customer::phone));
        m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        m_email = line(QStringLiteral("customerEmail"), known(&data::Customer::email));
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        auto *contact = new QHBoxLayout;
        contact->setSpacing(kRowGap);
        contact->addWidget(labelled(s.phone(), m_phone), 1, Qt::AlignTop);
        contact->addWidget(labelled(s.email(), m_email), 1, Qt::AlignTop);
        column->addLayout(contact);

        m_address = line(QStringLiteral("customerAddress"), known(&data::Customer::address),
                         engine::textBounds::freeText);
        m_city = line(QStringLiteral("customerCity"), known(&data::Customer::city));
        auto *place = new QHBoxLayout;
        place->setSpacing(kRowGap);
        place->addWidget(labelled(s.address(), m_address), 3, Qt::AlignTop);
        place->addWidget(labelled(s.city(), m_city), 2, Qt::AlignTop);
        column->addLayout(place);

        // Hidden for a person, yet kept and stored: a kind chosen by mistake loses nothing.
        m_businessNo = line(QStringLiteral("customerBusinessNo"), known(&data::Customer::businessNo));
        // The whole cell is kept, not just the input, so that hiding it takes the label and the
        // limit note away as well.
        m_businessBox = labelled(s.businessNo(), m_businessNo);
        column->addWidget(m_businessBox);

        m_notes = new NotesEdit(this);
        m_notes->setObjectName(QStringLiteral("customerNotes"));
        shared::limitText(m_notes, engine::textBounds::freeText);
        m_notes->setPlainText(known(&data::Customer::notes));
        column->addWidget(labelled(s.notes(), m_notes));

        m_error = new shared::MLabel(QString(), MText::bodyS(), theme::ColorRole::danger, this);
        m_error->setObjectName(QStringLiteral("customerError"));
        m_error->setWordWrap(true);
        m_error->hide();
        column->addWidget(m_error);

        // Made without a parent, since it goes to the dialog through buttons() and isn't part of
        // this body's column. The connections below use the body as context, so they end with it
        // wherever the buttons live.
        m_buttons = new QWidget;
        m_buttons->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *buttons = new QHBoxLayout(m_buttons);
        buttons->setContentsMargins(0, 4, 0, 0);
        buttons->setSpacing(8);
        // deleteCustomer() reads m_existing without checking it, so its button must exist only
        // when there is a customer.
        if (m_existing) {
            auto *remove = new shared::MButton(s.deleteLabel(), shared::MButtonKind::ghost, m_buttons);
            remove->setObjectName(QStringLiteral("customerDelete"));
            connect(remove, &QAbstractButton::clicked, this, [this] { deleteCustomer(); });
            buttons->addWidget(remove);
        }
        buttons->addStretch(1);
        auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary, m_buttons);
        cancel->setObjectName(QStringLiteral("customerCancel"));
        // Rejecting passes no customer result, unlike closeWith() after a save or a delete.
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            if (shared::MDialog *dialog = shared::MDialog::of(this))
                dialog->reject();
        });
        buttons->addWidget(cancel);
        m_save = new shared::MButton(s.save(), shared::MButtonKind::primary, m_buttons);
        m_save->setObjectName(QStringLiteral("customerSave"));
        connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
        buttons->addWidget(m_save);

        // m_kind is what save() stores, so it is updated first; the control is then given the same
        // value and the business number follows it.
        connect(m_kindChoice, &shared::MSegmented::changed, this, [this](const QVariant &value) {
            m_kind = value.toString();
            m_kindChoice->setValue(m_kind);
            m_businessBox->setVisible(m_kind == u"business");
        });
        // Enter in a single-line field saves. The notes are left out, because Enter starts a new
        // line there.
        for (QLineEdit *edit : {m_name, m_phone, m_email, m_address, m_city, m_businessNo})
            connect(edit, &QLineEdit::returnPressed, this, [this] { save(); });
        // The handler above runs on a change, so the starting state has to be set here.
        m_businessBox->setVisible(m_kind == u"business");
        setMinimumWidth(420);
    }

    /** Cancel, Delete and Save, which the dialog places under the fields; the dialog owns them. */
    QWidget *buttons() const { return m_buttons; }

protected:
    void showEvent(QShowEvent *event) override
    {
        // A widget can be shown more than once; m_focused makes sure that only the first showing
        // moves the keyboard. For an existing customer the focus is left alone.
        QWidget::showEvent(event);
        if (m_focused || m_existing)
            return;
        m_focused = true;
        // The zero timer runs once control is back in the event loop, after this show event is
        // handled. With m_name as context the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
    }

private:
    // Picks an optional field by member pointer, so one function serves them all. Both a new
    // customer and a field without a value give an empty string.
    QString known(std::optional<QString> data::Customer::*field) const
    {
        return m_existing ? ((*m_existing).*field).value_or(QString()) : QString();
    }

    /** An input that stops where its column does: a name's bound, or a free text's (the address). */
    QLineEdit *line(const QString &name, const QString &text, std::size_t bound = engine::textBounds::name)
    {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        shared::limitText(edit, bound);
        return edit;
    }

    QWidget *labelled(const QString &label, QWidget *editor)
    {
        auto *cell = new QWidget(this);
        auto *layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kLabelGap);
        layout->addWidget(new shared::MLabel(label, MText::label(), theme::ColorRole::ink2, cell));
        // The editor was created as a child of the body; it moves into the cell so that showing or
        // hiding the cell covers it.
        editor->setParent(cell);
        layout->addWidget(editor);
        // An input that stops the user says so under it.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            layout->addWidget(shared::limitNote(line, cell));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(editor))
            layout->addWidget(shared::limitNote(text, cell));
        return cell;
    }

    void showError(const QString &text)
    {
        m_error->setText(text);
        m_error->show();
    }

    /** Marks the input, takes the keyboard there and says why nothing was saved. */
    void refuse(QLineEdit *edit, const QString &text)
    {
        shared::markInvalid(edit, true);
        edit->setFocus(Qt::OtherFocusReason);
        showError(text);
    }

    // Runs in a fixed order: leave if a save is under way, clear old marks, check name and e-mail,
    // collect the row, wait for the repo, then close or show the error. A refused input returns
    // before the button turns busy, so the user can correct it and try again.
    QCoro::Task<> save()
    {
        // Enter in a field gets here without the button, so the busy state is also what stops a
        // second save while the first one waits.
        if (m_save->isBusy())
            co_return;
        const l10n::S &s = l10n::currentS();
        // Marks from an earlier attempt are cleared first, otherwise a corrected field would stay
        // marked when the other one is refused.
        shared::markInvalid(m_name, false);
        shared::markInvalid(m_email, false);
        if (m_name->text().trimmed().isEmpty()) {
            refuse(m_name, s.nameRequired());
            co_return;
        }
        // The e-mail may be left blank, but a non-blank one has to look like an address.
        if (!m_email->text().trimmed().isEmpty() && !shared::isMailAddress(m_email->text())) {
            refuse(m_email, s.emailInvalid());
            co_return;
        }
        const QPointer<CustomerDialogBody> self(this);
        m_save->setBusy(true);
        // All fields are read before the wait, so typing during the save doesn't reach the row
        // being stored.
        const Json row =
            customerRow(m_kind, m_name->text(), m_phone->text(), m_email->text(), m_address->text(),
                        m_city->text(), m_businessNo->text(), m_notes->toPlainText());
        // Stays empty for a new customer; an id tells the repo which stored customer the row
        // belongs to.
        std::optional<QString> id;
        if (m_existing)
            id = m_existing->id;
        data::Repo *repo = &m_repo;
        std::optional<data::Customer> saved;
        QString failure;
        // The exception is only turned into text here; the widgets are touched after the check
        // that the body still exists.
        try {
            saved = co_await repo->saveCustomer(row, id);
        } catch (const std::exception &error) {
            failure = shared::errorText(l10n::currentS(), error);
        }
        if (!self)
            co_return;
        // Only a failure makes the button usable again. If there is no text from an exception, the
        // general message is shown instead.
        if (!saved) {
            m_save->setBusy(false);
            showError(failure.isEmpty() ? l10n::currentS().somethingWrong() : failure);
            co_return;
        }
        close(CustomerDialogResult{*saved, false});
    }

    QCoro::Task<> deleteCustomer()
    {
        const QPointer<CustomerDialogBody> self(this);
        // The copy lives in the coroutine, so the id and the later result don't depend on the
        // members during the wait.
        const data::Customer existing = *m_existing;
        data::Repo *repo = &m_repo;
        bool deleted = false;
        try {
            co_await repo->deleteCustomer(existing.id);
            // Reached only if the wait didn't throw, so the flag stays false for each failure
            // derived from std::exception.
            deleted = true;
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
        if (!deleted) {
            // The service refuses to delete a customer that an invoice still names.
            showError(l10n::currentS().somethingWrong());
            co_return;
        }
        // Hands back the customer as it was when the dialog opened, not the edits in the fields,
        // with the flag that says it is gone.
        close(CustomerDialogResult{existing, true});
    }

    void close(CustomerDialogResult result)
    {
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->closeWith(std::move(result));
    }

    data::Repo &m_repo;
    // Set once in the constructor. Besides filling the fields it decides whether save() passes an
    // id.
    std::optional<data::Customer> m_existing;
    // The kind to be stored; the default applies to a new customer until another segment is
    // chosen.
    QString m_kind = QStringLiteral("person");
    shared::MSegmented *m_kindChoice;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    QLineEdit *m_address;
    QLineEdit *m_city;
    QLineEdit *m_businessNo;
    QWidget *m_businessBox;
    QPlainTextEdit *m_notes;
    shared::MLabel *m_error;
    QWidget *m_buttons;
    shared::MButton *m_save;
    bool m_focused = false;
};

} // namespace

// Joins the trimmed phone and city, skipping blank ones: "123" and "Oslo" give "123 · Oslo", a
// city alone gives "Oslo", and neither gives an empty string, for which the row delegate draws no
// second line.
QString customerSubline(const data::Customer &customer)
{
    QStringList parts;
    if (customer.phone && !customer.phone->trimmed().isEmpty())
        parts << customer.phone->trimmed();
    if (customer.city && !customer.city->trimmed().isEmpty())
        parts << customer.city->trimmed();
    return parts.join(QStringLiteral(" · "));
}

// Shows the picker and waits for it. The inner optional is the user's answer, empty for "no
// customer"; its type has to stay the one CustomerChoiceBody::close() hands over.
QCoro::Task<CustomerChoice> pickCustomer(QWidget *context, data::Repo &repo)
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    auto *body = new CustomerChoiceBody(repo);
    co_return co_await shared::showMDialog<std::optional<data::Customer>>(context, body, s.chooseCustomer());
}

// Opens the editor, for a new customer when `existing` is empty. The result carries the customer
// and whether it was deleted, so a caller must look at that flag before using the customer.
QCoro::Task<std::optional<CustomerDialogResult>> showCustomerDialog(QWidget *context, data::Repo &repo,
                                                                    std::optional<data::Customer> existing)
{
    const l10n::S &s = l10n::currentS();
    // The title must be chosen before `existing` is moved into the body on the next line.
    const QString title = existing ? s.editCustomer() : s.newCustomer();
    auto *body = new CustomerDialogBody(repo, std::move(existing));
    // Named first: GCC 12 cannot take a braced list inside a co_await expression.
    QList<QWidget *> actions{body->buttons()};
    co_return co_await shared::showMDialog<CustomerDialogResult>(context, body, title, std::move(actions));
}

// Builds the row the repo stores. Kind and name are written as text even when empty, so the caller
// checks the name first, as save() does; the other fields become null when blank. The business
// number is written whatever the kind is, so switching to "person" doesn't erase it.
Json customerRow(const QString &kind, const QString &name, const QString &phone, const QString &email,
                 const QString &address, const QString &city, const QString &businessNo, const QString &notes)
{
    Json row = Json::object();
    row["kind"] = kind.toStdString();
    row["name"] = name.trimmed().toStdString();
    row["phone"] = textOrNull(phone);
    row["email"] = textOrNull(email);
    row["address"] = textOrNull(address);
    row["city"] = textOrNull(city);
    row["business_no"] = textOrNull(businessNo);
    row["notes"] = textOrNull(notes);
    return row;
}

} // namespace mirovel::domain_widgets
