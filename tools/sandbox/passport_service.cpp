/*
 * Plays the login side of a cloud passport: it hands out tokens and captchas, judges login forms
 * and signs sessions in. A client fetches a token, posts the form with it, and once too many
 * logins have failed it also fetches a captcha code and its picture and sends back the text.
 * Tokens, captchas, the failure count and the received bodies belong to one object under mutex_;
 * signed-in sessions are shared by the whole process under sessionsMutex, so that they can be
 * asked for without an object.
 */
#include "sandbox/passport_service.h"

#include <httplib.h>

#include <array>
#include <random>

namespace vexo::sandbox {
namespace {

constexpr int kCaptchaWidth = 100;  // the size of the login page's captcha canvas
constexpr int kCaptchaHeight = 42;
constexpr const char* kDefaultUser = "vexo";
constexpr const char* kDefaultPassword = "vexo123";
constexpr int kDefaultCaptchaAfter = 3;

// Guards the set that Sessions() returns by reference: a caller holds it for as long as it uses
// the set. Code that needs mutex_ too takes that one first, as Reset and Judge do; the reverse
// order could deadlock.
std::mutex sessionsMutex;
std::set<std::string>& Sessions() {
  static std::set<std::string> sessions;
  return sessions;
}

// The alphabet must not be empty, as size() - 1 would wrap round. The generator is shared by all
// server threads, hence the lock; nothing else is locked inside, so callers may hold their own
// mutex.
std::string RandomText(size_t length, std::string_view alphabet) {
  static std::mutex randomMutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard lock(randomMutex);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (size_t i = 0; i < length; ++i) text.push_back(alphabet[pick(generator)]);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A % without two hex digits after it is kept as it stands: "a%41%4" becomes "aA%4", because the
// last % has only one character left.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// ---- A small PNG writer: 8-bit RGB, stored (uncompressed) deflate blocks.

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and exit lets a former result be passed in as crc to go on over further
  // bytes; the default 0 starts afresh.
  crc = ~crc;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutChunk(std::string& png, std::string_view type, std::string_view data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed += data;
  png += typed;
  PutBigEndian(png, Crc32(typed));
}

std::string ZlibStored(std::string_view raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    // The block length and then its complement, low byte first. A captcha of 100 x 42 has 42 * 301
    // = 12642 raw bytes, which fit one block with 62 31 9D CE.
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(raw.substr(at, n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

// 5 x 7 glyphs, one row a byte, the leftmost pixel in bit 4.
const std::uint8_t* Glyph(char c) {
  static const std::uint8_t digits[10][7] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
  };
  // Drawn for every character outside 0 to 9, letters included.
  static const std::uint8_t box[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};
  return c >= '0' && c <= '9' ? digits[c - '0'] : box;
}

}  // namespace

std::string PassportService::CaptchaPng(std::string_view text, int width, int height) {
  std::string pixels(static_cast<size_t>(width * height * 3), '\0');
  const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Clipping lets a text wider than the picture run off both sides: five digits in 100 pixels
    // start at left = (100 - 120 + 4) / 2 = -8.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t at = static_cast<size_t>((y * width + x) * 3);
    pixels[at] = static_cast<char>(r);
    pixels[at + 1] = static_cast<char>(g);
    pixels[at + 2] = static_cast<char>(b);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(x, y, 236, 240, 250);
  for (int x = 0; x < width; ++x) put(x, height / 2 + (x % 11) - 5, 170, 180, 220);  // a little noise
  constexpr int kScale = 4;
  const int advance = 6 * kScale;
  // Centred without the blank column after the last glyph: four digits in 100 pixels give (100 -
  // 96 + 4) / 2 = 4, which leaves 4 on either side.
  int left = (width - static_cast<int>(text.size()) * advance + kScale) / 2;
  const int top = (height - 7 * kScale) / 2;
  for (char c : text) {
    const std::uint8_t* rows = Glyph(c);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        if (rows[gy] & (0x10 >> gx))
          for (int dy = 0; dy < kScale; ++dy)
            for (int dx = 0; dx < kScale; ++dx)
              put(left + gx * kScale + dx, top + gy * kScale + dy, 30, 40, 120);
    left += advance;
  }
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter: none
    raw.append(pixels, static_cast<size_t>(y * width * 3), static_cast<size_t>(width * 3));
  }
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  // Given with its length, since the zero bytes would end a plain literal.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", "");
  return png;
}

// Fields are split at & and the first = before decoding, so an encoded & or = stays part of its
// value. The first field of a name wins: "a=1&b&a=2" gives a = "1" and b = "".
std::map<std::string, std::string> PassportService::ParseForm(std::string_view body) {
  std::map<std::string, std::string> form;
  while (!body.empty()) {
    const size_t amp = body.find('&');
    const std::string_view field = body.substr(0, amp);
    const size_t eq = field.find('=');
    const std::string name = PercentDecode(field.substr(0, eq));
    if (!name.empty() && !form.count(name))
      form[name] = eq == std::string_view::npos ? "" : PercentDecode(field.substr(eq + 1));
    // Needed before the step below: npos + 1 is 0, which would remove nothing and repeat the last
    // field for ever.
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return form;
}

PassportService::PassportService() : Service("passport", "PassportHost", true) {}

void PassportService::Reset() {
  Service::Reset();
  std::lock_guard lock(mutex_);
  tokens_.clear();
  captchas_.clear();
  loginBodies_.clear();
  failedLogins_ = 0;
  std::lock_guard sessionsLock(sessionsMutex);
  Sessions().clear();
}

bool PassportService::HasSignedInSession(std::string_view cookieHeader) {
  std::lock_guard lock(sessionsMutex);
  for (const std::string& session : Sessions())
    if (cookieHeader.find("BDUSS=" + session) != std::string_view::npos) return true;
  return false;
}

bool PassportService::IsSignedInSession(std::string_view session) {
  std::lock_guard lock(sessionsMutex);
  return !session.empty() && Sessions().count(std::string(session)) > 0;
}

void PassportService::Set(std::string_view key, std::string_view value) {
  if (key == "sign_in") {
    std::lock_guard lock(sessionsMutex);
    // An empty session is dropped: HasSignedInSession would otherwise search for a bare "BDUSS="
    // and accept any such cookie.
    if (!value.empty()) Sessions().insert(std::string(value));
    return;
  }
  Service::Set(key, value);
}

// Takes the code without its "captchaservice" prefix, as IssueCaptcha returns it. Looking does not
// use the captcha up.
std::string PassportService::CaptchaTextOf(std::string_view codeString) const {
  std::lock_guard lock(mutex_);
  const auto it = captchas_.find(std::string(codeString));
  return it == captchas_.end() ? std::string() : it->second;
}

std::vector<std::string> PassportService::LoginBodies() const {
  std::lock_guard lock(mutex_);
  return loginBodies_;
}

int PassportService::FailedLogins() const {
  std::lock_guard lock(mutex_);
  return failedLogins_;
}

// The token stays valid until Reset; Judge looks tokens up without removing them, so one token
// serves several attempts.
std::string PassportService::IssueToken() {
  std::string token = RandomText(32, "0123456789abcdef");
  std::lock_guard lock(mutex_);
  tokens_.insert(token);
  return token;
}

std::string PassportService::IssueCaptcha() {
  std::string code = RandomText(40, "0123456789ABCDEF");
  std::string text = Setting("captchaText");
  if (text.empty()) text = RandomText(4, "0123456789");
  std::lock_guard lock(mutex_);
  captchas_[code] = text;
  return code;
}

// Checks run in a fixed order: forced code, token, captcha, user name, password. The session is
// written only when the form itself passes them. Only a wrong name or password raises the failure
// count.
std::string PassportService::Judge(const std::map<std::string, std::string>& form, std::string& session) {
  const auto field = [&form](const char* name) {
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  if (const std::string forced = Setting("code"); !forced.empty()) return forced;
  int captchaAfter = kDefaultCaptchaAfter;
  try {
    captchaAfter = std::stoi(Setting("captchaAfter", std::to_string(kDefaultCaptchaAfter)));
  } catch (...) {
  }
  const std::string user = Setting("user", kDefaultUser);
  const std::string password = Setting("password", kDefaultPassword);

  std::lock_guard lock(mutex_);
  if (!tokens_.count(field("token"))) return "100023";  // not a token of ours: outside the client's table
  // With the default 3, the first three failures need no captcha and the login after them does;
  // with 0 the very first login does.
  if (failedLogins_ >= captchaAfter) {
    const std::string codeString = field("codestring");
    const std::string prefix = "captchaservice";
    const auto shown =
        codeString.rfind(prefix, 0) == 0 ? captchas_.find(codeString.substr(prefix.size())) : captchas_.end();
    // Returns before the erase, so a form without the captcha text leaves the captcha usable.
    if (field("verifycode").empty() || shown == captchas_.end()) return "257";
    const bool right = field("verifycode") == shown->second;
    captchas_.erase(shown);  // a captcha serves one attempt
    if (!right) return "6";
  }
  if (field("username").empty()) return "2";
  if (field("username") != user) {
    ++failedLogins_;
    return "1";
  }
  if (field("password") != password) {
    ++failedLogins_;
    return "4";
  }
  failedLogins_ = 0;
  session = RandomText(48, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  std::lock_guard sessionsLock(sessionsMutex);
  Sessions().insert(session);
  return "0";
}

void PassportService::AddRoutes(httplib::Server& server) {
  server.Get("/v2/api/", [this](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("getapi")) {
      res.status = 404;
      return;
    }
    res.set_content("var bdPass=bdPass||{};bdPass.api.params.login_token='" + IssueToken() +
                        "';bdPass.api.params.login_tpl='mn';",
                    "text/html");
  });

  server.Post("/v2/api/", [this](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("login")) {
      res.status = 404;
      return;
    }
    {
      // The inner block frees the mutex before Judge locks it again; a std::mutex locked twice by
      // one thread may hang.
      std::lock_guard lock(mutex_);
      loginBodies_.push_back(req.body);
    }
    std::string session;
    const std::string code = Judge(ParseForm(req.body), session);
    if (code == "0") {
      res.set_header("Set-Cookie",
                     "BDUSS=" + session + "; expires=Thu, 01-Jan-2037 00:00:00 GMT; path=/; HttpOnly");
      res.set_header("Set-Cookie", "PTOKEN=" + RandomText(32, "0123456789abcdef") + "; path=/; HttpOnly");
    }
    // Success carries a code too, "&error=0"; just "none" leaves the parameter out.
    const std::string tail = code == "none" ? std::string() : "&error=" + code;
    res.set_content(
        "<!DOCTYPE html><html><body><script type=\"text/javascript\">var href = "
        "'jump.html?';var url = href + encodeURI('callback=parent.bdPass.api.login._postCallback"
        "&index=0&codestring=&tpl=mn" +
            tail + "');window.location.replace(url);</script></body></html>",
        "text/html");
  });

  server.Get("/v2/", [this](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("reggetcodestr")) {
      res.status = 404;
      return;
    }
    // The prefix is added here and cut off again by Judge and the picture route, so the three must
    // agree.
    res.set_content("{\"errInfo\":{\"no\":\"0\"},\"data\":{\"verifyStr\":\"captchaservice" + IssueCaptcha() +
                        "\",\"verifySign\":\"\"}}",
                    "text/html");
  });

  server.Get("/cgi-bin/genimage", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string prefix = "captchaservice";
    // The code is the bare query with no name, so it is cut from the raw target. Without the
    // prefix it becomes empty, finds no captcha and gets 404.
    const size_t query = req.target.find('?');
    std::string code = query == std::string::npos ? std::string() : req.target.substr(query + 1);
    code = code.rfind(prefix, 0) == 0 ? code.substr(prefix.size()) : std::string();
    const std::string text = CaptchaTextOf(code);
    if (text.empty()) {
      res.status = 404;
      return;
    }
    res.set_content(CaptchaPng(text, kCaptchaWidth, kCaptchaHeight), "image/png");
  });
}

}  // namespace vexo::sandbox
