#include "features/auth/auth_frame.h"

#include "core/theme.h"
#include "shared/m_label.h"
#include "shared/page_background.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirovel::features::auth {

namespace {

constexpr int kFormWidth = 400;
constexpr int kMargin = 24;

} // namespace

AuthFrame::AuthFrame(QWidget *parent) : QWidget(parent)
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *viewport = new QWidget(scroll);
    m_form = new QWidget(viewport);
    m_form->setObjectName(QStringLiteral("authForm"));
    m_form->setMaximumWidth(kFormWidth);
    m_form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(m_form);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto *centre = new QVBoxLayout(viewport);
    centre->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    centre->addStretch(1);
    centre->addWidget(m_form, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    scroll->setWidget(viewport);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    for (QWidget *layer : {static_cast<QWidget *>(this), scroll->viewport(), viewport})
        shared::usePageBackground(layer);
}

LabelledInput labelledInput(const QString &objectName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new shared::MLabel(core::MText::label(), core::ColorRole::ink2, box);
    auto *input = new QLineEdit(box);
    input->setObjectName(objectName);
    layout->addWidget(label);
    layout->addWidget(input);
    return {box, label, input};
}

} // namespace mirovel::features::auth
