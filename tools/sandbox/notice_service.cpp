/*
 * Serves three small GBK-encoded HTML pages, two from one service and one from the other, each
 * through a shared helper that looks up a setting named after the page's path on every request.
 */
#include "sandbox/notice_service.h"

#include <httplib.h>

namespace vexo::sandbox {
namespace {

// Each page repeats this charset in its meta tag, and both have to agree with the bytes sent. A
// page that comes from a setting goes out under this type as well, so it has to be GBK too.
constexpr const char* kHtmlType = "text/html; charset=gbk";

// The narrow literals below are GBK, as the pages are served.
constexpr const char* kAnnouncementPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
    "<title>公告</title></head>"
    "<body style=\"margin:0;font-family:'Microsoft YaHei',SimSun,sans-serif;background:#f4f8fc;color:#234\">"
    "<div style=\"padding:14px 18px\"><h3 style=\"margin:0 0 8px;color:#1d6fb8\">欢迎使用 Vexo云播放影音盒</h3>"
    "<ul style=\"margin:0;padding-left:18px;line-height:24px;font-size:13px\">"
    "<li>在“影片搜索”输入关键字，右键结果即可加入百度云或收藏。</li>"
    "<li>在上方地址框粘贴磁力链、ED2K、迅雷或 http 链接，点击“云播”即可播放。</li>"
    "<li>“百度云播放记录”列出云端视频，双击即可播放。</li>"
    "</ul><p style=\"font-size:12px;color:#789\">本页面由沙盒服务提供。</p></div></body></html>";

constexpr const char* kSideAdvertPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
    "<title>推荐</title></head>"
    "<body style=\"margin:0;font-family:'Microsoft YaHei',SimSun,sans-serif;background:#eef3f8;color:#234\">"
    "<div style=\"padding:10px;font-size:13px;line-height:22px\"><b style=\"color:#1d6fb8\">热门推荐</b><br>"
    "星际穿越<br>盗梦空间<br>霸王别姬<br>大话西游<br>无间道</div></body></html>";

constexpr const char* kLiveTvPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
    "<title>电视直播</title></head>"
    "<body style=\"margin:0;font-family:'Microsoft YaHei',SimSun,sans-serif;background:#10202e;color:#e8f0f8\">"
    "<div style=\"padding:16px 20px\"><h3 style=\"margin:0 0 10px\">电视直播</h3>"
    "<table cellpadding=\"6\" style=\"font-size:13px\"><tr><td>CCTV-1 综合</td><td>CCTV-5 体育</td>"
    "<td>CCTV-6 电影</td></tr><tr><td>湖南卫视</td><td>浙江卫视</td><td>东方卫视</td></tr></table>"
    "<p style=\"font-size:12px;color:#9ab\">本页面由沙盒服务提供。</p></div></body></html>";

// The setting's key is "page." and the path, for example "page./SOFT/pop.html". It is read inside
// the handler, not at registration, and the built-in page is passed along with it.
void ServePage(httplib::Server& server, const Service& service, const std::string& path, const char* page) {
  // The service is captured by reference and must live as long as the server's routes. The path is
  // copied, since the caller's string is a temporary; the page pointer refers to a literal, which
  // lasts for the whole run.
  server.Get(path, [&service, path, page](const httplib::Request&, httplib::Response& response) {
    response.set_content(service.Setting("page." + path, page), kHtmlType);
  });
}

}  // namespace

void NoticeService::AddRoutes(httplib::Server& server) {
  ServePage(server, *this, "/SOFT/Main.html", kAnnouncementPage);
  ServePage(server, *this, "/SOFT/pop.html", kSideAdvertPage);
}

void TvService::AddRoutes(httplib::Server& server) { ServePage(server, *this, "/images/img/100/", kLiveTvPage); }

}  // namespace vexo::sandbox
