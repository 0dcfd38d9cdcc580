#pragma once

#include <string>

// Empties the token after an initialisation has set a new user PIN: logs in with it, deletes every
// certificate, public key and private key, named or not, and logs out. True only when the
// login and every deletion succeeded; nothing is deleted when the login fails, and no key while a
// certificate could not be. Holds the token lock.
bool EmptyToken(const std::wstring& newUserPin);
