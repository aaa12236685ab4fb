// The pages of an open database: read from the file (or the bytes given) one at
// a time when an operation first needs them, and kept while it is open. The old
// bytes of every page changed since the last commit are kept too, for the undo
// file and for taking a failed change back.
#include <cstring>

#include "jet/database.h"

namespace vexo::jet {

unsigned char* Database::LoadedPage(uint32_t n) const {
  auto it = pages_.find(n);
  if (it == pages_.end()) {
    const std::size_t at = static_cast<std::size_t>(n) * kPageSize;
    Bytes page(kPageSize, '\0');
    if (file_) {
      if (!file_->ReadAt(at, page.data(), kPageSize)) return nullptr;
    } else if (at + kPageSize <= image_.size()) {
      std::memcpy(page.data(), image_.data() + at, kPageSize);
    }
    it = pages_.emplace(n, std::move(page)).first;
  }
  return reinterpret_cast<unsigned char*>(it->second.data());
}

const unsigned char* Database::Page(uint32_t n) const {
  if (n >= pageCount_) return nullptr;
  return LoadedPage(n);
}

unsigned char* Database::MutablePage(uint32_t n) {
  if (n >= pageCount_) return nullptr;
  unsigned char* p = LoadedPage(n);
  if (!p) return nullptr;
  const std::size_t at = static_cast<std::size_t>(n) * kPageSize;
  const char* bytes = reinterpret_cast<const char*>(p);
  // The first change to a page since the last commit keeps its bytes on disk.
  if (at < committedSize_ && !committedPages_.count(n)) committedPages_.emplace(n, Bytes(bytes, kPageSize));
  if (changing_ && at < sizeBeforeChange_ && !pagesBeforeChange_.count(n))
    pagesBeforeChange_.emplace(n, Bytes(bytes, kPageSize));
  return p;
}

void Database::Adopt(Bytes bytes) {
  pages_.clear();
  image_ = std::move(bytes);
  pageCount_ = static_cast<uint32_t>(image_.size() / kPageSize);
}

uint32_t Database::AppendPage() {
  const uint32_t n = pageCount_++;
  pages_[n] = Bytes(kPageSize, '\0');
  return n;
}

void Database::CutToPages(uint32_t count) {
  for (auto it = pages_.begin(); it != pages_.end();) {
    it = it->first >= count ? pages_.erase(it) : std::next(it);
  }
  pageCount_ = count;
}

void Database::DropChanges() {
  CutToPages(static_cast<uint32_t>(committedSize_ / kPageSize));
  for (const auto& [n, bytes] : committedPages_) {
    if (unsigned char* p = LoadedPage(n)) std::memcpy(p, bytes.data(), kPageSize);
  }
  committedPages_.clear();
}

const Bytes& Database::FileBytes() const {
  image_.resize(SizeInBytes());
  for (uint32_t n = 0; n < pageCount_; ++n) {
    char* at = image_.data() + static_cast<std::size_t>(n) * kPageSize;
    // A page of a database in memory that was never read is in the image already.
    if (auto it = pages_.find(n); it != pages_.end()) {
      std::memcpy(at, it->second.data(), kPageSize);
    } else if (file_ && !file_->ReadAt(static_cast<uint64_t>(n) * kPageSize, at, kPageSize)) {
      std::memset(at, 0, kPageSize);
    }
  }
  return image_;
}

Bytes Database::TakeBytes() {
  FileBytes();
  pages_.clear();
  pageCount_ = 0;
  committedPages_.clear();
  return std::move(image_);
}

}  // namespace vexo::jet
