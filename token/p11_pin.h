#pragma once

#include <string>

#include <p11-kit/pkcs11.h>

// Login and PIN operations on the one session and the first slot. Every PIN goes to the module as UTF-8
// with its byte count, so that a PIN set by one operation logs in through another. Failures are logged
// with the call's code and returned; the caller chooses the message.

// C_Logout, then C_Login as the user. CKR_USER_ALREADY_LOGGED_IN counts as 0.
CK_RV P11LoginUser(const std::wstring& pin);

// C_SetPIN on the public session (logged out first), which changes the user PIN.
CK_RV P11ChangeUserPin(const std::wstring& oldPin, const std::wstring& newPin);

// Logs in as SO (logging out once when someone else is logged in) and changes the SO PIN; the SO stays
// logged in.
CK_RV P11ChangeSoPin(const std::wstring& oldSoPin, const std::wstring& newSoPin);

// Logs in as SO and sets a new user PIN (C_InitPIN), which also unblocks it; the SO stays logged in.
CK_RV P11ResetUserPin(const std::wstring& soPin, const std::wstring& newUserPin);

// Blocks the user PIN by logging in with random PINs until the token reports it locked; gives up
// (logged) after the PIN's maximum tries and a margin, so a token that never locks ends the loop.
void P11LockUserPin();

// Sets the token label through the vendor list: 1 done, 0 failed.
int P11SetTokenName(const std::wstring& label);

// The four PIN counters through the vendor list; 0 when they were set, else the code (outputs untouched).
CK_RV P11GetPinInfo(CK_BYTE& soMaxTries, CK_BYTE& soTriesLeft, CK_BYTE& userMaxTries, CK_BYTE& userTriesLeft);
