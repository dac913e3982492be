// Checks a downloaded file before the setup runs it: its Authenticode signature must verify and
// chain to a trusted root, and the leaf certificate's subject name must be the expected signer.
//   verify_signer.exe FILE EXPECTED_SIGNER_NAME
// Exit status: 0 trusted and signed by that name, 1 untrusted or unsigned, 2 another signer,
// 3 bad usage. The setup ships it inside itself; it never runs anything.
#include <windows.h>
// After windows.h, which they need.
#include <softpub.h>
#include <wintrust.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

enum Verdict : int { kTrusted = 0, kUntrusted = 1, kOtherSigner = 2, kUsage = 3 };

// Closes the verification state WinVerifyTrust keeps between the verify and close actions.
struct TrustState {
  WINTRUST_DATA data{};
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  ~TrustState() {
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  }
};

std::wstring signer_name(HANDLE state) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
  if (provider == nullptr) return {};
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr) return {};
  PCCERT_CONTEXT leaf = signer->pasCertChain[0].pCert;
  if (leaf == nullptr) return {};
  wchar_t name[512] = {};
  CertGetNameStringW(leaf, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
  return name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || argv[2][0] == L'\0') return kUsage;
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof file;
  file.pcwszFilePath = argv[1];
  TrustState trust;
  trust.data.cbStruct = sizeof trust.data;
  trust.data.dwUIChoice = WTD_UI_NONE;
  trust.data.fdwRevocationChecks = WTD_REVOKE_NONE;
  trust.data.dwUnionChoice = WTD_CHOICE_FILE;
  trust.data.pFile = &file;
  trust.data.dwStateAction = WTD_STATEACTION_VERIFY;
  const LONG status =
      WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &trust.action, &trust.data);
  if (status != ERROR_SUCCESS) {
    std::fwprintf(stderr, L"verify_signer: signature not trusted (0x%08lx)\n",
                  static_cast<unsigned long>(status));
    return kUntrusted;
  }
  const std::wstring name = signer_name(trust.data.hWVTStateData);
  if (name != argv[2]) {
    std::fwprintf(stderr, L"verify_signer: signed by \"%ls\", not \"%ls\"\n", name.c_str(),
                  argv[2]);
    return kOtherSigner;
  }
  return kTrusted;
}
