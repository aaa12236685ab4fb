// Every control kind of the UI layer.
#pragma once

#include "ui/canvas.h"
#include "ui/control.h"
#include "ui/label.h"
#include "ui/list_view.h"
#include "ui/picture_box.h"
#include "ui/picture_button.h"
#include "ui/pictures.h"
#include "ui/popup_menu.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"
#include "ui/text_box.h"
#include "ui/timer.h"
#include "ui/types.h"
#include "ui/web_browser.h"
#include "ui/window.h"
#include "ui/window_thread.h"
