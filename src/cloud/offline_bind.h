// Binds the handlers of offline tasks, the cloud video list and page-entry
// loading to the main window form (before it is loaded).
#pragma once

namespace vexo {

class MainWindow;

void BindOfflineHandlers(MainWindow& form);

}  // namespace vexo
