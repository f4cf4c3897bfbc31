#pragma once

// The shared controls every screen and dialog is made of.
#include "app_button.h"
#include "app_icon_button.h"
#include "app_mark.h"
#include "app_text_field.h"
#include "confirm_dialog.h"
#include "entry_avatar.h"
#include "strength_meter.h"
#include "themed_label.h"
#include "toast.h"

#include "core/date_time.h"

namespace sepal {

// How long ago `time` was, in Indonesian: "baru saja", "5 menit lalu", … "2 tahun lalu".
QString relativeTime(const DateTime &time, const DateTime &now = systemNow());

} // namespace sepal
