// The ABI header against the compiler's real vtables, and our COM object and handler templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/webview2_abi.h"

namespace duvrel::shell::webview2 {
namespace {

// The vtable slot a member function pointer names. GCC follows the Itanium C++ ABI here: a
// pointer to a virtual function holds 1 + its byte offset in the vtable.
template <class Method>
std::ptrdiff_t vtable_slot(Method method) {
  static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &method, sizeof words);
  if ((words[0] & 1) == 0 || words[1] != 0) return -1;  // not a virtual function of the class
  return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct SlotMismatch {
  std::string method;
  std::ptrdiff_t declared;
  std::ptrdiff_t actual;
};

// The slot numbers (pinned to the facts at compile time) are the ones the compiler really uses.
TEST(Webview2Abi, EverySlotIsWhereTheCompilerPutsIt) {
  std::vector<SlotMismatch> mismatches;
  int checked = 0;
#define DUVREL_CHECK_SLOT(name, params)                                                       \
  ++checked;                                                                                  \
  last = std::max(last, vtable_slot(&Interface::name));                                       \
  if (vtable_slot(&Interface::name) != Interface::kSlot_##name) {                             \
    mismatches.push_back({std::string(interface_name) + "::" #name, Interface::kSlot_##name,  \
                          vtable_slot(&Interface::name)});                                    \
  }
#define DUVREL_CHECK_INTERFACE(Name)                                                          \
  {                                                                                           \
    using Interface = Name;                                                                   \
    const char* interface_name = #Name;                                                       \
    std::ptrdiff_t last = -1;                                                                 \
    DUVREL_WV2_METHODS_##Name(DUVREL_CHECK_SLOT)                                              \
    /* the pinned vtable size is what the compiled vtable really ends at */                   \
    EXPECT_EQ(last + 1, Interface::kSlotCount) << interface_name;                             \
  }
  DUVREL_WV2_INTERFACES(DUVREL_CHECK_INTERFACE)
#undef DUVREL_CHECK_INTERFACE
#undef DUVREL_CHECK_SLOT
  EXPECT_EQ(checked, 364);
  for (const SlotMismatch& m : mismatches) {
    ADD_FAILURE() << m.method << ": declared slot " << m.declared << ", compiled slot " << m.actual;
  }
  // IUnknown's three slots come first in every interface.
  EXPECT_EQ(vtable_slot(&ICoreWebView2::AddRef), 1);
  EXPECT_EQ(vtable_slot(&ICoreWebView2::Release), 2);
}

TEST(Webview2Abi, UuidofGivesTheDeclaredIid) {
  EXPECT_TRUE(IsEqualIID(__uuidof(ICoreWebView2Controller), ICoreWebView2Controller::kIid));
  ComPtr<ICoreWebView2Settings9> settings;
  EXPECT_TRUE(IsEqualIID(__uuidof(**(&settings)), ICoreWebView2Settings9::kIid));
}

// A small chain of test interfaces, declared with the header's own machinery.
#define DUVREL_WV2_METHODS_ITestBase(M) M(Base, (int* out))
DUVREL_WV2_INTERFACE(ITestBase, IUnknown, 0x0B5E0001, 0x0000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1)
#define DUVREL_WV2_METHODS_ITestDerived(M) M(Derived, (int* out))
DUVREL_WV2_INTERFACE(ITestDerived, ITestBase, 0x0B5E0002, 0x0000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2)
#define DUVREL_WV2_METHODS_ITestOther(M) M(Other, (int* out))
DUVREL_WV2_INTERFACE(ITestOther, IUnknown, 0x0B5E0003, 0x0000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 3)
#define DUVREL_WV2_METHODS_ITestUnused(M) M(Unused, ())
DUVREL_WV2_INTERFACE(ITestUnused, IUnknown, 0x0B5E0004, 0x0000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 4)

class TwoChains final : public ComObject<ITestDerived, ITestOther> {
 public:
  explicit TwoChains(bool* destroyed) : destroyed_(destroyed) {}
  ~TwoChains() override { *destroyed_ = true; }
  HRESULT STDMETHODCALLTYPE Base(int* out) override { return *out = 1, S_OK; }
  HRESULT STDMETHODCALLTYPE Derived(int* out) override { return *out = 2, S_OK; }
  HRESULT STDMETHODCALLTYPE Other(int* out) override { return *out = 3, S_OK; }

 private:
  bool* destroyed_;
};

TEST(ComObject, QueryInterfaceAnswersEveryInterfaceOfEachChainAndKeepsOneIdentity) {
  bool destroyed = false;
  ComPtr<TwoChains> object = make_com<TwoChains>(&destroyed);

  ComPtr<ITestBase> base;
  ComPtr<ITestDerived> derived;
  ComPtr<ITestOther> other;
  ASSERT_EQ(object->QueryInterface(ITestBase::kIid, reinterpret_cast<void**>(base.GetAddressOf())), S_OK);
  ASSERT_EQ(object->QueryInterface(ITestDerived::kIid, reinterpret_cast<void**>(derived.GetAddressOf())), S_OK);
  ASSERT_EQ(object->QueryInterface(ITestOther::kIid, reinterpret_cast<void**>(other.GetAddressOf())), S_OK);
  // Calls land in the right methods through each pointer's own vtable.
  int value = 0;
  base->Base(&value);
  EXPECT_EQ(value, 1);
  derived->Derived(&value);
  EXPECT_EQ(value, 2);
  other->Other(&value);
  EXPECT_EQ(value, 3);

  // IUnknown from any of them is the same pointer.
  ComPtr<IUnknown> from_base, from_other;
  ASSERT_EQ(base.As(&from_base), S_OK);
  ASSERT_EQ(other.As(&from_other), S_OK);
  EXPECT_EQ(from_base.Get(), from_other.Get());

  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(ITestUnused::kIid, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(object->QueryInterface(ITestBase::kIid, nullptr), E_POINTER);

  object.Reset();
  base.Reset();
  derived.Reset();
  from_base.Reset();
  from_other.Reset();
  EXPECT_FALSE(destroyed) << "one reference is still held";
  other.Reset();
  EXPECT_TRUE(destroyed);
}

TEST(ComObject, ReferenceCountsAreReturnedAndTheLastReleaseDestroys) {
  bool destroyed = false;
  ITestDerived* raw = make_com<TwoChains>(&destroyed).Detach();
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(MakeHandler, InvokePassesTheArgumentsAndReturnsTheCallablesResult) {
  auto seen = std::make_shared<std::wstring>();
  HRESULT seen_error = S_OK;
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler =
      make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
          [seen, &seen_error](HRESULT error, LPCWSTR result) {
            seen_error = error;
            *seen = result;
            return E_ABORT;
          });
  EXPECT_EQ(handler->Invoke(E_FAIL, L"42"), E_ABORT);
  EXPECT_EQ(seen_error, E_FAIL);
  EXPECT_EQ(*seen, L"42");

  // The handler answers its own IID and IUnknown only.
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> again;
  EXPECT_EQ(handler.As(&again), S_OK);
  ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> other;
  EXPECT_EQ(handler.As(&other), E_NOINTERFACE);

  // The callable (and what it captured) goes away with the last reference.
  EXPECT_EQ(seen.use_count(), 2);
  again.Reset();
  handler.Reset();
  EXPECT_EQ(seen.use_count(), 1);
}

}  // namespace
}  // namespace duvrel::shell::webview2
