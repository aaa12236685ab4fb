// The creators of each control kind, one file each; CreateAs picks one.
#pragma once

#include "ui/win32/node.h"

namespace vexo::ui::win32 {

HWND CreatePictureButtonWindow(Node& node, const ControlSpec& desc);
HWND CreateLabelWindow(Node& node, const ControlSpec& desc);
HWND CreateTextBoxWindow(Node& node, const ControlSpec& desc);
HWND CreateListViewWindow(Node& node, const ControlSpec& desc);
HWND CreateTabControlWindow(Node& node, const ControlSpec& desc);
HWND CreatePictureBoxWindow(Node& node, const ControlSpec& desc);
HWND CreateCanvasWindow(Node& node, const ControlSpec& desc);
HWND CreateWebBrowserWindow(Node& node, const ControlSpec& desc);
HWND CreateProgressBarWindow(Node& node, const ControlSpec& desc);
// The panel of a tabbed container's page, made the first time it is asked
// for (the current page's when the page is added); nullptr for no such page.
HWND PagePanel(Node& tabs, size_t page);
// Timers have no window: true when the owning window exists.
bool CreateTimerOn(Node& node, const ControlSpec& desc);

// Window procedures of our own classes (classes.cpp, picture_button.cpp, label.cpp).
LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK PictureButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The picture a picture button shows in its present state (decoded now if it was not yet).
const Bitmap* ButtonPictureToShow(const Node& node, bool enabled);
LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// A tick of the timer `id` of a window (timer.cpp); stops every timer of a window that goes away.
void TimerTick(HWND window, UINT_PTR id);
void StopTimersOf(HWND window);
void ForgetTimer(Node* node);
// A list view notification (list_view.cpp).
void ListViewNotify(Node& node, const NMHDR& header);
// The height of a report row as the list view lays it out now.
int MeasureRowHeight(HWND hwnd);
// Report rows as high as the node's logical row height at its DPI.
void ApplyRowHeight(Node& node);
// A list view's rows and columns, made at `oldDpi`, at the node's DPI now.
void RescaleListView(Node& node, int oldDpi);

// DPI (dpi_change.cpp). Moves a control's window to its logical place at
// the node's DPI; a top-level window keeps its frame.
void MoveToPlace(Node& node);
// The node's pictures at its DPI, from their sources (each decoded when first drawn).
void LoadNodePictures(Node& node);
// Decodes the pictures that a top-level window about to be shown will draw:
// its own and those of its controls that show, in the state they are in.
// Shown only then, the window is drawn whole at once instead of piece by piece.
void DecodeShownPictures(HWND window);
// The program's icon, from the class, set on a top-level window as well
// (what the taskbar and Alt+Tab show, and what WM_GETICON answers), once.
// Until then the system shows the class's, the same picture.
void SetClassIcons(HWND window);
// Makes a top-level window and all its controls again for `dpi`: places,
// fonts, pictures, list rows and columns. `suggested`: the system's outer
// rectangle for the window at the new DPI (nullptr: from its logical place).
void ApplyDpi(HWND window, int dpi, const RECT* suggested);

// A screen reader's object for a picture button or a label acting as a
// button (accessible.cpp): the answer to WM_GETOBJECT.
LRESULT AnswerAccessibleObject(HWND hwnd, const Node& node, WPARAM wp, LPARAM lp);

// Mouse and focus events of our own classes, shared by buttons, labels and panels.
bool CommonMouseEvent(Node& node, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Whether the pointer position of a mouse message lies inside the control.
bool PointerInside(HWND hwnd, LPARAM lp);

}  // namespace vexo::ui::win32
