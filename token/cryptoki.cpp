/*
 * Wraps the loaded PKCS#11 module's function table, and an optional vendor table, in named calls
 * that each return a Result pairing the function name with its CK_RV. Every call holds a shared
 * lock on the module for its whole run, and ChangeModuleWhenIdle takes that lock exclusively, so
 * loading or unloading waits for calls in flight. Attribute templates own the bytes their entries
 * point at. Attribute reads first ask for lengths and then fetch into sized buffers. Signing asks
 * for the signature length before signing and cleans up after a failed operation. PINs pass
 * through copies that are wiped on destruction.
 */
#include "token/cryptoki.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include <openssl/crypto.h>

#include "core/log.h"
#include "token/p11_globals.h"

namespace p11 {
namespace {

// Shared by every call while it runs; taken whole to load or unload the module.
std::shared_timed_mutex g_moduleInUse;

// Handles fetched per C_FindObjects call; larger results come in several rounds.
constexpr std::size_t kFindBatch = 64;

// Member selects a function pointer out of CK_FUNCTION_LIST at compile time. A module that is not
// loaded answers CKR_CRYPTOKI_NOT_INITIALIZED and a null entry answers CKR_FUNCTION_NOT_SUPPORTED,
// with nothing called; the shared lock stays held until the module function returns.
template <auto Member, typename... Args>
Result Call(const char* name, Args... args) {
  std::shared_lock use(g_moduleInUse);
  if (m_pFuncList == nullptr) return {name, CKR_CRYPTOKI_NOT_INITIALIZED};
  const auto function = m_pFuncList->*Member;
  if (function == nullptr) return {name, CKR_FUNCTION_NOT_SUPPORTED};
  return {name, function(args...)};
}

// Works like Call for the vendor table. It still needs the main function list loaded, and an
// absent vendor table counts as an unsupported function.
template <auto Member, typename... Args>
Result CallVendor(const char* name, Args... args) {
  std::shared_lock use(g_moduleInUse);
  if (m_pFuncList == nullptr) return {name, CKR_CRYPTOKI_NOT_INITIALIZED};
  if (g_pAuxFuncList == nullptr) return {name, CKR_FUNCTION_NOT_SUPPORTED};
  const auto function = g_pAuxFuncList->*Member;
  if (function == nullptr) return {name, CKR_FUNCTION_NOT_SUPPORTED};
  return {name, function(args...)};
}

// Cryptoki takes PINs and data through non-const pointers; the callers' bytes are copied first.
CK_UTF8CHAR* Bytes(std::string& text) { return reinterpret_cast<CK_UTF8CHAR*>(text.data()); }

// Sizes are narrowed to CK_ULONG, the type the Cryptoki calls take.
CK_ULONG Length(const std::string& text) { return static_cast<CK_ULONG>(text.size()); }

// Holds a private copy of a secret for one Cryptoki call and overwrites it with OPENSSL_cleanse
// when it goes out of scope. Copying is deleted, so each instance is the one buffer it wipes.
class WipedCopy {
 public:
  explicit WipedCopy(std::string_view text) : m_text(text) {}
  ~WipedCopy() { OPENSSL_cleanse(m_text.data(), m_text.size()); }
  WipedCopy(const WipedCopy&) = delete;
  WipedCopy& operator=(const WipedCopy&) = delete;
  std::string& text() { return m_text; }

