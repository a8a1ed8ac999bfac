#pragma once

#include "l10n/strings_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <initializer_list>

namespace mirovel::gallery {

// Small pieces every gallery section builds with.

/** The text table of the language the gallery shows. */
inline const l10n::S &s()
{
    return l10n::currentS();
}

/** Widgets side by side, vertically centred, pushed to the left. */
inline QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 12)
{
    auto *w = new QWidget();
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : widgets)
        layout->addWidget(child, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return w;
}

/** Widgets one under the other. */
inline QWidget *column(std::initializer_list<QWidget *> widgets, int spacing = 12)
{
    auto *w = new QWidget();
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : widgets)
        layout->addWidget(child);
    return w;
}

} // namespace mirovel::gallery
