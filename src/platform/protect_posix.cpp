// Per-user protection on the Linux build: an authenticated secret box
// (libsodium) under a random key of the user's own. The key file must belong
// to the user and be readable by nobody else; one that is not is refused,
// never repaired, since someone else may already have read it.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/protect.h"

namespace vexo::platform {
namespace {

// Leads every sealed text, so that a later format can be told apart.
constexpr unsigned char kSealVersion = 1;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory on every path.
struct KeyHolder {
  Key key{};
  KeyHolder() = default;
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;
  ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::filesystem::path KeyFilePath() {
  if (const char* set = std::getenv("VEXO_USER_KEY_FILE"); set && *set) return set;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::filesystem::path(config) / "vexo" / "user.key";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "vexo" / "user.key";
  return {};
}

bool ReadAll(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

enum class LoadResult { kLoaded, kMissing, kRefused };

LoadResult LoadKey(const std::filesystem::path& path, Key& key) {
  Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.fd < 0) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kRefused;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IRWXG | S_IRWXO)) != 0 || st.st_size != static_cast<off_t>(key.size()))
    return LoadResult::kRefused;
  return ReadAll(file.fd, key.data(), key.size()) ? LoadResult::kLoaded : LoadResult::kRefused;
}

// Makes each missing folder of the key's path private to the user.
bool MakePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  if (!MakePrivateFolders(folder.parent_path())) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A fresh key, written whole beside the target and linked into place, so
// that a reader never sees half a key and two writers agree on one.
LoadResult CreateKey(const std::filesystem::path& path, Key& key) {
  if (!MakePrivateFolders(path.parent_path())) return LoadResult::kRefused;
  Key fresh;
  randombytes_buf(fresh.data(), fresh.size());
  std::filesystem::path temp = path;
  temp += ".new." + std::to_string(::getpid()) + "." + std::to_string(randombytes_random());
  bool written = false;
  {
    Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    written = file.fd >= 0 && WriteAll(file.fd, fresh.data(), fresh.size()) && ::fsync(file.fd) == 0;
  }
  sodium_memzero(fresh.data(), fresh.size());
  const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  const bool lostRace = written && !linked && errno == EEXIST;
  ::unlink(temp.c_str());
  if (!linked && !lostRace) return LoadResult::kRefused;
  return LoadKey(path, key);
}

// The user's key; created first when `create` and no key file exists yet.
bool UserKey(Key& key, bool create) {
  static std::mutex keyMutex;
  std::lock_guard lock(keyMutex);
  if (sodium_init() < 0) return false;
  const std::filesystem::path path = KeyFilePath();
  if (path.empty()) return false;
  switch (LoadKey(path, key)) {
    case LoadResult::kLoaded:
      return true;
    case LoadResult::kRefused:
      return false;
    case LoadResult::kMissing:
      break;
  }
  return create && CreateKey(path, key) == LoadResult::kLoaded;
}

}  // namespace

std::optional<std::string> ProtectForUser(std::string_view plain) {
  KeyHolder holder;
  if (!UserKey(holder.key, true)) return std::nullopt;
  std::string sealed(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  out[0] = kSealVersion;
  unsigned char* nonce = out + 1;
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                            reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                            holder.key.data()) != 0)
    return std::nullopt;
  return sealed;
}

std::optional<std::string> UnprotectForUser(std::string_view sealed) {
  constexpr size_t kOverhead = 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
  if (sealed.size() < kOverhead || in[0] != kSealVersion) return std::nullopt;
  KeyHolder holder;
  if (!UserKey(holder.key, false)) return std::nullopt;
  const unsigned char* nonce = in + 1;
  const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
  std::string plain(sealed.size() - kOverhead, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                 sealed.size() - 1 - crypto_secretbox_NONCEBYTES, nonce,
                                 holder.key.data()) != 0)
    return std::nullopt;
  return plain;
}

}  // namespace vexo::platform
