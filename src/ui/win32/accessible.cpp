// Screen readers ask a window for its accessible object (WM_GETOBJECT). A
// picture button, or a label acting as a button, draws its caption in a
// picture, so the system's standard object would name it with nothing: a
// small object over the standard one answers the caption as the name and a
// button (or a tick box) as the role, and passes every other question on.
#include <windows.h>
// after windows.h
#include <oleacc.h>

#include <string>

#include "ui/win32/kinds.h"
#include "ui/win32/paint.h"
#include "ui/win32/wide.h"

namespace vexo::ui::win32 {
namespace {

// A child id of any other type or value counts as a part of the control, and such questions go to
// the standard object.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// COM objects are destroyed by their own Release, never through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ButtonAccessible final : public IAccessible, public IOleWindow {
 public:
  // Takes over the caller's reference to `standard` without an AddRef; the destructor gives it
  // back.
  ButtonAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), standard_(standard) {}
  ButtonAccessible(const ButtonAccessible&) = delete;
  ButtonAccessible& operator=(const ButtonAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both base interfaces derive from IUnknown, so the class holds two of them. IUnknown is
    // answered through the IAccessible side each time, because COM clients compare IUnknown
    // pointers to tell whether two interfaces belong to one object. IDispatch takes the same
    // pointer, as IAccessible extends it.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (iid == IID_IOleWindow) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The result is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_ ? standard_->GetTypeInfoCount(count) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return standard_ ? standard_->GetTypeInfo(index, lcid, info) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return standard_ ? standard_->GetIDsOfNames(iid, names, count, lcid, ids) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* error, UINT* badArgument) override {
    return standard_ ? standard_->Invoke(id, iid, lcid, flags, params, result, error, badArgument)
                     : E_NOTIMPL;
  }

