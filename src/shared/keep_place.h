#pragma once

class QWidget;

namespace mirovel::shared {

/** Lets `widget` keep its place in its layout while hidden: showing and hiding it (a control that
 *  comes and goes with a running change) then never moves what is around it, nor lays the page out
 *  anew, which on a long page is the main cost of the change's start and end. */
void keepPlaceWhenHidden(QWidget *widget);

} // namespace mirovel::shared
