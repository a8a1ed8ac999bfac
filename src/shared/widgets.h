#pragma once

// The small shared controls every screen is built from.

#include "shared/counting_text.h"
#include "shared/kbd.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/m_segmented.h"
#include "shared/m_tabs.h"
#include "shared/mm_field.h"
#include "shared/overline.h"
#include "shared/ruler.h"
#include "shared/spinner.h"