 private:
  std::string m_text;
};

// A C_SignInit that fails starts no signing operation, and a C_Sign that fails ends its own, as PKCS#11
// has it. A module that starts or keeps one all the same would refuse every later search and signature on
// the session (CKR_OPERATION_ACTIVE), so that nothing could be cleaned up after the failure. One more
// C_Sign with room for the largest signature ends whatever the failed call left going, whatever it
// answers (only "buffer too small" or a length query would keep it going); on a session with nothing
// going it does nothing. What it answers, and signs, is not used.
void EndSigning(CK_SESSION_HANDLE session, std::string& input) {
  constexpr CK_ULONG kLargestSignature = 2048;  // bytes: RSA keys of 16384 bits
  // The zeroed scratch buffer only gives the module room to write; its contents are thrown away.
  std::string scratch(kLargestSignature, '\0');
  CK_ULONG length = Length(scratch);
  (void)Call<&CK_FUNCTION_LIST::C_Sign>("C_Sign", session, Bytes(input), Length(input), Bytes(scratch), &length);
}

}  // namespace

// Logs the given name with the code in hex and hands the code back, so a caller can log and return
// a failure in one expression.
CK_RV Result::LogAs(const char* name) const {
  WriteLog("%s failed. rv= 0x%08X", name, static_cast<unsigned>(rv));
  return rv;
}

// Stored values are cleansed before the strings release them, whatever they hold.
AttributeTemplate::~AttributeTemplate() {
  for (auto& value : m_values) OPENSSL_cleanse(value.data(), value.size());
}

// Copies value into the template's own storage and points the entry at that copy, so the caller's
// buffer need not outlive the call. An empty value gets a null pointer with length 0.
AttributeTemplate& AttributeTemplate::Bytes(CK_ATTRIBUTE_TYPE type, std::string_view value) {
  std::string& stored = m_values.emplace_back(value);
  m_entries.push_back({type, stored.empty() ? nullptr : stored.data(), static_cast<CK_ULONG>(stored.size())});
  return *this;
}

// The CK_ULONG is stored as its native in-memory bytes, the form Cryptoki reads for attributes
// such as CKA_CLASS.
AttributeTemplate& AttributeTemplate::Ulong(CK_ATTRIBUTE_TYPE type, CK_ULONG value) {
  return Bytes(type, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

// CK_BBOOL is a single byte, CK_TRUE or CK_FALSE.
AttributeTemplate& AttributeTemplate::Bool(CK_ATTRIBUTE_TYPE type, bool value) {
  const CK_BBOOL flag = value ? CK_TRUE : CK_FALSE;
  return Bytes(type, std::string_view(reinterpret_cast<const char*>(&flag), sizeof flag));
}

// Matches the objects of one class stored on the token; CKA_TOKEN set to true leaves session
// objects out.
AttributeTemplate TokenObjects(CK_OBJECT_CLASS objectClass) {
  AttributeTemplate search;
  search.Ulong(CKA_CLASS, objectClass).Bool(CKA_TOKEN, true);
  return search;
}

// CKF_OS_LOCKING_OK without mutex callbacks lets the module use native OS locks, so it may be
// called from several threads.
Result Initialize() {
  CK_C_INITIALIZE_ARGS args{};
  args.flags = CKF_OS_LOCKING_OK;
  return Call<&CK_FUNCTION_LIST::C_Initialize>("C_Initialize", static_cast<CK_VOID_PTR>(&args));
}

// The reserved argument of C_Finalize must be null.
Result Finalize() { return Call<&CK_FUNCTION_LIST::C_Finalize>("C_Finalize", CK_VOID_PTR{nullptr}); }

// count goes in and comes out. With slots null the module only reports how many slots there are;
// with a buffer, count holds the buffer's capacity on entry and the number written on return.
Result GetSlotList(bool tokenPresent, CK_SLOT_ID* slots, CK_ULONG& count) {
  return Call<&CK_FUNCTION_LIST::C_GetSlotList>("C_GetSlotList", CK_BBOOL(tokenPresent ? CK_TRUE : CK_FALSE), slots,
                                                &count);
}

Result GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO& info) {
  return Call<&CK_FUNCTION_LIST::C_GetSlotInfo>("C_GetSlotInfo", slot, &info);
}

Result GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO& info) {
  return Call<&CK_FUNCTION_LIST::C_GetTokenInfo>("C_GetTokenInfo", slot, &info);
}

// flags may ask the call not to block (CKF_DONT_BLOCK); slot receives the slot whose event was
// reported. The reserved pointer must be null.
Result WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID& slot) {
  return Call<&CK_FUNCTION_LIST::C_WaitForSlotEvent>("C_WaitForSlotEvent", flags, &slot, CK_VOID_PTR{nullptr});
}

// No notification callback is registered; application is passed to the module as given.
Result OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, void* application, CK_SESSION_HANDLE& session) {
  return Call<&CK_FUNCTION_LIST::C_OpenSession>("C_OpenSession", slot, flags, application, CK_NOTIFY{nullptr},
                                                &session);
}

