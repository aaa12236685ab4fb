// The resource id of the updater's image inside the client (also read by the
// resource script, so plain preprocessor only).
#pragma once

#define VEXO_UPDATER_IMAGE_ID 4201
