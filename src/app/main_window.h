// The main window form lives in app/form/ (library vexo_form); see there.
#pragma once

#include "app/form/main_window.h"
