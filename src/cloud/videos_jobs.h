// The cloud video list: loading it into 视频列表框, its menu and deletions.
#pragma once

namespace vexo {

// Worker body: lists the account's video files (the platform's cookie store
// carries the login).
void VideoListJob();
// Right click on 视频列表框: the menu 视频列表菜单, row or no row.
void ShowVideoMenu();
// "刷新列表": a reload without a prompt of its own.
void RefreshVideoList();
// "删除文件": the selected file; "清空所有": the whole cloud folder, without
// asking. Window thread; a reload follows.
void DeleteCloudFile();
void ClearCloudFolder();

}  // namespace vexo
