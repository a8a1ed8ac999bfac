#pragma once

#include <QWidget>

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class CompanyServices;
struct RunServices;
} // namespace mirovel::features::shell

namespace mirovel::features::field {

/** The whole program for field staff: the company's name, the user's own site measurements and
 *  sign-out; it needs no catalogue. Until the module is built it says that the rest comes later.
 *  Object names: fieldWorkerHome, fieldHomeCompany, fieldHomeSignOut. */
class FieldWorkerHome : public QWidget
{
    Q_OBJECT
public:
    FieldWorkerHome(shell::RunServices &run, shell::CompanyServices &company, QWidget *parent = nullptr);

private:
    void setTexts();

    shared::MLabel *m_body;
    shared::MButton *m_signOut;
};

} // namespace mirovel::features::field