  // IAccessible: ours for the control itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Without a standard object there is nobody to ask about a part, so the child id is refused as
    // invalid.
    if (!IsSelf(child)) return standard_ ? standard_->get_accName(child, name) : E_INVALIDARG;
    if (!name) return E_POINTER;
    const std::wstring text = SpokenName();
    *name = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // A control with no text gives a null string and S_FALSE, which tells the client that there is
    // no name. Otherwise the client owns the string and frees it.
    return *name ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child)) return standard_ ? standard_->get_accRole(child, role) : E_INVALIDARG;
    if (!role) return E_POINTER;
    VariantInit(role);
    role->vt = VT_I4;
    // Worked out at each question, so the role follows the style the node has at that moment.
    role->lVal = Checkable() ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PUSHBUTTON;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!IsSelf(child)) return standard_ ? standard_->get_accState(child, state) : E_INVALIDARG;
    if (!state) return E_POINTER;
    VariantInit(state);
    state->vt = VT_I4;
    // Built from the live window and its node, with nothing cached. A visible, enabled and ticked
    // button that has the focus gives FOCUSABLE, FOCUSED and CHECKED: 0x100000 | 0x4 | 0x10 =
    // 0x100014.
    LONG flags = STATE_SYSTEM_FOCUSABLE;
    // IsWindowVisible also looks at the parents, so a button on a hidden parent is reported as
    // invisible although its own visible style is set.
    if (!IsWindowVisible(hwnd_)) flags |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(hwnd_)) flags |= STATE_SYSTEM_UNAVAILABLE;
    // GetFocus knows only the focus of the calling thread's message queue, so this test depends on
    // running on the window's own thread.
    if (GetFocus() == hwnd_) flags |= STATE_SYSTEM_FOCUSED;
    const Node* node = NodeOf(hwnd_);
    if (node && node->checked) flags |= STATE_SYSTEM_CHECKED;
    state->lVal = flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!IsSelf(child)) return standard_ ? standard_->get_accDefaultAction(child, action) : E_INVALIDARG;
    if (!action) return E_POINTER;
    const Node* node = NodeOf(hwnd_);
    // The verb names what the next click would do: a plain button is pressed, a ticked box is
    // unticked, an unticked one is ticked. With no node the control counts as a plain button.
    const wchar_t* verb = !Checkable() ? L"按下" : node && node->checked ? L"取消勾选" : L"勾选";
    *action = SysAllocString(verb);
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child)) return standard_ ? standard_->accDoDefaultAction(child) : E_INVALIDARG;
    // The system keeps real mouse input from a disabled window but not posted messages, so the
    // refusal has to be made here.
    if (!IsWindowEnabled(hwnd_)) return E_FAIL;
    // A press and release in the middle: the same road as a click of the mouse.
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // A client rectangle starts at (0, 0), so half of right and bottom is the centre: 80 x 24
    // gives (40, 12).
    const LPARAM middle = MAKELPARAM(rc.right / 2, rc.bottom / 2);
    // Posted rather than sent: the call returns before the click is handled, so a handler that
    // opens a modal dialog does not hold up the client. S_OK therefore means that the click was
    // queued, not that it has run.
    PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, middle);
    return S_OK;
  }

  // IAccessible: the standard object's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_ ? standard_->get_accParent(parent) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;  // a button has no parts of its own
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_ ? standard_->get_accChild(child, out) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_ ? standard_->get_accValue(child, value) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_ ? standard_->get_accDescription(child, text) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_ ? standard_->get_accHelp(child, help) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_ ? standard_->get_accHelpTopic(file, child, topic) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return standard_ ? standard_->get_accKeyboardShortcut(child, keys) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return standard_ ? standard_->get_accFocus(focus) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_ ? standard_->get_accSelection(selection) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_ ? standard_->accSelect(flags, child) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_ ? standard_->accLocation(left, top, width, height, child) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_ ? standard_->accNavigate(direction, start, end) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    return standard_ ? standard_->accHitTest(x, y, hit) : E_NOTIMPL;
  }
  // Clients cannot rename the control: its name comes from the node or the window text.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // IOleWindow: the control's window.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = hwnd_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can live only on the heap and end only through Release.
  ~ButtonAccessible() {
    if (standard_) standard_->Release();
  }

  // The form's spoken name, else the control's own text; read at each question.
  std::wstring SpokenName() const {
    const Node* node = NodeOf(hwnd_);
    // An empty spoken name counts as none and falls through to the window text.
    if (node && !node->spokenName.empty()) return ToWide(node->spokenName);
    return WindowTextOf(hwnd_);
  }
  // The kind is tested as well as the style: a label with a spoken name is announced as a push
  // button whatever its style bits say.
  bool Checkable() const {
    const Node* node = NodeOf(hwnd_);
    return node && node->kind == Kind::PictureButton && (node->style & kCheckable);
  }

  HWND hwnd_;
  IAccessible* standard_;  // owned; may be null where the system has none
  // The first reference belongs to the creator, AnswerAccessibleObject, which drops it once the
  // answer is made.
  LONG refs_ = 1;
};
#pragma GCC diagnostic pop

}  // namespace

LRESULT AnswerAccessibleObject(HWND hwnd, const Node& node, WPARAM wp, LPARAM lp) {
  const bool actsAsButton = node.kind == Kind::PictureButton || !node.spokenName.empty();
  // The object id is a negative 32-bit number (OBJID_CLIENT is -4) carried in a pointer-sized
  // LPARAM. Cutting it to 32 bits first makes 0xFFFFFFFC compare equal whether or not the upper
  // half was sign-extended.
  if (!actsAsButton || static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT) {
    return DefWindowProcW(hwnd, WM_GETOBJECT, wp, lp);
  }
  IAccessible* standard = nullptr;
  // A failure here is not fatal: the button still answers its own name, role, state and action,
  // and the forwarded questions return an error.
  if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&standard))))
    standard = nullptr;
  auto* object = new ButtonAccessible(hwnd, standard);
  // The cast picks one of the two IUnknown bases; without it the conversion to the IUnknown
  // parameter would be ambiguous. `wp` must be handed on as it came with the message.
  const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object));
  object->Release();  // the answer holds its own reference
  return answer;
}

}  // namespace vexo::ui::win32
