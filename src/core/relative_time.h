#pragma once

#include "core/date_time.h"

#include <QString>

namespace sepal {

// How long ago `time` was, in Indonesian: "baru saja", "5 menit lalu", … "2 tahun lalu".
QString relativeTime(const DateTime &time, const DateTime &now = systemNow());

} // namespace sepal
