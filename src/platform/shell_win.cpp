// Shell folders and shortcuts through the shell's own objects.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/codepage.h"
#include "platform/shell.h"

namespace vexo::platform {
namespace {

// Path texts, and the address to open (GBK, which GB18030 reads the same).
std::wstring Wide(std::string_view text) {
  const std::u16string w = MultiByteToWide(kCodePageGb18030, text);
  return std::wstring(w.begin(), w.end());
}

// A folder's path whole, whatever characters the user's folders hold.
std::string PathText(const wchar_t* wide) {
  const std::wstring_view w(wide);
  return WideToMultiByte(kCodePageGb18030, std::u16string(w.begin(), w.end()));
}

std::string SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return PathText(path);
}

// Releases a COM interface on every path.
template <typename T>
struct ComRef {
  T* p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
};

// COM for this thread, for as long as the call lasts.
struct ComScope {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComScope() {
    if (SUCCEEDED(hr)) ::CoUninitialize();
  }
};

}  // namespace

std::string DocumentsFolder() { return SpecialFolder(CSIDL_PERSONAL); }

std::string DesktopFolder() { return SpecialFolder(CSIDL_DESKTOPDIRECTORY); }

bool CreateShortcut(std::string_view linkPath, std::string_view targetPath) {
  ComScope com;
  ComRef<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p))))
    return false;
  if (FAILED(link.p->SetPath(Wide(targetPath).c_str()))) return false;
  ComRef<IPersistFile> file;
  if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
  return SUCCEEDED(file.p->Save(Wide(linkPath).c_str(), TRUE));
}

bool OpenInBrowser(std::string_view address) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace vexo::platform
