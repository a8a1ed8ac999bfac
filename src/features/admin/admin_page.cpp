/*
 * Builds a centred page with a title, an address, a note and a sign-out button. The constructor
 * creates the widgets, and setTexts fills in those that depend on the language, once at the end of
 * construction and again at each change signalled by StringsScope.
 */
#include "features/admin/admin_page.h"

#include "core/theme.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/page_background.h"

#include <QVBoxLayout>

namespace mirovel::features::admin {

using core::ColorRole;
using core::MText;

AdminPage::AdminPage(std::function<void()> onSignOut, const QString &email, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adminPage"));
    setAutoFillBackground(true);
    m_title = new shared::MLabel(MText::headingM(), ColorRole::ink, this);
    m_title->setAlignment(Qt::AlignCenter);
    // Not kept as a member, because the address does not depend on the language and setTexts
    // leaves it alone.
    auto *address = new shared::MLabel(email, MText::body(), ColorRole::ink2, this);
    address->setObjectName(QStringLiteral("adminEmail"));
    address->setAlignment(Qt::AlignCenter);
    m_body = new shared::MLabel(MText::body(), ColorRole::ink3, this);
    m_body->setAlignment(Qt::AlignCenter);
    m_signOut = new shared::MButton(QString(), shared::MButtonKind::secondary, this);
    m_signOut->setObjectName(QStringLiteral("adminSignOut"));
    // The callback is copied into the lambda, so it stays usable after the constructor returns; an
    // empty one makes the click do nothing.
    connect(m_signOut, &QAbstractButton::clicked, this, [onSignOut] {
        if (onSignOut)
            onSignOut();
    });
    auto *layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height and keep the block in the
    // middle.
    layout->addStretch(1);
    layout->addWidget(m_title);
    layout->addSpacing(4);
    layout->addWidget(address);
    layout->addSpacing(8);
    layout->addWidget(m_body);
    layout->addSpacing(20);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    shared::usePageBackground(this);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &AdminPage::setTexts);
    // The title, note and button were created without text, so this call has to come after all
    // three exist.
    setTexts();
}

void AdminPage::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_title->setText(s.t(QStringLiteral("Zyra e operatorit"), QStringLiteral("Back office"),
                         QStringLiteral("Administracija")));
    m_body->setText(shell::texts::moduleLater(s));
    m_signOut->setText(s.signOut());
}

} // namespace mirovel::features::admin
