#pragma once

#include "l10n/lang.h"

#include <QWidget>

class QMenu;

namespace mirovel::shared {
class MButton;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class CompanyServices;
} // namespace mirovel::features::shell

namespace mirovel::features::field {

class MeasuresPage;

/** The whole program for field staff: the company's name, a language menu, an account menu and the
 *  user's own site measurements, with new ones started there. It needs no catalogue.
 *
 *  Object names: fieldWorkerHome, fieldHomeHeader, fieldHomeLang (its menu fieldHomeLangMenu with
 *  lang_sq, lang_en, lang_sr), fieldHomeAccount (its menu fieldHomeAccountMenu with
 *  fieldHomeSignOut, fieldHomeDelete), and the list's own (measuresPage). */
class FieldWorkerHome : public QWidget
{
    Q_OBJECT
public:
    explicit FieldWorkerHome(shell::CompanyServices &company, QWidget *parent = nullptr);

    MeasuresPage *measures() const { return m_measures; }
    QMenu *languageMenu() const { return m_langMenu; }
    QMenu *accountMenu() const { return m_accountMenu; }

signals:
    void languagePicked(mirovel::l10n::Lang lang);
    void signOutRequested();
    void deleteAccountRequested();

private:
    void setTexts();

    shared::PageHeader *m_header;
    shared::MButton *m_lang;
    QMenu *m_langMenu;
    shared::MButton *m_account;
    QMenu *m_accountMenu;
    MeasuresPage *m_measures;
};

} // namespace mirovel::features::field
