/*
 * Builds two full-page screens, one with a spinner alone and one with a lock icon, a message and a
 * sign-out link. The second makes its labels empty and fills them in setTexts(), which runs once
 * at the end of construction and again on each change of language. Its icon is redrawn in the same
 * way when the theme changes, and a click on the link is passed on as signOutRequested.
 */
#include "features/shell/frame_screens.h"

#include "features/shell/shell_icons.h"
#include "features/shell/shell_parts.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/page_background.h"
#include "shared/spinner.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

Splash::Splash(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    shared::usePageBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new shared::Spinner(18, 1.5, ColorRole::ink3, this), 0, Qt::AlignCenter);
}

SuspendedNotice::SuspendedNotice(const QString &supportEmail, QWidget *parent)
    : QWidget(parent), m_supportEmail(supportEmail)
{
    setObjectName(QStringLiteral("suspendedNotice"));
    shared::usePageBackground(this);
    auto *icon = new QLabel(this);
    m_title = new shared::MLabel(MText::headingM(), ColorRole::ink, this);
    m_title->setObjectName(QStringLiteral("suspendedTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_body = new shared::MLabel(MText::body(), ColorRole::ink2, this);
    m_body->setObjectName(QStringLiteral("suspendedBody"));
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    m_signOut = new shared::MLink(QString(), MText::weight(MText::body(), 500), ColorRole::accentInk, this);
    m_signOut->setObjectName(QStringLiteral("suspendedSignOut"));
    connect(m_signOut, &QAbstractButton::clicked, this, &SuspendedNotice::signOutRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // This stretch and the equal one at the end share the spare height, which keeps the block in
    // the middle.
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    layout->addWidget(m_body);
    layout->addSpacing(20);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The pixmap has its colour painted in, so it cannot follow the theme by itself and is made
    // anew on each change. The label is the context of the connection, which therefore ends with
    // it.
    const auto paintIcon = [icon] {
        icon->setPixmap(tintedIcon(shellIcon(QStringLiteral("lock")), 32, theme::Theme::colors().ink3));
    };
    connect(&theme::Theme::instance(), &theme::Theme::changed, icon, paintIcon);
    paintIcon();
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &SuspendedNotice::setTexts);
    setTexts();
}

void SuspendedNotice::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_title->setText(texts::suspendedTitle(s));
    m_body->setText(texts::suspendedBody(s, m_supportEmail));
    m_signOut->setText(s.signOut());
    // The link's text differs in length between languages; this has the layout ask for its size
    // again.
    m_signOut->updateGeometry();
}

} // namespace mirovel::features::shell
