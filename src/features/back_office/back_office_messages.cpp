/*
 * Builds the back office's message view: a box for mailing or pushing to all companies, a box for
 * mailing typed addresses, and a table of what was sent. The section reads the page's Json once,
 * in its constructor, and keeps no copy of it; the click handlers hold the recipient lists made
 * there. Clicks go back to AdminPage through email() and push(), directly or after writeTo has
 * asked for addresses. The handlers hold a plain pointer to the page, so the page must outlive the
 * section. A second view shows just one note.
 */
#include "data/row_reading.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_table.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/overline.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

/** A framed box of the section: a text at the left, buttons at the right. */
shared::MCard *box(QWidget *parent, shared::MLabel *caption, const QList<shared::MButton *> &buttons)
{
    auto *card = new shared::MCard(parent);
    card->setRadius(12);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(8);
    // Caption and buttons may arrive without a parent; they are given to the card, which from then
    // on deletes them.
    caption->setParent(card);
    caption->setWordWrap(true);
    // Stretch 1 gives the caption all spare width, which keeps the buttons at the right edge.
    row->addWidget(caption, 1);
    for (shared::MButton *button : buttons) {
        button->setParent(card);
        button->setButtonHeight(36);
        row->addWidget(button);
    }
    return card;
}

shared::MButton *button(const char *name, const QString &label, const QIcon &icon)
{
    // Made without a parent: whoever calls this has to hand the button to box() or another owner.
    auto *button = new shared::MButton(label, shared::MButtonKind::secondary);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    return button;
}

/** Asks for typed addresses and mails them. */
QCoro::Task<> writeTo(QPointer<AdminPage> page)
{
    const QList<shared::F> fields{shared::F{
        .key = QStringLiteral("to"), .label = QStringLiteral("E-mail (disa me presje)"), .required = true}};
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(page, fields, QStringLiteral("Marrësit"));
    // The page can be destroyed while the form is open. QPointer is then null, so it is checked
    // after the wait and before email() is called.
    if (!page || !values)
        co_return;
    // A run of commas, semicolons and white space counts as one separator, so "a, b;c" splits into
    // a, b and c. The static expression is built once and reused.
    static const QRegularExpression separators(QStringLiteral("[,\\s;]+"));
    const QStringList pieces = values->value(QStringLiteral("to")).toString().split(separators);
    page->email(pieces, QStringLiteral("custom"), QStringLiteral("Përshëndetje,\n\n"));
}

class MessagesSection : public AdminSectionView
{
public:
    MessagesSection(AdminPage &page, const Json &data)
    {
        const QList<Json> companies = adminList(adminField(data, "companies"));
        const QList<Json> messages = adminList(adminField(data, "messages"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);

        auto *caption = new shared::MLabel(QStringLiteral("Të gjitha kompanitë · %1").arg(companies.size()),
                                           MText::weight(MText::body(), 500));
        caption->setObjectName(QStringLiteral("messagesAllCaption"));
        shared::MButton *mail =
            button("messagesAllEmail", QStringLiteral("E-mail"), shared::kitIcon(shared::KitIcon::mail));
        shared::MButton *push =
            button("messagesAllPush", QStringLiteral("Push"), shell::shellIcon(QStringLiteral("bell")));
        // Without companies both recipient lists would be empty, so there is nobody to write to.
        mail->setEnabled(!companies.isEmpty());
        push->setEnabled(!companies.isEmpty());
        // Both lists are copied into the handlers below, since these locals are gone by the time a
        // button is clicked. Each company adds one entry to each, so an owner of two companies
        // appears twice in `owners`.
        QStringList owners;
        QStringList ids;
        for (const Json &company : companies) {
            owners << data::textOrEmpty(company, "owner_email");
            ids << data::textOrEmpty(company, "id");
        }
        AdminPage *target = &page;
        connect(mail, &QAbstractButton::clicked, this, [target, owners] {
            target->email(owners, QStringLiteral("Të gjitha kompanitë"),
                          QStringLiteral("Përshëndetje {name},\n\n"));
        });
        connect(push, &QAbstractButton::clicked, this,
                [target, ids] { target->push(ids, QStringLiteral("Të gjitha kompanitë")); });
        column->addWidget(box(this, caption, {mail, push}));

        shared::MButton *write =
            button("messagesWrite", QStringLiteral("Shkruaj"), shared::kitIcon(shared::KitIcon::pencil));
        // QCoro tasks start at once and run on when the returned object is dropped, so nothing has
        // to hold this one.
        connect(write, &QAbstractButton::clicked, this, [target] { writeTo(target); });
        column->addWidget(
            box(this, new shared::MLabel(QStringLiteral("Një ose disa adresa e-mail çfarëdo"), MText::body()),
                {write}));

        column->addSpacing(12);
        column->addWidget(new shared::Overline(QStringLiteral("Të dërguara"), this));
        // The constructor ends here when nothing was sent, so the table and its rows are built
        // only for a non-empty log.
        if (messages.isEmpty()) {
            auto *empty = new shared::MLabel(QStringLiteral("Ende asnjë mesazh."), MText::body(),
                                             ColorRole::ink3, this);
            empty->setObjectName(QStringLiteral("messagesEmpty"));
            column->addWidget(empty);
            return;
        }
        auto *log = new AdminTable({{QStringLiteral("Kur"), 1, 90, true},
                                    {QStringLiteral("Kanali"), 1, 80},
                                    {QStringLiteral("Tema / titulli"), 3},
                                    {QStringLiteral("Kujt"), 2},
                                    {QStringLiteral("Marrës"), 1, 80, true}},
                                   this);
        log->setObjectName(QStringLiteral("messagesLog"));
        const l10n::S &s = l10n::currentS();
        QList<QList<shared::MCell>> rows;
        for (const Json &message : messages) {
            const qint64 recipients = adminInt(adminField(message, "recipients"));
            // Cells follow the order of the five columns above. Only the channel "push" reads
            // Push; any other value reads E-mail.
            rows.append(
                {shared::MCell::plain(adminAgo(s, adminTime(adminField(message, "created_at")), page.now()),
                                      ColorRole::ink3),
                 shared::MCell::plain(data::textOrEmpty(message, "channel") == QLatin1String("push")
                                          ? QStringLiteral("Push")
                                          : QStringLiteral("E-mail")),
                 shared::MCell::plain(data::textOrEmpty(message, "subject")),
                 shared::MCell::plain(data::textOrEmpty(message, "audience"), ColorRole::ink3),
                 shared::MCell::number(double(recipients), QString::number(recipients))});
        }
        log->setRows(rows);
        column->addWidget(log);
    }
};

class LaterSection : public AdminSectionView
{
public:
    LaterSection()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 24, 0, 0);
        auto *note = new shared::MLabel(shell::texts::moduleLater(l10n::currentS()), MText::body(),
                                        ColorRole::ink3, this);
        note->setObjectName(QStringLiteral("adminLater"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
};

} // namespace

// Created without a parent; the caller becomes its owner.
AdminSectionView *messagesSection(AdminPage &page, const Json &data)
{
    return new MessagesSection(page, data);
}

AdminSectionView *laterSection()
{
    return new LaterSection;
}

} // namespace mirovel::features::back_office
