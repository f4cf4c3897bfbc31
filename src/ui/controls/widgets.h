#pragma once

// The shared controls every screen and dialog is made of.
#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_mark.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/entry_avatar.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"