Result CloseSession(CK_SESSION_HANDLE session) {
  return Call<&CK_FUNCTION_LIST::C_CloseSession>("C_CloseSession", session);
}

Result GetSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO& info) {
  return Call<&CK_FUNCTION_LIST::C_GetSessionInfo>("C_GetSessionInfo", session, &info);
}

// The PIN is copied because C_Login takes a non-const pointer. The copy is wiped when the call
// returns, whatever the call answers.
Result Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, std::string_view pin) {
  WipedCopy copy(pin);
  return Call<&CK_FUNCTION_LIST::C_Login>("C_Login", session, userType, Bytes(copy.text()), Length(copy.text()));
}

Result Logout(CK_SESSION_HANDLE session) { return Call<&CK_FUNCTION_LIST::C_Logout>("C_Logout", session); }

Result InitPIN(CK_SESSION_HANDLE session, std::string_view pin) {
  WipedCopy copy(pin);
  return Call<&CK_FUNCTION_LIST::C_InitPIN>("C_InitPIN", session, Bytes(copy.text()), Length(copy.text()));
}

// Each PIN gets its own wiped copy.
Result SetPIN(CK_SESSION_HANDLE session, std::string_view oldPin, std::string_view newPin) {
  WipedCopy oldCopy(oldPin);
  WipedCopy newCopy(newPin);
  return Call<&CK_FUNCTION_LIST::C_SetPIN>("C_SetPIN", session, Bytes(oldCopy.text()), Length(oldCopy.text()),
                                           Bytes(newCopy.text()), Length(newCopy.text()));
}

// Appends the handles of matching objects to found, at most limit of them. C_FindObjectsFinal runs
// whenever C_FindObjectsInit succeeded, so no search stays open on the session. A failure in the
// loop is returned in preference to the answer of the final call.
Result FindObjects(CK_SESSION_HANDLE session, AttributeTemplate& search, std::vector<CK_OBJECT_HANDLE>& found,
                   std::size_t limit) {
  Result result = Call<&CK_FUNCTION_LIST::C_FindObjectsInit>("C_FindObjectsInit", session, search.data(), search.size());
  if (!result.ok()) return result;
  // Example: a limit of 100 asks for 64 handles and then 36; a round that returns 0 handles ends
  // the search early.
  for (std::size_t taken = 0; taken < limit;) {
    CK_OBJECT_HANDLE batch[kFindBatch];
    CK_ULONG count = 0;
    const CK_ULONG wanted = static_cast<CK_ULONG>(std::min(kFindBatch, limit - taken));
    result = Call<&CK_FUNCTION_LIST::C_FindObjects>("C_FindObjects", session, batch, wanted, &count);
    if (!result.ok() || count == 0) break;
    // A module that reports more handles than were asked for is held to the batch size, so nothing
    // past the buffer is copied.
    count = std::min(count, wanted);
    found.insert(found.end(), batch, batch + count);
    taken += count;
  }
  const Result final = Call<&CK_FUNCTION_LIST::C_FindObjectsFinal>("C_FindObjectsFinal", session);
  return result.ok() ? final : result;
}

// Two rounds of C_GetAttributeValue: the first, with null pointers, learns each length, and the
// second fills buffers of those sizes. Every attribute must be readable: a module that answers OK
// yet marks one attribute unavailable is treated as CKR_ATTRIBUTE_TYPE_INVALID.
Result ReadAttributes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                      std::initializer_list<CK_ATTRIBUTE_TYPE> types, std::vector<std::string>& values) {
  std::vector<CK_ATTRIBUTE> entries;
  for (const CK_ATTRIBUTE_TYPE type : types) entries.push_back({type, nullptr, 0});
  const auto count = static_cast<CK_ULONG>(entries.size());
  const auto anyUnavailable = [&] {
    return std::any_of(entries.begin(), entries.end(),
                       [](const CK_ATTRIBUTE& e) { return e.ulValueLen == CK_UNAVAILABLE_INFORMATION; });
  };

  Result result = Call<&CK_FUNCTION_LIST::C_GetAttributeValue>("C_GetAttributeValue", session, object,
                                                               entries.data(), count);
  // This check also keeps CK_UNAVAILABLE_INFORMATION, the largest CK_ULONG, from wrapping to a
  // size of 0 in the +1 below.
  if (result.ok() && anyUnavailable()) result.rv = CKR_ATTRIBUTE_TYPE_INVALID;
  if (!result.ok()) return result;

  // Buffers one byte longer and zeroed, so that text values end in NUL.
  values.assign(entries.size(), std::string());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Example: a 5-byte label gets a 6-byte zeroed buffer, and after the read it is cut back to
    // the 5 bytes the module reports.
    values[i].assign(entries[i].ulValueLen + 1, '\0');
    entries[i].pValue = values[i].data();
    entries[i].ulValueLen = static_cast<CK_ULONG>(values[i].size());
  }
  result = Call<&CK_FUNCTION_LIST::C_GetAttributeValue>("C_GetAttributeValue", session, object, entries.data(), count);
  if (result.ok() && anyUnavailable()) result.rv = CKR_ATTRIBUTE_TYPE_INVALID;
  if (!result.ok()) {
    // A failed second read hands back nothing partial.
    values.clear();
    return result;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) values[i].resize(entries[i].ulValueLen);
  return result;
}

