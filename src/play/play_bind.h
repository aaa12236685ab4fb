// Binds playback's handlers: the play actions of the home page, the video
// list, the result and favourites menus, the now-playing browser's events,
// the context menus of the four browsers and the pop-up host's events.
#pragma once

namespace vexo {

class MainWindow;

void BindPlayHandlers(MainWindow& form);

}  // namespace vexo
