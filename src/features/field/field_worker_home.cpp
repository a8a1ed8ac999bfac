#include "features/field/field_worker_home.h"

#include "app/session.h"
#include "core/theme.h"
#include "features/shell/services.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/page_background.h"

#include <QVBoxLayout>

namespace mirovel::features::field {

using core::ColorRole;
using core::MText;

FieldWorkerHome::FieldWorkerHome(shell::RunServices &run, shell::CompanyServices &company, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fieldWorkerHome"));
    setAutoFillBackground(true);
    auto *name = new shared::MLabel(company.company().name, MText::headingM(), ColorRole::ink, this);
    name->setObjectName(QStringLiteral("fieldHomeCompany"));
    name->setAlignment(Qt::AlignCenter);
    m_body = new shared::MLabel(MText::body(), ColorRole::ink3, this);
    m_body->setAlignment(Qt::AlignCenter);
    m_signOut = new shared::MButton(QString(), shared::MButtonKind::secondary, this);
    m_signOut->setObjectName(QStringLiteral("fieldHomeSignOut"));
    app::AppSession *session = &run.session;
    connect(m_signOut, &QAbstractButton::clicked, this, [session] { session->signOut(); });
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(name);
    layout->addSpacing(8);
    layout->addWidget(m_body);
    layout->addSpacing(20);
    layout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    shared::usePageBackground(this);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &FieldWorkerHome::setTexts);
    setTexts();
}

void FieldWorkerHome::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_body->setText(shell::texts::moduleLater(s));
    m_signOut->setText(s.signOut());
}

} // namespace mirovel::features::field