// Unlike ReadAttributes, attributes that the object lacks or keeps sensitive are allowed: their
// slots stay nullopt and only the others are fetched. The result is an error only when no
// attribute is available or a read fails outright.
Result ReadPresentAttributes(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                             std::initializer_list<CK_ATTRIBUTE_TYPE> types,
                             std::vector<std::optional<std::string>>& values) {
  values.assign(types.size(), std::nullopt);
  // Unread entries stay "unavailable": an answer that fills none of them read nothing.
  std::vector<CK_ATTRIBUTE> entries;
  for (const CK_ATTRIBUTE_TYPE type : types) entries.push_back({type, nullptr, CK_UNAVAILABLE_INFORMATION});
  const auto available = [](const CK_ATTRIBUTE& e) { return e.ulValueLen != CK_UNAVAILABLE_INFORMATION; };
  Result result = Call<&CK_FUNCTION_LIST::C_GetAttributeValue>("C_GetAttributeValue", session, object,
                                                               entries.data(), static_cast<CK_ULONG>(entries.size()));
  // CKR_ATTRIBUTE_TYPE_INVALID and CKR_ATTRIBUTE_SENSITIVE still come with every entry's length
  // filled in, so the entries can be used; any other error ends the read.
  const bool answeredEach = result.ok() || result.rv == CKR_ATTRIBUTE_TYPE_INVALID || result.rv == CKR_ATTRIBUTE_SENSITIVE;
  if (!answeredEach || std::none_of(entries.begin(), entries.end(), available)) {
    if (result.ok()) result.rv = CKR_ATTRIBUTE_TYPE_INVALID;
    return result;
  }
  // Only the available attributes go into the second read, so one missing attribute cannot fail
  // the others.
  std::erase_if(entries, [&](const CK_ATTRIBUTE& e) { return !available(e); });
  std::vector<std::string> read(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    read[i].assign(entries[i].ulValueLen, '\0');
    entries[i].pValue = read[i].data();
  }
  result = Call<&CK_FUNCTION_LIST::C_GetAttributeValue>("C_GetAttributeValue", session, object, entries.data(),
                                                        static_cast<CK_ULONG>(entries.size()));
  // Each kept attribute must come back available, or the read counts as failed.
  if (result.ok() && !std::all_of(entries.begin(), entries.end(), available)) result.rv = CKR_ATTRIBUTE_TYPE_INVALID;
  if (!result.ok()) return result;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    read[i].resize(entries[i].ulValueLen);
    // Each value returns to the position of its type in the request; a type listed twice fills
    // only its first position.
    const auto position = std::find(types.begin(), types.end(), entries[i].type) - types.begin();
    values[static_cast<std::size_t>(position)] = std::move(read[i]);
  }
  return result;
}

// value is left unchanged when the read fails.
Result ReadAttribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, std::string& value) {
  std::vector<std::string> values;
  const Result result = ReadAttributes(session, object, {type}, values);
  if (result.ok()) value = std::move(values.front());
  return result;
}

// On success, object receives the handle of the new object.
Result CreateObject(CK_SESSION_HANDLE session, AttributeTemplate& attributes, CK_OBJECT_HANDLE& object) {
  return Call<&CK_FUNCTION_LIST::C_CreateObject>("C_CreateObject", session, attributes.data(), attributes.size(),
                                                 &object);
}

