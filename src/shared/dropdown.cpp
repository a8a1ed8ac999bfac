#include "shared/dropdown.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace mirovel::shared {

namespace {

/** The letters a closed dropdown keeps room for however long its entries are. */
constexpr int kShownLetters = 12;

} // namespace

void fitDropdown(QComboBox *combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kShownLetters);
    QAbstractItemView *list = combo->view();
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt shows this many entries before the list scrolls; the screen bounds it further.
    combo->setMaxVisibleItems(30);
}

} // namespace mirovel::shared
