#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <p11-kit/pkcs11.h>

#include "token/vendor_extensions.h"

// The one way into the loaded module: typed calls through m_pFuncList and g_pAuxFuncList, attribute
// templates built by small helpers, and one place that writes a failing call to the log. A call made
// while no module is loaded answers CKR_CRYPTOKI_NOT_INITIALIZED. Every call counts as "inside the
// module" until it returns, so that the module is never unloaded under a running call.
namespace p11 {

// What one module call answered, named after the call for the log.
struct [[nodiscard]] Result {
  const char* call = "";
  CK_RV rv = CKR_OK;

  bool ok() const { return rv == CKR_OK; }
  // Logs "<call> failed. rv= 0x%08X" and gives the code back.
  CK_RV Log() const { return LogAs(call); }
  // The same under another name, for example "C_Login CKU_SO".
  CK_RV LogAs(const char* name) const;
};

// A Cryptoki template that owns its values; they are wiped when it goes, since keys pass through.
class AttributeTemplate {
 public:
  AttributeTemplate() = default;
  ~AttributeTemplate();
  AttributeTemplate(AttributeTemplate&&) = default;
  AttributeTemplate(const AttributeTemplate&) = delete;
  AttributeTemplate& operator=(const AttributeTemplate&) = delete;
  AttributeTemplate& operator=(AttributeTemplate&&) = delete;

  AttributeTemplate& Bytes(CK_ATTRIBUTE_TYPE type, std::string_view value);
  AttributeTemplate& Ulong(CK_ATTRIBUTE_TYPE type, CK_ULONG value);
  AttributeTemplate& Bool(CK_ATTRIBUTE_TYPE type, bool value);

  CK_ATTRIBUTE* data() { return m_entries.empty() ? nullptr : m_entries.data(); }
  CK_ULONG size() const { return static_cast<CK_ULONG>(m_entries.size()); }
  bool empty() const { return m_entries.empty(); }

 private:
  std::deque<std::string> m_values;  // a deque keeps every value where its entry points
  std::vector<CK_ATTRIBUTE> m_entries;
};

// {CKA_CLASS = the class, CKA_TOKEN = TRUE}: the objects of one class stored on the token.
AttributeTemplate TokenObjects(CK_OBJECT_CLASS objectClass);

inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Module and slots.
Result Initialize();  // with CKF_OS_LOCKING_OK: the module locks with the system's own mutexes
Result Finalize();
Result GetSlotList(bool tokenPresent, CK_SLOT_ID* slots, CK_ULONG& count);
Result GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO& info);
Result GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO& info);
Result WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID& slot);

// Sessions and PINs (PINs as bytes with their byte count).
Result OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, void* application, CK_SESSION_HANDLE& session);
Result CloseSession(CK_SESSION_HANDLE session);
Result GetSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO& info);
Result Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, std::string_view pin);
Result Logout(CK_SESSION_HANDLE session);
Result InitPIN(CK_SESSION_HANDLE session, std::string_view pin);
Result SetPIN(CK_SESSION_HANDLE session, std::string_view oldPin, std::string_view newPin);

// Objects. FindObjects runs one whole find operation (init, finds, final) and appends up to limit
// handles; on a failing call the handles found before it stay. ReadAttributes reads with two calls
// (lengths, then values); a length of CK_UNAVAILABLE_INFORMATION is a failure.
Result FindObjects(CK_SESSION_HANDLE session, AttributeTemplate& search, std::vector<CK_OBJECT_HANDLE>& found,
                   std::size_t limit = kNoLimit);
Result ReadAttributes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                      std::initializer_list<CK_ATTRIBUTE_TYPE> types, std::vector<std::string>& values);
Result ReadAttribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, std::string& value);
// Those of the attributes the object has, with two calls for all of them: an attribute the object does
// not have, or keeps secret, comes back as nothing. A failure otherwise, or an answer that gives none of
// them, is a failure (nothing then comes back).
Result ReadPresentAttributes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                             std::initializer_list<CK_ATTRIBUTE_TYPE> types,
                             std::vector<std::optional<std::string>>& values);
Result CreateObject(CK_SESSION_HANDLE session, AttributeTemplate& attributes, CK_OBJECT_HANDLE& object);
Result DestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object);
Result GenerateRsaKeyPair(CK_SESSION_HANDLE session, AttributeTemplate& publicKey, AttributeTemplate& privateKey,
                          CK_OBJECT_HANDLE& publicHandle, CK_OBJECT_HANDLE& privateHandle);

// CKM_RSA_PKCS over the data (a DigestInfo): C_SignInit, C_Sign for the length, C_Sign. The signature
// comes back as the token gives it, most significant byte first. A failure leaves no signing operation
// going on the session.
Result SignRsaPkcs(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, std::string_view data, std::string& signature);
// The same with another mechanism without parameters (CKM_ECDSA, say).
Result Sign(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, CK_MECHANISM_TYPE mechanism, std::string_view data,
            std::string& signature);

// The vendor list; CKR_FUNCTION_NOT_SUPPORTED when the module has none.
Result SetTokenName(CK_SLOT_ID slot, std::string_view utf8Label);
Result GetPinInfo(CK_SLOT_ID slot, PinInfo& info);

// Runs change (which sets or clears the module and its lists) once no call is inside the module,
// waiting at most timeout; false, without running it, when calls were still running then.
bool ChangeModuleWhenIdle(std::chrono::milliseconds timeout, const std::function<void()>& change);

}  // namespace p11

// A blank-padded Cryptoki text field (label, serial number, model, description) without its trailing
// blanks and NULs.
std::string TrimPaddedField(const CK_UTF8CHAR* field, std::size_t length);

template <std::size_t N>
std::string TrimPaddedField(const CK_UTF8CHAR (&field)[N]) {
  return TrimPaddedField(field, N);
}
