#include "features/field/field_worker_home.h"

#include "features/field/measure_icons.h"
#include "features/field/measures_page.h"
#include "features/shell/services.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/page.h"
#include "shared/page_background.h"

#include <QActionGroup>
#include <QMenu>
#include <QVBoxLayout>

namespace mirovel::features::field {

FieldWorkerHome::FieldWorkerHome(shell::CompanyServices &company, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fieldWorkerHome"));
    setAutoFillBackground(true);
    m_header = new shared::PageHeader(company.company().name, this);
    m_header->setObjectName(QStringLiteral("fieldHomeHeader"));
    // The company read again (renamed meanwhile): the title follows.
    connect(&company, &shell::CompanyServices::companyChanged, this,
            [this, &company] { m_header->setTitle(company.company().name); });

    m_lang = new shared::MButton(QString(), shared::MButtonKind::ghost);
    m_lang->setObjectName(QStringLiteral("fieldHomeLang"));
    m_langMenu = new QMenu(this);
    m_langMenu->setObjectName(QStringLiteral("fieldHomeLangMenu"));
    auto *langs = new QActionGroup(m_langMenu);
    for (const l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr}) {
        QAction *action = m_langMenu->addAction(lang.label());
        action->setObjectName(QStringLiteral("lang_") + lang.code());
        action->setCheckable(true);
        langs->addAction(action);
        connect(action, &QAction::triggered, this, [this, lang] { emit languagePicked(lang); });
    }
    connect(m_lang, &QAbstractButton::clicked, this,
            [this] { m_langMenu->popup(m_lang->mapToGlobal(QPoint(0, m_lang->height()))); });
    m_header->addAction(m_lang);

    m_account = new shared::MButton(QString(), shared::MButtonKind::ghost);
    m_account->setObjectName(QStringLiteral("fieldHomeAccount"));
    m_account->setIcon(measureIcon(MeasureIcon::dots));
    m_accountMenu = new QMenu(this);
    m_accountMenu->setObjectName(QStringLiteral("fieldHomeAccountMenu"));
    QAction *signOut = m_accountMenu->addAction(QString());
    signOut->setObjectName(QStringLiteral("fieldHomeSignOut"));
    QAction *remove = m_accountMenu->addAction(QString());
    remove->setObjectName(QStringLiteral("fieldHomeDelete"));
    // Whoever shows the home signs out: a measurement open over it is asked first.
    connect(signOut, &QAction::triggered, this, &FieldWorkerHome::signOutRequested);
    connect(remove, &QAction::triggered, this, &FieldWorkerHome::deleteAccountRequested);
    connect(m_account, &QAbstractButton::clicked, this,
            [this] { m_accountMenu->popup(m_account->mapToGlobal(QPoint(0, m_account->height()))); });
    m_header->addAction(m_account);

    MeasuresOptions options;
    options.office = false;
    m_measures = new MeasuresPage(company.repo(), std::move(options), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_measures, 1);
    shared::usePageBackground(this);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &FieldWorkerHome::setTexts);
    setTexts();
}

void FieldWorkerHome::setTexts()
{
    const l10n::S &s = l10n::currentS();
    m_lang->setText(s.lang().code().toUpper());
    for (QAction *action : m_langMenu->actions())
        action->setChecked(action->objectName() == QStringLiteral("lang_") + s.lang().code());
    m_accountMenu->actions().at(0)->setText(s.signOut());
    m_accountMenu->actions().at(1)->setText(shell::texts::deleteAccount(s));
}

} // namespace mirovel::features::field
