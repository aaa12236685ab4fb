// The owners of the GDI and USER objects the controls make: each frees its
// object once and counts it while it lives (platform/live_objects.h).
#pragma once

#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "platform/live_objects.h"

namespace vexo::ui::win32 {

struct FreeGdiObject {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct FreeImageList {
  void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
};
struct FreeMenu {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};

using OwnedFont = platform::LiveHandle<platform::LiveKind::GdiObject, HFONT, FreeGdiObject>;
using OwnedBrush = platform::LiveHandle<platform::LiveKind::GdiObject, HBRUSH, FreeGdiObject>;
using OwnedBitmap = platform::LiveHandle<platform::LiveKind::GdiObject, HBITMAP, FreeGdiObject>;
using OwnedImageList = platform::LiveHandle<platform::LiveKind::GdiObject, HIMAGELIST, FreeImageList>;
using OwnedMenu = platform::LiveHandle<platform::LiveKind::UserObject, HMENU, FreeMenu>;

}  // namespace vexo::ui::win32