Result DestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
  return Call<&CK_FUNCTION_LIST::C_DestroyObject>("C_DestroyObject", session, object);
}

// The mechanism takes no parameter; everything about the key pair comes from the two templates.
Result GenerateRsaKeyPair(CK_SESSION_HANDLE session, AttributeTemplate& publicKey, AttributeTemplate& privateKey,
                          CK_OBJECT_HANDLE& publicHandle, CK_OBJECT_HANDLE& privateHandle) {
  CK_MECHANISM mechanism{CKM_RSA_PKCS_KEY_PAIR_GEN, nullptr, 0};
  return Call<&CK_FUNCTION_LIST::C_GenerateKeyPair>("C_GenerateKeyPair", session, &mechanism, publicKey.data(),
                                                    publicKey.size(), privateKey.data(), privateKey.size(),
                                                    &publicHandle, &privateHandle);
}

Result SignRsaPkcs(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, std::string_view data, std::string& signature) {
  return Sign(session, key, CKM_RSA_PKCS, data, signature);
}

// Uses the two-call form of C_Sign: a null buffer first asks for the signature length, then the
// data is signed into a buffer of that size. A zero length counts as failure. signature ends up
// holding exactly the bytes produced, or nothing on any failure.
Result Sign(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key, CK_MECHANISM_TYPE type, std::string_view data,
            std::string& signature) {
  CK_MECHANISM mechanism{type, nullptr, 0};
  // The data is copied because C_Sign takes a non-const pointer.
  std::string input(data);
  CK_ULONG length = 0;
  Result result = Call<&CK_FUNCTION_LIST::C_SignInit>("C_SignInit", session, &mechanism, key);
  if (result.ok()) {
    result = Call<&CK_FUNCTION_LIST::C_Sign>("C_Sign", session, Bytes(input), Length(input), CK_BYTE_PTR{nullptr},
                                             &length);
    if (result.ok() && length == 0) result.rv = CKR_FUNCTION_FAILED;
  }
  if (result.ok()) {
    signature.assign(length, '\0');
    result = Call<&CK_FUNCTION_LIST::C_Sign>("C_Sign", session, Bytes(input), Length(input), Bytes(signature), &length);
  }
  // The second call may report fewer bytes than the length query promised, so the result is cut to
  // what it wrote.
  signature.resize(result.ok() ? length : 0);
  // This also runs after a failed C_SignInit, for the reason given above EndSigning.
  if (!result.ok()) EndSigning(session, input);
  return result;
}

Result SetTokenName(CK_SLOT_ID slot, std::string_view utf8Label) {
  const std::string label(utf8Label);  // NUL-terminated for the vendor call
  return CallVendor<&AuxFunctionList::EP_setTokenName>("EP_setTokenName", slot, kSetTokenNameMode, CK_ULONG{0},
                                                       CK_ULONG{0}, label.c_str());
}

// A vendor-only query: a module without the vendor table answers CKR_FUNCTION_NOT_SUPPORTED.
Result GetPinInfo(CK_SLOT_ID slot, PinInfo& info) {
  return CallVendor<&AuxFunctionList::EP_GetPinInfo>("EP_GetPinInfo", slot, &info);
}

// Waits up to timeout for every call in flight to finish, then runs change with the module lock
// held exclusively, so no call sees the function table mid-change. Returns false without running
// change when the wait times out. change must not make p11 calls itself, because they would wait
// on the lock it holds.
bool ChangeModuleWhenIdle(std::chrono::milliseconds timeout, const std::function<void()>& change) {
  std::unique_lock idle(g_moduleInUse, std::defer_lock);
  if (!idle.try_lock_for(timeout)) return false;
  change();
  return true;
}

}  // namespace p11

// Cryptoki info fields are fixed-length and padded with blanks rather than ended by NUL. Trailing
// blanks and NULs are cut: "ABC   " becomes "ABC", and an all-blank field becomes empty.
std::string TrimPaddedField(const CK_UTF8CHAR* field, std::size_t length) {
  std::string text(reinterpret_cast<const char*>(field), length);
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}
