#include "features/field/field_hub.h"

#include "features/field/field_page.h"

#include <QVBoxLayout>

namespace mirovel::features::field {

FieldHub::FieldHub(int tab, data::Repo &repo, const app::Company &company, shell::Navigator &navigator,
                   std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(tab);
    Q_UNUSED(navigator);
    setObjectName(QStringLiteral("fieldHub"));
    m_agenda = new FieldPage(repo, company, std::move(now), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_agenda);
}

} // namespace mirovel::features::field
