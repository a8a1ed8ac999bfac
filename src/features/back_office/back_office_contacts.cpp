/*
 * Turns the "contacts" list of the section's data into a column of cards, one for each request, or
 * into a single note when the list is empty. All widgets are made once in the constructor, in the
 * order of the data; nothing here updates them later. What outlives the constructor is carried by
 * the click handlers: a pointer to the page and a copy of the address, with which an answer goes
 * back to the page's mail function.
 */
#include "data/row_reading.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/back_office_view.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

class ContactsSection : public AdminSectionView
{
public:
    ContactsSection(AdminPage &page, const Json &data)
    {
        // This local list owns the entries that the loop refers to, and it is gone when the
        // constructor returns. Whatever a handler needs later must therefore be copied out of the
        // entry first, as is done with the address.
        const QList<Json> contacts = adminList(adminField(data, "contacts"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        if (contacts.isEmpty()) {
            auto *empty = new shared::MLabel(QStringLiteral("Ende asnjë kërkesë nga faqja."), MText::body(),
                                             ColorRole::ink3, this);
            empty->setObjectName(QStringLiteral("contactsEmpty"));
            column->addWidget(empty);
            return;
        }
        const l10n::S &s = l10n::currentS();
        // The handlers keep this plain pointer, so the page has to outlive the buttons of this
        // section.
        AdminPage *target = &page;
        for (int i = 0; i < contacts.size(); ++i) {
            const Json &contact = contacts[i];
            auto *card = new shared::MCard(this);
            card->setObjectName(QStringLiteral("contact_%1").arg(i));
            card->setRadius(12);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(16, 12, 12, 12);
            row->setSpacing(12);
            auto *lines = new QVBoxLayout;
            lines->setSpacing(4);
            auto *who = new shared::MLabel(data::textOrEmpty(contact, "name") + QStringLiteral(" · ") +
                                               data::textOrEmpty(contact, "company"),
                                           MText::weight(MText::body(), 500), ColorRole::ink, card);
            who->setWordWrap(true);
            lines->addWidget(who);
            const QString email = data::textOrEmpty(contact, "email");
            // The age is measured against page.now() while the card is built, so the text stays
            // the same until the section is built anew.
            auto *details = new shared::MLabel(
                QStringList{email, data::textOrEmpty(contact, "phone"), data::textOrEmpty(contact, "kind"),
                            adminAgo(s, adminTime(adminField(contact, "created_at")), page.now())}
                    .join(QStringLiteral(" · ")),
                MText::bodyS(), ColorRole::ink3, card);
            details->setWordWrap(true);
            lines->addWidget(details);
            const QString message = data::textOrEmpty(contact, "message");
            // Trimming serves the test alone: a message of blanks and line breaks gets no label,
            // while any other is shown with its spacing as stored.
            if (!message.trimmed().isEmpty()) {
                auto *text = new shared::MLabel(message, MText::body(), ColorRole::ink2, card);
                text->setObjectName(QStringLiteral("contactMessage"));
                text->setWordWrap(true);
                lines->addWidget(text);
            }
            row->addLayout(lines, 1);
            auto *answer =
                new shared::MButton(QStringLiteral("Përgjigju"), shared::MButtonKind::secondary, card);
            answer->setObjectName(QStringLiteral("contactAnswer"));
            answer->setButtonHeight(36);
            // With the section as context the connection ends when the section is destroyed. The
            // {name} mark is passed on as written, not filled in here.
            connect(answer, &QAbstractButton::clicked, this, [target, email] {
                target->email({email}, QStringLiteral("contact"),
                              QStringLiteral("Përshëndetje {name},\n\nFaleminderit për kërkesën. "),
                              MailTexts{QStringLiteral("Mirovel · kërkesa juaj")});
            });
            // Top alignment keeps the button beside the first line when a long message makes the
            // card tall.
            row->addWidget(answer, 0, Qt::AlignTop);
            column->addWidget(card);
        }
    }
};

} // namespace

// The section is created without a parent, so the caller has to place it in a widget or delete it.
AdminSectionView *contactsSection(AdminPage &page, const Json &data)
{
    return new ContactsSection(page, data);
}

} // namespace mirovel::features::back_office
