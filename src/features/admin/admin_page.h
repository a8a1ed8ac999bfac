#pragma once

#include <QWidget>
#include <functional>

namespace mirovel::shared {
class MButton;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::admin {

/** The operator's back office over all companies, shown instead of everything else to the
 *  operator of the service. Until it is built it shows the operator's address, says that it
 *  comes later, and signs out.
 *  Object names: adminPage, adminEmail, adminSignOut. */
class AdminPage : public QWidget
{
    Q_OBJECT
public:
    AdminPage(std::function<void()> onSignOut, const QString &email, QWidget *parent = nullptr);

private:
    void setTexts();

    shared::MLabel *m_title;
    shared::MLabel *m_body;
    shared::MButton *m_signOut;
};

} // namespace mirovel::features::admin
