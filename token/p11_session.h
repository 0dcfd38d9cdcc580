#pragma once

#include <string>

#include <p11-kit/pkcs11.h>

#include "token/p11_globals.h"

// The token maker's module and the one token session.
//
// Start-up calls P11LoadModule once. Shutdown (the main window) calls P11Finalize, which also ends a
// blocked P11WaitForSlotEvent, and then P11UnloadModule, which waits until no thread is inside the
// module any more before it unloads it. Calls made after that fail with CKR_CRYPTOKI_NOT_INITIALIZED.

// Loads the module named by the "ModulePath" setting, takes its function lists and initialises it
// (CKF_OS_LOCKING_OK). 1 loaded (also when the module was initialised already), 0 failed (logged).
int P11LoadModule();

// C_Finalize through the module; ends every slot-event wait. The code of C_Finalize.
CK_RV P11Finalize();

// Forgets the function lists, the slot list and the session and unloads the module, once no call is
// running inside it (waiting a few seconds at most; a module still busy then is left loaded). 1.
int P11UnloadModule();

// Opens a read/write session on the first slot with a token, closing the session it replaces.
// 0 open; 1 the slot count query failed or no slot has a token; 2 no memory for the slot list;
// 3 the slot list query failed; 4 C_OpenSession failed. Each failure is logged.
int P11OpenSession();

// C_Logout of the session when one is open. 1.
int P11Logout();

// C_GetTokenInfo of the first slot: 1 read, 0 failed ("C_GetTokenInfo failed. rv= 0x%08X").
int P11GetTokenInfo(CK_TOKEN_INFO* info);

// The slot's description, and the serial and label of its token: 1 when a token is present and was
// read, else 0 (the description may still be filled). Nothing is logged.
int P11GetSlotAndTokenInfo(CK_SLOT_ID slot, std::string& description, std::string& serial, std::string& label);

// Whether a call's code says that it never reached the token because the token was removed: its
// session went with it (CKR_SESSION_HANDLE_INVALID, CKR_SESSION_CLOSED) or the device is gone
// (CKR_DEVICE_REMOVED, CKR_TOKEN_NOT_PRESENT). Such a failure is no verdict on a PIN.
bool TokenWasRemoved(CK_RV rv);

// Blocks until a slot changes (or the module is finalised) and names the slot; the code of the call.
// It takes no token lock, so token work goes on while it waits.
CK_RV P11WaitForSlotEvent(CK_SLOT_ID& slot);
